#!/usr/bin/env bash
# cmake --install into a scratch prefix: the programs, the delivered settings, the icon and the
# desktop entry land in place, and the launcher starts the program in a per-user settings folder
# holding a copy of the delivered qvn.ini.
#   install_test.sh BUILD_DIR SCRATCH_DIR
set -euo pipefail
build=$1 scratch=$2
rm -rf "$scratch"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
for f in bin/quorvane bin/qvn-check bin/quorvane-launcher share/quorvane/qvn.ini \
  share/pixmaps/quorvane.xpm share/applications/quorvane.desktop share/man/man1/qvn-check.1 \
  share/bash-completion/completions/qvn-check; do
  [ -e "$scratch/prefix/$f" ] || { echo "FAIL: $f was not installed"; exit 1; }
done
grep -qx 'Exec=quorvane-launcher' "$scratch/prefix/share/applications/quorvane.desktop" ||
  { echo "FAIL: the desktop entry does not start the launcher"; exit 1; }
status=0
XDG_CONFIG_HOME="$scratch/config" QT_QPA_PLATFORM=offscreen \
  timeout 3 "$scratch/prefix/bin/quorvane-launcher" 2>/dev/null || status=$?
[ "$status" = 124 ] || { echo "FAIL: the program ended early with status $status"; exit 1; }
cmp "$scratch/prefix/share/quorvane/qvn.ini" "$scratch/config/quorvane/qvn.ini" ||
  { echo "FAIL: the launcher did not copy the delivered qvn.ini"; exit 1; }
echo "installed and started from the launcher in $scratch/config/quorvane"
