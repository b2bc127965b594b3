# shellcheck shell=bash
# Shared by the tests that need a display (the Qt program, the Windows program under Wine) and
# by the Wine tests' prefix. Source it; it defines wait_until, within, start_xvfb, stop_xvfb,
# the window helpers (visible_window, window_named, shown, focus, drag_over), use_wine_prefix and
# stop_wine.

# How long any wait for a window, a file or a program's end may take before the test fails: a
# deadline catches a hang, so a loaded two-core machine must meet it with minutes to spare.
QVN_WAIT_SECONDS=${QVN_WAIT_SECONDS:-180}

# Runs COMMAND every 50 ms until it succeeds; fails once QVN_WAIT_SECONDS have passed.
#   wait_until COMMAND [ARGS...]
wait_until() { within "$QVN_WAIT_SECONDS" "$@"; }

# The same for a try that another try follows when it fails, so it may give up sooner.
#   within SECONDS COMMAND [ARGS...]
within() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# Starts Xvfb at 96 dpi on a display the server picks itself (so parallel runs never share
# one), waits until it accepts connections, and exports DISPLAY; xvfb_pid holds its pid.
# -noreset: by default the server resets whenever its last client leaves, and refuses the
# connections that arrive meanwhile (one xdotool call in twenty on two cores).
start_xvfb() {
  local log=$1 fifo number
  fifo=$(mktemp -u "${TMPDIR:-/tmp}/qvn-displayfd.XXXXXX")
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp -noreset 3>"$fifo" >"$log" 2>&1 &
  xvfb_pid=$!
  # The server writes its display number once it listens; end of file means it gave up.
  read -r -t "$QVN_WAIT_SECONDS" number <"$fifo" || number=
  rm -f "$fifo"
  [ -n "$number" ] || { echo "FAIL: Xvfb did not start (log: $log)" >&2; return 1; }
  export DISPLAY=":$number"
  wait_until xdotool getdisplaygeometry >/dev/null 2>&1 ||
    { echo "FAIL: Xvfb on $DISPLAY accepts no connection" >&2; return 1; }
}

# Prints the first visible window whose title is exactly $1, if there is one.
visible_window() {
  local id
  id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
  [ -n "$id" ] && echo "$id"
}
# The first visible window whose title is exactly $1, once it is shown.
window_named() { wait_until visible_window "$1"; }
# Whether a window titled exactly $1 is shown.
shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
# Gives window $1 the keyboard.
focus() { timeout "$QVN_WAIT_SECONDS" xdotool windowfocus --sync "$1"; }

# Presses on the drag source (shown, and answering through drag_said) and moves the drag over the
# point X,Y and a few pixels to its right until the window there takes it, or the moves run out.
# Fails only where pressing starts no drag.
#   drag_over X Y
drag_over() {
  xdotool mousemove 60 30 mousedown 1
  wait_until drag_said dragging || return 1
  local step
  for step in 0 50 100 101 102 103; do
    xdotool mousemove $(($1 + step)) "$2"
    within 5 drag_said accepted && return 0
  done
  return 0
}

# Whether the process PID has ended.
ended() { ! kill -0 "$1" 2>/dev/null; }

# Ends the server started by start_xvfb and waits until it has gone, else kills it.
stop_xvfb() {
  [ -n "${xvfb_pid:-}" ] || return 0
  kill "$xvfb_pid" 2>/dev/null || true
  wait_until ended "$xvfb_pid" || kill -KILL "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
}

# One Wine prefix for the build tree, made once. Wine is not Windows: it has no MS PGothic and
# its message boxes use Tahoma, so both are mapped to the IPA font that Debian packages.
use_wine_prefix() {
  export WINEPREFIX=$1 WINEDEBUG=-all
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  mkdir -p "$WINEPREFIX"
  wineboot -i >"$WINEPREFIX/wineboot.log" 2>&1
  local face
  for face in 'ＭＳ Ｐゴシック' Tahoma 'MS Shell Dlg' 'MS Shell Dlg 2' 'MS UI Gothic'; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d IPAPGothic /f \
      >>"$WINEPREFIX/wineboot.log" 2>&1
  done
  wineserver -w
}

# Ends every Wine process of the prefix before its display goes, else kills them.
stop_wine() {
  [ -n "${WINEPREFIX:-}" ] || return 0
  timeout "$QVN_WAIT_SECONDS" wineserver -w 2>/dev/null || wineserver -k 2>/dev/null || true
}
