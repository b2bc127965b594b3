#!/usr/bin/env bash
# Sets up a Debian 12 machine for Quorvane, builds it, and runs it or its tests.
#   ./setup.sh run    installs what is missing, builds, and starts the window program in
#                     build/home (with the delivered qvn.ini), examples/scans ready to drop
#   ./setup.sh test   installs what is missing, builds, and runs every test: Linux, the same
#                     under ASan/UBSan, and the Windows build under Wine
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ libgtest-dev libbenchmark-dev qt6-base-dev fonts-ipafont-gothic
  xvfb xdotool python3 time mingw-w64 googletest wine wine64 nlohmann-json3-dev clang clang-tidy
  qt6-translations-l10n lintian desktop-file-utils appstream dpkg-dev librsvg2-bin imagemagick
  bash-completion zsh fish python3-jsonschema)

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
  local home=build/home
  mkdir -p "$home"
  [ -f "$home/qvn.ini" ] || cp resources/qvn.ini "$home/qvn.ini"
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display to open the window on; the same check from the command line:"
    local status=0
    ./build/linux/qvn-check --ranges examples/scans || status=$?
    [ "$status" -le 1 ] || return "$status"
    return 0
  fi
  echo "Starting quorvane in $home: drop $(pwd)/examples/scans onto the folder box, then 開始."
  cd "$home" && exec ../linux/quorvane
}

run_tests() {
  build linux
  ctest --preset linux -j "$(nproc)"
  # The same tests again with the address and undefined-behaviour sanitizers.
  build linux-debug
  ctest --preset linux-debug -j "$(nproc)"
  # The Windows program and its tests, cross-built, run under Wine one at a time.
  build windows
  ctest --preset windows
}

case "${1:-}" in
  run) install_missing && run ;;
  test) install_missing && run_tests ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
