#!/usr/bin/env bash
# The main job: on a fresh machine, installs what is missing, builds the
# library (Release, no sanitizers) into build/demo, registers the NUVO
# automation server in a registry store of that build folder, writes a small
# sample QEL analysis with the library's own writer, and opens it as a
# client does: the example client creates "NUVO.MSAnalysis" by its ProgID
# and prints the analysis properties and spectra through IDispatch.
#
#   bash scripts/demo.sh
#
# Exits non-zero when a step fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KORU_DEMO_BUILD_DIR:-$root/build/demo}"

"$root/scripts/install-deps.sh"

echo "== building into $build"
mkdir -p "$build"
log="$build/demo-build.log"
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
         -DKORU_SANITIZE=OFF -DKORU_WERROR=OFF -DKORU_BUILD_TESTS=OFF -DKORU_BUILD_BENCH=OFF &&
       cmake --build "$build" -j "$(nproc)" --target koru_nuvo koru_regsvr nuvo_client qel_write_sample; } \
     >"$log" 2>&1; then
  tail -n 40 "$log"
  echo "demo: the build failed (full log: $log)" >&2
  exit 1
fi

# Everything this demo registers stays in the build folder.
export KORU_REGISTRY_FILE="$build/registry.txt"
server="$build/automation/com/libkoru_nuvo.so"
echo "== registering the server $server"
"$build/platform/com/koru_regsvr" "$server"

sample="$build/sample-analysis"
rm -rf "$sample"
echo "== writing the sample analysis"
"$build/formats/qel/qel_write_sample" "$sample"

echo "== opening it through the example client"
"$build/examples/nuvo_client" "$sample" 5
