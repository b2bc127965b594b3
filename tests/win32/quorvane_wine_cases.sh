#!/usr/bin/env bash
# quorvane.exe under Wine on Xvfb, driven from outside as a user would, one case a run:
#   url-drop    a link dragged from a browser onto the folder box is refused; the program goes on
#   held-keys   a key held down before a box or the save dialog appears does not answer it
#   progress    the progress window is painted while a folder of a million entries is listed
#   long-path   paths past MAX_PATH typed into the save dialog are saved where they name
#   quorvane_wine_cases.sh CASE PROGRAM.exe LINUX_TESTS_DIR OUT_DIR DELIVERED_INI WINE_PREFIX
set -euo pipefail
case_name=$1 program=$2 tools=$3 out=$4 delivered_ini=$5 prefix=$6
drag_source=$tools/qvn-drag-source screenshot=$tools/qvn-screenshot

for tool in wine Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (./setup.sh installs it)"; exit 77; }
done
for helper in "$drag_source" "$screenshot"; do
  [ -x "$helper" ] || { echo "SKIP: $helper is not built (build the linux preset first)"; exit 77; }
done

fail() {
  [ -n "${xvfb_pid:-}" ] && "$screenshot" "$out/failure.png" 2>/dev/null || true
  echo "FAIL: $case_name: $* (screen: $out/failure.png)" >&2
  exit 1
}

rm -rf "$out"
mkdir -p "$out/home" "$out/reports"
cp "$delivered_ini" "$out/home/qvn.ini"
# The path as the program sees it: Wine shows the Linux root as drive Z:.
native() { printf 'Z:%s' "${1//\//\\}"; }

. "$(dirname "$0")/wine_env.sh"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  stop_wine
  stop_xvfb
}
trap cleanup EXIT
start_xvfb "$out/xvfb.log" || fail "no display: $(cat "$out/xvfb.log")"
use_wine_prefix "$prefix"

drag_said() { grep -qx "$1" "$out/drag.log"; }

(cd "$out/home" && exec wine "$program") >>"$out/quorvane.log" 2>&1 &
app=$!
pids+=("$app")
main=$(window_named "Quorvane Ver2.00") || fail "the main window did not appear"
eval "$(xdotool getwindowgeometry --shell "$main")"
mx=$X my=$Y
# Clicks the control at client position $1,$2 (its centre) of the main window.
click_at() { xdotool mousemove $((mx + $1)) $((my + $2)) click 1; }
click_start() { click_at 224 228; }
click_quit() { click_at 336 228; }

# Drags the items $@ from the drag source onto the folder box; fails unless the drop happened.
drop_on_folder_box() {
  : >"$out/drag.log"
  "$drag_source" "$@" >"$out/drag.log" &
  pids+=($!)
  window_named qvn-drag-source >/dev/null || fail "the drag source did not appear"
  drag_over $((mx + 100)) $((my + 36)) || fail "pressing the drag source started no drag"
  xdotool mouseup 1
  wait_until eval 'drag_said dropped || drag_said refused' || fail "the drag never ended"
  kill "${pids[-1]}" 2>/dev/null || true
  wait_until eval '! shown qvn-drag-source' || fail "the drag source stayed up"
}

# Quits with 終了 and checks that the program ended well.
quit_and_check() {
  click_quit
  wait_until ended "$app" || fail "the program did not end after 終了"
  wait "$app" || fail "the program ended with status $?"
}

