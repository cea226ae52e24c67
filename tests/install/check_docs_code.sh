#!/usr/bin/env bash
# Builds every fenced ```cpp block of README.md and docs/*.md against an
# installed package, so that the code a reader copies cannot drift from the
# headers and the targets.
#
#   check_docs_code.sh SOURCE_DIR PREFIX SCRATCH CXX BUILD_TYPE
#
# Every cpp block must follow a mark, an HTML comment that the rendered page
# does not show:
#
#   <!-- cpp-test: program Koru::qel Koru::torve -->
#       the block is a whole program, built as it stands and linked with the
#       targets named;
#
#   <!-- cpp-test: fragment Koru::toolbox Koru::wun
#   void Use(std::vector<double>& mz)
#   {
#   @@
#   }
#   -->
#       the block is a fragment: its #include lines go to the top of the
#       file, its other lines replace the line "@@" of the wrapper given
#       between the mark and "-->" (without a wrapper: the body of a function
#       of no arguments); a main that returns 0 is added, so that the
#       fragment is linked with the targets named as well.
#
# Every block is one program of a CMake project that finds the package
# with find_package(Koru) alone; the #line directives make a compiler error
# name the document and its line. Exits non-zero when a block has no mark
# or a bad one, or when a block does not build.
set -euo pipefail
source="$1" prefix="$2" scratch="$3" cxx="$4" type="$5"
rm -rf "$scratch"
mkdir -p "$scratch/src"

fail() { echo "check_docs_code: $*" >&2; exit 1; }

shopt -s nullglob
documents=("$source/README.md")
for document in "$source"/docs/*.md; do
  documents+=("$document")
done

# One line per block in the list: its file, the targets. The sources are
# written by awk.
list="$scratch/blocks.txt"
: > "$list"
for document in "${documents[@]}"; do
  name="${document#"$source"/}"
  stem="$(echo "$name" | tr -c 'A-Za-z0-9\n' '_')"
  awk -v doc="$name" -v stem="$stem" -v dir="$scratch/src" -v list="$list" '
    function problem(text) { print doc ":" NR ": " text > "/dev/stderr"; bad = 1; exit 2 }
    function start_block() {
      blocks++
      file = dir "/" stem "_" blocks ".cpp"
      target = stem "_" blocks
      print target " " targets >> list
      body = ""; includes = ""; bodyLines = ""
    }
    # The mark: its kind, its targets, and (when the comment goes on) the
    # wrapper lines up to "-->".
    /^<!-- cpp-test:/ {
      if (marked || wrapping) problem("a mark follows a mark without a block")
      line = $0
      closed = sub(/[[:space:]]*-->[[:space:]]*$/, "", line)
      sub(/^<!-- cpp-test:[[:space:]]*/, "", line)
      count = split(line, words, /[[:space:]]+/)
      kind = words[1]
      if (kind != "program" && kind != "fragment") problem("a mark names \"program\" or \"fragment\", not \"" kind "\"")
      targets = ""
      for (i = 2; i <= count; i++) {
        if (words[i] !~ /^Koru::[a-z_0-9]+$/) problem("\"" words[i] "\" is no target of the package")
        targets = targets " " words[i]
      }
      if (targets == "") problem("a mark names the targets the block links")
      wrapper = ""; wrapped = 0
      if (!closed) {
        if (kind != "fragment") problem("only a fragment has a wrapper")
        wrapping = 1
      } else {
        marked = 1
      }
      markLine = NR
      next
    }
    wrapping {
      if ($0 ~ /^-->[[:space:]]*$/) { wrapping = 0; marked = 1; next }
      if ($0 == "@@") wrapped++
      wrapper = wrapper $0 "\n"
      next
    }
    marked && /^[[:space:]]*$/ { next }
    marked {
      if ($0 != "```cpp") problem("the mark of line " markLine " is not followed by a ```cpp block")
      marked = 0; inside = 1; firstLine = NR + 1
      if (kind == "fragment" && wrapper != "" && wrapped != 1) problem("the wrapper of line " markLine " holds no line \"@@\" or several")
      start_block()
      next
    }
    /^```cpp[[:space:]]*$/ { problem("a ```cpp block without a cpp-test mark (see tests/install/check_docs_code.sh)") }
    inside && /^```[[:space:]]*$/ {
      inside = 0
      if (kind == "program") {
        printf "#line %d \"%s\"\n%s", firstLine, doc, body > file
      } else {
        if (wrapper == "") wrapper = "void Fragment()\n{\n@@\n}\n"
        # The wrapper lines stand in the document from the line after the
        # mark; a default wrapper is named after the mark.
        out = includes sprintf("#line %d \"%s\"\n", markLine + 1, doc)
        n = split(wrapper, lines, "\n")
        for (i = 1; i < n; i++) {
          if (lines[i] == "@@")
            out = out sprintf("#line %d \"%s\"\n", firstLine, doc) bodyLines sprintf("#line %d \"%s\"\n", markLine + 1 + i, doc)
          else out = out lines[i] "\n"
        }
        printf "%s\nint main()\n{\n    return 0;\n}\n", out > file
      }
      close(file)
      next
    }
    # bodyLines keeps one line per line of the block (an empty one for an
    # #include taken out), so that the #line of the body stays true.
    inside {
      body = body $0 "\n"
      if (kind == "fragment") {
        if ($0 ~ /^[[:space:]]*#include/) { includes = includes sprintf("#line %d \"%s\"\n", NR, doc) $0 "\n"; bodyLines = bodyLines "\n" }
        else bodyLines = bodyLines $0 "\n"
      }
      next
    }
    END {
      if (bad) exit 2
      if (marked || wrapping) { print doc ": the last mark has no block" > "/dev/stderr"; exit 2 }
      if (inside) { print doc ": the last cpp block is not closed" > "/dev/stderr"; exit 2 }
    }
  ' "$document" || fail "the cpp blocks of $name cannot be taken"
done
[ -s "$list" ] || fail "README.md and docs/ hold no cpp block: the blocks were not found"

{
  echo "cmake_minimum_required(VERSION 3.20)"
  echo "project(koru_docs_code LANGUAGES CXX)"
  echo "find_package(Koru CONFIG REQUIRED)"
  while read -r target targets; do
    echo "add_executable($target src/$target.cpp)"
    echo "target_link_libraries($target PRIVATE $targets)"
  done < "$list"
} > "$scratch/CMakeLists.txt"

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
echo "== building $(wc -l < "$list") cpp blocks of README.md and docs/ against $prefix"
cmake -S "$scratch" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_PREFIX_PATH="$prefix" "${launcher[@]}" >"$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log" >&2; fail "the blocks' project does not configure"; }
if ! cmake --build "$scratch/build" -j 4 -- -k 0 >"$scratch/build.log" 2>&1; then
  grep -E "error|undefined reference|FAILED" "$scratch/build.log" | head -n 40 >&2
  fail "a cpp block does not build (log: $scratch/build.log, sources: $scratch/src)"
fi
rm -rf "$scratch/build"
echo "== every cpp block of README.md and docs/ builds against the installed package"
