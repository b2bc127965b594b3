#!/usr/bin/env bash
# ./setup.sh test over three suites, with the builds stubbed and each suite's ctest run on a tiny
# project of its own: every suite runs whatever the one before it gave, the failed ones are
# named, the last line counts tests over all suites (from real ctest output), the status says
# whether anything failed, ctest takes CTEST_PARALLEL_LEVEL jobs, and the skipped tests are
# listed by suite and reason, counted.
#   setup_test_command_test.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
source_dir=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"

# A project whose tests end as named: pass, fail, skip (status 77, no reason), missing (no such
# program), disabled; skip-tool and skip-root skip as a script does, saying why, and gtest-asan
# as GoogleTest does.
make_project() {
  local dir=$scratch/$1 kind i=0
  shift
  mkdir -p "$dir"
  {
    echo 'cmake_minimum_required(VERSION 3.25)'
    echo 'project(fixture NONE)'
    echo 'enable_testing()'
    for kind in "$@"; do
      i=$((i + 1))
      case $kind in
        pass) echo "add_test(NAME t$i COMMAND true)" ;;
        fail) echo "add_test(NAME t$i COMMAND false)" ;;
        skip) echo "add_test(NAME t$i COMMAND sh -c \"exit 77\")" ;;
        skip-tool) echo "add_test(NAME t$i COMMAND sh -c \"echo 'SKIP: no tool'; exit 77\")" ;;
        skip-root) echo "add_test(NAME t$i COMMAND sh -c \"echo 'SKIP: needs root'; exit 77\")" ;;
        gtest-asan)
          echo "add_test(NAME t$i COMMAND sh -c \"printf 'x.cpp:9: Skipped\\\\nnot under ASan\\\\n\\\\n[  SKIPPED ] A.B\\\\n'\")"
          echo "set_tests_properties(t$i PROPERTIES SKIP_REGULAR_EXPRESSION \"  SKIPPED ]\")"
          ;;
        missing) echo "add_test(NAME t$i COMMAND $scratch/none)" ;;
        disabled) echo "add_test(NAME t$i COMMAND true)" ;;
      esac
      echo "set_tests_properties(t$i PROPERTIES TIMEOUT 30 SKIP_RETURN_CODE 77)"
      [ "$kind" != disabled ] || echo "set_tests_properties(t$i PROPERTIES DISABLED TRUE)"
    done
  } >"$dir/CMakeLists.txt"
  cmake -S "$dir" -B "$dir/build" >/dev/null
}
make_project mixed pass pass fail skip missing disabled
make_project clean pass pass pass
make_project skips pass skip-tool skip-tool gtest-asan skip-root

# The functions of setup.sh, with the builds stubbed (FAILING_BUILD fails) and each preset's
# ctest run on the project PROJECT_<preset> names; the -j given is kept in jobs-<preset>.
# shellcheck source=/dev/null
source "$source_dir/setup.sh"
build() { [ "$1" != "${FAILING_BUILD:-}" ]; }
ctest() {
  local preset=$2 var
  echo "$4" >"$scratch/jobs-$preset"
  var=PROJECT_${preset//-/_}
  command ctest --test-dir "$scratch/${!var}/build"
}
test_log() {
  local var=PROJECT_${1//-/_}
  echo "$scratch/${!var}/build/Testing/Temporary/LastTest.log"
}

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# One case: the projects of linux, linux-debug and windows, the build that fails (or none),
# then the status, the lines expected in the output, and the last line.
run_case() {
  local name=$1 status=0 line
  export PROJECT_linux=$2 PROJECT_linux_debug=$3 PROJECT_windows=$4 FAILING_BUILD=$5
  local want_status=$6 want_last=$7
  shift 7
  rm -f "$scratch"/jobs-*
  # shellcheck disable=SC2034 # the totals that run_tests adds to
  (passed=0 failed=0 skipped=0 failed_suites=() && run_tests) >"$scratch/$name.out" 2>&1 || status=$?
  if [ "$want_status" = 0 ] && ((status != 0)); then fail "$name: status $status, wanted 0"; fi
  if [ "$want_status" != 0 ] && ((status == 0)); then fail "$name: status 0, wanted non-zero"; fi
  for line in "$@"; do
    grep -qxF -- "$line" "$scratch/$name.out" || fail "$name: no line \"$line\""
  done
  line=$(tail -n 1 "$scratch/$name.out")
  [ "$line" = "$want_last" ] || fail "$name: last line \"$line\", wanted \"$want_last\""
}

run_case all-pass clean clean clean "" 0 "9 passed, 0 failed" "all three suites passed"
# Failed tests in the first suite and a failed build in the second: the third still runs.
run_case failures mixed clean clean linux-debug 1 "5 passed, 2 failed" \
  "failed: linux" "failed: linux-debug (build failed, its tests did not run)" "1 skipped, for these reasons:" \
  "     1 skipped in linux: (no reason given) (t4)"
[ -f "$scratch/jobs-windows" ] || fail "failures: the windows suite did not run after two failed"
run_case last-fails clean clean mixed "" 1 "8 passed, 2 failed" "failed: windows"
# Skips grouped by suite and reason, each with one of its tests, as a script and GoogleTest say.
run_case skips skips skips clean "" 0 "5 passed, 0 failed" "8 skipped, for these reasons:" \
  "     2 skipped in linux: no tool (t2 and others)" "     1 skipped in linux: not under ASan (t4)" \
  "     1 skipped in linux: needs root (t5)" "     2 skipped in linux-debug: no tool (t2 and others)" \
  "     1 skipped in linux-debug: not under ASan (t4)"

# The job cap: CTEST_PARALLEL_LEVEL when set, every core otherwise.
CTEST_PARALLEL_LEVEL=3 run_case capped clean clean clean "" 0 "9 passed, 0 failed"
[ "$(cat "$scratch/jobs-linux")" = 3 ] || fail "capped: ctest -j $(cat "$scratch/jobs-linux"), wanted 3"
unset CTEST_PARALLEL_LEVEL
run_case uncapped clean clean clean "" 0 "9 passed, 0 failed"
[ "$(cat "$scratch/jobs-linux")" = "$(nproc)" ] || fail "uncapped: ctest -j $(cat "$scratch/jobs-linux"), wanted $(nproc)"

if ((failures > 0)); then
  echo "$failures failed; the outputs are in $scratch"
  exit 1
fi
echo "setup.sh test: every case as expected"