case $case_name in
  url-drop)
    # A browser's link holds no local path: nothing is taken, so 開始 finds no folder.
    drop_on_folder_box "http://example.com/scans/" "https://example.com/other"
    ended "$app" && fail "the program ended after the drop of a link"
    click_start
    box=$(window_named "エラー") || fail "開始 after the link showed no 'no folder' box"
    focus "$box" || fail "the box took no keyboard"
    xdotool key Return
    wait_until eval '! shown エラー' || fail "the box stayed up"
    # Beside a link, a folder is taken: the check runs on it and asks where to save.
    mkdir -p "$out/scans"
    : >"$out/scans/scan1.tif"
    : >"$out/scans/scan3.tif"
    drop_on_folder_box "http://example.com/scans/" "$out/scans"
    click_start
    dialog=$(window_named "Save As") || fail "no save dialog for the folder dropped beside a link"
    focus "$dialog" || fail "the save dialog took no keyboard"
    xdotool key Escape
    wait_until eval '! shown "Save As"' || fail "the save dialog stayed up"
    quit_and_check
    ;;
  held-keys)
    mkdir -p "$out/scans"
    : >"$out/scans/scan1.tif"
    : >"$out/scans/scan3.tif"
    drop_on_folder_box "$out/scans"
    # A key held as a user holds it a little long: the X server repeats it after 660 ms, 25 times
    # a second. (A second press of a key that is down, or a sent event, never reaches Wine as a
    # repeat, so the hold itself takes this time; nothing here waits on the program.)
    hold_key() { sleep 2; }
    for key in Return Escape; do
      # The key goes down on the main window before the dialog appears, and stays down.
      focus "$main" || fail "the main window took no keyboard"
      xdotool keydown "$key"
      click_start
      dialog=$(window_named "Save As") || fail "no save dialog with $key held"
      focus "$dialog" || fail "the save dialog took no keyboard"
      hold_key
      xdotool keyup "$key"
      # Still open: the user types a name of their own and presses Return, a little long.
      xdotool key --clearmodifiers ctrl+a
      xdotool type --delay 5 "$(native "$out/reports/held-$key.txt")"
      xdotool keydown Return
      done_box=$(window_named "報告") || fail "no message after the report with $key held"
      focus "$done_box" || fail "the message took no keyboard"
      hold_key
      xdotool keyup Return
      # Still open, it keeps the main window from a click on 開始, until Return is pressed again.
      click_start
      focus "$done_box" || fail "the message went before Return was pressed again ($key)"
      xdotool key Return
      wait_until eval '! shown 報告' || fail "the message stayed up after Return"
      [ -s "$out/reports/held-$key.txt" ] || fail "no report under the name typed with $key held"
    done
    if [ -e "$out/reports/LIST.TXT" ] || [ -e "$out/home/LIST.TXT" ]; then
      fail "a held key saved the preset name"
    fi
    quit_and_check
    ;;
  progress)
    # Wine lists a folder's first batch of entries in one call that reads the whole folder: with
    # a million entries the listing lasts seconds. The folder is made once and kept.
    big=$out/../big-folder
    if [ "$(find "$big" -maxdepth 1 -name 'shot.*' 2>/dev/null | wc -l)" != 1000000 ]; then
      rm -rf "$big" && mkdir -p "$big"
      python3 -c 'import os, sys
os.chdir(sys.argv[1])
for i in range(1, 1000001 + 1000000 // 96):
    if i % 97: os.close(os.open("shot.%07d.exr" % i, os.O_CREAT | os.O_WRONLY, 0o644))' "$big"
    fi
    drop_on_folder_box "$big"
    click_start
    progress=$(window_named FORM2) || fail "no progress window"
    eval "$(xdotool getwindowgeometry --shell "$progress")"
    px=$X py=$Y pw=$WIDTH ph=$HEIGHT
    # Painted, in a picture taken before the listing has ended (the dialog follows it).
    painted_during_listing() {
      "$screenshot" "$out/progress.png" "$px" "$py" "$pw" "$ph" &&
        "$(dirname "$0")/progress_painted.py" "$out/progress.png" >"$out/progress.log" &&
        { ! shown "Save As" || fail "the listing ended before the progress window was painted"; }
    }
    wait_until painted_during_listing ||
      fail "the progress window was not painted: $(cat "$out/progress.log")"
    dialog=$(wait_until visible_window "Save As") || fail "no save dialog after the listing"
    focus "$dialog" || fail "the save dialog took no keyboard"
    xdotool key Escape
    wait_until eval '! shown "Save As"' || fail "the save dialog stayed up"
    wait_until eval '! shown FORM2' || fail "the progress window stayed up"
    quit_and_check
    ;;
  long-path)
    mkdir -p "$out/scans"
    : >"$out/scans/scan1.tif"
    : >"$out/scans/scan3.tif"
    drop_on_folder_box "$out/scans"
    reports=$(native "$out/reports")
    # A folder of 273 characters, made from Linux.
    long=$out/reports/$(printf 'f%.0s' $(seq $((273 - ${#reports} - 1))))
    mkdir -p "$long"
    # A path of $1 characters in all, in the folder $2.
    padded() { printf '%s\%s.txt' "$2" "$(printf 'r%.0s' $(seq $(($1 - ${#2} - 5))))"; }
    want="$out/want-report"
    { native "$out/scans"; printf '\r\n 2 \r\n\032'; } >"$want"
    for path in "$(padded 261 "$reports")" "$(native "$long")\a.txt" "$(padded 300 "$(native "$long")")"; do
      click_start
      dialog=$(window_named "Save As") || fail "no save dialog for a path of ${#path}"
      focus "$dialog" || fail "the save dialog took no keyboard"
      xdotool key --clearmodifiers ctrl+a
      xdotool type --delay 5 "$path"
      xdotool key Return
      done_box=$(window_named "報告") || fail "no message after saving a path of ${#path}"
      focus "$done_box" || fail "the message took no keyboard"
      xdotool key Return
      wait_until eval '! shown 報告' || fail "the message stayed up"
      linux_path=${path#Z:}
      linux_path=${linux_path//\\//}
      cmp "$want" "$linux_path" || fail "no report, or another, at the path of ${#path}"
    done
    quit_and_check
    ;;
  *)
    fail "no such case"
    ;;
esac
echo "$case_name: as expected"
