#!/usr/bin/env bash
# The window program under Xvfb, driven from outside as a user would: a folder dragged from
# another program onto the folder box (a real XDND drop; Wine turns it into WM_DROPFILES),
# "開始", the save dialog, the report, "終了". Checks the report and qvn.ini byte for byte and
# leaves a screenshot of the main window.
#   quorvane_e2e.sh qt|wine PROGRAM DRAG_SOURCE SCREENSHOT OUT_DIR DELIVERED_INI
set -euo pipefail
mode=$1 program=$2 drag_source=$3 screenshot=$4 out=$5 delivered_ini=$6

tools=(Xvfb xdotool iconv)
[ "$mode" = wine ] && tools+=(wine)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (./setup.sh installs it)"; exit 77; }
done
for helper in "$drag_source" "$screenshot"; do
  [ -x "$helper" ] || { echo "SKIP: $helper is not built (build the linux preset first)"; exit 77; }
done

# The path as the program sees it: Wine shows the Linux root as drive Z:.
native() {
  if [ "$mode" = wine ]; then printf 'Z:%s' "${1//\//\\}"; else printf '%s' "$1"; fi
}
separator=/
[ "$mode" = wine ] && separator='\'

export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# A failure leaves a picture of the whole screen beside the other files, and shows the end of
# what the program and the drag source said.
fail() {
  [ -n "${xvfb_pid:-}" ] && "$screenshot" "$out/failure.png" 2>/dev/null || true
  tail -n 20 "$out/quorvane.log" "$out/drag.log" >&2 2>/dev/null || true
  echo "FAIL: $* (screen: $out/failure.png)" >&2
  exit 1
}

rm -rf "$out"
mkdir -p "$out/home" "$out/reports"
scans="$out/スキャン"
mkdir -p "$scans"
for n in 1 2 3 5 6 9 10 12; do : > "$scans/scan$(printf %04d "$n").tif"; done
cp "$delivered_ini" "$out/home/qvn.ini"

. "$(dirname "$0")/../win32/wine_env.sh"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ "$mode" = wine ] && stop_wine
  stop_xvfb
}
trap cleanup EXIT
start_xvfb "$out/xvfb.log" || fail "no display: $(cat "$out/xvfb.log")"

# Whether window $1 has the keyboard.
has_keyboard() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
# Whether the drag source has reported the line $1.
drag_said() { grep -qx "$1" "$out/drag.log"; }
# Takes a picture of the main window into $1.
picture() { "$screenshot" "$1" "$mx" "$my" 399 247; }
# Whether two pictures taken one after the other are the same: the window has repainted.
steady_picture() { picture "$out/before.png" && picture "$out/main-window.png" &&
  cmp -s "$out/before.png" "$out/main-window.png"; }

[ "$mode" = wine ] && use_wine_prefix "$out/../wineprefix"
# Starts the program in the folder $1, in the background; its pid is in $app.
start_program() {
  if [ "$mode" = wine ]; then
    (cd "$1" && exec wine "$program") >>"$out/quorvane.log" 2>&1 &
  else
    (cd "$1" && exec "$program") >>"$out/quorvane.log" 2>&1 &
  fi
  app=$!
  pids+=("$app")
}

# Without qvn.ini the program reports step 30, code 63 in a box titled quorvane.EXE, and ends.
mkdir -p "$out/empty"
start_program "$out/empty"
fatal=$(window_named "quorvane.EXE") || fail "no fatal error report for a missing qvn.ini"
focus "$fatal" || fail "the fatal error report took no keyboard"
xdotool key Return
wait_until ended "$app" || fail "the program did not end after the fatal error report"
status=0
wait "$app" || status=$?
[ "$status" != 0 ] || fail "the program ended with status 0 after the fatal error report"
[ ! -e "$out/empty/qvn.ini" ] || fail "the program created qvn.ini at start-up"

start_program "$out/home"
main=$(window_named "Quorvane Ver2.00") || fail "the main window did not appear"
eval "$(xdotool getwindowgeometry --shell "$main")"
mx=$X my=$Y
[ "$WIDTH" = 399 ] && [ "$HEIGHT" = 247 ] || fail "client area ${WIDTH}x$HEIGHT, not 399x247"

