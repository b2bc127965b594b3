#!/usr/bin/env bash
# scripts/lint.sh in a small git checkout of its own: a clean tree passes; a format difference
# fails, and so does a clang-tidy finding, each with the other check still run, and a build
# without a compilation database.
#   lint_test.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
source_dir=$1
scratch=$2
for tool in git clang-format run-clang-tidy; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (./setup.sh installs it)"; exit 77; }
done
rm -rf "$scratch"
mkdir -p "$scratch"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A checkout holding lint.sh, the project's .clang-format, a .clang-tidy with one check, and
# text/sample.cpp as given, with its compilation database.
make_checkout() {
  local dir=$scratch/$1
  mkdir -p "$dir/scripts" "$dir/text" "$dir/build"
  cp "$source_dir/scripts/lint.sh" "$dir/scripts/"
  cp "$source_dir/.clang-format" "$dir/"
  printf 'Checks: "-*,modernize-use-nullptr"\n' >"$dir/.clang-tidy"
  printf '%s\n' "$2" >"$dir/text/sample.cpp"
  printf '[{"directory": "%s", "command": "c++ -std=c++20 -c text/sample.cpp", "file": "%s"}]\n' \
    "$dir" "$dir/text/sample.cpp" >"$dir/build/compile_commands.json"
  git -C "$dir" init -q
  git -C "$dir" add .
}

# One case: the sample's text, whether lint should pass, and lines its output must hold. With
# NO_DATABASE set, the build folder holds no compilation database.
run_case() {
  local name=$1 text=$2 want_pass=$3 status=0 line
  shift 3
  make_checkout "$name" "$text"
  [ -z "${NO_DATABASE:-}" ] || rm "$scratch/$name/build/compile_commands.json"
  QVN_LINT_CONFIGURED=1 LINT_JOBS=1 "$scratch/$name/scripts/lint.sh" "$scratch/$name/build" \
    >"$scratch/$name.out" 2>&1 || status=$?
  if [ "$want_pass" = yes ] && ((status != 0)); then fail "$name: status $status, wanted 0"; fi
  if [ "$want_pass" = no ] && ((status == 0)); then fail "$name: status 0, wanted non-zero"; fi
  for line in "$@"; do
    grep -qF -- "$line" "$scratch/$name.out" || fail "$name: no line with \"$line\""
  done
}

run_case clean $'int* first(int* p) {\n  return p == nullptr ? nullptr : p;\n}' yes \
  "lint: clang-format is clean" "lint: clang-tidy is clean (files checked: 1)"
run_case badly-formatted $'int* first(int* p) {\n  return p==nullptr ? nullptr : p;\n}' no \
  "lint: clang-format would change" "lint: clang-tidy is clean"
run_case tidy-finding $'int* first(int* p) {\n  return p == 0 ? nullptr : p;\n}' no \
  "lint: clang-format is clean" "modernize-use-nullptr" "lint: clang-tidy has findings"
NO_DATABASE=1 run_case no-database $'int* first(int* p) {\n  return p == 0 ? nullptr : p;\n}' no \
  "names none of the sources to check"

if ((failures > 0)); then
  echo "$failures failed; the outputs are in $scratch"
  exit 1
fi
echo "lint.sh: every case as expected"
