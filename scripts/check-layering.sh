#!/usr/bin/env bash
# Checks that no file of the library includes a header of a layer above its
# own, with the layers of scripts/layers.txt (bottom first). Fails as well
# for a folder that holds sources but is not listed, saying where to add it.
# Tests, benchmarks and examples are clients of every layer and are not
# checked.
#
#   check-layering.sh [ROOT [LAYERS]]   checks the tree at ROOT (default: the
#                                       repository) against LAYERS (default:
#                                       ROOT/scripts/layers.txt)
#   check-layering.sh --self-test       checks the check on small trees
#
# Exits 0 when the tree keeps its layers, 1 when it does not, 2 on bad use.
set -euo pipefail

check_tree() {
  local root="$1" layers="$2"
  if [ ! -f "$layers" ]; then
    echo "check-layering: no layer list $layers" >&2
    return 2
  fi
  # The top folders of the library: the first part of every listed folder.
  local tops
  tops="$(grep -v '^[[:space:]]*#' "$layers" | tr -s ' \t' '\n\n' | sed '/^$/d' | cut -d/ -f1 | sort -u)"
  local files=()
  local top
  for top in $tops; do
    [ -d "$root/$top" ] || continue
    while IFS= read -r -d '' f; do
      files+=("${f#"$root"/}")
    done < <(find "$root/$top" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.inc' \) -print0)
  done
  [ ${#files[@]} -eq 0 ] && return 0
  # One record per file ("F <path>") and per quoted include
  # ("I <path> <line> <header>"); awk ranks them.
  (
    cd "$root"
    for f in "${files[@]}"; do
      printf 'F %s\n' "$f"
    done
    grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "${files[@]}" |
      sed -E 's/^([^:]+):([0-9]+):.*"([^"]+)".*$/I \1 \2 \3/'
  ) | awk -v layers="$layers" -v tops="$tops" '
    BEGIN {
      rank = 0
      while ((getline line < layers) > 0) {
        sub(/#.*/, "", line)
        n = split(line, parts, /[ \t]+/)
        listed = 0
        for (i = 1; i <= n; i++) {
          if (parts[i] == "") continue
          sub(/\/+$/, "", parts[i])
          layer[parts[i]] = rank + 1
          name[rank + 1] = (name[rank + 1] == "" ? parts[i] : name[rank + 1] " " parts[i])
          listed = 1
        }
        if (listed) rank++
      }
      split(tops, t, /\n/)
      for (i in t) if (t[i] != "") top[t[i]] = 1
      failed = 0
    }
    function folder(path,   d) {
      d = path
      if (d !~ /\//) return "."
      sub(/\/[^\/]*$/, "", d)
      return d
    }
    $1 == "F" {
      d = folder($2)
      if (!(d in layer) && !(d in reported)) {
        reported[d] = 1
        printf "layering: folder %s holds sources but is not in %s: add it on the line of its layer, after the layers it builds on and before those that build on it (e.g. %s)\n", d, layers, $2
        failed = 1
      }
      next
    }
    $1 == "I" {
      d = folder($2)
      h = $4
      if (h !~ /\//) next
      split(h, hp, "/")
      if (!(hp[1] in top)) next
      hd = folder(h)
      if (!(d in layer)) next
      if (!(hd in layer)) {
        printf "layering: %s:%s includes %s from folder %s, which is not in %s\n", $2, $3, h, hd, layers
        failed = 1
        next
      }
      if (layer[hd] > layer[d]) {
        printf "layering: %s:%s includes %s: layer %d (%s) is above layer %d (%s)\n", $2, $3, h, layer[hd], hd, layer[d], d
        failed = 1
      }
    }
    END { exit failed }
  '
}

self_test() {
  local dir
  dir="$(mktemp -d)"
  trap 'rm -rf "$dir"' RETURN
  local failures=0
  expect() {
    local want="$1" what="$2" tree="$3" pattern="${4:-}"
    local out rc=0
    out="$(check_tree "$tree" "$tree/layers.txt" 2>&1)" || rc=$?
    if [ "$rc" -ne "$want" ]; then
      echo "self-test: $what: exit $rc, expected $want" >&2
      echo "$out" >&2
      failures=$((failures + 1))
    elif [ -n "$pattern" ] && ! grep -qF -- "$pattern" <<<"$out"; then
      echo "self-test: $what: no \"$pattern\" in:" >&2
      echo "$out" >&2
      failures=$((failures + 1))
    fi
  }
  make_tree() {
    local tree="$1"
    mkdir -p "$tree/base" "$tree/mid/sub" "$tree/top"
    printf 'base\nmid mid/sub\ntop\n' >"$tree/layers.txt"
    printf '#pragma once\n#include <vector>\n' >"$tree/base/B.h"
    printf '#include "mid/M.h"\n#include "mid/sub/S.h"\n#include "base/B.h"\n' >"$tree/mid/M.cpp"
    printf '#pragma once\n#include "base/B.h"\n' >"$tree/mid/M.h"
    printf '#pragma once\n#include "mid/M.h"\n#include "Local.h"\n' >"$tree/mid/sub/S.h"
    printf '#include "top/T.h"\n#include "mid/sub/S.h"\n#include "gtest/gtest.h"\n' >"$tree/top/T.cpp"
    printf '#pragma once\n' >"$tree/top/T.h"
  }

  make_tree "$dir/good"
  expect 0 "a tree that keeps its layers passes" "$dir/good"

  make_tree "$dir/upward"
  printf '#pragma once\n#include "top/T.h"\n' >"$dir/upward/base/B.h"
  expect 1 "an upward include fails" "$dir/upward" "base/B.h:2 includes top/T.h: layer 3 (top) is above layer 1 (base)"

  make_tree "$dir/sideways"
  printf '#include "mid/M.h"\n    #  include "top/T.h"\n' >"$dir/sideways/mid/sub/X.cpp"
  expect 1 "an indented upward include from a subfolder fails" "$dir/sideways" "mid/sub/X.cpp:2 includes top/T.h"

  make_tree "$dir/unknown"
  mkdir -p "$dir/unknown/top/extra"
  printf '#include "top/T.h"\n' >"$dir/unknown/top/extra/E.cpp"
  expect 1 "a folder that is not listed fails with where to add it" "$dir/unknown" "folder top/extra holds sources but is not in"

  make_tree "$dir/unlisted-header"
  mkdir -p "$dir/unlisted-header/base/gone"
  printf '#include "base/gone/G.h"\n' >"$dir/unlisted-header/mid/Y.cpp"
  expect 1 "an include of an unlisted folder fails" "$dir/unlisted-header" "from folder base/gone, which is not in"

  if [ "$failures" -ne 0 ]; then
    echo "check-layering self-test: $failures failed" >&2
    return 1
  fi
  echo "check-layering self-test: passed"
}

if [ "${1:-}" = "--self-test" ]; then
  self_test
  exit $?
fi
root="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"
layers="${2:-$root/scripts/layers.txt}"
check_tree "$root" "$layers"
echo "layering: every include of the library keeps its layer"
