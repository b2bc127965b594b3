#!/usr/bin/env bash
# fuzz/run.sh in a small project of its own, whose fuzz preset names two targets the script has
# never heard of: a calm one without seeds, and one that stops on its seed. Both run; the
# finding is kept and fails the run. With the preset naming the calm one alone, the run passes.
#   fuzz_run_test.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
source_dir=$1
scratch=$2
for tool in clang++ ninja python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (./setup.sh installs it)"; exit 77; }
done
rm -rf "$scratch"
mkdir -p "$scratch/fuzz/seeds/trap_fuzz"
cp "$source_dir/fuzz/run.sh" "$scratch/fuzz/"
cat >"$scratch/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(fixture CXX)
add_subdirectory(fuzz)
EOF
cat >"$scratch/fuzz/CMakeLists.txt" <<'EOF'
foreach(target calm_fuzz trap_fuzz)
  add_executable(${target} ${target}.cpp)
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
endforeach()
EOF
cat >"$scratch/fuzz/calm_fuzz.cpp" <<'EOF'
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
EOF
cat >"$scratch/fuzz/trap_fuzz.cpp" <<'EOF'
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= 4 && std::memcmp(data, "trap", 4) == 0) std::abort();
  return 0;
}
EOF
printf 'trap' >"$scratch/fuzz/seeds/trap_fuzz/trap"

# The presets, with the fuzz build preset naming the targets given.
write_presets() {
  local names
  names=$(printf '"%s", ' "$@")
  cat >"$scratch/CMakePresets.json" <<EOF
{
  "version": 6,
  "configurePresets": [
    {"name": "fuzz", "generator": "Ninja", "binaryDir": "\${sourceDir}/build/fuzz",
     "cacheVariables": {"CMAKE_CXX_COMPILER": "clang++"}}
  ],
  "buildPresets": [{"name": "fuzz", "configurePreset": "fuzz", "targets": [${names%, }]}]
}
EOF
}

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# One case: whether the run should pass, then patterns that lines of its output must match.
run_case() {
  local name=$1 want_pass=$2 status=0 pattern
  shift 2
  "$scratch/fuzz/run.sh" 2 >"$scratch/$name.out" 2>&1 || status=$?
  if [ "$want_pass" = yes ] && ((status != 0)); then fail "$name: status $status, wanted 0"; fi
  if [ "$want_pass" = no ] && ((status == 0)); then fail "$name: status 0, wanted non-zero"; fi
  for pattern in "$@"; do
    grep -qE -- "$pattern" "$scratch/$name.out" || fail "$name: no line matching \"$pattern\""
  done
}

write_presets calm_fuzz trap_fuzz
run_case finding no '^calm_fuzz +runs [0-9]+ .* clean$' '^trap_fuzz +runs .* FOUND A FAULT'
compgen -G "$scratch/build/fuzz/runs/trap_fuzz-crash-*" >/dev/null || fail "finding: no crash kept"
write_presets calm_fuzz
run_case calm yes '^calm_fuzz +runs [0-9]+ .* clean$'
if grep -q '^trap_fuzz ' "$scratch/calm.out"; then fail "calm: ran a target the preset does not name"; fi

if ((failures > 0)); then
  echo "$failures failed; the outputs are in $scratch"
  exit 1
fi
echo "fuzz/run.sh: every case as expected"
