#!/usr/bin/env bash
# The installed completions of qvn-check, each as its shell offers them: bash through
# bash-completion, zsh through compinit in a real interactive shell (zpty), fish through its own
# completer. Each must offer exactly the options that qvn-check --help names (and -h), complete
# --rule's and --encoding's values in both forms, and offer folders, not files, where a FOLDER goes.
#   completion_check.sh ROOT    (ROOT: the unpacked package)
set -euo pipefail
root=$(readlink -f "$1")
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/../win32/wine_env.sh"
for tool in zsh fish; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (./setup.sh installs it)"; exit 77; }
done
helpers=/usr/share/bash-completion/bash_completion
[ -r "$helpers" ] || { echo "SKIP: bash-completion is not installed (./setup.sh installs it)"; exit 77; }

share=$root/usr/share
qvn_check=$root/usr/bin/qvn-check
# The command's own option table, as its help shows it; -h is the short form of --help.
help=$("$qvn_check" --help)
[ "$("$qvn_check" -h)" = "$help" ] || fail "qvn-check -h does not show the help"
options=$( (echo -h; grep -oE '^ +(-[a-z0-9], )?--[a-z][a-z-]*' <<<"$help" |
  grep -oE -- '-{1,2}[a-z0-9][a-z0-9-]*') | sort -u)
[ "$(wc -l <<<"$options")" -ge 15 ] || fail "the help names only: $options"

# A folder and a file that both begin with "f", and a folder and a file for the other cases.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/frames" "$work/dir"
: >"$work/file.txt"
cd "$work"

# bash: the words as readline splits them ("=" is a word of its own), then the function.
bash_offers() {
  bash --norc -c '. "$1"; . "$2"; line="qvn-check $3"
    COMP_LINE=$line COMP_POINT=${#line}
    read -ra COMP_WORDS <<<"${line//=/ = }"
    [[ $line == *[\ =] ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _qvn_check qvn-check "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"' _ "$helpers" "$share/bash-completion/completions/qvn-check" "$1" |
    sort
}
# fish: its completer on a command line, the candidates without their descriptions.
fish_offers() {
  fish --no-config -c 'source $argv[1]; complete -C "qvn-check $argv[2]"' \
    "$share/fish/vendor_completions.d/qvn-check.fish" "$1" | cut -f1 | sort
}
# zsh: what one Tab makes of the line in an interactive shell with compinit.
zsh_tab() {
  timeout "$QVN_WAIT_SECONDS" zsh -f -c '
    zmodload zsh/zpty
    zpty -b z "zsh -f -i"
    zpty -w z "PS1= PROMPT_EOL_MARK=; fpath=($1 \$fpath); autoload -Uz compinit; compinit -u -D"
    zpty -w z "shown() { print -r -- \"<\"\"<\$BUFFER>\"\">\"; BUFFER=; zle accept-line }"
    zpty -w z "zle -N shown; bindkey \"^T\" shown; print RE\"\"ADY"
    zpty -r z line "*READY*"
    zpty -w -n z "qvn-check $2"$'"'\t\C-t'"'
    zpty -r z chunk "*<<*>>*"
    print -r -- "${${chunk##*<<}%%>>*}"
    zpty -d z' _ "$share/zsh/vendor-completions" "$1"
}

sorted() { printf '%s\n' "$@" | sort; }
same() {
  [ "$2" = "$3" ] || fail "$1 offers
$2
where the want is
$3"
}

same "bash, for -," "$(bash_offers -)" "$options"
same "bash, for --rule=f," "$(bash_offers --rule=f)" frame
same "bash, for --rule f," "$(bash_offers '--rule f')" frame
same "bash, for --rule=," "$(bash_offers --rule=)" "$(sorted frame leading position trailing)"
same "bash, for --encoding," "$(bash_offers '--encoding ')" "$(sorted cp932 utf-8)"
same "bash, for --encoding=c," "$(bash_offers --encoding=c)" cp932
same "bash, for a folder," "$(bash_offers f)" frames
same "bash, for --names," "$(bash_offers '--names f')" "$(sorted file.txt frames)"

same "fish, for -," "$(fish_offers -)" "$options"
same "fish, for --rule=f," "$(fish_offers --rule=f)" --rule=frame
same "fish, for --rule," "$(fish_offers '--rule ')" "$(sorted frame leading position trailing)"
same "fish, for --encoding," "$(fish_offers '--encoding ')" "$(sorted cp932 utf-8)"
same "fish, for a folder," "$(fish_offers f)" frames/
same "fish, for --output," "$(fish_offers '--output f')" "$(sorted file.txt frames/)"

# zsh: the options its file names, then what Tab does on real lines.
zsh_file=$share/zsh/vendor-completions/_qvn-check
zsh_options=$(grep -oE -- "(^|[\\'{,)])-{1,2}[a-z0-9][a-z0-9-]*" "$zsh_file" |
  grep -oE -- '-{1,2}[a-z0-9][a-z0-9-]*' | sort -u)
same "zsh's _qvn-check" "$zsh_options" "$options"
same "zsh, Tab after --rule=f," "$(zsh_tab --rule=f)" "qvn-check --rule=frame "
same "zsh, Tab after --rule t," "$(zsh_tab '--rule t')" "qvn-check --rule trailing "
same "zsh, Tab after --ver," "$(zsh_tab --ver)" "qvn-check --version "
same "zsh, Tab after --encoding=u," "$(zsh_tab --encoding=u)" "qvn-check --encoding=utf-8 "
same "zsh, Tab for a folder," "$(zsh_tab f)" "qvn-check frames/"
same "zsh, Tab after --names," "$(zsh_tab '--names fi')" "qvn-check --names file.txt "
echo "bash, zsh and fish complete qvn-check's $(wc -l <<<"$options") options and their values"
