#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ (clang 14, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each for the given
# seconds (default 30) on a copy of its seed corpus, as many at once as the
# machine has cores; first each target reads a 64 KB input within the time
# limit (reading is linear in the size).
# Prints "<target>: <runs> runs, cov <n>, <crashes> crashes" per target and
# "fuzz: N targets, M crashes" last; exits non-zero on any crash, hang or
# leak, whose input is kept in build-fuzz/crashes/<target>/.
# Usage: scripts/fuzz.sh [seconds per target] [target...]
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

seconds="${1:-30}"
shift $(( $# > 0 ? 1 : 0 ))
build="$DORVEN_SRC/build-fuzz"

ensure_packages || exit 1
export CC=clang-14 CXX=clang++-14
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER
cmake -S "$DORVEN_SRC" -B "$build" -DDORVEN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
cmake --build "$build" -j "$(nproc)" >"$build/build.log" 2>&1 || { tail -40 "$build/build.log"; echo "fuzz: build FAILED"; exit 1; }

# The longest input a target is given: a format's largest sensible file.
max_len_of() {
    case "$1" in
        dnet_qso) echo 512 ;;
        log_line|settings_set|settings_use|rig_set|rot_set|tcp_set|bcast_set|term_set|dirset|wsjtx_set|kst_set) echo 2048 ;;
        conf_cfg|conf_template|bands|sked|rigctld|rotctld|wsjtx_msg) echo 4096 ;;
        wsjtx|kst_proto) echo 8192 ;;
        *) echo 16384 ;;
    esac
}

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for f in "$DORVEN_SRC"/fuzz/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

# The inputs kept in a target's crash directory.
kept_inputs() {
    find "$1" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l
}

# One target: the 64 KB check, then the run; its line goes to run/<t>/result
# and what it found to run/<t>/found.
run_target() {
    local t="$1" bin="$build/fuzz/fuzz_$1" run="$build/run/$1" out="$build/crashes/$1"
    rm -rf "$run" "$out" && mkdir -p "$run/corpus" "$out"
    # Each target its own temporary directory (several run at once), in
    # memory where the machine has it: the readers' files are written
    # durably, which a disk makes many times slower.
    local tmp
    tmp="$(mktemp -d /dev/shm/dorven-fuzz.XXXXXX 2>/dev/null)" || { tmp="$run/tmp"; mkdir -p "$tmp"; }
    # Removed also when the run is stopped (killed, the terminal closed).
    trap 'rm -rf "$tmp"' EXIT
    trap 'exit 130' INT TERM HUP
    export TMPDIR="$tmp"
    [ -d "$DORVEN_SRC/fuzz/corpus/$t" ] && cp "$DORVEN_SRC/fuzz/corpus/$t/"* "$run/corpus/" 2>/dev/null
    local args=(-timeout=2 -rss_limit_mb=512 -max_len="$(max_len_of "$t")" -artifact_prefix="$out/" -print_final_stats=1)
    [ -f "$DORVEN_SRC/fuzz/dict/$t.dict" ] && args+=(-dict="$DORVEN_SRC/fuzz/dict/$t.dict")
    # Linear time: its largest seed repeated to 64 KB is read within the limit.
    local seed
    seed="$(ls -S "$run/corpus" 2>/dev/null | head -n 1)"
    if [ -n "$seed" ] && [ -s "$run/corpus/$seed" ]; then
        local big="$run/big-64k"
        while [ "$(stat -c %s "$big" 2>/dev/null || echo 0)" -lt 65536 ]; do cat "$run/corpus/$seed" >>"$big"; done
        truncate -s 65536 "$big"
        # libFuzzer keeps the input of a crash, hang or too much memory in
        # $out; one that failed otherwise (a leak found at the end) is kept here.
        if ! "$bin" -timeout=2 -rss_limit_mb=512 -artifact_prefix="$out/" "$big" >"$run/big.log" 2>&1 &&
            [ -z "$(ls -A "$out")" ]; then
            cp "$big" "$out/timeout-64k"
        fi
        rm -f "$big"
    fi
    local before
    before="$(kept_inputs "$out")"
    "$bin" "${args[@]}" -max_total_time="$seconds" "$run/corpus" >"$run/fuzz.log" 2>&1
    local rc=$?
    rm -rf "$tmp"
    local runs cov found
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/fuzz.log" | tail -n 1)"
    cov="$(grep -o 'cov: [0-9]*' "$run/fuzz.log" | tail -n 1 | cut -d' ' -f2)"
    # Each kept input once (the directory was emptied above); a run that
    # failed without keeping one counts as one.
    found="$(kept_inputs "$out")"
    [ "$rc" -ne 0 ] && [ "$found" -eq "$before" ] && found=$((found + 1))
    {
        echo "$t: ${runs:-0} runs, cov ${cov:-0}, $found crashes"
        [ "$found" -gt 0 ] && grep -m 5 -E 'ERROR|SUMMARY|runtime error' "$run/fuzz.log" "$run/big.log" 2>/dev/null | sed 's/^/    /'
    } >"$run/result"
    echo "$found" >"$run/found"
}

# As many targets at once as the machine has cores (DORVEN_FUZZ_JOBS to change).
jobs="${DORVEN_FUZZ_JOBS:-$(nproc)}"
running=0
for t in "${targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
    run_target "$t" &
    running=$((running + 1))
done
wait

total=0
crashes=0
for t in "${targets[@]}"; do
    cat "$build/run/$t/result" 2>/dev/null || echo "$t: did not run, 1 crashes"
    total=$((total + 1))
    crashes=$((crashes + $(cat "$build/run/$t/found" 2>/dev/null || echo 1)))
done
echo "fuzz: $total targets, $crashes crashes"
[ "$crashes" -eq 0 ]
