# Shared by the tests that run the Windows program under Wine: a display and a Wine prefix.
# Source it; it defines start_xvfb and use_wine_prefix.

# Starts Xvfb at 96 dpi on a free display, exports DISPLAY and adds its pid to the array pids.
start_xvfb() {
  local n log=$1
  for n in $(seq 91 160); do
    [ -e "/tmp/.X$n-lock" ] || { DISPLAY=":$n"; break; }
  done
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -dpi 96 -nolisten tcp >"$log" 2>&1 &
  pids+=($!)
  export DISPLAY
  for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "FAIL: Xvfb did not start on $DISPLAY" >&2
  return 1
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
