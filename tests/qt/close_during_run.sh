#!/usr/bin/env bash
# The main window closed by a click on its close box while a check run lists a folder of a
# million entries: the program ends at once, no save dialog follows, and qvn.ini is left as it
# was. With no window manager, qvn-close-box plays the frame's close box: like the frame, it
# sees the click only while the program holds no grab of the pointer.
#   close_during_run.sh PROGRAM DRAG_SOURCE CLOSE_BOX OUT_DIR DELIVERED_INI
set -euo pipefail
program=$1 drag_source=$2 close_box=$3 out=$4 delivered_ini=$5
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (./setup.sh installs it)"; exit 77; }
done
for helper in "$drag_source" "$close_box"; do
  [ -x "$helper" ] || { echo "SKIP: $helper is not built"; exit 77; }
done
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

fail() {
  tail -n 20 "$out/quorvane.log" "$out/drag.log" >&2 2>/dev/null || true
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$out/home" && mkdir -p "$out/home"
cp "$delivered_ini" "$out/home/qvn.ini"
# The folder is made once and kept: a million names take a while to make.
big=$out/big-folder
if [ "$(find "$big" -maxdepth 1 -name 'shot.*' 2>/dev/null | wc -l)" != 1000000 ]; then
  rm -rf "$big" && mkdir -p "$big"
  python3 -c 'import os, sys
os.chdir(sys.argv[1])
for i in range(1, 1000001 + 1000000 // 96):
    if i % 97: os.close(os.open("shot.%07d.exr" % i, os.O_CREAT | os.O_WRONLY, 0o644))' "$big"
fi

. "$(dirname "$0")/../win32/wine_env.sh"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  stop_xvfb
}
trap cleanup EXIT
start_xvfb "$out/xvfb.log" || fail "no display: $(cat "$out/xvfb.log")"

drag_said() { grep -qx "$1" "$out/drag.log"; }
box_said() { grep -qx "$1" "$out/close-box.log"; }

# On an idle machine a million names are listed before a click can land, so the program shares
# one processor, at the lowest priority, with a busy loop started just before the run.
cpu=$(python3 -c 'import os; print(min(os.sched_getaffinity(0)))')
(cd "$out/home" && exec taskset -c "$cpu" nice -n 19 "$program") >"$out/quorvane.log" 2>&1 &
app=$!
pids+=("$app")
main=$(window_named "Quorvane Ver2.00") || fail "the main window did not appear"
eval "$(xdotool getwindowgeometry --shell "$main")"
mx=$X my=$Y

"$drag_source" "$big" >"$out/drag.log" &
pids+=($!)
window_named qvn-drag-source >/dev/null || fail "the drag source did not appear"
drag_over $((mx + 100)) $((my + 36)) || fail "pressing the drag source started no drag"
xdotool mouseup 1
wait_until drag_said dropped || fail "the folder box refused the drop"

"$close_box" "$main" >"$out/close-box.log" 2>&1 &
pids+=($!)
wait_until box_said ready || fail "the close box did not appear"
eval "$(xdotool getdisplaygeometry --shell)"

taskset -c "$cpu" sh -c 'while :; do :; done' &
pids+=($!)
xdotool mousemove $((mx + 168 + 56)) $((my + 216 + 12)) click 1
window_named FORM2 >/dev/null || fail "no progress window after 開始"
xdotool mousemove $((WIDTH - 20)) 20 click 1
# A run that went on would list the folder, then ask where to save.
save_asked() { shown 名前を付けて保存 && { kill "$app"; fail "the save dialog followed the close"; }; }
wait_until eval 'save_asked; ended "$app"' ||
  fail "the program did not end after the close (the close box: $(cat "$out/close-box.log"))"
box_said closed || fail "the click on the close box never reached it"
status=0
wait "$app" || status=$?
cmp -s "$delivered_ini" "$out/home/qvn.ini" || fail "the close during the run changed qvn.ini"
echo "closed during the run: the program ended (status $status), no dialog, qvn.ini as it was"
