#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks it as Debian and a user would: its
# files and dependencies, lintian, the desktop entry, the AppStream metainfo, the icons, the
# documentation and the completions; then unpacks it into a scratch root and starts the programs
# there: qvn-check on the sample folder, and quorvane under Xvfb through the desktop entry's
# command in a fresh home, through a check run and its first save dialog. Leaves pictures of the
# icon (icon-16.png, icon-48.png, icon-256.png), of the installed window (installed-window.png)
# and of its first save dialog (first-save-dialog.png) in SCRATCH_DIR.
#   package_test.sh BUILD_DIR SOURCE_DIR SCRATCH_DIR DRAG_SOURCE SCREENSHOT
set -euo pipefail
build=$1 source=$2 scratch=$3 drag_source=$4 screenshot=$5
here=$(dirname "$0")

for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli Xvfb xdotool \
  python3 zsh fish; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (./setup.sh installs it)"; exit 77; }
done
python3 -c 'import jsonschema' 2>/dev/null ||
  { echo "SKIP: python3-jsonschema is not installed (./setup.sh installs it)"; exit 77; }
[ -r /usr/share/bash-completion/bash_completion ] ||
  { echo "SKIP: bash-completion is not installed (./setup.sh installs it)"; exit 77; }
for helper in "$drag_source" "$screenshot"; do
  [ -x "$helper" ] || { echo "SKIP: $helper is not built (build the linux preset first)"; exit 77; }
done