"$drag_source" "$scans" >"$out/drag.log" &
pids+=($!)
window_named qvn-drag-source >/dev/null || fail "the drag source did not appear"
# Each move over the folder box asks the box again whether it takes the drop.
drag_over $((mx + 100)) $((my + 36)) || fail "pressing the drag source started no drag"
# On a busy machine the last move's answer may come later still.
wait_until drag_said accepted || { xdotool mouseup 1; fail "the folder box did not take the drag"; }
xdotool mouseup 1
wait_until drag_said dropped || fail "the folder box refused the drop or took it as a move"

xdotool mousemove $((mx + 168 + 56)) $((my + 216 + 12)) click 1
# Qt's dialog speaks Japanese whatever the locale; Wine's has its own title.
save_title='Save As'
[ "$mode" = qt ] && save_title=名前を付けて保存
dialog=$(window_named "$save_title") || dialog=$(window_named "") || fail "no save dialog"
focus "$dialog" || fail "the save dialog took no keyboard"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 5 "$(native "$out/reports/gaps.txt")"
xdotool key Return
done_box=$(window_named "報告") || fail "no message after the report"
focus "$done_box" || fail "the message after the report took no keyboard"
xdotool key Return
wait_until eval '! shown "$save_title" && ! shown 報告' || fail "the dialog or the box stayed up"
# On a busy machine Wine may leave the closed dialog's pixels on the screen for a while, and
# two such pictures in a row are alike too: the frame check waits for the window to repaint.
framed_picture() { steady_picture && "$screenshot" --frames "$out/main-window.png" 2>"$out/frames.log"; }
wait_until steady_picture || fail "no steady screenshot of the main window"
wait_until framed_picture || fail "a label runs over its box or a frame: $(cat "$out/frames.log")"
if [ "$mode" = qt ]; then
  # Without a window manager the main window takes the activation back when a box or the
  # dialog goes: the keyboard works at once, with no click. Tab, Tab and Space press 開始.
  xdotool key Tab Tab space
  dialog=$(window_named "$save_title") || fail "the keyboard did nothing after the box went"
  # The program gives the dialog the keyboard itself, once the server has shown it; a key sent
  # before then goes to the main window, which the dialog blocks.
  wait_until has_keyboard "$dialog" || fail "the dialog did not take the keyboard by itself"
  xdotool key Escape
  wait_until eval '! shown "$save_title"' || fail "a fresh Escape did not cancel the dialog"
  # Return held down from before the dialog came up (through its auto-repeat) answers nothing;
  # the name typed afterwards does.
  xdotool keydown Return
  xdotool mousemove $((mx + 168 + 56)) $((my + 216 + 12)) click 1
  dialog=$(window_named "$save_title") || { xdotool keyup Return; fail "no save dialog"; }
  held_until=$((SECONDS + 2))
  while ((SECONDS < held_until)) && shown "$save_title"; do sleep 0.1; done
  xdotool keyup Return
  shown "$save_title" || fail "a Return held from before the dialog answered it"
  [ ! -e "$out/reports/LIST.TXT" ] || fail "a held Return saved the preset name"
  focus "$dialog" || fail "the save dialog took no keyboard"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 5 "$out/reports/held.txt"
  xdotool key Return
  done_box=$(window_named "報告") || fail "no message after the second report"
  focus "$done_box" || fail "the message after the second report took no keyboard"
  xdotool key Return
  wait_until eval '! shown 報告' || fail "the box stayed up"
  cmp "$out/reports/gaps.txt" "$out/reports/held.txt" || fail "the second report differs"
fi
xdotool mousemove $((mx + 280 + 56)) $((my + 216 + 12)) click 1
wait_until ended "$app" || fail "the program did not end after 終了"
wait "$app" || fail "the program ended with status $?"

want="$out/want-report"
{ printf '%s\r\n' "$(native "$scans" | iconv -f UTF-8 -t CP932)"
  for n in 4 7 8 11; do printf ' %s \r\n' "$n"; done
  printf '\032'; } >"$want"
cmp "$want" "$out/reports/gaps.txt" || fail "the report differs from $want"
printf ' 1 ,"%s%s", 5 , 5 ,\032' "$(native "$out/reports")" "$separator" >"$out/want-ini"
cmp "$out/want-ini" "$out/home/qvn.ini" || fail "qvn.ini differs from $out/want-ini"
echo "$mode program under Xvfb: drop, check run, report and qvn.ini as expected; screenshot $out/main-window.png"
