#!/usr/bin/env bash
# Builds the fuzz targets (every library they reach instrumented) and runs them side by side at
# low priority, each from its seeds and its own growing corpus; then prints each target's runs
# and final coverage (cov: edges, ft: features). model_compare_fuzz ends on any difference
# between qvn-check and the model of its rules (tests/model), not only on a crash. A finding is
# kept as build/fuzz/runs/TARGET-crash-... and the script ends non-zero.
#   fuzz/run.sh [seconds per target, default 60]
#   QVN_FUZZ_SEED   libFuzzer's seed (default: a new one each run). With a seed the inputs come
#                   in one order, and a shorter or slower run tries a part of what a longer one
#                   tried, so a run that passed once passes again.
# The targets are those the fuzz build preset in CMakePresets.json names.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
mapfile -t targets < <(python3 -c '
import json
preset = next(p for p in json.load(open("CMakePresets.json"))["buildPresets"] if p["name"] == "fuzz")
names = preset["targets"]
print("\n".join([names] if isinstance(names, str) else names))')
((${#targets[@]} > 0)) || { echo "fuzz: the fuzz build preset names no target" >&2; exit 2; }
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
out=build/fuzz/runs
mkdir -p "$out"
# The longest input a target is given; the merge's documents hold a header of some 300 bytes.
declare -A max_len=([merge_json_fuzz]=4096)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' INT TERM
for target in "${targets[@]}"; do
  corpus=fuzz/corpus-$target
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$target" ] && seeds=("fuzz/seeds/$target")
  seed=()
  [ -n "${QVN_FUZZ_SEED:-}" ] && seed=("-seed=$QVN_FUZZ_SEED")
  nice "./build/fuzz/fuzz/$target" -max_total_time="$seconds" -max_len="${max_len[$target]:-512}" -print_final_stats=1 \
    "${seed[@]}" -artifact_prefix="$out/$target-" "$corpus" "${seeds[@]}" >"$out/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  result=clean
  wait "${pids[$i]}" || { result="FOUND A FAULT, see $out/$target.log"; status=1; }
  # libFuzzer's last status line: "#RUNS DONE cov: EDGES ft: FEATURES corp: ..."; a target that
  # stops on its first input has none.
  runs='' cov='' ft=''
  read -r runs cov ft < <(grep -E '^#[0-9]+.*cov: ' "$out/$target.log" | tail -n 1 | awk '{
    for (i = 2; i < NF; ++i) { if ($i == "cov:") c = $(i + 1); if ($i == "ft:") f = $(i + 1) }
    print substr($1, 2), c, f }') || true  # none when a seed ends the run at once
  printf '%-20s runs %-10s cov %-5s ft %-5s %s\n' "$target" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$result"
done
exit "$status"
