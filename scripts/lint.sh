#!/usr/bin/env bash
# clang-tidy, with the committed .clang-tidy files, over the portable code, the Qt front end,
# the tests and the benchmarks of the Linux build; any finding fails.
#   scripts/lint.sh [BUILD_DIR, default build/linux]   (also: cmake --build --preset linux -t lint)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/linux}
command -v run-clang-tidy >/dev/null || { echo "lint: run-clang-tidy not found (apt-get install clang-tidy)" >&2; exit 2; }
# Configuring again brings the list of sources in compile_commands.json up to date (the lint
# target's build has just done so).
if [ -z "${QVN_LINT_CONFIGURED:-}" ]; then
  if [ -f "$build/CMakeCache.txt" ]; then cmake -S . -B "$build" >/dev/null; else cmake --preset linux >/dev/null; fi
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
run-clang-tidy -quiet -p "$build" -j "${LINT_JOBS:-6}" \
  "^$PWD/(text|check|app|ui|cli|platform|tests|bench)/" 2>&1 | sed 's/\x1b\[[0-9;]*m//g' >"$log" || true
# run-clang-tidy ends with 0 on warnings, so the findings themselves decide.
if grep -qE '(warning|error): ' "$log"; then
  grep -E -A3 '(warning|error): ' "$log"
  echo "lint: clang-tidy has findings" >&2
  exit 1
fi
echo "lint: clang-tidy is clean"
