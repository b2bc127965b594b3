#!/usr/bin/env bash
# quorvane --help and --version answer without a display: no window system is reached.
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
echo "quorvane --help and --version answer without a display"
