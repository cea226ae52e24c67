#!/usr/bin/env bash
# Runs the command blocks of the README's "Using the library in your
# program" as a reader pastes them, so that they cannot drift from the tree:
# the Release package built with the README's command, installed, the
# examples built against it and run on a sample analysis, the writing
# example run, and the toolbox example linked by hand with the README's g++
# command and run.
#
#   check_readme.sh SOURCE_DIR SCRATCH
#
# The blocks are the fenced ```sh blocks that follow a line
# "<!-- readme-test: package -->" in SOURCE_DIR/README.md, taken at run time
# in their order and run in one shell from the checkout's root, with HOME
# pointed at a scratch folder so that the README's $HOME/koru is a scratch
# prefix. The only rewrite is of the build folders the blocks name
# (build/...): they are relative to the checkout, so run as written they
# would fill the checkout (and a developer's own build/release) instead of
# the scratch folder; everything else ($HOME) is redirected through the
# environment, so the commands stay the README's own.
#
# Exits non-zero when a block is missing or fails, when the package build
# needs the test packages or makes shared libraries the README does not
# name, or when a program's output lacks its spectra or peaks.
set -euo pipefail
source="$1" scratch="$2"
readme="$source/README.md"
rm -rf "$scratch"
mkdir -p "$scratch/home" "$scratch/build"

fail() { echo "check_readme: $*" >&2; exit 1; }
step() { echo "== $*"; }

step "taking the marked blocks of $readme"
script="$scratch/readme-commands.sh"
awk -v out="$script" '
  /^<!-- readme-test: package -->[[:space:]]*$/ { marked = 1; next }
  marked && /^[[:space:]]*$/ { next }
  marked {
    if ($0 != "```sh") { print "line " NR ": a marked block must start with ```sh" > "/dev/stderr"; bad = 1; exit 2 }
    marked = 0; inside = 1; blocks++; print "# block " blocks " (README line " NR ")" > out; next
  }
  inside && /^```[[:space:]]*$/ { inside = 0; next }
  inside { print > out }
  END {
    if (bad) exit 2
    if (marked || inside) { print "the last marked block is not closed" > "/dev/stderr"; exit 2 }
    print blocks + 0
  }' "$readme" >"$scratch/block-count" || fail "the marked blocks of README.md cannot be read"
blocks="$(cat "$scratch/block-count")"
[ "$blocks" -gt 0 ] || fail "README.md has no block marked <!-- readme-test: package -->"
for needed in "cmake --build" "cmake --install" "cmake -S examples" "koru_regsvr" "qel_write_sample" \
              "nuvo_client" "write_example" "g++ " "build/toolbox_example "; do
  grep -qF -- "$needed" "$script" || fail "no marked block holds \"$needed\""
done

# build/... at the start of a word becomes the scratch folder's build/...
sed -i -E "s#(^|[[:space:]=])build/#\\1$scratch/build/#g" "$script"

# Builds keep using the machine's compiler cache, whose settings and files
# are found through HOME unless named otherwise.
export XDG_CONFIG_HOME="${XDG_CONFIG_HOME:-$HOME/.config}"
export XDG_CACHE_HOME="${XDG_CACHE_HOME:-$HOME/.cache}"
unset KORU_REGISTRY_FILE

step "running $blocks blocks from $source with HOME=$scratch/home (log: $scratch/readme-commands.log)"
start=$SECONDS
if ! (cd "$source" && HOME="$scratch/home" bash -x -euo pipefail "$script") >"$scratch/readme-commands.log" 2>&1; then
  tail -n 60 "$scratch/readme-commands.log" >&2
  fail "a README block failed (full log: $scratch/readme-commands.log)"
fi
echo "the blocks ran in $((SECONDS - start)) s"
log="$scratch/readme-commands.log"

step "checking the package build"
cache="$(grep -lx "CMAKE_HOME_DIRECTORY:INTERNAL=$source" "$scratch"/build/*/CMakeCache.txt || true)"
[ -n "$cache" ] || fail "the blocks configured no build of $source under build/"
for cache_file in $cache; do
  grep -qx "KORU_SHARED_LIBS:BOOL=OFF" "$cache_file" || fail "$cache_file: the libraries are not static archives"
  if grep -qE "^(GTest_DIR|benchmark_DIR|GTEST_[A-Z_]*):" "$cache_file"; then
    fail "$cache_file: the package build looks for GoogleTest or Google Benchmark"
  fi
done
prefix="$scratch/home/koru"
[ -d "$prefix/lib" ] || fail "nothing was installed into \$HOME/koru"
shared="$(cd "$prefix/lib" && ls -- *.so 2>/dev/null | sort | tr '\n' ' ')"
[ "$shared" = "libkoru_nuvo.so libkoru_platform_com.so " ] ||
  fail "the shared objects of the prefix are \"$shared\", not the COM run time and the server alone"

step "checking what the programs printed"
grep -q "^spectra: 6$" "$log" || fail "nuvo_client listed no spectra"
[ "$(grep -c "^sum finder: [1-9][0-9]* peaks$" "$log")" -ge 2 ] ||
  fail "the CMake-built and the hand-linked toolbox_example did not both find peaks"
[ "$(grep -c "^isotope pattern of C6H12O6, charge 1: [1-9][0-9]* peaks$" "$log")" -ge 2 ] ||
  fail "the CMake-built and the hand-linked toolbox_example did not both print the isotope pattern"
grep -q "^QEL analysis .* (\"write_example\"): 2 spectra$" "$log" && grep -q "^TORVE analysis .*: 2 spectra$" "$log" ||
  fail "write_example did not open the QEL and the TORVE analysis it wrote"

# The trees and the prefix are the larger part of the scratch folder; the
# script and its log stay.
rm -rf "$scratch/build" "$scratch/home"
step "the README's commands build, install, link and run the package"
