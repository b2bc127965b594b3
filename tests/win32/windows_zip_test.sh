#!/usr/bin/env bash
# The Windows zip as a user gets it: one folder holding its files, a licence and a readme that
# Notepad shows as written (the readme in consistent Japanese, with the program's real error line
# and the command's options), both programs with their icon (drawn for each size, with
# transparency) and version, and both run from the unpacked folder under Wine.
#   windows_zip_test.sh ZIP RESOURCES_TOOL VERSION SOURCE_DIR LINUX_TOOLS OUT_DIR WINE_PREFIX
set -euo pipefail
zip=$1 resources_tool=$2 version=$3 source=$4 linux_tools=$5 out=$6 prefix=$7
for tool in wine python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (./setup.sh installs it)"; exit 77; }
done
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out/Downloads"
# Unpacked where a browser leaves it, as Explorer's "Extract All" does: one folder, nothing beside.
folder=quorvane-$version-win64
python3 -m zipfile -e "$zip" "$out/Downloads"
beside=$(cd "$out/Downloads" && echo *)
[ "$beside" = "$folder" ] || fail "the zip unpacks into: $beside"
unpacked="$out/Downloads/$folder"
names=$(python3 -c 'import sys, zipfile; print(" ".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' "$zip")
want_names="$folder/ $folder/LICENSE.txt $folder/README-ja.txt $folder/quorvane.exe $folder/qvn-check.exe $folder/qvn.ini"
[ "$names" = "$want_names" ] || fail "the zip holds: $names"
cmp "$source/resources/qvn.ini" "$unpacked/qvn.ini" || fail "qvn.ini is not the delivered one"

# Notepad: every line ended by CR LF, the text as written; the readme, which is not ASCII, with
# a byte-order mark, the licence without.
python3 - "$unpacked" "$source" <<'PY' || fail "LICENSE.txt or README-ja.txt is not as Notepad needs it"
import sys
unpacked, source = sys.argv[1:3]
for name, origin, mark in (("LICENSE.txt", "LICENSE", b""),
                           ("README-ja.txt", "resources/windows/README-ja.txt", b"\xef\xbb\xbf")):
    data = open(f"{unpacked}/{name}", "rb").read()
    assert data.startswith(b"\xef\xbb\xbf") == bool(mark), f"{name}: byte-order mark"
    assert data.count(b"\n") == data.count(b"\r\n") > 15, f"{name}: a line without CR LF"
    text = data[len(mark):].decode("utf-8").replace("\r\n", "\n")
    assert text == open(f"{source}/{origin}", encoding="utf-8").read(), f"{name}: not {origin}"
PY

# The readme's Japanese: one term for each thing, and the error line a missing qvn.ini really
# gives, made from the program's own texts (module name, step 30, code 63).
readme=$(tr -d '\r' <"$unpacked/README-ja.txt")
texts=$source/ui/texts.h
module=$(sed -n 's/.*kModuleName = "\(.*\)";/\1/p' "$texts")
mark=$(sed -n 's/.*kLineMark = "\(.*\)";/\1/p' "$texts")
error_line="$module [30$mark""63]"
[ "$error_line" = "qvn [30行]:エラー[63]" ] || fail "the program's error line reads $error_line"
grep -qF -- "$error_line" <<<"$readme" || fail "README-ja.txt does not show the line $error_line"
for word in 検査 初期設定 フォルダー qvn-check.exe quorvane.EXE 作業フォルダー; do
  grep -qF -- "$word" <<<"$readme" || fail "README-ja.txt does not say $word"
done
for stray in 'フォルダ[^ー]' '調べを' '最初の設定' 'フォルダ$'; do
  ! grep -nE -- "$stray" <<<"$readme" || fail "README-ja.txt has \"$stray\""
done

. "$(dirname "$0")/wine_env.sh"
use_wine_prefix "$prefix"
described=$(wine "$resources_tool" "$unpacked/quorvane.exe" "$unpacked/qvn-check.exe" | tr -d '\r')
# The icon at each size Windows asks for, each with an alpha channel.
icon="QVN(16x32,24x32,32x32,48x32,256x32)"
want="icon=$icon name=quorvane.exe product=Quorvane version=$version
icon=$icon name=qvn-check.exe product=Quorvane version=$version"
[ "$described" = "$want" ] || fail "icon and version information: $described"

# qvn-check.exe from the unpacked folder, on a folder of Japanese names.
mkdir -p "$out/スキャン"
for n in 1 2 3 5 6 9; do : >"$out/スキャン/スキャン$(printf %04d "$n").tif"; done
status=0
got=$(cd "$out" && wine "$unpacked/qvn-check.exe" --ranges スキャン | tr -d '\r') || status=$?
if [ "$status" != 1 ] || [ "$got" != $'4\n7-8' ]; then
  fail "qvn-check.exe gave status $status and: $got"
fi
version_line=$(wine "$unpacked/qvn-check.exe" --version | tr -d '\r')
[[ "$version_line" == *"$version"* ]] || fail "qvn-check.exe --version says: $version_line"
# The readme explains, in Japanese, every option that qvn-check.exe --help lists.
help=$(wine "$unpacked/qvn-check.exe" --help | tr -d '\r')
options=$(grep -oE '^ +(-[a-z0-9], )?--[a-z][a-z-]*' <<<"$help" |
  grep -oE -- '-{1,2}[a-z0-9][a-z0-9-]*' | sort -u)
[ "$(wc -l <<<"$options")" -ge 15 ] || fail "qvn-check.exe --help lists only: $options"
for option in $options -h; do
  grep -qE -- "(^|[ ,（])$option([ ,）]|$)" <<<"$readme" || fail "README-ja.txt does not explain $option"
done

# quorvane.exe from the unpacked folder, with the qvn.ini that came with it, end to end.
"$source/tests/qt/quorvane_e2e.sh" wine "$unpacked/quorvane.exe" "$linux_tools/qvn-drag-source" \
  "$linux_tools/qvn-screenshot" "$out-e2e" "$unpacked/qvn.ini"
echo "the Windows zip holds its files, and both programs run from it"
