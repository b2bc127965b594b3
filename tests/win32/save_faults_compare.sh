#!/usr/bin/env bash
# The report saved by the Windows build under Wine and by the Linux build over the same faults,
# made from Linux: each case ends in the same line from both ("saved", or the step and the code
# that the fatal error report names), and in the line the case wants. A case that cannot be made
# here (chattr +i or a tmpfs needs root) says so and is left out.
#   save_faults_compare.sh LINUX_SAVE_REPORT WINDOWS_SAVE_REPORT_EXE OUT_DIR WINE_PREFIX
set -euo pipefail
linux=$1 windows=$2 out=$3 prefix=$4
command -v wine >/dev/null || { echo "SKIP: wine is not installed (./setup.sh installs it)"; exit 77; }
[ -x "$linux" ] || { echo "SKIP: $linux is not built (build the linux preset first)"; exit 77; }
. "$(dirname "$0")/wine_env.sh"
use_wine_prefix "$prefix"
native() { printf 'Z:%s' "${1//\//\\}"; }

undo=()
cleanup() {
  local i
  for ((i = ${#undo[@]} - 1; i >= 0; i--)); do eval "${undo[i]}" 2>/dev/null || true; done
}
trap cleanup EXIT
rm -rf "$out"
mkdir -p "$out"

# Each maker gets the case's folder and prints the path to save at, or fails when it cannot
# make its fault here; what it does that must be undone is noted in `undo`.
new_file() { printf '%s/LIST.TXT' "$1"; }
over_old() { printf old >"$1/LIST.TXT" && printf '%s/LIST.TXT' "$1"; }
read_only() { over_old "$1" && chmod 444 "$1/LIST.TXT"; }
immutable() {
  over_old "$1" >/dev/null && chattr +i "$1/LIST.TXT" 2>/dev/null || return 1
  undo+=("chattr -i '$1/LIST.TXT'")
  printf '%s/LIST.TXT' "$1"
}
in_immutable_folder() {
  chattr +i "$1" 2>/dev/null || return 1
  undo+=("chattr -i '$1'")
  printf '%s/LIST.TXT' "$1"
}
a_folder() { mkdir "$1/LIST.TXT" && printf '%s/LIST.TXT' "$1"; }
folder_gone() { printf '%s/gone/LIST.TXT' "$1"; }
disk_full() {
  mount -t tmpfs -o size=4k,nr_inodes=16 qvn-full "$1" 2>/dev/null || return 1
  undo+=("umount '$1'")
  head -c 4096 /dev/zero >"$1/filler" 2>/dev/null || true
  printf '%s/LIST.TXT' "$1"
}

# Each build saves over a fault of its own, made alike.
made=0
while IFS='|' read -r name maker want; do
  mkdir -p "$out/linux/$name" "$out/windows/$name"
  # Not in a subshell: a maker notes how its fault is undone.
  if ! $maker "$out/linux/$name" >"$out/linux/$name.path" ||
    ! $maker "$out/windows/$name" >"$out/windows/$name.path"; then
    echo "left out: $name (cannot be made here: chattr +i and tmpfs need root)"
    continue
  fi
  for_linux=$(cat "$out/linux/$name.path") for_windows=$(cat "$out/windows/$name.path")
  made=$((made + 1))
  got_linux=$("$linux" "$for_linux")
  got_windows=$(wine "$windows" "$(native "$for_windows")" | tr -d '\r')
  [ "$got_linux" = "$got_windows" ] ||
    { echo "FAIL: $name: Linux says '$got_linux', Windows '$got_windows'" >&2; exit 1; }
  [ "$got_linux" = "$want" ] ||
    { echo "FAIL: $name: both say '$got_linux', not '$want'" >&2; exit 1; }
  echo "$name: $got_linux"
done <<EOT
new file|new_file|saved
over an old one|over_old|saved
read-only file|read_only|step 122 code 75
immutable file|immutable|step 122 code 75
new file in an immutable folder|in_immutable_folder|step 122 code 75
a folder of that name|a_folder|step 122 code 75
folder gone|folder_gone|step 122 code 63
full disk|disk_full|step 123 code 67
EOT
((made > 0)) || { echo "SKIP: no case could be made here"; exit 77; }
echo "both builds save alike over $made faults"
