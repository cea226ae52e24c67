#!/usr/bin/env bash
# The main job: on a fresh machine, installs what the build needs and is
# missing, builds the library (Release, no sanitizers) into build/demo,
# registers the NUVO automation server in a registry store of that build
# folder, writes a small sample QEL analysis with the library's own writer,
# and opens it as a client does: the example client creates
# "NUVO.MSAnalysis" by its ProgID and prints the analysis properties and
# spectra through IDispatch; then the toolbox example reads one profile
# spectrum through the typed interfaces, smooths it, finds its peaks and
# prints an isotope pattern.
#
#   bash scripts/demo.sh
#
# KORU_DEMO_JOBS sets the build's parallel jobs (default: every core);
# KORU_DEMO_BUILD_DIR the build folder. The build's progress shows on the
# console and goes to build/demo/demo-build.log as well. Exits non-zero
# when a step fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KORU_DEMO_BUILD_DIR:-$root/build/demo}"
jobs="${KORU_DEMO_JOBS:-$(nproc)}"
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "demo: KORU_DEMO_JOBS must be a positive number, not \"$jobs\"" >&2
  exit 2
fi

phase=0
phases=7
step() {
  phase=$((phase + 1))
  echo "== [$phase/$phases] $*"
}

step "installing the packages the build needs (scripts/install-deps.sh --build)"
"$root/scripts/install-deps.sh" --build

mkdir -p "$build"
log="$build/demo-build.log"
: > "$log"
# Runs a build command with its output on the console and in the log.
logged() {
  if ! "$@" 2>&1 | tee -a "$log"; then
    echo "demo: the build failed (full log: $log)" >&2
    exit 1
  fi
}

step "configuring a Release build in $build"
logged cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKORU_SANITIZE=OFF -DKORU_WERROR=OFF -DKORU_BUILD_TESTS=OFF -DKORU_BUILD_BENCH=OFF \
  -DKORU_BUILD_EXAMPLES=ON

step "building the server, its tools and the examples with $jobs jobs"
logged cmake --build "$build" -j "$jobs" --target koru_nuvo koru_regsvr nuvo_client toolbox_example qel_write_sample

# Everything this demo registers stays in the build folder. A program run
# by hand afterwards needs the same: export KORU_REGISTRY_FILE=$build/registry.txt
export KORU_REGISTRY_FILE="$build/registry.txt"
server="$build/automation/com/libkoru_nuvo.so"
step "registering the server $server in $KORU_REGISTRY_FILE"
"$build/platform/com/koru_regsvr" "$server"

sample="$build/sample-analysis"
rm -rf "$sample"
step "writing the sample analysis $sample"
"$build/formats/qel/qel_write_sample" "$sample"

step "opening it through the example client (IDispatch)"
"$build/examples/nuvo_client" "$sample" 5

step "running the toolbox example on it (typed interfaces, smoothing, sum finder, isotope pattern)"
"$build/examples/toolbox_example" "$sample"

echo "demo: done. To run the examples again: export KORU_REGISTRY_FILE=$KORU_REGISTRY_FILE"
