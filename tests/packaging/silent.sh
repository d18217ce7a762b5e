#!/usr/bin/env bash
# Runs a checker and fails when it fails or says anything on standard error, where these
# tools put their warnings. --quiet: standard output must be empty too (for checkers that
# print only their complaints); --quiet-stdout: standard output is thrown away.
set -uo pipefail
mode=keep
case ${1-} in
  --quiet) mode=quiet; shift ;;
  --quiet-stdout) mode=drop; shift ;;
esac
command -v "$1" >/dev/null || { echo "silent.sh: $1 is not installed (scripts/deps)" >&2; exit 1; }

err=$(mktemp)
trap 'rm -f "$err"' EXIT
out=$("$@" 2>"$err")
status=$?
[ "$mode" = drop ] || [ -z "$out" ] || printf '%s\n' "$out"
if [ -s "$err" ]; then
  cat "$err"
  echo "silent.sh: $1 warned (above)"
  exit 1
fi
if [ "$mode" = quiet ] && [ -n "$out" ]; then
  echo "silent.sh: $1 complained (above)"
  exit 1
fi
exit $status
