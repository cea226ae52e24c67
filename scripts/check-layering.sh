#!/usr/bin/env bash
# Checks that no file of the library includes a header of a layer above its
# own, with the layers of scripts/layers.txt (bottom first). Fails as well
# for a folder that holds sources but is not listed, saying where to add it,
# and for a source file of the toolbox that defines a member of a class
# whose header lies in another folder (a class's code is found by its
# header's folder, and a body defined in a higher folder hides an upward
# dependency from the include check). Tests, benchmarks and examples are
# clients of every layer and are not checked.
#
#   check-layering.sh [ROOT [LAYERS]]   checks the tree at ROOT (default: the
#                                       repository) against LAYERS (default:
#                                       ROOT/scripts/layers.txt)
#   check-layering.sh --self-test       checks the check on small trees
#
# Exits 0 when the tree keeps its layers, 1 when it does not, 2 on bad use.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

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
  local failed=0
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
  ' || failed=1
  check_definitions "$root" "$tops" || failed=1
  return "$failed"
}

# The awk program of check_definitions.
definitions_program="$(cat <<'AWK'
# Input: the files named on the command line; headers first, then the
# sources to check, separated by the file named by the variable `sep`.
# Prints one line per member definition outside the folder of its class.
function folder(path,   d) {
  d = path
  if (d !~ /\//) return "."
  sub(/\/[^\/]*$/, "", d)
  return d
}
# Removes comments (block comments across lines through `incomment`) and
# the contents of string and character literals.
function clean(line,   out, c, i, n) {
  out = ""
  n = length(line)
  i = 1
  while (i <= n) {
    if (incomment) {
      if (substr(line, i, 2) == "*/") { incomment = 0; i += 2 } else i++
      continue
    }
    c = substr(line, i, 1)
    if (substr(line, i, 2) == "//") break
    if (substr(line, i, 2) == "/*") { incomment = 1; i += 2; continue }
    if (c == "\"" || c == "'") {
      q = c; out = out c; i++
      while (i <= n && substr(line, i, 1) != q) { if (substr(line, i, 1) == "\\") i++; i++ }
      out = out q; i++
      continue
    }
    out = out c; i++
  }
  return out
}
# The name a class or struct definition on this line defines, or "".
function defined_class(line,   s) {
  s = line
  sub(/^[ \t]*/, "", s)
  if (s ~ /^template[ \t]*</) { sub(/^template[ \t]*<.*>[ \t]*/, "", s) }
  if (s !~ /^(class|struct)[ \t]+/) return ""
  if (s ~ /;[ \t]*$/ && s !~ /\{/) return ""
  sub(/^(class|struct)[ \t]+/, "", s)
  sub(/[ \t]*(:[^:].*|\{.*|:)$/, "", s)
  sub(/[ \t]+final$/, "", s)
  sub(/^.*[ \t]/, "", s)
  if (s !~ /^[A-Za-z_][A-Za-z0-9_]*$/) return ""
  return s
}
BEGIN { phase = 1 }
FILENAME == sep { phase = 2; next }
FNR == 1 { incomment = 0 }
phase == 1 {
  line = clean($0)
  c = defined_class(line)
  if (c != "") {
    f = folder(FILENAME)
    if (c in home) home[c] = home[c] " " f; else home[c] = f
    where[c] = FILENAME
  }
  next
}
{
  if (FNR == 1) { delete local; n = 0 }
  line = clean($0)
  c = defined_class(line)
  if (c != "") local[c] = 1
  # Definitions stand at the start of a line (namespaces are not indented).
  if (line !~ /^[A-Za-z_~]/) next
  if (line ~ /^(using|namespace|return|typedef|static_assert|friend|template[ \t]*<[^>]*>[ \t]*$)/) next
  # The declarator: the text before the parameter list or the initialiser.
  d = line
  if (d ~ /::operator/) { sub(/::operator.*$/, "::operator", d) }
  else {
    p = index(d, "(")
    if (p > 0) d = substr(d, 1, p - 1)
    if (d ~ /=/) { if (p > 0) next; sub(/[ \t]*=.*$/, "", d) }
    sub(/[ \t]*[;{].*$/, "", d)
  }
  sub(/[ \t]+$/, "", d)
  # Template arguments go (innermost first), then the last token is the
  # qualified name.
  while (d ~ /<[^<>]*>/) gsub(/<[^<>]*>/, "", d)
  sub(/^.*[ \t*&]/, "", d)
  if (d !~ /::/) next
  nq = split(d, part, "::")
  for (i = 1; i < nq; i++) {
    name = part[i]
    if (name in local) break
    if (!(name in home)) continue
    own = folder(FILENAME)
    hs = " " home[name] " "
    if (index(hs, " " own " ") == 0) {
      printf "%s:%d defines %s, a member of %s, whose header is in %s (%s)\n", FILENAME, FNR, d, name, home[name], where[name]
    }
    break
  }
}
AWK
)"

# The classes defined in the headers of the library, and every member
# definition in a source file under toolbox/ whose class is defined in a
# header of another folder. A definition is a line that starts in the first
# column (namespaces are not indented) with a qualified name before its
# parameter list or initialiser; a class defined in the source file itself
# (an implementation detail) or in a header of its own folder is at home.
check_definitions() {
  local root="$1" tops="$2"
  local headers=() sources=() top
  for top in $tops; do
    [ -d "$root/$top" ] || continue
    while IFS= read -r -d '' f; do
      headers+=("${f#"$root"/}")
    done < <(find "$root/$top" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.inc' \) -print0 | sort -z)
  done
  [ -d "$root/toolbox" ] || return 0
  while IFS= read -r -d '' f; do
    sources+=("${f#"$root"/}")
  done < <(find "$root/toolbox" -type f -name '*.cpp' -print0 | sort -z)
  [ ${#sources[@]} -eq 0 ] && return 0
  local sep
  sep="$(mktemp)"
  echo '--' >"$sep"
  local out rc=0
  out="$(cd "$root" && awk -v sep="$sep" "$definitions_program" ${headers[@]+"${headers[@]}"} "$sep" "${sources[@]}")" || rc=$?
  rm -f "$sep"
  if [ "$rc" -ne 0 ]; then
    echo "layering: the definition check failed" >&2
    return 2
  fi
  if [ -n "$out" ]; then
    sed 's/^/layering: /; s/$/: define it in that folder, or reach this layer through an interface or a slot of the class'"'"'s layer/' <<<"$out"
    return 1
  fi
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

  make_tree "$dir/not-yet"
  printf 'base\nmid mid/sub\nlater later/sub\ntop\n' >"$dir/not-yet/layers.txt"
  expect 0 "a listed folder that does not exist yet changes nothing" "$dir/not-yet"

  # The repository's own order: the toolbox includes nothing of the layers
  # that build on it.
  local upper tree
  for upper in wun calibrationfiles dataaccess formats/qel automation; do
    tree="$dir/toolbox-${upper//\//-}"
    mkdir -p "$tree/toolbox/core" "$tree/$upper"
    cp "$here/layers.txt" "$tree/layers.txt"
    printf '#pragma once\n' >"$tree/$upper/U.h"
    printf '#include "toolbox/core/C.h"\n' >"$tree/$upper/U.cpp"
    printf '#pragma once\n' >"$tree/toolbox/core/C.h"
    printf '#include "toolbox/core/C.h"\n#include "%s/U.h"\n' "$upper" >"$tree/toolbox/core/C.cpp"
    expect 1 "the toolbox may not include $upper" "$tree" "toolbox/core/C.cpp:2 includes $upper/U.h: layer"
  done

  # Member definitions of the toolbox in the folder of their class's header.
  make_members() {
    local tree="$1"
    mkdir -p "$tree/toolbox/a" "$tree/toolbox/b"
    printf 'toolbox/a\ntoolbox/b\n' >"$tree/layers.txt"
    printf '#pragma once\nnamespace N\n{\nclass CA final : public CBase\n{\npublic:\n    void Run();\n    static const int kLimit;\n};\n}\n' >"$tree/toolbox/a/A.h"
    printf '#include "toolbox/a/A.h"\nnamespace N\n{\nconst int CA::kLimit = 3;\nvoid CA::Run()\n{\n    Helper::Call(CA::kLimit);\n}\n}\n' >"$tree/toolbox/a/A.cpp"
    printf '#include "toolbox/a/A.h"\nnamespace N\n{\nnamespace\n{\nclass CWork\n{\n    void Step();\n};\nvoid CWork::Step() {}\n}\nvoid Use(CA& a) { a.Run(); }\n}\n' >"$tree/toolbox/b/B.cpp"
  }
  make_members "$dir/members"
  expect 0 "members defined beside their header and local classes pass" "$dir/members"

  make_members "$dir/member-elsewhere"
  printf '// The run, here.\n#include "toolbox/a/A.h"\nnamespace N\n{\n/* not void CA::Stop() */\nstd::vector<int> CA::Run(const Other& o)\n{\n}\n}\n' >"$dir/member-elsewhere/toolbox/b/Run.cpp"
  expect 1 "a member defined in another folder fails" "$dir/member-elsewhere" \
    "toolbox/b/Run.cpp:6 defines CA::Run, a member of CA, whose header is in toolbox/a (toolbox/a/A.h)"

  make_members "$dir/static-elsewhere"
  printf '#include "toolbox/a/A.h"\nconst int N::CA::kLimit = 3;\n' >"$dir/static-elsewhere/toolbox/b/Limit.cpp"
  expect 1 "a static data member defined in another folder fails" "$dir/static-elsewhere" \
    "toolbox/b/Limit.cpp:2 defines N::CA::kLimit, a member of CA"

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
echo "layering: every include of the library keeps its layer, and every member of a toolbox class is defined in its header's folder"
