#!/usr/bin/env bash
# The clang-14 stage of the CI (Debian's clang-14 and libclang-rt-14-dev,
# scripts/deps.txt), in a tree of its own (build/fuzz):
# 1. the libFuzzer programs and what they link are built with
#    AddressSanitizer and UndefinedBehaviorSanitizer with float-cast-overflow
#    (Boost.Regex's headers left out of the enum check,
#    scripts/fuzz-ignorelist.txt);
# 2. every other file of the library, its tests and its benchmarks compiles
#    with clang-14: its compile command runs with -fsyntax-only
#    (scripts/clang-syntax.cmake), so that a construct g++ takes and clang
#    refuses cannot break a clang build unseen;
# 3. the sanitizer-built seed tests of the test tree (build/test, or
#    KORU_TEST_BUILD_DIR) write each program's seed corpus, and all programs
#    run at once over their corpus and mutate it for KORU_FUZZ_SECONDS
#    (30) seconds each. A crash, a sanitizer report, a leak, a time-out or
#    running out of memory fails the run.
# With --syntax-only only step 2 runs, over every file of the tree (no
# test tree needed).
# Exits non-zero when anything fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KORU_TEST_BUILD_DIR:-$root/build/test}"
jobs="${KORU_JOBS:-$(nproc)}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
fuzz="${KORU_FUZZ_BUILD_DIR:-$root/build/fuzz}"
fuzz_seconds="${KORU_FUZZ_SECONDS:-30}"
stage_start=$SECONDS
flags="-O1 -fsanitize=fuzzer-no-link -fsanitize-ignorelist=$root/scripts/fuzz-ignorelist.txt"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKORU_SANITIZE=ON -DKORU_BUILD_TESTS=ON -DKORU_BUILD_BENCH=ON -DKORU_SHARED_LIBS=OFF \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags"
# Each fuzz program, the test program that writes its seeds and that
# test's filter.
fuzz_entries=(
  "formats/qel/fuzz_qel_reader formats/qel/t_formats_qel_test_reader_fuzz_corpus ReaderFuzzCorpusTest.SeedsAndEmptyInputs"
  "formats/kez/fuzz_kez_reader formats/kez/t_formats_kez_test_kez_damage KezDamageTest.SeedAndEmptyBlocks"
  "formats/kez/container/fuzz_tamrin_container formats/kez/container/t_formats_kez_container_test_container_damage ContainerDamageTest.SeedsAndTinyInputs"
  "formats/torve/fuzz_torve_reader formats/torve/t_formats_torve_test_torve_damage TorveDamageTest.SeedsAndTinyInputs"
  "toolbox/tools/fuzz_data_input toolbox/tools/t_toolbox_tools_test_data_input_fuzz_seeds *"
  "toolbox/tools/fuzz_folder_data_set toolbox/tools/t_toolbox_tools_test_folder_data_set_fuzz_seeds *"
  "toolbox/chemistry/fuzz_sum_formula toolbox/chemistry/t_toolbox_chemistry_test_sum_formula_fuzz_seeds *"
  "toolbox/chemistry/fuzz_element_definition toolbox/chemistry/t_toolbox_chemistry_test_element_definition_fuzz_seeds *"
  "toolbox/chemistry/fuzz_periodic_table toolbox/chemistry/t_toolbox_chemistry_test_periodic_table_fuzz_seeds *"
  "toolbox/peaks/results/fuzz_peak_list toolbox/peaks/results/t_toolbox_peaks_results_test_peak_list_fuzz_seeds *"
  "foundation/fuzz_parameter_lines foundation/t_foundation_test_parameter_lines_fuzz_seeds *"
  "calibrationfiles/fuzz_calibration_file calibrationfiles/t_calibrationfiles_test_calibration_file_fuzz_seeds *"
  "toolbox/calibration/fuzz_calibrator_state toolbox/calibration/t_toolbox_calibration_test_calibrator_state_fuzz_seeds *"
  "dataaccess/fuzz_calibration_xml dataaccess/t_dataaccess_test_calibration_xml_fuzz_seeds *"
  "automation/com/fuzz_analysis_folder automation/com/t_automation_com_test_analysis_folder_fuzz_seeds *"
)
fuzz_targets=()
for entry in "${fuzz_entries[@]}"; do
  read -r program _ <<<"$entry"
  fuzz_targets+=("${program##*/}")
