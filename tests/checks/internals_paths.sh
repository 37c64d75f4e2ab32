#!/bin/sh
# Every file that docs/internals.md names in its walks is in the tree: a file moved or
# renamed without the walks following fails here.
#   internals_paths.sh SOURCE_DIR
set -eu
cd "$1"
missing=0 named=0
for path in $(grep -o '`[A-Za-z0-9_./-]*/[A-Za-z0-9_.-]*`' docs/internals.md | tr -d '`' | sort -u); do
  named=$((named + 1))
  [ -e "$path" ] || { echo "docs/internals.md names $path, which is not in the tree" >&2; missing=$((missing + 1)); }
done
[ "$named" -gt 20 ] || { echo "only $named paths found in docs/internals.md" >&2; exit 1; }
[ "$missing" -eq 0 ] || exit 1
echo "internals: all $named paths named are in the tree"
