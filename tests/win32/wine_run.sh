#!/usr/bin/env bash
# Runs a Windows test program under Wine on its own Xvfb display.
#   wine_run.sh WINE_PREFIX PROGRAM.exe [ARGS...]
set -euo pipefail
prefix=$1
shift
for tool in wine Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (./setup.sh installs it)"; exit 77; }
done
. "$(dirname "$0")/wine_env.sh"
log=$(mktemp)
trap 'stop_wine; stop_xvfb; rm -f "$log"' EXIT
start_xvfb "$log" || { cat "$log" >&2; exit 1; }
use_wine_prefix "$prefix"
wine "$@"
