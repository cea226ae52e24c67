#!/usr/bin/env bash
# Builds the example programs against an installed prefix as a program
# outside the tree would, with find_package(Koru) alone
# (examples/CMakeLists.txt as a project of its own), then registers the
# installed server with the installed koru_regsvr in a registry store of its
# own, runs nuvo_client and toolbox_example on a sample QEL analysis and
# write_example, which writes a QEL and a TORVE analysis and opens both.
#
#   check_install.sh PREFIX SOURCE_DIR SCRATCH SAMPLE_WRITER CXX BUILD_TYPE
#
# Exits non-zero when a step fails.
set -euo pipefail
prefix="$1" source="$2" scratch="$3" writer="$4" cxx="$5" type="$6"
rm -rf "$scratch"
mkdir -p "$scratch"

step() { echo "== $*"; }

[ -x "$prefix/bin/koru_regsvr" ] || { echo "check_install: nothing is installed in $prefix" >&2; exit 1; }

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
"$scratch/examples/write_example" "$scratch/written" | tee "$scratch/write_example.out"
grep -q "^QEL analysis $scratch/written/qel (\"write_example\"): 2 spectra$" "$scratch/write_example.out"
grep -q "^TORVE analysis $scratch/written/torve (\"torve\"): 2 spectra$" "$scratch/write_example.out"
# The stored calibrations give the axis its first mass back; the MS/MS
# spectrum keeps its precursor and its line.
[ "$(grep -c "profile data of 12361 points from m/z 400.00$" "$scratch/write_example.out")" -eq 3 ]
grep -q "spectrum 2: retention time 2.5 s, MS/MS stage 2, line data of 1 points from m/z 450.20$" \
  "$scratch/write_example.out"
rm -rf "$scratch/examples" "$scratch/written"
step "the installed library builds and runs the examples"
