#!/usr/bin/env bash
# qvn-check.exe --watch under Wine (ReadDirectoryChangesW, which Wine serves from inotify),
# against the writer process of the Linux build's watch tests.
#   watch_wine_test.sh QVN_CHECK_EXE WINE_PREFIX CASE...
set -euo pipefail
exe=$1 prefix=$2
shift 2
for tool in wine python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (./setup.sh installs it)"; exit 77; }
done
here=$(dirname "$0")
. "$here/wine_env.sh"
use_wine_prefix "$prefix"
trap stop_wine EXIT
QVN_CHECK_RUNNER=wine QVN_CHECK=$exe python3 "$here/../cli/watch_test.py" "$@"
