#!/usr/bin/env bash
# messages_in_catalog.sh SOURCE SCRATCH: every text that qvn-check's sources give to tr(), trf()
# or said() (extracted by xgettext, as a translator's template) has a translated entry in
# po/ja.po, neither missing nor fuzzy; msgcmp names each one that has not.
set -euo pipefail
source=$1
scratch=$2
mkdir -p "$scratch"
cd "$source"
xgettext --from-code=UTF-8 --language=C++ --keyword=tr --keyword=trf --keyword=said \
  --no-location --output="$scratch/qvn-check.pot" cli/*.cpp
count=$(grep -c '^msgid ' "$scratch/qvn-check.pot")
# Fewer would mean that the extraction no longer finds the texts.
[ "$count" -gt 40 ] || { echo "only $count texts found in cli/"; exit 1; }
msgcmp po/ja.po "$scratch/qvn-check.pot"
echo "$((count - 1)) texts, each with a Japanese entry"
