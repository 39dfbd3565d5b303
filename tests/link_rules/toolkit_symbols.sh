#!/bin/sh
# toolkit_symbols.sh NM TOOLKIT_LIBRARY PROGRAM...
# Fails, naming the first few, when a program holds any symbol that the
# toolkit's library defines (code or data of its own, not the inline
# functions and templates any program may instantiate as well).
set -eu
nm=$1
lib=$2
shift 2
strong='$2 ~ /^[TDBR]$/ { print $1 }'
own=$(mktemp)
trap 'rm -f "$own"' EXIT
"$nm" --defined-only -P "$lib" 2>/dev/null | awk "$strong" | sort -u >"$own"
[ -s "$own" ] || { echo "no symbols in $lib" >&2; exit 2; }
status=0
for program in "$@"; do
  found=$("$nm" --defined-only -P "$program" | awk "$strong" | sort -u | comm -12 - "$own")
  if [ -n "$found" ]; then
    echo "$program holds $(echo "$found" | wc -l) toolkit symbols, among them:"
    echo "$found" | head -5
    status=1
  fi
done
exit $status
