#!/usr/bin/env bash
# Checks the layering of the includes, builds the library and its tests with
# AddressSanitizer and UndefinedBehaviorSanitizer (Debug, warnings as errors),
# checks that scripts/deps.txt covers every Debian package the build used,
# and runs every test and, once each, every benchmark. Then builds the
# threaded stress tests of the three formats and of the background reads
# with ThreadSanitizer in a tree of their own (only those programs and the
# libraries they need) and runs them. Last, with Debian's clang-14: checks
# that every file of the tree compiles with it (-fsyntax-only), builds the
# libFuzzer programs with AddressSanitizer and UndefinedBehaviorSanitizer in
# a tree of their own (only those programs and what they link) and runs
# each over the seed corpus its tests write and a short mutation run.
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

# The threaded stress tests under ThreadSanitizer. ThreadSanitizer cannot be
# combined with AddressSanitizer, so they have a tree of their own; only
# those programs and what they link are built. Each runs with a scratch
# root and registry store of its own, as ctest gives the other tests.
tsan="${KORU_TSAN_BUILD_DIR:-$root/build/tsan}"
tsan_tests=(
  formats/qel/t_formats_qel_test_concurrent_reads
  formats/kez/t_formats_kez_test_kez_concurrent_reads
  formats/torve/t_formats_torve_test_concurrent_reads
  platform/t_platform_test_read_ahead
  formats/kez/container/t_formats_kez_container_test_container_read_ahead
  platform/t_platform_test_walk_lock_release
  toolbox/chemistry/isotopes/t_toolbox_chemistry_isotopes_test_isotope_threads
)
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKORU_SANITIZE_THREAD=ON -DKORU_WERROR=ON -DKORU_BUILD_TESTS=ON -DKORU_BUILD_BENCH=OFF
cmake --build "$tsan" -j "$jobs" --target "${tsan_tests[@]##*/}"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp"
pids=()
for test in "${tsan_tests[@]}"; do
  scratch="$tsan/tests/${test%/*}/tmp_${test##*/}"
  rm -rf "$scratch"
  mkdir -p "$scratch"
  KORU_TEST_TMP="$scratch" KORU_REGISTRY_FILE="$scratch/registry.txt" \
    "$tsan/tests/$test" >"$scratch.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "thread sanitizer run failed: ${tsan_tests[$i]}" >&2
    cat "$tsan/tests/${tsan_tests[$i]%/*}/tmp_${tsan_tests[$i]##*/}.log" >&2
    failed=1
  fi
done
[ "$failed" = 0 ] || exit 1

# The clang-14 stage: the whole tree compiles with clang-14, and every fuzz
# program runs over its seeds and a short mutation run (scripts/fuzz.sh).
KORU_TEST_BUILD_DIR="$build" "$root/scripts/fuzz.sh"
