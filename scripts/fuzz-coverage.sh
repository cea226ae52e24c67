#!/usr/bin/env bash
# Line coverage of the fuzz entries (the `fuzz_entries` of scripts/fuzz.sh)
# from their corpora, so that a decoder that no entry reaches shows as 0 %.
# 1. The fuzz programs are built with clang-14's source coverage
#    (-fprofile-instr-generate -fcoverage-mapping, no sanitizers) in a tree
#    of their own (build/fuzz-coverage, or KORU_COVERAGE_BUILD_DIR).
# 2. Each program replays the corpus of its entry once (-runs=0): the final
#    corpus of a fuzz run, <KORU_FUZZ_BUILD_DIR>/run/<program>/corpus
#    (build/fuzz/run/...). An entry without one gets its seeds from its seed
#    test in the sanitizer test tree (build/test, or KORU_TEST_BUILD_DIR),
#    as fuzz.sh writes them.
# 3. llvm-profdata-14 merges each program's profile and llvm-cov-14 prints
#    the line coverage of each library file the program compiles (the files
#    under tests/ and the system's headers left out), one table per entry.
# Arguments: program names (e.g. fuzz_qel_reader) to limit the run to those
# entries; none means every entry.
# Exits non-zero when a build, a replay or a report fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KORU_TEST_BUILD_DIR:-$root/build/test}"
fuzz="${KORU_FUZZ_BUILD_DIR:-$root/build/fuzz}"
cov="${KORU_COVERAGE_BUILD_DIR:-$root/build/fuzz-coverage}"
jobs="${KORU_JOBS:-$(nproc)}"

# llvm-cov-14 and llvm-profdata-14 come with llvm-14 (scripts/deps.txt,
# installed by scripts/install-deps.sh).
for tool in clang++-14 llvm-profdata-14 llvm-cov-14; do
  command -v "$tool" >/dev/null || { echo "$tool not found (Debian packages clang-14 and llvm-14)" >&2; exit 1; }
done

# The entries as fuzz.sh lists them: program, seed test, filter.
mapfile -t fuzz_entries < <(sed -n '/^fuzz_entries=(/,/^)/p' "$root/scripts/fuzz.sh" |
  sed -n 's/^ *"\(.*\)" *$/\1/p')
[ "${#fuzz_entries[@]}" -gt 0 ] || { echo "no fuzz_entries found in scripts/fuzz.sh" >&2; exit 1; }
selected=()
for entry in "${fuzz_entries[@]}"; do
  read -r program _ <<<"$entry"
  if [ "$#" = 0 ] || printf '%s\n' "$@" | grep -qx "${program##*/}"; then
    selected+=("$entry")
  fi
done
[ "${#selected[@]}" -gt 0 ] || { echo "no fuzz entry named $*" >&2; exit 1; }
targets=()
for entry in "${selected[@]}"; do
  read -r program _ <<<"$entry"
  targets+=("${program##*/}")
done

mkdir -p "$cov"
# The parser files of an entry, as a pattern of paths under the root; an
# entry without one shows every library file its program compiles.
declare -A parser_files=(
  [fuzz_qel_reader]='^formats/qel/'
  [fuzz_kez_reader]='^formats/kez/'
  [fuzz_tamrin_container]='^formats/kez/container/'
  [fuzz_torve_reader]='^formats/torve/'
  [fuzz_data_input]='^toolbox/tools/'
  [fuzz_folder_data_set]='^toolbox/tools/'
  [fuzz_sum_formula]='^toolbox/chemistry/'
  [fuzz_element_definition]='^toolbox/chemistry/'
  [fuzz_periodic_table]='^toolbox/chemistry/(PerioTab|BuiltInTable)'
  [fuzz_peak_list]='^toolbox/peaks/results/'
  [fuzz_parameter_lines]='^foundation/Parameter'
  [fuzz_calibration_file]='^(calibrationfiles/|foundation/(BinaryStream|TaggedRecord)|wun/CalibrationServices|toolbox/calibration/(CalibratorImpState|CalibratorText|[A-Za-z]*State[A-Za-z]*)[.]cpp)'
  [fuzz_calibrator_state]='^toolbox/calibration/(ByteBuffer|CalibSerializationFactory|CalibratorImpState|CalibratorModes|CalibratorText|Constants[A-Za-z]*Text|FragmentStateRecords|HPCData|ICRSpaceChargeState|TemperatureCompensatedCalibImpState|TOFStateFields|VectorDoubleText|[A-Za-z0-9]*CalibrationConstants)[.](cpp|h)$'
  [fuzz_analysis_folder]='^(automation|calibrationfiles|dataaccess|formats)/'
  [fuzz_calibration_xml]='^(dataaccess/ZestCalibrationXml|foundation/XmlDocument)'
)

