# shellcheck shell=bash disable=SC2154  # the variables named below are package_test.sh's
# The installed window program as a user meets it, for package_test.sh (source it after
# wine_env.sh, with Xvfb running): started through the desktop entry's command with only the
# home, the display and a menu's PATH, driven with xdotool. Uses desktop, root, home, scratch,
# scans, drag_source and screenshot; app holds the program's pid, main its window.

# The main window's client area (the program's fixed size) and where its buttons are.
width=399 height=247
start_button=(224 228) quit_button=(336 228) folder_box=(200 36)

pids=()
stop_all() {
  local p
  for p in "${pids[@]}"; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  stop_xvfb
}

drag_said() { grep -qx "$1" "$scratch/drag.log"; }
click_at() { xdotool mousemove $((mx + $1)) $((my + $2)) click 1; }

start_from_menu() {
  local exec_line
  exec_line=$(sed -n 's/^Exec=//p' "$desktop")
  exec_line=${exec_line//%[fFuUick]/}
  env -i DISPLAY="$DISPLAY" HOME="$home" PATH="$root/usr/bin:/usr/bin:/bin" LANG=C.UTF-8 \
    QT_QPA_PLATFORM=xcb LSAN_OPTIONS="$LSAN_OPTIONS" sh -c "exec $exec_line" \
    >>"$scratch/quorvane.log" 2>&1 &
  app=$!
  pids+=("$app")
  main=$(window_named 'Quorvane Ver2\.00') ||
    fail "no window \"Quorvane Ver2.00\" in time (log: $scratch/quorvane.log)"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  mx=$X my=$Y
}

# Whether two pictures of the window in a row agree: it has drawn itself; leaves window.png.
window_still() {
  "$screenshot" "$scratch/before.png" "$mx" "$my" "$width" "$height" &&
    "$screenshot" "$scratch/window.png" "$mx" "$my" "$width" "$height" &&
    cmp -s "$scratch/before.png" "$scratch/window.png"
}

# Whether two pictures of the whole screen in a row agree; leaves the second as $1.
screen_still() {
  "$screenshot" "$scratch/screen-before.png" && "$screenshot" "$1" &&
    cmp -s "$scratch/screen-before.png" "$1"
}

# Drops the folder of scans on the window from another program (a real XDND drop), presses
# "開始", and answers the save dialog as a user does: types NAME into it and presses Enter.
# With PICTURE, leaves a picture of the screen with the dialog as it opened there.
check_and_save() {
  local dialog box
  "$drag_source" "$scans" >"$scratch/drag.log" 2>&1 &
  pids+=($!)
  window_named qvn-drag-source >/dev/null || fail "the drag source did not appear"
  drag_over $((mx + folder_box[0])) $((my + folder_box[1])) ||
    fail "pressing the drag source started no drag"
  # On a busy machine the last move's answer may come later still.
  wait_until drag_said accepted || { xdotool mouseup 1; fail "the folder box did not take the drag"; }
  xdotool mouseup 1
  wait_until drag_said dropped || fail "the folder box refused the drop"
  click_at "${start_button[@]}"
  dialog=$(window_named 名前を付けて保存) || fail "no save dialog after 開始"
  focus "$dialog" || fail "the save dialog took no keyboard"
  if [ -n "${2:-}" ]; then
    wait_until screen_still "$2" || fail "no steady picture of the save dialog"
  fi
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 5 "$1"
  xdotool key Return
  box=$(window_named 報告) || fail "no message after the report"
  focus "$box" || fail "the message after the report took no keyboard"
  xdotool key Return
  wait_until eval '! shown 名前を付けて保存 && ! shown 報告' || fail "the dialog or the box stayed up"
}

# "終了", which writes qvn.ini, and the program's end.
quit_program() {
  wait_until window_still || fail "the window did not settle after the check"
  click_at "${quit_button[@]}"
  wait_until ended "$app" || fail "the program did not end after 終了"
  wait "$app" || fail "the program ended with status $?"
}
