#!/usr/bin/env bash
# cmake --install into a scratch prefix: the programs, the delivered settings, the icons, the
# documentation, the completions and the desktop entry land in place; the launcher starts the
# program in a per-user settings folder holding a copy of the delivered qvn.ini, and names the
# user's documents folder for the save dialog: XDG_DOCUMENTS_DIR where it is set and exists,
# else the home folder.
#   install_test.sh BUILD_DIR SCRATCH_DIR
set -euo pipefail
build=$1 scratch=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/../win32/wine_env.sh"
rm -rf "$scratch"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
prefix=$scratch/prefix
for f in bin/quorvane bin/qvn-check bin/quorvane-launcher share/quorvane/qvn.ini \
  share/icons/hicolor/scalable/apps/quorvane.svg share/icons/hicolor/48x48/apps/quorvane.png \
  share/applications/quorvane.desktop share/man/man1/qvn-check.1 \
  share/doc/quorvane/README.md.gz share/doc/quorvane/qvn-check.schema.json \
  share/bash-completion/completions/qvn-check share/zsh/vendor-completions/_qvn-check \
  share/fish/vendor_completions.d/qvn-check.fish; do
  [ -e "$prefix/$f" ] || fail "$f was not installed"
done
grep -qx 'Exec=quorvane-launcher' "$prefix/share/applications/quorvane.desktop" ||
  fail "the desktop entry does not start the launcher"

# Starts the launcher in the home $1 and waits until the program runs in its settings folder;
# prints the documents folder it was given, then ends it.
launch() {
  local home=$1 app documents
  env -i HOME="$home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen \
    "$prefix/bin/quorvane-launcher" >>"$scratch/launcher.log" 2>&1 &
  app=$!
  local deadline=$((SECONDS + QVN_WAIT_SECONDS))
  until [ "$(readlink -f "/proc/$app/exe" 2>/dev/null)" = "$(readlink -f "$prefix/bin/quorvane")" ] &&
    [ "$(readlink -f "/proc/$app/cwd")" = "$(readlink -f "$home/.config/quorvane")" ]; do
    kill -0 "$app" 2>/dev/null || fail "the program ended early (log: $scratch/launcher.log)"
    ((SECONDS < deadline)) || fail "the program did not start in $home/.config/quorvane in time"
    sleep 0.05
  done
  documents=$(tr '\0' '\n' <"/proc/$app/environ" | sed -n 's/^QUORVANE_DOCUMENTS=//p')
  kill "$app"
  wait "$app" 2>/dev/null || true
  printf '%s\n' "$documents"
}

# Each case: a name, what user-dirs.dirs says of the documents folder (none: no file), whether
# that folder exists, and the folder the save dialog is to start in (~ for the home folder).
while IFS='|' read -r name line exists want; do
  home=$scratch/homes/$name
  mkdir -p "$home/.config"
  [ "$line" = none ] || printf 'XDG_MUSIC_DIR="$HOME/Music"\n%s\n' "$line" >"$home/.config/user-dirs.dirs"
  [ "$exists" = yes ] && mkdir -p "$home/Dokumente" "$scratch/elsewhere"
  want=${want/#\~/$home}
  want=${want/\$SCRATCH/$scratch}
  got=$(launch "$home")
  [ "$got" = "$want" ] || fail "$name: the save dialog would start in $got, not $want"
  cmp "$prefix/share/quorvane/qvn.ini" "$home/.config/quorvane/qvn.ini" ||
    fail "$name: the launcher did not copy the delivered qvn.ini"
done <<EOT
no user-dirs file|none|no|~
under home|XDG_DOCUMENTS_DIR="\$HOME/Dokumente"|yes|~/Dokumente
named but missing|XDG_DOCUMENTS_DIR="\$HOME/Dokumente"|no|~
absolute|XDG_DOCUMENTS_DIR="$scratch/elsewhere"|yes|\$SCRATCH/elsewhere
home itself|XDG_DOCUMENTS_DIR="\$HOME/"|no|~
EOT
# Without a display the launcher says so and ends with status 1, not in Qt's abort.
mkdir -p "$scratch/homes/no display"
status=0
out=$(env -i HOME="$scratch/homes/no display" PATH=/usr/bin:/bin \
  timeout 20 "$prefix/bin/quorvane-launcher" 2>&1) || status=$?
[ "$status" = 1 ] || fail "without a display the launcher ended with status $status: $out"
grep -q '^quorvane: no display to open the window on' <<<"$out" ||
  fail "without a display the launcher said: $out"
echo "installed; the launcher starts the program in ~/.config/quorvane with the delivered qvn.ini" \
  "and the documents folder for its save dialog"
