#!/usr/bin/env bash
# qvn-check.exe under Wine against the Linux qvn-check on the same folders: a table of option
# sets, each run by both builds in the same folder; their exit statuses, their standard output
# (JSON compared as parsed JSON, paths read as the same path) must agree.
#   qvn_check_compare.sh LINUX_QVN_CHECK WINDOWS_QVN_CHECK_EXE OUT_DIR WINE_PREFIX
set -euo pipefail
linux=$1 windows=$2 out=$3 prefix=$4
for tool in wine python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (./setup.sh installs it)"; exit 77; }
done
[ -x "$linux" ] || { echo "SKIP: $linux is not built (build the linux preset first)"; exit 77; }
. "$(dirname "$0")/wine_env.sh"
use_wine_prefix "$prefix"

rm -rf "$out"
tree="$out/tree"
mkdir -p "$tree/スキャン" "$tree/写真" "$tree/レンダー" "$tree/空"
for n in 1 2 3 5 6 9 10 12; do : >"$tree/スキャン/scan$(printf %04d "$n").tif"; done
for n in 1 2 4 5; do : >"$tree/写真/写真_$(printf %03d "$n").jpg"; done
: >"$tree/写真/写真_002 (1).jpg"
: >"$tree/写真/写真_5.jpg"
for n in 1 2 3 5; do : >"$tree/レンダー/beauty.$(printf %04d "$n").exr"; done
for n in 1 3 4; do : >"$tree/レンダー/depth.$(printf %04d "$n").exr"; done
: >"$tree/空/readme.txt"
# Frames a failed render left empty among full ones, one empty beside a full copy of itself.
mkdir -p "$tree/フレーム"
for n in 1 3 4 7 8; do printf x >"$tree/フレーム/shot.$(printf %04d "$n").exr"; done
for n in 2 5 6 8; do : >"$tree/フレーム/shot.$(printf %04d "$n") (1).exr"; done
mkdir -p "$tree/フレーム/shot.0009.exr"
# Names that code page 932 cannot hold.
mkdir -p "$tree/한글"
for name in 한글_001.txt 한글_004.txt 😀_002.txt; do : >"$tree/한글/$name"; done
# Double-byte characters whose second byte is "\", full-width digits, and a name with "?" in
# code page 932, for the rules that count code page 932 bytes.
mkdir -p "$tree/表"
for name in ソ12表34.txt 表5ソ.dat 写真０１２.jpg 写真012.jpg 😀7x.txt; do : >"$tree/表/$name"; done
# A folder deeper than Windows' 260-character limit.
deep="$tree/深い"
for _ in 1 2 3 4 5 6; do deep="$deep/$(printf 'フォルダ%.0s' 1 2 3 4 5 6 7 8 9 10)"; done
mkdir -p "$deep"
for n in 7 8 10; do : >"$deep/p$n.txt"; done
(cd "$tree" && find スキャン 写真 -type f | sort | sed "s#^#./#") >"$tree/names.txt"
(cd "$tree" && find レンダー -type f -print0 | sort -z) >"$tree/names0.txt"

cases=(
  "スキャン"
  "--ranges スキャン"
  "--rule trailing --ranges スキャン"
  "--rule position --from 5 --to 5 スキャン"
  "--json スキャン 写真"
  "--json --duplicates 写真"
  "--json --duplicates 한글"
  "--json --sequences レンダー"
  "--json --rule trailing --duplicates 表"
  "--json --rule position --from 5 --to 5 --sequences 表"
  "--json --rule position --from 3 --to 6 --duplicates 表"
  "--json --rule position --from 2 --to 4 写真"
  "--json --first 0 --last 15 スキャン"
  "--empty フレーム"
  "--empty --ranges --rule leading フレーム"
  "--json --empty --sequences フレーム"
  "--empty --frame-list フレーム"
  "--json -r ."
  "-r --ranges 深い"
  "--json --names names.txt"
  "--json --null --names names0.txt"
  "--ranges --names -"
  "空"
  "--version"
  "--rule nosuchrule スキャン"
  "nosuchfolder"
  "レンダー/beauty.%04d.exr"
  "--json レンダー/depth.1-5####.exr"
  "--frame-list レンダー/beauty.@@@@.exr 写真/写真_%03d.jpg"
  "レンダー/beauty.##.exr"
)

# Windows paths as the Linux build writes them: Z:\a\b is /a/b.
normalise() {
  python3 -c '
import json, re, sys
text = sys.stdin.read()
def path(s):
    return re.sub(r"^Z:", "", s).replace("\\", "/") if re.match(r"^Z:\\", s) or "\\" in s else s
def walk(v):
    if isinstance(v, dict): return {k: walk(x) for k, x in v.items()}
    if isinstance(v, list): return [walk(x) for x in v]
    return path(v) if isinstance(v, str) else v
try:
    print(json.dumps(walk(json.loads(text)), sort_keys=True, indent=1, ensure_ascii=False))
except ValueError:
    sys.stdout.write("\n".join(path(line) for line in text.split("\n")))
'
}

failed=0
for i in "${!cases[@]}"; do
  read -r -a args <<<"${cases[$i]}"
  linux_status=0 windows_status=0
  # A listing named "-" comes through a pipe.
  (cd "$tree" && "$linux" "${args[@]}" <names.txt) >"$out/$i.linux" 2>"$out/$i.linux.err" ||
    linux_status=$?
  (cd "$tree" && wine "$windows" "${args[@]}" <names.txt) >"$out/$i.windows" \
    2>"$out/$i.windows.err" || windows_status=$?
  normalise <"$out/$i.linux" >"$out/$i.linux.n"
  normalise <"$out/$i.windows" >"$out/$i.windows.n"
  if [ "$linux_status" != "$windows_status" ]; then
    echo "FAIL: qvn-check ${cases[$i]}: status $linux_status on Linux, $windows_status on Windows" >&2
    failed=1
  elif ! cmp -s "$out/$i.linux.n" "$out/$i.windows.n"; then
    echo "FAIL: qvn-check ${cases[$i]}: outputs differ" >&2
    diff "$out/$i.linux.n" "$out/$i.windows.n" | head -20 >&2 || true
    # What Wine itself said, for an output that went missing.
    sed 's/^/  windows stderr: /' "$out/$i.windows.err" | head -20 >&2
    failed=1
  elif [ "$linux_status" = 2 ] && [ ! -s "$out/$i.windows.err" ]; then
    echo "FAIL: qvn-check ${cases[$i]}: an error without a message on Windows" >&2
    failed=1
  fi
done
[ "$failed" = 0 ] || exit 1
echo "qvn-check.exe under Wine and qvn-check on Linux agree on ${#cases[@]} option sets"
