#!/usr/bin/env bash
# A file whose folder takes no new name, written by the Windows writer under Wine. The folder is
# made immutable (root may write anywhere else, whatever the modes say); its file stays writable.
#   locked_folder_test.sh WINE_PREFIX WIN32_TEST.exe OUT_DIR
set -euo pipefail
prefix=$1 exe=$2 out=$3
command -v chattr >/dev/null || { echo "SKIP: chattr is not installed"; exit 77; }
rm -rf "$out"
mkdir -p "$out/locked"
printf ' 1 ,"C:\\old\\", 7 , 9 ,\032' >"$out/locked/qvn.ini"
chattr +i "$out/locked" 2>/dev/null ||
  { echo "SKIP: no folder can be made to refuse new names here (chattr +i needs root and ext4, XFS or tmpfs)"; exit 77; }
trap 'chattr -i "$out/locked"' EXIT
QVN_LOCKED_FOLDER="Z:${out//\//\\}\\locked" "$(dirname "$0")/wine_run.sh" "$prefix" "$exe" \
  --gtest_filter=Win32Files.AFileInAFolderThatTakesNoNewNameIsWrittenInPlace 2>&1 |
  tee "$out/test.log"
status=${PIPESTATUS[0]}
grep -q '\[  SKIPPED \]' "$out/test.log" && exit 77
exit "$status"
