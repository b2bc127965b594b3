#!/usr/bin/env bash
# The Windows zip as a user gets it: its files, a readme that Notepad shows as written, both
# programs with their icon and version, and both run from the unpacked folder under Wine.
#   windows_zip_test.sh ZIP RESOURCES_TOOL VERSION SOURCE_DIR LINUX_TOOLS OUT_DIR WINE_PREFIX
set -euo pipefail
zip=$1 resources_tool=$2 version=$3 source=$4 linux_tools=$5 out=$6 prefix=$7
for tool in wine python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (./setup.sh installs it)"; exit 77; }
done
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out"
unpacked="$out/Quorvane"
python3 -m zipfile -e "$zip" "$unpacked"
names=$(python3 -c 'import sys, zipfile; print(" ".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' "$zip")
[ "$names" = "LICENSE README-ja.txt quorvane.exe qvn-check.exe qvn.ini" ] ||
  fail "the zip holds: $names"
cmp "$source/resources/qvn.ini" "$unpacked/qvn.ini" || fail "qvn.ini is not the delivered one"
cmp "$source/LICENSE" "$unpacked/LICENSE" || fail "LICENSE is not the project's"

# Notepad: UTF-8 with a byte-order mark, every line ended by CR LF, the text as written.
python3 - "$unpacked/README-ja.txt" "$source/resources/windows/README-ja.txt" <<'PY' || fail "README-ja.txt is not as Notepad needs it"
import sys
data = open(sys.argv[1], "rb").read()
assert data.startswith(b"\xef\xbb\xbf"), "no byte-order mark"
assert data.count(b"\n") == data.count(b"\r\n") > 20, "a line without CR LF"
assert data[3:].decode("utf-8").replace("\r\n", "\n") == open(sys.argv[2], encoding="utf-8").read()
PY

. "$(dirname "$0")/wine_env.sh"
use_wine_prefix "$prefix"
described=$(wine "$resources_tool" "$unpacked/quorvane.exe" "$unpacked/qvn-check.exe" | tr -d '\r')
want="icon=QVN name=quorvane.exe product=Quorvane version=$version
icon=QVN name=qvn-check.exe product=Quorvane version=$version"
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

# quorvane.exe from the unpacked folder, with the qvn.ini that came with it, end to end.
"$source/tests/qt/quorvane_e2e.sh" wine "$unpacked/quorvane.exe" "$linux_tools/qvn-drag-source" \
  "$linux_tools/qvn-screenshot" "$out-e2e" "$unpacked/qvn.ini"
echo "the Windows zip holds its files, and both programs run from it"