# The programs export their symbols, so that an instrumented plug-in they
# load (the QEL entry's test compressor) finds the coverage counters'
# symbols in them, as it finds the sanitizers' in the fuzz tree.
flags="-O0 -fprofile-instr-generate -fcoverage-mapping -fsanitize=fuzzer-no-link"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$cov" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKORU_SANITIZE=OFF -DKORU_BUILD_TESTS=ON -DKORU_BUILD_BENCH=OFF -DKORU_BUILD_EXAMPLES=OFF \
  -DKORU_SHARED_LIBS=OFF "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate -rdynamic" >"$cov/configure.log" 2>&1 || {
  tail -n 40 "$cov/configure.log" >&2
  exit 1
}
cmake --build "$cov" -j "$jobs" --target "${targets[@]}" >"$cov/build.log" 2>&1 || {
  grep -A20 '^FAILED' "$cov/build.log" >&2
  exit 1
}

failed=0
for entry in "${selected[@]}"; do
  read -r program seeds filter <<<"$entry"
  name="${program##*/}"
  work="$cov/run/$name"
  rm -rf "$work"
  mkdir -p "$work/tmp"
  corpus="$fuzz/run/$name/corpus"
  if [ ! -d "$corpus" ] || [ -z "$(ls -A "$corpus")" ]; then
    corpus="$work/seeds"
    mkdir -p "$corpus"
    KORU_TEST_TMP="$work/tmp" KORU_REGISTRY_FILE="$work/tmp/registry.txt" KORU_FUZZ_SEED_DIR="$corpus" \
      "$build/tests/$seeds" --gtest_filter="$filter" >"$work/seeds.log" 2>&1 || {
      echo "$name: the seed test failed ($work/seeds.log)" >&2
      failed=$((failed + 1))
      continue
    }
  fi
  inputs=$(find "$corpus" -type f | wc -l)
  (cd "$work" && LLVM_PROFILE_FILE="$work/replay-%p.profraw" KORU_TEST_TMP="$work/tmp" \
    KORU_REGISTRY_FILE="$work/tmp/registry.txt" \
    "$cov/tests/$program" -runs=0 -timeout=60 -rss_limit_mb=4096 "$corpus" >"$work/replay.log" 2>&1) || {
    echo "$name: the replay failed ($work/replay.log)" >&2
    failed=$((failed + 1))
    continue
  }
  llvm-profdata-14 merge -sparse "$work"/replay-*.profraw -o "$work/replay.profdata"
  echo "== $name: $inputs inputs from $corpus"
  # Per file: lines run, lines, line coverage; the library's files only.
  llvm-cov-14 report "$cov/tests/$program" -instr-profile="$work/replay.profdata" \
    -ignore-filename-regex="(^|/)(tests|usr)/" -show-region-summary=false \
    -show-instantiation-summary=false -show-functions=false >"$work/report.txt"
  awk -v root="$root/" -v only="${parser_files[$name]:-.}" '
    /^Filename/ || /^-+$/ || NF < 10 || $1 == "TOTAL" { next }
    {
      file = $1; sub("^" root, "", file)
      if (file !~ only) next
      run = $(NF - 5) - $(NF - 4); lines += $(NF - 5); ran += run
      printf "  %-72s %6d of %6d lines %8s\n", file, run, $(NF - 5), $(NF - 3)
    }
    END { if (lines > 0) printf "  %-72s %6d of %6d lines %7.2f%%\n", "these files", ran, lines, 100 * ran / lines }
' "$work/report.txt"
done
[ "$failed" = 0 ]
