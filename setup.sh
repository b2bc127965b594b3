#!/usr/bin/env bash
# Sets up a Debian 12 machine for Quorvane, builds it, and runs it or its tests.
#   ./setup.sh run    installs what is missing, builds, and starts the window program in
#                     build/home (with the delivered qvn.ini), examples/scans ready to drop
#   ./setup.sh test   installs what is missing, builds, and runs every test: Linux, the same
#                     under ASan/UBSan, and the Windows build under Wine; every suite runs even
#                     when one before it failed, and the last line is "N passed, N failed"
# Builds use CMAKE_BUILD_PARALLEL_LEVEL jobs and tests CTEST_PARALLEL_LEVEL, all cores by default.
set -euo pipefail

PACKAGES=(cmake ninja-build g++ libgtest-dev libbenchmark-dev qt6-base-dev fonts-ipafont-gothic
  xvfb xdotool python3 time mingw-w64 googletest wine wine64 nlohmann-json3-dev clang clang-tidy
  clang-format libclang-rt-dev qt6-translations-l10n lintian desktop-file-utils appstream dpkg-dev
  librsvg2-bin imagemagick bash-completion zsh fish python3-jsonschema gettext locales
  parallel)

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
  cmake --build --preset "$1" "${@:2}"
}

run() {
  build linux --target quorvane qvn-check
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

# Totals over the suites run so far, and the suites that failed.
passed=0
failed=0
skipped=0
failed_suites=()
skip_reasons=  # a file of the skipped tests' reasons, one a line

# Adds one suite's counts from ctest's own summary ("97% tests passed, 3 tests failed out of
# 100") and its list of tests that did not run; skipped tests count as skipped, not passed.
count_results() {
  local log=$1 summary total failures skips
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  [ -n "$summary" ] || return 1
  read -r total failures < <(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2 \1/' <<<"$summary")
  skips=$(grep -cE '^[[:space:]]+[0-9]+ - .* \(Skipped\)$' "$log" || true)
  passed=$((passed + total - failures - skips))
  failed=$((failed + failures))
  skipped=$((skipped + skips))
}

# Where ctest keeps the whole output of each test of the suite $1 (its preset's folder).
test_log() { echo "build/$1/Testing/Temporary/LastTest.log"; }

# Appends "SUITE<tab>REASON<tab>TEST" for each test that ctest's summary in $2 lists as skipped,
# the reason taken from the test's output in $3: a script's "SKIP: why", or the line after
# GoogleTest's "file:line: Skipped".
note_skip_reasons() {
  local suite=$1
  sed -nE 's/^[[:space:]]+[0-9]+ - (.*) \(Skipped\)$/\1/p' "$2" |
    awk -v suite="$suite" -F'\n' '
      FILENAME != ARGV[2] { skipped[$0] = 1; next }
      /^[0-9]+\/[0-9]+ Test: / { test = substr($0, index($0, "Test: ") + 6); reason = ""; after = 0; next }
      after { after = 0; if (reason == "") reason = $0; next }
      /^SKIP: / && reason == "" { reason = substr($0, 7); next }
      /: Skipped$/ { after = 1; next }
      /^<end of output>$/ && (test in skipped) {
        print suite "\t" (reason == "" ? "(no reason given)" : reason) "\t" test; test = ""
      }' - "$3" >>"$skip_reasons"
}

# The skipped tests grouped by suite and reason, most first, each with one of its tests (named
# without the parameters that GoogleTest shows after "#").
print_skip_reasons() {
  sort "$skip_reasons" | awk -F'\t' '
    { key = $1 "\t" $2; sub(/ +# .*/, "", $3); if (!(key in count)) first[key] = $3; count[key]++ }
    END { for (key in count) { split(key, k, "\t"); more = ""
      if (count[key] > 1) more = " and others"
      printf "%6d skipped in %s: %s (%s%s)\n", count[key], k[1], k[2], first[key], more } }' |
    sort -k1,1nr -k4
}

# Builds one suite and runs its tests; a failure is noted and the next suite still runs.
test_suite() {
  local suite=$1 log
  echo "== $suite: build"
  if ! build "$suite"; then
    failed_suites+=("$suite (build failed, its tests did not run)")
    return
  fi
  echo "== $suite: tests"
  log=$(mktemp)
  local status=0
  ctest --preset "$suite" -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" 2>&1 | tee "$log" || status=$?
  if ! count_results "$log"; then
    failed_suites+=("$suite (ctest ended without its summary)")
  elif ((status != 0)); then
    failed_suites+=("$suite")
  fi
  [ ! -f "$(test_log "$suite")" ] || note_skip_reasons "$suite" "$log" "$(test_log "$suite")"
  rm -f "$log"
}

# Linux; the same again with the address and undefined-behaviour sanitizers; the Windows program
# and its tests, cross-built and run under Wine (which its tests ask to run one at a time).
run_tests() {
  local suite
  skip_reasons=$(mktemp)
  for suite in linux linux-debug windows; do test_suite "$suite"; done
  echo
  if ((${#failed_suites[@]} > 0)); then
    printf 'failed: %s\n' "${failed_suites[@]}"
  else
    echo "all three suites passed"
  fi
  if ((skipped > 0)); then
    echo "$skipped skipped, for these reasons:"
    print_skip_reasons
  fi
  rm -f "$skip_reasons"
  echo "$passed passed, $failed failed"
  ((${#failed_suites[@]} == 0))
}

# Sourced (by its test), it only defines the above.
[[ "${BASH_SOURCE[0]}" == "$0" ]] || return 0
cd "$(dirname "$0")"
case "${1:-}" in
  run) install_missing && run ;;
  test) install_missing && run_tests ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
