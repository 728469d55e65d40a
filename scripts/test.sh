#!/usr/bin/env bash
# Installs what is missing, builds Dorven and runs every test, once in a plain
# build and once under AddressSanitizer and UndefinedBehaviorSanitizer.
# Ends with a non-zero exit code and a FAILED line when anything fails.
set -e
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
trap 'echo "scripts/test.sh: FAILED (exit code $?)" >&2' ERR

ensure_packages
jobs="$(nproc)"
# A test that hangs fails after this many seconds instead of stopping the run.
ctest_args=(--output-on-failure --no-tests=error --timeout 600 -j "$jobs")

build_tree "$DORVEN_SRC/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The direction of the code: includes and calls only go down the layers.
bash "$DORVEN_SRC/scripts/check_layers.sh" "$DORVEN_SRC/build"
ctest --test-dir "$DORVEN_SRC/build" "${ctest_args[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build_tree "$DORVEN_SRC/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DDORVEN_SANITIZE=ON
ctest --test-dir "$DORVEN_SRC/build-sanitize" "${ctest_args[@]}"

# Coverage-guided fuzzing of every reader of outside bytes (fuzz/), 20 s a target.
bash "$DORVEN_SRC/scripts/fuzz.sh" 20

echo "scripts/test.sh: all tests passed in the plain and the sanitizer build, fuzzing found nothing"
