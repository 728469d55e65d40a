#!/usr/bin/env bash
# Installs what is missing, builds Dorven, prepares the working directory and
# starts Dorven in it. Usage: scripts/start.sh [working directory] [dorven options]
# The working directory defaults to $DORVEN_HOME, else ~/dorven.
set -e
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

workdir="${DORVEN_HOME:-$HOME/dorven}"
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ] && [ "${1#/}" = "$1" -o -d "$1" ]; then
    workdir="$1"; shift
fi

ensure_packages
build_tree "$DORVEN_SRC/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDORVEN_BENCH=OFF

# Copy the default data files that are missing; never overwrite the operator's.
mkdir -p "$workdir"
(cd "$DORVEN_SRC/data" && find . -type d) | while read -r d; do mkdir -p "$workdir/$d"; done
(cd "$DORVEN_SRC/data" && find . -type f ! -name .keep) | while read -r f; do
    [ -e "$workdir/$f" ] || cp "$DORVEN_SRC/data/$f" "$workdir/$f"
done
# The country file of the Debian package, when the operator has none.
if [ ! -e "$workdir/INFO/CTY.DAT" ] && [ -r /usr/share/hamradio-files/cty.dat ]; then
    cp /usr/share/hamradio-files/cty.dat "$workdir/INFO/CTY.DAT"
fi

cd "$workdir"
exec "$DORVEN_SRC/build/dorven" "$@"
