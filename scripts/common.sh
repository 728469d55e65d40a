# Shared by start.sh and test.sh: the Debian packages Dorven needs and its build.
DORVEN_SRC="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DORVEN_PACKAGES="build-essential cmake pkg-config libncurses-dev libasound2-dev \
libgtest-dev libgmock-dev libbenchmark-dev hamradio-files tmux libhamlib-utils libexpat1-dev \
clang-14 libclang-rt-14-dev"

# Installs the packages that are missing (as root, or through sudo).
ensure_packages() {
    local missing=""
    for p in $DORVEN_PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    echo "Installing:$missing"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq || return 1
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing || return 1
}

# Configures and builds one build directory: build_tree DIR [cmake options...]
# With DORVEN_TARGET set only that target is built (the program alone for
# the start command), else everything, tests included.
build_tree() {
    local dir="$1"; shift
    cmake -S "$DORVEN_SRC" -B "$dir" "$@" >/dev/null || return 1
    if [ -n "${DORVEN_TARGET:-}" ]; then
        cmake --build "$dir" -j "$(nproc)" --target "$DORVEN_TARGET" || return 1
    else
        cmake --build "$dir" -j "$(nproc)" || return 1
    fi
}

# The existing spelling of a path below a directory, each component matched
# case-insensitively as the program does (an exact match first); components
# that do not exist keep the spelling given. Usage: resolve_nocase BASE REL
resolve_nocase() {
    local cur="$1" comp match
    local -a parts
    IFS=/ read -ra parts <<< "$2"
    for comp in "${parts[@]}"; do
        [ -z "$comp" ] || [ "$comp" = . ] && continue
        match="$comp"
        if [ ! -e "$cur/$comp" ] && [ -d "$cur" ]; then
            match="$(find "$cur" -mindepth 1 -maxdepth 1 -iname "$comp" -printf '%f\n' | LC_ALL=C sort | head -n 1)"
            [ -n "$match" ] || match="$comp"
        fi
        cur="$cur/$match"
    done
    printf '%s\n' "$cur"
}

# Prepares the operator's working directory: creates it and copies the default
# data files that are missing; what the operator has is never overwritten.
# Usage: prepare_workdir DIR
prepare_workdir() {
    local workdir="$1" d f target
    mkdir -p "$workdir" || return 1
    while IFS= read -r d; do
        mkdir -p "$(resolve_nocase "$workdir" "$d")" || return 1
    done < <(cd "$DORVEN_SRC/data" && find . -mindepth 1 -type d | LC_ALL=C sort)
    while IFS= read -r f; do
        target="$(resolve_nocase "$workdir" "$f")"
        [ -e "$target" ] || cp "$DORVEN_SRC/data/$f" "$target" || return 1
    done < <(cd "$DORVEN_SRC/data" && find . -type f ! -name .keep | LC_ALL=C sort)
    # The country file of the Debian package, when the operator has none.
    target="$(resolve_nocase "$workdir" INFO/CTY.DAT)"
    if [ ! -e "$target" ] && [ -r /usr/share/hamradio-files/cty.dat ]; then
        cp /usr/share/hamradio-files/cty.dat "$target" || return 1
    fi
}