done
# The files the fuzz programs compile are compiled for real; every other
# file of the tree only through -fsyntax-only.
if [ "${1:-}" != "--syntax-only" ]; then
  cmake --build "$fuzz" -j "$jobs" --target "${fuzz_targets[@]}"
  ninja -C "$fuzz" -t inputs "${fuzz_targets[@]}" | grep -E '\.(c|cc|cpp)$' >"$fuzz/built-sources.txt" || true
else
  : >"$fuzz/built-sources.txt"
fi
build_done=$SECONDS
cmake -DCOMMANDS="$fuzz/compile_commands.json" -DOUT="$fuzz/syntax.ninja" -DSKIP="$fuzz/built-sources.txt" \
  -P "$root/scripts/clang-syntax.cmake"
ninja -f "$fuzz/syntax.ninja" -k 0 -j "$jobs" >"$fuzz/syntax.log" 2>&1 || {
  grep -A20 '^FAILED' "$fuzz/syntax.log" >&2
  echo "clang-14 refuses files of the tree" >&2
  exit 1
}
syntax_done=$SECONDS
echo "clang-14 compiles every file of the tree (build $((build_done - stage_start)) s," \
  "syntax check $((syntax_done - build_done)) s)"
[ "${1:-}" != "--syntax-only" ] || exit 0
# The seeds: the sanitizer-built tests of the first tree write them, each
# into the corpus folder of its program. Then every program runs over its
# corpus and mutates it for fuzz_seconds, all at once; a crash, a sanitizer
# report, a leak, a time-out or running out of memory fails the run.
run_fuzz() {
  local program="$1" seeds="$2" filter="$3" name="${1##*/}"
  local work="$fuzz/run/$name"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/tmp"
  KORU_TEST_TMP="$work/tmp" KORU_REGISTRY_FILE="$work/tmp/registry.txt" KORU_FUZZ_SEED_DIR="$work/corpus" \
    "$build/tests/$seeds" --gtest_filter="$filter" >"$work/seeds.log" 2>&1 || return 1
  [ -n "$(ls -A "$work/corpus")" ] || { echo "no seeds written" >>"$work/seeds.log"; return 1; }
  (cd "$work" && KORU_TEST_TMP="$work/tmp" KORU_REGISTRY_FILE="$work/tmp/registry.txt" \
    "$fuzz/tests/$program" -max_total_time="$fuzz_seconds" -timeout=25 -rss_limit_mb=2048 \
    -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus" >"$work/fuzz.log" 2>&1)
}
pids=()
for entry in "${fuzz_entries[@]}"; do
  read -r program seeds filter <<<"$entry"
  run_fuzz "$program" "$seeds" "$filter" &
  pids+=($!)
done
failed=0
for i in "${!pids[@]}"; do
  read -r program _ <<<"${fuzz_entries[$i]}"
  if ! wait "${pids[$i]}"; then
    echo "fuzz run failed: ${program##*/}" >&2
    tail -n 60 "$fuzz/run/${program##*/}/seeds.log" "$fuzz/run/${program##*/}/fuzz.log" >&2 || true
    failed=$((failed + 1))
  else
    grep -h "^stat::number_of_executed_units" "$fuzz/run/${program##*/}/fuzz.log" |
      sed "s|^|${program##*/}: |" || true
  fi
done
echo "fuzz stage: build $((build_done - stage_start)) s, syntax check $((syntax_done - build_done)) s," \
  "seeds and runs $((SECONDS - syntax_done)) s"
echo "fuzz: $((${#fuzz_entries[@]} - failed)) passed, $failed failed"
[ "$failed" = 0 ]
