#!/usr/bin/env bash
# The Windows file system's tests that need folders Windows code cannot make quickly or at all
# under Wine, made here from Linux and named to the tests in the environment:
#   QVN_LOCKED_FOLDER  a folder that takes no new name (made immutable: root may write anywhere
#                      else, whatever the modes say), holding a writable qvn.ini
#   QVN_BIG_FOLDER     a folder of 100,000 entries (Wine creates each file in time that grows
#                      with the folder)
#   QVN_LINK_FOLDER    symbolic links to a folder, to a file, to nothing and to themselves, which
#                      Wine makes none of
#   QVN_FIXED_FOLDER   a folder that takes new names, holding an immutable LIST.TXT, which
#                      ReplaceFileW cannot replace
#   made_folders_test.sh WINE_PREFIX WIN32_TEST.exe OUT_DIR
set -euo pipefail
prefix=$1 exe=$2 out=$3
native() { printf 'Z:%s' "${1//\//\\}"; }
rm -rf "$out"
mkdir -p "$out/locked" "$out/fixed" "$out/big" "$out/links/sub2"
: >"$out/links/file1"
ln -s sub2 "$out/links/to_sub"
ln -s file1 "$out/links/to_file"
ln -s nowhere "$out/links/dangling"
ln -s loop "$out/links/loop"
python3 -c 'import os, sys
for i in range(100000): os.close(os.open(os.path.join(sys.argv[1], "shot.%07d.exr" % i), os.O_CREAT | os.O_WRONLY, 0o644))' "$out/big"
export QVN_BIG_FOLDER QVN_LINK_FOLDER QVN_LOCKED_FOLDER QVN_FIXED_FOLDER
QVN_BIG_FOLDER=$(native "$out/big")
QVN_LINK_FOLDER=$(native "$out/links")
printf ' 1 ,"C:\\old\\", 7 , 9 ,\032' >"$out/locked/qvn.ini"
printf 'the old report\r\n' >"$out/fixed/LIST.TXT"
if command -v chattr >/dev/null && chattr +i "$out/locked" "$out/fixed/LIST.TXT" 2>/dev/null; then
  trap 'chattr -i "$out/locked" "$out/fixed/LIST.TXT"' EXIT
  QVN_LOCKED_FOLDER=$(native "$out/locked")
  QVN_FIXED_FOLDER=$(native "$out/fixed")
else
  echo "no folder can be made to refuse new names here (chattr +i needs root and ext4, XFS or tmpfs)"
fi
"$(dirname "$0")/wine_run.sh" "$prefix" "$exe" --gtest_filter='Win32MadeFolders.*:Win32MadeListings.*'
