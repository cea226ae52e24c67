#!/usr/bin/env bash
# Checks the layering of the includes, builds the library and its tests with
# AddressSanitizer and UndefinedBehaviorSanitizer (Debug, warnings as errors),
# checks that scripts/deps.txt covers every Debian package the build used,
# and runs every test and, once each, every benchmark.
# Exits non-zero when anything fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KORU_TEST_BUILD_DIR:-$root/build/test}"
"$root/scripts/install-deps.sh"
# No file may include a header of a layer above its own (scripts/layers.txt).
"$root/scripts/check-layering.sh" --self-test
"$root/scripts/check-layering.sh" "$root"
jobs="$(nproc)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKORU_SANITIZE=ON -DKORU_WERROR=ON -DKORU_BUILD_TESTS=ON -DKORU_BUILD_BENCH=ON
cmake --build "$build" -j "$jobs"
# Every Debian package the build used must be in scripts/deps.txt or pulled
# in by a package there, or a fresh machine would not build the tree.
"$root/scripts/check-deps.sh" --self-test
"$root/scripts/check-deps.sh" "$build" "$root/scripts/deps.txt"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600
