#!/usr/bin/env bash
# The format check (clang-format with the committed .clang-format over every tracked C++ file),
# then clang-tidy, with the committed .clang-tidy files, over the portable code, the Qt front
# end, the tests and the benchmarks of the Linux build. Any difference or finding fails.
#   scripts/lint.sh [BUILD_DIR, default build/linux]   (also: cmake --build --preset linux -t lint)
# clang-tidy runs LINT_JOBS files at once (default CMAKE_BUILD_PARALLEL_LEVEL, else every core).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/linux}
for tool in clang-format run-clang-tidy git python3; do
  command -v "$tool" >/dev/null || { echo "lint: $tool not found (./setup.sh installs it)" >&2; exit 2; }
done

format_check() {
  [ -n "$(git ls-files -- '*.cpp' '*.h')" ] || { echo "lint: no tracked C++ file (not a git checkout?)" >&2; return 2; }
  if ! git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror; then
    echo "lint: clang-format would change the files above (clang-format -i FILE...)" >&2
    return 1
  fi
  echo "lint: clang-format is clean"
}

tidy_check() {
  # Configuring again brings the list of sources in compile_commands.json up to date (the lint
  # target's build has just done so).
  if [ -z "${QVN_LINT_CONFIGURED:-}" ]; then
    if [ -f "$build/CMakeCache.txt" ]; then cmake -S . -B "$build" >/dev/null; else cmake --preset linux >/dev/null; fi
  fi
  # Both filters are anchored at this checkout: a bare folder name would also match a parent
  # such as /check/ and pull in every header beneath it.
  local sources="^$PWD/(text|check|app|ui|cli|platform|programs|tests|bench)/" count log
  # A missing database, or one without these sources, would otherwise pass as clean.
  count=$(python3 - "$build/compile_commands.json" "$sources" <<'EOF'
import json, os, re, sys
try:
    entries = json.load(open(sys.argv[1]))
except (OSError, ValueError):
    entries = []
print(sum(1 for e in entries if re.search(sys.argv[2], os.path.join(e["directory"], e["file"]))))
EOF
  )
  if ((count == 0)); then
    echo "lint: $build/compile_commands.json names none of the sources to check" >&2
    return 1
  fi
  log=$(mktemp)
  run-clang-tidy -quiet -p "$build" -header-filter "$sources" -j "${LINT_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}" \
    "$sources" 2>&1 | sed 's/\x1b\[[0-9;]*m//g' >"$log" || true
  # run-clang-tidy ends with 0 on warnings, so the findings themselves decide.
  if grep -qE '(warning|error): ' "$log"; then
    grep -E -A3 '(warning|error): ' "$log"
    rm -f "$log"
    echo "lint: clang-tidy has findings" >&2
    return 1
  fi
  rm -f "$log"
  echo "lint: clang-tidy is clean (files checked: $count)"
}

status=0
format_check || status=1
tidy_check || status=1
exit "$status"
