#!/usr/bin/env bash
# Writes the seeds of merge_json_fuzz: documents that qvn-check --json --shard itself makes, of
# each kind the merge reads (listings and folders, sequences, duplicates, fractions kept whole,
# names that are not UTF-8, frames expected, a folder that could not be listed).
#   fuzz/make_merge_seeds.sh [QVN_CHECK, default build/linux/qvn-check]
set -euo pipefail
cd "$(dirname "$0")/.."
check=$(realpath "${1:-build/linux/qvn-check}")
seeds=$PWD/fuzz/seeds/merge_json_fuzz
mkdir -p "$seeds"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
shard() {  # NAME LISTING OPTION...
  local name=$1 listing=$2
  shift 2
  printf '%b' "$listing" | "$check" --names - --json --shard "$@" >"$seeds/$name" || true
}
shard listing 's/a1\ns/a3\n'
shard two-folders 'a7\na9\nx/b1\nx/b2\n./x/b4\n'
shard sequences 'shot.0001.exr\nshot.0003.exr\nshot.0003 (1).exr\nbeauty.1.exr\nreadme1.txt\n' \
  --sequences --duplicates
shard fractions 'abcd1.5.dat\nabcd2.5.dat\nabcd4.dat\n' --rule position --from 5 --to 5
shard not-utf8 'f\xff/a1\nf\xff/a\xfe3\n'
shard frames 'r/f.0002.exr\nr/f.0005.exr\n' --rule frame --frames 1-6x1
shard too-large 'n/a12345678901234567890\nn/a1\n'
mkdir -p "$scratch/tree/sub"
touch "$scratch/tree/f1" "$scratch/tree/f4" "$scratch/tree/sub/g2"
(cd "$scratch" && "$check" -r --json --shard tree missing >"$seeds/folders" || true)
