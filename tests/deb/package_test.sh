#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks it as Debian and a user would: its
# files and dependencies, lintian, the desktop entry and the AppStream metainfo; then unpacks it
# into a scratch root and starts the programs there: qvn-check on the sample folder, and quorvane
# under Xvfb through the desktop entry's command in a fresh home.
#   package_test.sh BUILD_DIR SOURCE_DIR SCRATCH_DIR
set -euo pipefail
build=$1 source=$2 scratch=$3

for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli Xvfb xdotool \
  python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (./setup.sh installs it)"; exit 77; }
done

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Warnings that lintian may give, each explained in the README; any other warning or an error fails.
known_warnings='initial-upload-closes-no-bugs'

rm -rf "$scratch"
mkdir -p "$scratch"
cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  fail "cpack did not build the package (log: $scratch/cpack.log)"
debs=("$scratch"/out/*.deb)
if [ ${#debs[@]} != 1 ] || [ ! -f "${debs[0]}" ]; then fail "cpack made no single package in $scratch/out"; fi
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "quorvane_${version}_amd64.deb" ] || fail "the package is named $(basename "$deb")"
echo "built $(basename "$deb")"

# The package's files.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' >"$scratch/contents"
expected=(usr/bin/quorvane usr/bin/qvn-check usr/bin/quorvane-launcher usr/share/quorvane/qvn.ini
  usr/share/applications/quorvane.desktop usr/share/pixmaps/quorvane.xpm
  usr/share/metainfo/org.example.quorvane.metainfo.xml usr/share/doc/quorvane/copyright
  usr/share/doc/quorvane/changelog.Debian.gz usr/share/man/man1/quorvane.1.gz
  usr/share/man/man1/qvn-check.1.gz usr/share/bash-completion/completions/qvn-check)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/quorvane.png")
done
for f in "${expected[@]}"; do
  grep -qx "$f" "$scratch/contents" || fail "the package does not hold /$f"
done

# Dependencies: the libraries the binaries link, found by dpkg-shlibdeps, and what is loaded by name.
depends=$(dpkg-deb -f "$deb" Depends)
for want in fonts-ipafont-gothic qt6-translations-l10n libqt6widgets6 libc6 libstdc++6; do
  [[ ", $depends," == *", $want "* || ", $depends," == *", $want,"* ]] ||
    fail "Depends lacks $want: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = utils ] || fail "the section is not utils"

# lintian: no error, and no warning beyond the known ones.
lintian --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 || true
unexpected=$(grep -E '^[EW]: ' "$scratch/lintian.log" | grep -Ev "^W: quorvane: ($known_warnings) " || true)
[ -z "$unexpected" ] || fail "lintian: $unexpected"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
desktop=$root/usr/share/applications/quorvane.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
# The metainfo, and the desktop entry it names for software centres to start.
appstreamcli validate-tree --no-net "$root" >"$scratch/appstream.log" 2>&1 ||
  fail "appstreamcli rejects the metainfo: $(cat "$scratch/appstream.log")"
python3 "$(dirname "$0")/icon_matches_xpm.py" "$source/resources/qvn_icon.xpm" \
  "$root"/usr/share/icons/hicolor/*/apps/quorvane.png
[ "$(sed -n 's/^Icon=//p' "$desktop")" = quorvane ] || fail "the desktop entry's icon is not quorvane"

# The installed command on the sample folder, and its completion.
status=0
out=$("$root/usr/bin/qvn-check" "$source/examples/scans") || status=$?
[ "$status" = 1 ] || fail "qvn-check ended with status $status on the sample folder"
[ "$out" = $'4\n7\n8\n11' ] || fail "qvn-check listed: $out"
bash -c '. "$1" && complete -p qvn-check' _ "$root/usr/share/bash-completion/completions/qvn-check" \
  >/dev/null || fail "the bash completion does not complete qvn-check"

# The window program through the desktop entry's command, found on PATH as a menu would, in a home
# that has never run it.
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
exec_line=${exec_line//%[fFuUick]/}
home=$scratch/home
mkdir -p "$home"
export LSAN_OPTIONS="suppressions=$source/tests/qt/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# shellcheck source=SCRIPTDIR/../win32/wine_env.sh
. "$(dirname "$0")/../win32/wine_env.sh"
app=
cleanup() {
  if [ -n "$app" ]; then
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
  fi
  stop_xvfb
}
trap cleanup EXIT
start_xvfb "$scratch/xvfb.log"
env -i DISPLAY="$DISPLAY" HOME="$home" PATH="$root/usr/bin:/usr/bin:/bin" LANG=C.UTF-8 \
  QT_QPA_PLATFORM=xcb LSAN_OPTIONS="$LSAN_OPTIONS" sh -c "exec $exec_line" >"$scratch/quorvane.log" 2>&1 &
app=$!
timeout 20 xdotool search --sync --onlyvisible --name '^Quorvane Ver2\.00$' >/dev/null ||
  fail "no window \"Quorvane Ver2.00\" within 20 s (log: $scratch/quorvane.log)"
[ "$(readlink -f "/proc/$app/exe")" = "$(readlink -f "$root/usr/bin/quorvane")" ] ||
  fail "the window is not the unpacked program's: $(readlink -f "/proc/$app/exe")"
settings=$home/.config/quorvane
[ "$(readlink -f "/proc/$app/cwd")" = "$(readlink -f "$settings")" ] ||
  fail "the program runs in $(readlink -f "/proc/$app/cwd"), not $settings"
cmp "$root/usr/share/quorvane/qvn.ini" "$settings/qvn.ini" ||
  fail "the per-user folder does not hold the delivered qvn.ini"
echo "quorvane $version from the package shows its window, with its settings in ~/.config/quorvane"
