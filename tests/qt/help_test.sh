#!/usr/bin/env bash
# quorvane --help and --version answer without a display: no window system is reached. Without
# one, or with one that cannot be opened, the program says there is no display and ends with 1.
#   help_test.sh PROGRAM VERSION
set -uo pipefail
program=$1 version=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/../win32/wine_env.sh"

# No display of any kind, and no platform named.
run() { timeout "$QVN_WAIT_SECONDS" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@"; }

out=$(run --version 2>&1); status=$?
[ "$status" = 0 ] || fail "--version ended with status $status: $out"
[ "$out" = "quorvane (Quorvane) $version" ] || fail "--version said: $out"

out=$(run --help 2>&1); status=$?
[ "$status" = 0 ] || fail "--help ended with status $status: $out"
case $out in
  "Usage: quorvane"*) ;;
  *) fail "--help said: $out" ;;
esac
grep -q -- '--version' <<<"$out" || fail "--help does not name --version: $out"

# A display that nobody serves: the first number without an X server's socket.
unserved=1000
while [ -e "/tmp/.X11-unix/X$unserved" ]; do unserved=$((unserved + 1)); done
while IFS='|' read -r name display; do
  out=$(timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ${display:+DISPLAY=$display} \
    "$program" 2>&1); status=$?
  [ "$status" = 1 ] || fail "$name: ended with status $status, not 1: $out"
  grep -q '^quorvane: no display to open the window on' <<<"$out" || fail "$name: said: $out"
  ! grep -qi 'reinstall' <<<"$out" || fail "$name: advises reinstalling: $out"
done <<EOT
no display named|
a display nobody serves|:$unserved
EOT
echo "quorvane --help and --version answer without a display, and without one it says so"
