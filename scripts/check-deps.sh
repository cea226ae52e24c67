#!/usr/bin/env bash
# Checks that every Debian package a configured and built tree used is
# listed in scripts/deps.txt or pulled in by a listed package, so that the
# two set-up commands of the README work on a fresh machine. A package left
# over from earlier work on the developer's machine would otherwise hide a
# missing line.
#
# What counts as used: the files under /usr that the compiler read (the
# dependency log of ninja), the CMake package folders and the library and
# include paths of CMakeCache.txt, and the libraries on the link lines.
# Each is mapped to its package with dpkg -S (on the path as written, since
# a -dev package owns the unversioned symlink; on its real path otherwise).
# A package passes when it is listed, or reachable from a listed package
# through Depends, Pre-Depends and Provides among the installed packages.
#
#   check-deps.sh BUILD_DIR [DEPS]   checks the tree built in BUILD_DIR
#                                    against DEPS (default: scripts/deps.txt)
#   check-deps.sh --self-test        builds a small tree that uses zlib and
#                                    checks the check on two lists
#
# Exits 0 when every used package is covered, 1 when one is not (each named
# with one file of it), 2 on bad use.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# The files under /usr that the tree in $1 used, one a line.
used_files() {
  local build="$1"
  {
    # ninja -t deps: the target lines are not indented, the inputs are.
    ninja -C "$build" -t deps 2>/dev/null | sed -n 's/^[[:space:]]\+\(\/usr\/[^[:space:]]*\)$/\1/p'
    # Cache entries that name package folders or files of libraries and
    # headers: a folder counts only inside a cmake/ folder (a config
    # package), since a bare folder such as /usr/include says nothing.
    sed -nE 's/^[A-Za-z0-9_]+(_DIR|_LIBRARY[A-Za-z0-9_]*|_LIBRARIES|_INCLUDE_DIRS?)[^=]*=(\/usr\/.*)$/\2/p' \
      "$build/CMakeCache.txt" | tr ';' '\n' |
      while IFS= read -r p; do
        if [ -f "$p" ] || { [ -d "$p" ] && [[ "$p" == */cmake/* ]]; }; then
          printf '%s\n' "$p"
        fi
      done
    ninja -C "$build" -t commands 2>/dev/null |
      grep -oE '/usr/[^ ;"]+\.(so|a)(\.[0-9.]+)?' || true
  } | sort -u
}

# "package<TAB>path" for every path of stdin that dpkg knows.
owners_of() {
  xargs -r -d '\n' dpkg -S 2>/dev/null |
    awk -F': ' '!/^diversion/ && NF >= 2 {
      path = substr($0, length($1) + 3)
      n = split($1, pk, /, */)
      for (i = 1; i <= n; i++) { sub(/:.*/, "", pk[i]); print pk[i] "\t" path }
    }' || true
}

check() {
  local build="$1" deps="$2"
  if [ ! -f "$build/CMakeCache.txt" ] || [ ! -f "$build/build.ninja" ]; then
    echo "check-deps: $build is no configured Ninja build tree" >&2
    return 2
  fi
  if [ ! -f "$deps" ]; then
    echo "check-deps: no package list $deps" >&2
    return 2
  fi
  local tmp
  tmp="$(mktemp -d)"
  # shellcheck disable=SC2064
  trap "rm -rf '$tmp'" RETURN
  used_files "$build" > "$tmp/files"
  owners_of < "$tmp/files" > "$tmp/owned"
  # Paths dpkg does not know as written: try their real path, which dpkg may
  # know under /usr or, for files of merged-/usr packages, without it.
  cut -f2 "$tmp/owned" | sort -u > "$tmp/known"
  sort -u "$tmp/files" | comm -23 - "$tmp/known" > "$tmp/unknown"
  : > "$tmp/real"
  while IFS= read -r p; do
    r="$(realpath -m "$p")"
    printf '%s\t%s\n' "$p" "$r" >> "$tmp/real"
    printf '%s\t%s\n' "$p" "${r#/usr}" >> "$tmp/real"
  done < "$tmp/unknown"
  cut -f2 "$tmp/real" | owners_of > "$tmp/owned_real"
  # Map the real paths back to the paths the build used.
  awk -F'\t' 'NR == FNR { back[$2] = $1; next } ($2 in back) { print $1 "\t" back[$2] }' \
    "$tmp/real" "$tmp/owned_real" >> "$tmp/owned"
  cut -f2 "$tmp/owned" | sort -u > "$tmp/known"
  sort -u "$tmp/files" | comm -23 - "$tmp/known" > "$tmp/unowned"

  # Dependency graph of the installed packages: "pkg<TAB>dep" and, for a
  # virtual package, "virtual<TAB>provider".
  dpkg-query -W -f '${Package}\t${Depends}, ${Pre-Depends}\t${Provides}\n' |
    awk -F'\t' '{
      n = split($2, d, /,/)
      for (i = 1; i <= n; i++) {
        m = split(d[i], alt, /\|/)
        for (j = 1; j <= m; j++) {
          a = alt[j]; gsub(/^[ \t]+/, "", a); sub(/[ (:].*/, "", a)
          if (a != "") print $1 "\t" a
        }
      }
      n = split($3, p, /,/)
      for (i = 1; i <= n; i++) {
        a = p[i]; gsub(/^[ \t]+/, "", a); sub(/[ (].*/, "", a)
        if (a != "") print a "\t" $1
      }
    }' > "$tmp/graph"
  sed -e 's/#.*//' -e 's/[[:space:]]//g' "$deps" | sed '/^$/d' > "$tmp/listed"

  local result
  result="$(awk -F'\t' -v listed="$tmp/listed" -v graph="$tmp/graph" '
    BEGIN {
      while ((getline l < graph) > 0) { split(l, e, "\t"); out[e[1]] = out[e[1]] "\t" e[2] }
      top = 0
      while ((getline l < listed) > 0) stack[++top] = l
      while (top > 0) {
        p = stack[top--]
        if (p in reach) continue
        reach[p] = 1
        n = split(out[p], nx, "\t")
        for (i = 1; i <= n; i++) if (nx[i] != "" && !(nx[i] in reach)) stack[++top] = nx[i]
      }
    }
    !($1 in reach) && !($1 in shown) { shown[$1] = 1; print $1 "\t" $2 }
  ' "$tmp/owned" | sort)"

  local failed=0
  if [ -n "$result" ]; then
    while IFS=$'\t' read -r pkg file; do
      echo "check-deps: the build used package $pkg ($file), which $deps neither lists nor pulls in: add it there"
    done <<< "$result"
    failed=1
  fi
  # Files under /usr/local come from no Debian package: a fresh machine
  # does not have them.
  if grep -q '^/usr/local/' "$tmp/unowned"; then
    grep '^/usr/local/' "$tmp/unowned" | sed 's/^/check-deps: the build used a file that no Debian package holds: /'
    failed=1
  fi
  if [ "$failed" -eq 0 ]; then
    echo "check-deps: every package the build used is in $deps or pulled in by it ($(cut -f1 "$tmp/owned" | sort -u | wc -l) packages, $(wc -l < "$tmp/files") files)"
  fi
  return "$failed"
}

self_test() {
  local tmp failures=0
  tmp="$(mktemp -d)"
  # shellcheck disable=SC2064
  trap "rm -rf '$tmp'" RETURN
  mkdir -p "$tmp/src"
  cat > "$tmp/src/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.20)
project(depcheck LANGUAGES CXX)
find_package(ZLIB REQUIRED)
add_executable(uses_zlib main.cpp)
target_link_libraries(uses_zlib PRIVATE ZLIB::ZLIB)
EOF
  cat > "$tmp/src/main.cpp" <<'EOF'
#include <zlib.h>
int main() { return zlibVersion() == nullptr; }
EOF
  if ! cmake -S "$tmp/src" -B "$tmp/build" -G Ninja >/dev/null 2>&1 ||
     ! cmake --build "$tmp/build" >/dev/null 2>&1; then
    echo "check-deps self-test: the small tree does not build" >&2
    return 1
  fi
  expect() {
    local what="$1" want="$2" pattern="$3" list="$4" out rc
    set +e
    out="$(check "$tmp/build" "$list" 2>&1)"
    rc=$?
    set -e
    if [ "$rc" -ne "$want" ]; then
      echo "self-test: $what: exit $rc, expected $want" >&2
      echo "$out" >&2
      failures=$((failures + 1))
    elif ! grep -q -- "$pattern" <<< "$out"; then
      echo "self-test: $what: no \"$pattern\" in:" >&2
      echo "$out" >&2
      failures=$((failures + 1))
    fi
  }
  printf 'cmake\nninja-build\ng++\nzlib1g-dev\n' > "$tmp/full.txt"
  printf 'cmake\nninja-build\ng++\n' > "$tmp/short.txt"
  printf '# only comments\n' > "$tmp/empty.txt"
  expect "complete list" 0 "every package" "$tmp/full.txt"
  expect "list without zlib1g-dev" 1 "package zlib1g-dev" "$tmp/short.txt"
  expect "empty list names the C library headers too" 1 "package libc6-dev" "$tmp/empty.txt"
  expect "missing list" 2 "no package list" "$tmp/missing.txt"
  if [ "$failures" -ne 0 ]; then
    echo "check-deps self-test: $failures failed" >&2
    return 1
  fi
  echo "check-deps self-test: passed"
}

case "${1:-}" in
  --self-test) self_test ;;
  ""|-h|--help)
    echo "usage: check-deps.sh BUILD_DIR [DEPS] | --self-test" >&2
    exit 2 ;;
  *) check "$1" "${2:-$here/deps.txt}" ;;
esac
