#!/usr/bin/env bash
# Installs the Debian packages of scripts/deps.txt that are not installed yet.
# Runs as root on a fresh machine; does nothing when everything is there.
#
#   install-deps.sh            every package (the build, the tests and the
#                              benchmarks)
#   install-deps.sh --build    only what a build without tests needs (the
#                              lines of deps.txt not marked "# test")
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build_only=0
case "${1:-}" in
  --build) build_only=1 ;;
  "") ;;
  *) echo "usage: install-deps.sh [--build]" >&2; exit 2 ;;
esac
missing=()
while read -r line; do
  pkg="${line%%#*}"; pkg="$(echo "$pkg" | tr -d '[:space:]')"
  [ -z "$pkg" ] && continue
  if [ "$build_only" -eq 1 ] && [[ "$line" == *"#"*test* ]]; then
    continue
  fi
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done < "$here/deps.txt"
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
# ccache speeds up rebuilds of the test trees; it is optional, so a failure
# to get it is not fatal, and the demo's build does without it.
if [ "$build_only" -eq 0 ] && ! command -v ccache >/dev/null 2>&1; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq ccache >/dev/null 2>&1 || true
fi
