#!/usr/bin/env bash
# qvn-check.exe under Wine as a Japanese user runs it: Japanese messages (the user's interface
# language), and text to a file or a pipe in code page 932, the console's, so that type, find
# and findstr read it; JSON stays UTF-8, --encoding chooses, /? is --help. An English user's
# text stays UTF-8, as the Linux build writes it.
#   qvn_check_japanese.sh WINDOWS_QVN_CHECK_EXE LINUX_QVN_CHECK OUT_DIR WINE_PREFIX
# Wine takes its code page and languages from the Linux locale, so a Japanese one is made here
# with localedef (Debian's locales package holds its source) and found through LOCPATH.
set -euo pipefail
exe=$1 linux=$2 out=$3 prefix=$4
for tool in wine localedef iconv; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (./setup.sh installs it)"; exit 77; }
done
[ -f /usr/share/i18n/locales/ja_JP ] ||
  { echo "SKIP: no source of the ja_JP locale (Debian's locales package)"; exit 77; }
[ -x "$linux" ] || { echo "SKIP: $linux is not built (build the linux preset first)"; exit 77; }
. "$(dirname "$0")/wine_env.sh"
use_wine_prefix "$prefix"

rm -rf "$out"
mkdir -p "$out/locale" "$out/tree/n" "$out/tree/e"
localedef -i ja_JP -f UTF-8 "$out/locale/ja_JP.UTF-8" 2>"$out/localedef.log" ||
  { cat "$out/localedef.log" >&2; exit 1; }
tree=$out/tree
for name in 写真_001.jpg 写真_01.jpg 한글_003.txt; do : >"$tree/n/$name"; done
: >"$tree/e/notes.txt"

japanese=(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES "LOCPATH=$out/locale" LANG=ja_JP.UTF-8)
english=(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LOCPATH LANG=C.UTF-8)

failed=0
# check NAME WANT_STATUS WANT_OUT WANT_ERR BYTES USER ARGS...: one run, its output to files and
# compared with the texts wanted, given in UTF-8 and made BYTES (utf-8 or cp932).
check() {
  local name=$1 want_status=$2 want_out=$3 want_err=$4 bytes=$5 user=$6
  shift 6
  local status=0
  if [ "$user" = ja ]; then
    (cd "$tree" && "${japanese[@]}" wine "$exe" "$@") >"$out/$name.out" 2>"$out/$name.err" || status=$?
  else
    (cd "$tree" && "${english[@]}" wine "$exe" "$@") >"$out/$name.out" 2>"$out/$name.err" || status=$?
  fi
  if [ "$status" != "$want_status" ]; then
    echo "FAIL: $name: status $status, not $want_status" >&2
    failed=1
  fi
  printf '%s' "$want_out" | iconv -f UTF-8 -t "$bytes" >"$out/$name.want-out"
  printf '%s' "$want_err" | iconv -f UTF-8 -t "$bytes" >"$out/$name.want-err"
  if ! cmp -s "$out/$name.out" "$out/$name.want-out"; then
    echo "FAIL: $name: standard output differs" >&2
    od -c "$out/$name.out" | head -8 >&2
    failed=1
  fi
  if ! cmp -s "$out/$name.err" "$out/$name.want-err"; then
    echo "FAIL: $name: standard error differs" >&2
    od -c "$out/$name.err" | head -8 >&2
    failed=1
  fi
}

duplicates_ja=$'2\n重複 1: "写真_001.jpg" "写真_01.jpg"\n'
explained=$'n/写真_001.jpg: 1\nn/写真_01.jpg: 1\nn/??_003.txt: 3\n'
try_help=$'\'qvn-check --help\' で使い方を表示します。\n'
duplicates_en=$'2\nduplicate 1: "写真_001.jpg" "写真_01.jpg"\n'
check ja-text 1 "$duplicates_ja" "" cp932 ja --duplicates n
check ja-explain 1 "$duplicates_ja" "$explained" cp932 ja --duplicates -v n
check ja-error 2 "" $'qvn-check: オプション \'--bogus\' はありません\n'"$try_help" cp932 ja --bogus
check ja-no-numbers 3 "" $'qvn-check: e に番号の読める項目がありません\n' cp932 ja e
check ja-utf-8 1 "$duplicates_ja" "" utf-8 ja --encoding utf-8 --duplicates n
check en-text 1 "$duplicates_en" "" utf-8 en --duplicates n
check en-cp932 1 "$duplicates_en" "" cp932 en --encoding cp932 --duplicates n
# JSON is UTF-8 whoever runs it and whatever is chosen: the Linux build's bytes.
json=$(cd "$tree" && "$linux" --json --duplicates n || true)
check ja-json 1 "$json"$'\n' "" utf-8 ja --json --duplicates n
check ja-json-cp932 1 "$json"$'\n' "" utf-8 ja --encoding cp932 --json --duplicates n

# /? is --help, in Japanese; and a pipe takes code page 932 as a file does.
(cd "$tree" && "${japanese[@]}" wine "$exe" '/?' | cat) >"$out/help.out"
help=$(iconv -f CP932 -t UTF-8 <"$out/help.out") || { echo "FAIL: /? is not code page 932" >&2; failed=1; }
case $help in
  "使い方: qvn-check [OPTION]... FOLDER..."*"--encoding ENC"*) ;;
  *) echo "FAIL: /? through a pipe gave: ${help:0:200}" >&2; failed=1 ;;
esac
[ "$failed" = 0 ] || exit 1
echo "qvn-check.exe writes code page 932 for a Japanese user and UTF-8 for JSON and others"
