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
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT
start_xvfb "$(mktemp)"
use_wine_prefix "$prefix"
wine "$@"
