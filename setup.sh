#!/usr/bin/env bash
# Sets up a Debian 12 machine for Quorvane, builds it, and runs it or its tests.
#   ./setup.sh run    installs what is missing, builds, and checks the sample folder
#   ./setup.sh test   installs what is missing, builds, and runs every test
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ libgtest-dev libbenchmark-dev)

install_missing() {
  local missing=() p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]} == 0)) && return
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
}

run() {
  build linux
  echo "qvn-check on examples/scans (one line per gap):"
  local status=0
  ./build/linux/qvn-check --ranges examples/scans || status=$?
  case $status in
    0) echo "nothing is missing" ;;
    1) echo "(exit status 1: missing numbers found)" ;;
    *) return "$status" ;;
  esac
}

run_tests() {
  build linux
  ctest --preset linux -j "$(nproc)"
  # The same tests again with the address and undefined-behaviour sanitizers.
  build linux-debug
  ctest --preset linux-debug -j "$(nproc)"
}

case "${1:-}" in
  run) install_missing && run ;;
  test) install_missing && run_tests ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
