#!/usr/bin/env bash
# The long options that a command's --help lists, that its man page describes and that its
# bash completion offers are the same three sets (the man page's OPTIONS section: its
# examples use other commands' options): one that lags behind fails here.
# Usage: same-options.sh EXECUTABLE MANPAGE COMPLETION
set -euo pipefail
exe=$1 page=$2 completion=$3

# Qt adds --help-all (its own options) to every --help; the page and completion leave it out.
help=$(QT_QPA_PLATFORM=offscreen "$exe" --help | grep -o -- '--[a-z][a-z-]*' | grep -vx -- --help-all | sort -u)
man=$(sed -n '/^\.SH OPTIONS/,/^\.SH [^O]/p' "$page" | sed 's/\\-/-/g' | grep -o -- '--[a-z][a-z-]*' | sort -u)
offered=$(grep -o -- "--[a-z][a-z-]*" "$completion" | sort -u)

status=0
for pair in "man page:$man" "completion:$offered"; do
  name=${pair%%:*}
  if ! diff <(printf '%s\n' "$help") <(printf '%s\n' "${pair#*:}") >/dev/null; then
    echo "The $name of $(basename "$exe") does not offer the options of --help:"
    diff <(printf '%s\n' "$help") <(printf '%s\n' "${pair#*:}") | grep '^[<>]' || true
    status=1
  fi
done
[ $status -eq 0 ] && echo "$(basename "$exe"): --help, man page and completion agree on:" $help
exit $status
