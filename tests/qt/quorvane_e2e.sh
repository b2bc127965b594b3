#!/usr/bin/env bash
# quorvane under Xvfb, driven from outside as a user would: a folder dragged from another
# program onto the folder box (a real XDND drop), "開始", the save dialog, the report, "終了".
# Checks the report and qvn.ini byte for byte and leaves a screenshot of the main window.
#   quorvane_e2e.sh QUORVANE DRAG_SOURCE SCREENSHOT OUT_DIR DELIVERED_INI
set -euo pipefail
quorvane=$1 drag_source=$2 screenshot=$3 out=$4 delivered_ini=$5

for tool in Xvfb xdotool iconv; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (./setup.sh installs it)"; exit 77; }
done

export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# A failure leaves a picture of the whole screen beside the other files.
fail() {
  [ -n "${DISPLAY:-}" ] && "$screenshot" "$out/failure.png" 2>/dev/null || true
  echo "FAIL: $* (screen: $out/failure.png)" >&2
  exit 1
}

rm -rf "$out"
mkdir -p "$out/home" "$out/reports"
scans="$out/スキャン"
mkdir -p "$scans"
for n in 1 2 3 5 6 9 10 12; do : > "$scans/scan$(printf %04d "$n").tif"; done
cp "$delivered_ini" "$out/home/qvn.ini"

display=
for n in $(seq 91 140); do
  [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
[ -n "$display" ] || fail "no free X display number"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
Xvfb "$display" -screen 0 1024x768x24 -dpi 96 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# The first visible window whose title is exactly $1, waiting up to ten seconds.
window_named() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

(cd "$out/home" && exec "$quorvane") >"$out/quorvane.log" 2>&1 &
app=$!
pids+=("$app")
main=$(window_named "Quorvane Ver2.00") || fail "the main window did not appear"
eval "$(xdotool getwindowgeometry --shell "$main")"
mx=$X my=$Y
[ "$WIDTH" = 399 ] && [ "$HEIGHT" = 247 ] || fail "client area ${WIDTH}x$HEIGHT, not 399x247"

"$drag_source" "$scans" &
drag=$!
pids+=("$drag")
window_named qvn-drag-source >/dev/null || fail "the drag source did not appear"
xdotool mousemove 60 30 mousedown 1
for step in 100 150 200; do sleep 0.2; xdotool mousemove $((mx + step)) $((my + 36)); done
sleep 0.4
xdotool mouseup 1
wait "$drag" || fail "the drop on the folder box was refused"

xdotool mousemove $((mx + 168 + 56)) $((my + 216 + 12)) click 1
dialog=$(window_named "Save As") || dialog=$(window_named "") || fail "no save dialog"
xdotool windowfocus --sync "$dialog"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 5 "$out/reports/LIST.TXT"
xdotool key Return
done_box=$(window_named "報告") || fail "no message after the report"
xdotool windowfocus --sync "$done_box"
xdotool key Return
sleep 0.5

"$screenshot" "$out/main-window.png" "$mx" "$my" 399 247 || fail "no screenshot"
xdotool mousemove $((mx + 280 + 56)) $((my + 216 + 12)) click 1
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "quorvane did not end after 終了"
wait "$app" || fail "quorvane ended with status $?"

want="$out/want-report"
{ printf '%s\r\n' "$(printf '%s' "$scans" | iconv -f UTF-8 -t CP932)"
  for n in 4 7 8 11; do printf ' %s \r\n' "$n"; done
  printf '\032'; } >"$want"
cmp "$want" "$out/reports/LIST.TXT" || fail "the report differs from $want"
printf ' 1 ,"%s/reports/", 5 , 5 ,\032' "$out" >"$out/want-ini"
cmp "$out/want-ini" "$out/home/qvn.ini" || fail "qvn.ini differs from $out/want-ini"
echo "quorvane under Xvfb: drop, check run, report and qvn.ini as expected; screenshot $out/main-window.png"