fail() {
  [ -n "${xvfb_pid:-}" ] && "$screenshot" "$scratch/failure.png" 2>/dev/null || true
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
doc=usr/share/doc/quorvane
icons=usr/share/icons/hicolor
expected=(usr/bin/quorvane usr/bin/qvn-check usr/bin/quorvane-launcher usr/share/quorvane/qvn.ini
  usr/share/applications/quorvane.desktop usr/share/metainfo/org.example.quorvane.metainfo.xml
  "$doc/copyright" "$doc/changelog.Debian.gz" "$doc/README.md.gz" "$doc/qvn-check.schema.json"
  "$doc/qvn-check-watch.schema.json"
  usr/share/man/man1/quorvane.1.gz usr/share/man/man1/qvn-check.1.gz
  usr/share/bash-completion/completions/qvn-check usr/share/zsh/vendor-completions/_qvn-check
  usr/share/fish/vendor_completions.d/qvn-check.fish "$icons/scalable/apps/quorvane.svg"
  usr/share/locale/ja/LC_MESSAGES/qvn-check.mo usr/share/man/ja/man1/qvn-check.1.gz)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("$icons/${size}x${size}/apps/quorvane.png")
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
[ -z "$(dpkg-deb -f "$deb" Homepage)" ] || fail "the package names a homepage that does not exist"

# lintian: no error, and no warning beyond the known ones.
lintian --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 || true
unexpected=$(grep -E '^[EW]: ' "$scratch/lintian.log" | grep -Ev "^W: quorvane: ($known_warnings) " || true)
[ -z "$unexpected" ] || fail "lintian: $unexpected"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
desktop=$root/usr/share/applications/quorvane.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"

# The metainfo, and the desktop entry it names for software centres to start; it names no
# placeholder address, no screenshot and no web page, as none exists.
metainfo=$root/usr/share/metainfo/org.example.quorvane.metainfo.xml
appstreamcli validate --pedantic --no-net "$metainfo" >"$scratch/appstream.log" 2>&1 ||
  fail "appstreamcli --pedantic rejects the metainfo: $(cat "$scratch/appstream.log")"
appstreamcli validate-tree --no-net "$root" >>"$scratch/appstream.log" 2>&1 ||
  fail "appstreamcli rejects the installed tree: $(cat "$scratch/appstream.log")"
! grep -nE '<(url|screenshots?|image)\b|https?://' "$metainfo" ||
  fail "the metainfo names an address, a screenshot or a web page"

# The icons: drawn for each size, transparent around the drawing; and the drawing itself.
python3 "$here/icon_check.py" --pictures "$scratch" 16,48,256 "$root/$icons"/*/apps/quorvane.png ||
  fail "an icon is not fit for a menu or a dock"
grep -q '<svg' "$root/$icons/scalable/apps/quorvane.svg" || fail "the scalable icon is no SVG"
[ "$(sed -n 's/^Icon=//p' "$desktop")" = quorvane ] || fail "the desktop entry's icon is not quorvane"

# The documentation: the README and the JSON document's schema, named in man qvn-check; the
# package's description names every rule of qvn-check and what the command adds.
zcat "$root/$doc/README.md.gz" | cmp - "$source/README.md" || fail "README.md.gz is not the README"
man=$(zcat "$root/usr/share/man/man1/qvn-check.1.gz")
for f in "$doc/README.md.gz" "$doc/qvn-check.schema.json"; do
  [[ "$man" == *"/$f"* ]] || fail "man qvn-check does not name /$f"
done
description=$(dpkg-deb -f "$deb" Description)
qvn_check=$root/usr/bin/qvn-check
rules=$("$qvn_check" --help | sed -n 's/^  --rule RULE *\([a-z]*\) .*/\1/p; s/^ \{20\}\([a-z]\{4,\}\)  .*/\1/p')
[ "$(wc -l <<<"$rules")" = 4 ] || fail "the help names the rules: $rules"
for word in $rules --sequences --first --last --duplicates -r --names --output --json; do
  grep -qw -- "$word" <<<"$description" || fail "the package description does not name $word"
done
python3 "$here/json_schema_check.py" "$root/$doc/qvn-check.schema.json" "$qvn_check" \
  "$source/examples/scans" "$scratch/json" || fail "qvn-check --json does not follow its schema"

# The installed command on the sample folder, and its completions.
status=0
out=$("$qvn_check" "$source/examples/scans") || status=$?
[ "$status" = 1 ] || fail "qvn-check ended with status $status on the sample folder"
[ "$out" = $'4\n7\n8\n11' ] || fail "qvn-check listed: $out"
"$here/completion_check.sh" "$root" || fail "a completion of qvn-check is wrong"
# Its Japanese messages, from the catalog under the prefix it was unpacked into.
said=$(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=ja_JP.UTF-8 "$qvn_check" --no-such 2>&1) &&
  fail "qvn-check took --no-such"
[ "$said" = $'qvn-check: オプション \'--no-such\' はありません\n\'qvn-check --help\' で使い方を表示します。' ] ||
  fail "qvn-check in Japanese said: $said"

# The window program through the desktop entry's command, as a menu starts it, in a home that
# has never run it.
export LSAN_OPTIONS="suppressions=$source/tests/qt/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# shellcheck source=SCRIPTDIR/../win32/wine_env.sh
. "$here/../win32/wine_env.sh"
# shellcheck source=SCRIPTDIR/desktop_start.sh
. "$here/desktop_start.sh"
trap stop_all EXIT
start_xvfb "$scratch/xvfb.log" || fail "no display: $(cat "$scratch/xvfb.log")"
scans=$scratch/スキャン
mkdir -p "$scans"
for n in 1 2 3 5 6 9 10 12; do : >"$scans/scan$(printf %04d "$n").tif"; done
home=$scratch/home
settings=$home/.config/quorvane
documents=$home/書類
mkdir -p "$documents" "$home/.config"
printf '%s\n' 'XDG_DESKTOP_DIR="$HOME/Desktop"' 'XDG_DOCUMENTS_DIR="$HOME/書類"' \
  >"$home/.config/user-dirs.dirs"

# The first start: the delivered settings in ~/.config/quorvane, the first report in documents.
start_from_menu
[ "$(readlink -f "/proc/$app/exe")" = "$(readlink -f "$root/usr/bin/quorvane")" ] ||
  fail "the window is not the unpacked program's: $(readlink -f "/proc/$app/exe")"
[ "$(readlink -f "/proc/$app/cwd")" = "$(readlink -f "$settings")" ] ||
  fail "the program runs in $(readlink -f "/proc/$app/cwd"), not $settings"
cmp "$root/usr/share/quorvane/qvn.ini" "$settings/qvn.ini" ||
  fail "the per-user folder does not hold the delivered qvn.ini"
wait_until window_still || fail "no steady picture of the installed program's window"
cp "$scratch/window.png" "$scratch/installed-window.png"
check_and_save first-report.txt "$scratch/first-save-dialog.png"
[ -f "$documents/first-report.txt" ] ||
  fail "the first save dialog did not open in the documents folder: $(find "$home" -name 'first-report.txt')"
quit_program
# qvn.ini holds the folder in Shift-JIS, as the window program keeps every path.
printf ' 1 ,"%s/", 5 , 5 ,\032' "$(iconv -f UTF-8 -t CP932 <<<"$documents")" | cmp - "$settings/qvn.ini" ||
  fail "qvn.ini does not keep the documents folder as the report folder"

# A later start: the report folder the user chose, not the documents folder.
chosen=$home/reports
mkdir -p "$chosen"
printf ' 1 ,"%s/", 5 , 5 ,\032' "$chosen" >"$settings/qvn.ini"
start_from_menu
check_and_save second-report.txt
[ -f "$chosen/second-report.txt" ] || fail "the save dialog left the chosen report folder: $(find "$home" -name 'second-report.txt')"
quit_program
echo "quorvane $version from the package: its window from the desktop entry, settings in" \
  "$home/.config/quorvane, the first report in the documents folder; pictures in $scratch"
