#!/usr/bin/env bash
# ./setup.sh test in fresh clones, one after another, beside busy processes: twice as many as
# the cores the runs may use, on those cores. Prints each run's time, status and counts, and
# keeps each run's whole output.
#   scripts/stress_test.sh [RUNS, default 10] [CPUS, default every core; e.g. 0,1 as taskset takes]
#   QVN_STRESS_DIR   where the clones and logs go (default a new folder under /tmp)
#   QVN_STRESS_BUSY  busy processes beside the runs (default twice the cores; 0 for none)
# The clones are made from this checkout's HEAD. The build and test jobs follow
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL, as ./setup.sh test does.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
cpus=${2:-0-$(($(nproc --all) - 1))}
source_dir=$(pwd)
work=${QVN_STRESS_DIR:-$(mktemp -d /tmp/qvn-stress.XXXXXX)}
mkdir -p "$work"
pinned=(taskset -c "$cpus")
cores=$("${pinned[@]}" nproc)
busy=${QVN_STRESS_BUSY:-$((2 * cores))}

busy_pids=()
stop_busy() {
  local p
  for p in "${busy_pids[@]}"; do kill "$p" 2>/dev/null || true; done
}
trap stop_busy EXIT
for ((i = 0; i < busy; i++)); do
  "${pinned[@]}" bash -c 'while :; do :; done' &
  busy_pids+=($!)
done

results=$work/results.txt
echo "# $runs runs on cpus $cpus ($cores cores), $busy busy processes beside them" | tee "$results"
printf '%-4s %-8s %-7s %s\n' run seconds status "last line; load after" | tee -a "$results"
failed=0
for ((run = 1; run <= runs; run++)); do
  clone=$work/run-$run
  rm -rf "$clone"
  git clone --quiet "$source_dir" "$clone"
  start=$SECONDS status=0
  (cd "$clone" && exec "${pinned[@]}" ./setup.sh test) >"$work/run-$run.log" 2>&1 </dev/null || status=$?
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  printf '%-4s %-8s %-7s %s; load %s\n' "$run" $((SECONDS - start)) "$status" \
    "$(tail -n 1 "$work/run-$run.log")" "$load" | tee -a "$results"
  # A green run's build trees take gigabytes; a red one's stay beside its log.
  if ((status == 0)); then rm -rf "$clone"; else failed=$((failed + 1)); fi
done
echo "$((runs - failed)) of $runs runs green; logs and results in $work"
((failed == 0))
