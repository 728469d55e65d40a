#!/usr/bin/env bash
# Installs what is missing, builds Dorven and runs every test, once in a plain
# build and once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -e
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages
jobs="$(nproc)"

build_tree "$DORVEN_SRC/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir "$DORVEN_SRC/build" --output-on-failure -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build_tree "$DORVEN_SRC/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DDORVEN_SANITIZE=ON
ctest --test-dir "$DORVEN_SRC/build-sanitize" --output-on-failure -j "$jobs"
