#!/usr/bin/env bash
# Checks the direction of the code (layers.txt, bottom to top): no source of
# a layer includes a header of a higher layer, and, given a build directory,
# no layer's library uses a symbol that only a higher layer's library
# defines. Names each offence; exits non-zero when there is one.
# Usage: check_layers.sh [build directory]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-}"
[ -z "$build" ] || build="$(cd "$build" && pwd)"
cd "$root"

declare -A layer_of  # module path (dir/name) -> layer number
declare -a names
n=0
while read -r name mods; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    names[n]="$name"
    set -f  # the module patterns are expanded below, with their endings
    for m in $mods; do
        set +f
        for f in $m.cpp $m.h; do
            [ -e "$f" ] || continue
            layer_of["${f%.*}"]=$n
        done
        set -f
    done
    set +f
    n=$((n + 1))
done < layers.txt

bad=0
unplaced=0
sources() {
    git ls-files '*.cpp' '*.h' 2>/dev/null ||
        find . \( -name '*.cpp' -o -name '*.h' \) -not -path './build*' | sed 's|^\./||'
}
for f in $(sources); do
    case "$f" in tests/* | bench/* | fuzz/* | scripts/* | build*) continue ;; esac
    mod="${f%.*}"
    case "$f" in core/main.cpp | core/export_main.cpp) from=$((n - 1)) ;;
    *)
        if [ -z "${layer_of[$mod]+x}" ]; then
            echo "check_layers: $f is in no layer of layers.txt"
            unplaced=1
            continue
        fi
        from=${layer_of[$mod]} ;;
    esac
    while IFS=: read -r line inc; do
        target="${inc#*\"}"
        target="${target%%\"*}"
        target="${target%.h}"
        [ -n "${layer_of[$target]+x}" ] || continue
        to=${layer_of[$target]}
        if [ "$to" -gt "$from" ]; then
            echo "check_layers: $f:$line includes $target.h (${names[to]}) from ${names[from]}"
            bad=1
        fi
    done < <(grep -n '^#include "' "$f" || true)
done

# The libraries: the symbols each one leaves undefined, against those that
# only a higher one defines.
if [ -n "$build" ]; then
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    for ((i = 0; i < n; i++)); do
        lib="$build/libdorven_${names[i]}.a"
        if [ ! -f "$lib" ]; then
            echo "check_layers: $lib is not built"
            bad=1
            continue
        fi
        nm -C --defined-only "$lib" | awk '$2 ~ /[TDBRVW]/ { $1 = ""; $2 = ""; print substr($0, 3) }' | sort -u >"$work/def$i"
        nm -C --undefined-only "$lib" | awk '{ $1 = ""; print substr($0, 2) }' | sort -u >"$work/und$i"
    done
    for ((i = 0; i < n; i++)); do
        for ((j = i + 1; j < n; j++)); do
            [ -f "$work/und$i" ] && [ -f "$work/def$j" ] || continue
            while IFS= read -r sym; do
                echo "check_layers: ${names[i]} uses $sym of ${names[j]}"
                bad=1
            done < <(comm -12 "$work/und$i" "$work/def$j")
        done
    done
fi

if [ "$bad" -ne 0 ] || [ "$unplaced" -ne 0 ]; then
    echo "check_layers: FAILED"
    exit 1
fi
echo "check_layers: every include and every call points down or across"
