#!/usr/bin/env bash
# The installed shell completion of velmar-cli: bash loads it and completes
# commands, options and arguments as a user gets them on Tab; zsh reads its
# file; both know every command of velmar-cli --help.
#
#   check_completion.sh PREFIX
set -euo pipefail
prefix=$1
bash_file="$prefix/share/bash-completion/completions/velmar-cli"
zsh_file="$prefix/share/zsh/vendor-completions/_velmar-cli"
cli="$prefix/bin/velmar-cli"
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

registered=$(bash -c "source '$bash_file'; complete -p velmar-cli")
[ "$registered" = "complete -F _velmar_cli velmar-cli" ] || fail "complete -p: $registered"

# The commands of a help text (the Subcommands section).
commands_of() {
  "$cli" "$@" --help | awk '/^Subcommands:/ {on=1; next} /^[^ ]/ {on=0} on && NF {print $1}'
}

# completes "WORDS..." -> what Tab offers for the last word, sorted, one line.
completes() {
  (cd "$work" && bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1));
     COMP_LINE="$*"; _velmar_cli; printf "%s\n" "${COMPREPLY[@]}"' _ "$bash_file" "$@") |
    LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'
}

work=$(mktemp -d /tmp/velmar-completion.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/samples" "$work/sapporo"
touch "$work/sample.lzh" "$work/SAMPLE2.LZH" "$work/sample.txt"

top=$(commands_of | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
exports=$(commands_of export | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
[ -n "$top" ] || fail "velmar-cli --help lists no commands"

# words | expected
while IFS='|' read -r words expected; do
  read -ra argv <<<"$words"
  [[ "$words" == *" " ]] && argv+=("")
  got=$(completes "${argv[@]}")
  [ "$got" = "$expected" ] || fail "'$words' completes to '$got', not '$expected'"
done <<TABLE
velmar-cli |$top
velmar-cli ra|races
velmar-cli export |$exports
velmar-cli export k|kmi
velmar-cli export kmi --r|--race
velmar-cli predict --j|--json
velmar-cli --home x predict --a|--all
velmar-cli import --home sa|samples sapporo
velmar-cli import sa|sample.lzh samples sapporo
velmar-cli import S|SAMPLE2.LZH
velmar-cli predict --race |
TABLE

# zsh: the file parses, is a completion for velmar-cli, and offers every command.
if command -v zsh >/dev/null; then
  zsh -n "$zsh_file" || fail "zsh cannot read $zsh_file"
  head -1 "$zsh_file" | grep -qx '#compdef velmar-cli' || fail "$zsh_file: no #compdef line"
  for c in $top; do
    grep -q "'$c:" "$zsh_file" || fail "zsh completion lacks $c"
  done
else
  fail "zsh is not installed"
fi
exit $((failures > 0))
