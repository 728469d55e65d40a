# Shared by start.sh and test.sh: the Debian packages Dorven needs and its build.
DORVEN_SRC="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DORVEN_PACKAGES="build-essential cmake pkg-config libncurses-dev libasound2-dev \
libgtest-dev libgmock-dev libbenchmark-dev hamradio-files tmux"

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
build_tree() {
    local dir="$1"; shift
    cmake -S "$DORVEN_SRC" -B "$dir" "$@" >/dev/null || return 1
    cmake --build "$dir" -j "$(nproc)" || return 1
}
