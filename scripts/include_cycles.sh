#!/bin/sh
# Looks for include cycles between the modules of the given source folders (run from the
# repository root, or give the root with -C DIR). A module is a header and its source file
# (x.h and x.cpp are one node), so a.cpp including b.h while b.cpp includes a.h is a cycle
# too. Exits 1 and names the modules of a cycle when there is one, 0 otherwise.
set -eu
if [ "${1:-}" = "-C" ]; then
    cd "$2"
    shift 2
fi
[ $# -gt 0 ] || { echo "usage: include_cycles.sh [-C ROOT] DIR..." >&2; exit 2; }
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
for dir in "$@"; do
    [ -d "$dir" ] || { echo "include_cycles.sh: no folder $dir" >&2; exit 2; }
    # Every file of the folder names its module "dir/name"; includes are given from src/.
    find "$dir" -name '*.h' -o -name '*.cpp' | sort | while read -r file; do
        awk -v file="$file" '
            BEGIN { from = file; sub(/\.(h|cpp)$/, "", from); sub(/^src\//, "", from) }
            /^[ \t]*#[ \t]*include[ \t]*"/ {
                to = $0; sub(/^[^"]*"/, "", to); sub(/".*$/, "", to); sub(/\.(h|cpp)$/, "", to)
                if (to != from) print from, to
            }
            END { print from, from }' "$file"
    done
done >"$edges"
# tsort names the modules of each loop on standard error and fails.
if ! out=$(sort -u "$edges" | tsort 2>&1 >/dev/null); then
    echo "$out" >&2
    echo "include_cycles.sh: include cycle in $*" >&2
    exit 1
fi
echo "include_cycles.sh: no include cycle in $*"
