#!/usr/bin/env bash
# Installs what is missing, builds Dorven, prepares the working directory and
# starts Dorven in it. Usage: scripts/start.sh [working directory] [dorven options]
# The working directory defaults to $DORVEN_HOME, else ~/dorven.
set -e
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

workdir="${DORVEN_HOME:-$HOME/dorven}"
# The first argument names the working directory unless it is a program
# option ("-x", or "/x" in the DOS manner): a path that begins with '/' counts
# as a directory when it exists or when its parent directory exists.
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    case "$1" in
    /*/*) { [ -d "$1" ] || [ -d "$(dirname "$1")" ]; } && { workdir="$1"; shift; } ;;
    /*) [ -d "$1" ] && { workdir="$1"; shift; } ;;
    *) workdir="$1"; shift ;;
    esac
fi

ensure_packages
DORVEN_TARGET=dorven build_tree "$DORVEN_SRC/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDORVEN_BENCH=OFF
prepare_workdir "$workdir"

cd "$workdir"
exec "$DORVEN_SRC/build/dorven" "$@"
