#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each for a while.
#   fuzz/run.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
for target in read_number_fuzz settings_fuzz extraction_fuzz; do
  corpus=fuzz/corpus-$target
  mkdir -p "$corpus"
  echo "== $target for ${seconds}s"
  "./build/fuzz/fuzz/$target" -max_total_time="$seconds" -max_len=512 -print_final_stats=1 \
    "$corpus" "fuzz/seeds/$target"
done
