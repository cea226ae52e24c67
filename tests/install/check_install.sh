#!/usr/bin/env bash
# Installs a built tree into a fresh prefix and builds the two example
# programs against it as a program outside the tree would, with
# find_package(Koru) alone (examples/CMakeLists.txt as a project of its
# own), then registers the installed server with the installed koru_regsvr
# in a registry store of its own and runs both examples on a sample QEL
# analysis.
#
#   check_install.sh BUILD_DIR SOURCE_DIR SCRATCH SAMPLE_WRITER CXX BUILD_TYPE
#
# Exits non-zero when a step fails.
set -euo pipefail
build="$1" source="$2" scratch="$3" writer="$4" cxx="$5" type="$6"
rm -rf "$scratch"
mkdir -p "$scratch"
prefix="$scratch/prefix"

step() { echo "== $*"; }

step "installing $build into $prefix"
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log"

step "building the examples against the prefix"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$source/examples" -B "$scratch/examples" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" "${launcher[@]}" >"$scratch/configure.log"
cmake --build "$scratch/examples" >"$scratch/build.log"

step "registering the installed server"
export KORU_REGISTRY_FILE="$scratch/registry.txt"
"$prefix/bin/koru_regsvr" "$prefix/lib/libkoru_nuvo.so"
"$writer" "$scratch/sample"

step "running the examples"
"$scratch/examples/nuvo_client" "$scratch/sample" >"$scratch/nuvo_client.out"
grep -q "^spectra: 6$" "$scratch/nuvo_client.out"
"$scratch/examples/toolbox_example" "$scratch/sample" | tee "$scratch/toolbox_example.out"
grep -q "^sum finder: [1-9][0-9]* peaks$" "$scratch/toolbox_example.out"
grep -q "^isotope pattern of C6H12O6, charge 1: [1-9][0-9]* peaks$" "$scratch/toolbox_example.out"
# The prefix is the larger part of the scratch folder; the logs stay.
rm -rf "$prefix" "$scratch/examples"
step "the installed library builds and runs both examples"
