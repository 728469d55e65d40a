#!/usr/bin/env bash
# Dorven's performance in one table: builds the benchmarks (bench/*.cpp) in
# an optimised build directory of their own, runs them, then runs the real
# program in a detached tmux session of 80 x 25 on a prepared working
# directory (full country file, a call file of 50,000 stations, an open
# contest) and measures what the benchmarks cannot: the start-up to the log
# window, the idle CPU and the memory of a running contest.
# Usage: bench/report.sh [build directory]   (default: build-bench)
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

build="${1:-$DORVEN_SRC/build-bench}"
idle_seconds=10

ensure_packages
for tool in tmux awk; do
    command -v "$tool" >/dev/null || { echo "report.sh: $tool is needed" >&2; exit 1; }
done

# --- Build: the same optimisation as the program of the start command. -----
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$DORVEN_SRC" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDORVEN_BENCH=ON \
    -DDORVEN_SANITIZE=OFF "${launcher[@]}" >/dev/null
benches=()
for src in "$DORVEN_SRC"/bench/*.cpp; do
    benches+=("$(basename "$src" .cpp)")
done
echo "Building dorven and ${#benches[@]} benchmarks in $build ..." >&2
if ! cmake --build "$build" -j "$(nproc)" --target dorven "${benches[@]}" >"$build/report-build.log" 2>&1; then
    tail -n 30 "$build/report-build.log" >&2
    grep -q "benchmark" "$build/report-build.log" &&
        echo "report.sh: is Google Benchmark installed (libbenchmark-dev)?" >&2
    exit 1
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/dorven-report-XXXXXX")"
sock="dorven-report-$$"
tm() { tmux -L "$sock" -f /dev/null "$@"; }
cleanup() {
    tm kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# --- The benchmarks, as CSV: every row's fields kept as name:row:field. -----
declare -A fig
for b in "${benches[@]}"; do
    echo "Running $b ..." >&2
    # One run per benchmark: the CSV of one run holds only its own counters.
    while read -r t; do
        "$build/bench/$b" --benchmark_filter="^$t(/|\$)" --benchmark_format=csv 2>/dev/null || true
    done < <("$build/bench/$b" --benchmark_list_tests 2>/dev/null | sed 's#/.*##' | sort -u) >"$work/$b.csv"
    while IFS='=' read -r key value; do
        fig["$key"]="$value"
    done < <(awk -F, -v b="$b" '
        /^name,/ { for (i = 1; i <= NF; i++) { h = $i; gsub(/"/, "", h); col[i] = h }; next }
        /^"/ {
            n = $1; gsub(/"/, "", n); sub(/\/.*/, "", n)
            print b ":" n ":seen=1"
            for (i = 2; i <= NF; i++) if ($i != "") { v = $i; gsub(/"/, "", v); print b ":" n ":" col[i] "=" v }
        }' "$work/$b.csv")
done

# --- The real program in tmux. ---------------------------------------------
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
screen() { tm capture-pane -p 2>/dev/null; }
wait_for() {
    local i s
    for ((i = 0; i < 3000; i++)); do
        s="$(screen)"
        [[ "$s" == *"$1"* ]] && return 0
        sleep 0.01
    done
    echo "report.sh: \"$1\" did not show; the screen:" >&2
    screen >&2
    return 1
}
step() { tm send-keys "$1"; wait_for "$2"; }
type_line() {
    tm send-keys "$1"
    sleep 0.3
    tm send-keys -l "$2"
    step Enter "$2"
}

workdir="$work/dorven"
prepare_workdir "$workdir"
mkdir -p "$work/floppy"
run_cmd="cd '$workdir' && env TERM=tmux-256color LANG=C.UTF-8 DORVEN_A='$work/floppy' '$build/dorven'; echo EXIT=\$?; sleep 600"
echo "Preparing a contest in tmux ..." >&2

# First start: the easy setup, a call file of 50,000 stations with search
# as you type, a new contest, and the exit.
tm new-session -d -x 80 -y 25 "$run_cmd"
wait_for "Help to do simple configuration ?"
step y "Select line by ENTER key."
step Enter " Station setup "
type_line c SM5XYZ
type_line l JO89AB
step Escape " My address setup "
step Escape " Open contest "
callfile="$(resolve_nocase "$workdir" INFO/CALLFILE/SM5XYZ.TXT)"
awk 'BEGIN {
    printf "*  CALL   LOCATOR   LAST DATE   # OF QSO   BAND BAND...\r\n"
    for (n = 0; n < 50000; n++)
        printf "X%05dAB        %c%c%d%dAA   20240504   %d   144M  432M  \r\n", n,
            65 + n % 18, 65 + int(n / 18) % 18, int(n / 324) % 10, int(n / 3240) % 10, n % 7
}' >"$callfile"
step a " Select contest "
step b " Type of logging ? "
step n " Computer time is "
step Enter "Good Luck !"
step M-i "Use call file..."
step c " Call file "
step Enter "Read data from file"
step M-f "Auto Find...."
step Enter "All  band"
step b "Auto Find.................... All  band"
step Escape "Find-All"
n=0
for qso in "sm5abc 599 599 001 jo89xx" "oh2aa 59 57 002 kp20le" "dl1xyz 599 579 003 jo62qm"; do
    n=$((n + 1))
    tm send-keys -l "$qso"
    step Enter "Saved QSO #$n"
done
step M-d "Exit"
step x " Exit/update contest log "
step x "EXIT=0"

# Second start, timed: to the " Open contest " menu, Enter at once, to the
# log window with the country table and the call file read.
t0=$(now_ms)
tm respawn-pane -k "$run_cmd"
wait_for " Open contest "
tm send-keys Enter
wait_for "Good Luck !"
startup_ms=$(( $(now_ms) - t0 ))
pane_pid="$(tm display -p '#{pane_pid}')"
pid="$(pgrep -x -P "$pane_pid" dorven | head -n 1)"

# Idle: the contest left alone; CPU time of the process from /proc.
cpu_ns() {
    if [ -r "/proc/$pid/schedstat" ]; then
        awk '{ print $1 }' "/proc/$pid/schedstat"
    else
        awk -v hz="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%.0f", ($12 + $13) * 1e9 / hz }' "/proc/$pid/stat"
    fi
}
echo "Measuring ${idle_seconds} s of idling ..." >&2
sleep 2
c0=$(cpu_ns); w0=$(now_ms)
sleep "$idle_seconds"
c1=$(cpu_ns); w1=$(now_ms)
idle_pct=$(awk -v c="$((c1 - c0))" -v w="$((w1 - w0))" 'BEGIN { printf "%.3f", c / 1e6 / w * 100 }')
rss_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
hwm_kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
step M-d "Exit"
step x " Exit/update contest log "
step x "EXIT=0"

# --- The table. ---------------------------------------------------------------
# Values in the benchmark's own time unit are converted to the row's unit.
get() { echo "${fig[$1]:-}"; }
in_unit() {  # value from-unit to-unit
    awk -v v="$1" -v f="$2" -v t="$3" 'BEGIN {
        s["ns"] = 1e-9; s["us"] = 1e-6; s["ms"] = 1e-3; s["s"] = 1
        printf "%.3g", v * s[f] / s[t] }'
}
rows=0
failed=0
row() {  # label measured unit goal-operator goal-value note
    local label="$1" value="$2" unit="$3" op="$4" goal="$5" note="${6:-}" verdict
    if [ -z "$value" ]; then
        verdict="n/a"
        value="-"
    else
        value=$(awk -v v="$value" 'BEGIN { if (v >= 100) printf "%.0f", v; else printf "%.3g", v }')
        verdict=$(awk -v v="$value" -v g="$goal" -v op="$op" 'BEGIN {
            ok = (op == "<" ? v < g : v <= g); print ok ? "ok" : "MISSED" }')
        [ "$verdict" = ok ] || failed=$((failed + 1))
    fi
    printf "%-47s %10s %-5s %2s %-7s%-3s %s\n" "$label" "$value" "$unit" "$op" "$goal" "$note" "$verdict"
    rows=$((rows + 1))
}
bench_time() {  # bench row field(real_time|cpu_time) to-unit
    local v u
    v=$(get "$1:$2:$3"); u=$(get "$1:$2:time_unit")
    [ -n "$v" ] && in_unit "$v" "$u" "$4"
}
per_item_us() {  # bench row: CPU microseconds per item
    local r
    r=$(get "$1:$2:items_per_second")
    [ -n "$r" ] && awk -v r="$r" 'BEGIN { printf "%.3g", 1e6 / r }'
}

printf '\n%-47s %10s %-5s %-13s %s\n' "Figure" "Measured" "Unit" "Goal" "Met"
printf '%s\n' "$(printf '%.0s-' {1..86})"
row "Idle CPU, running contest in tmux (${idle_seconds} s)" "$idle_pct" "%" "<" 1
row "Idle CPU, key wait on a pseudo-terminal (10 s)" "$(get screen_bench:BM_IdleCpuTenSeconds:cpu_percent)" "%" "<" 0.1
row "Start-up to the log window (tmux, 50,000 calls)" "$startup_ms" "ms" "<" 1000
row "Resident memory of the running contest (VmRSS)" "$(awk -v k="$rss_kb" 'BEGIN { printf "%.1f", k / 1024 }')" "MB" "<" 64 "*"
row "Peak resident memory (VmHWM)" "$(awk -v k="$hwm_kb" 'BEGIN { printf "%.1f", k / 1024 }')" "MB" "<" 64 "*"
row "Entry line: bytes to the terminal per character" "$(get logwin_bench:BM_EntryLineTypedCharacter:bytes_per_char)" "bytes" "<=" 64
row "Entry line: CPU per typed character" "$(per_item_us logwin_bench BM_EntryLineTypedCharacter)" "us" "<" 1000 "*"
row "Field editor: bytes to the terminal per character" "$(get screen_bench:BM_BytesPerTypedCharacter:bytes_per_char)" "bytes" "<=" 64
row "QSO save, with the log line on the disk" "$(bench_time logwin_bench BM_QsoSave real_time ms)" "ms" "<" 50 "*"
row "QSO save, CPU" "$(bench_time logwin_bench BM_QsoSave cpu_time ms)" "ms" "<" 5 "*"
row "Recount of 999 QSOs" "$(bench_time points_bench BM_WholeRecount cpu_time ms)" "ms" "<" 5
row "Contest end files for 999 QSOs (on memory)" "$(bench_time contest_end_bench BM_ContestEndFiles real_time ms)" "ms" "<" 200
row "Lookup: one key with 250,000 calls (terminal)" "$(bench_time lookwin_bench BM_LookupTypedCharacter real_time ms)" "ms" "<" 1
row "Lookup: search and redraw alone, 250,000 calls" "$(bench_time lookwin_bench BM_LookupSearchAndRedraw cpu_time ms)" "ms" "<" 1
row "Call file of 250,000 stations read" "$(bench_time callfile_bench BM_LoadCallFile real_time ms)" "ms" "<" 2500 "*"
row "Distances to 250,000 stations" "$(bench_time callfile_bench BM_AllDistances cpu_time ms)" "ms" "<" 500 "*"
row "Country file index built (new CTY.DAT)" "$(bench_time dxcc_bench BM_BuildIndex real_time ms)" "ms" "<" 500 "*"
row "Country file index loaded" "$(bench_time dxcc_bench BM_LoadIndex real_time ms)" "ms" "<" 100 "*"
row "Country of one call" "$(bench_time dxcc_bench BM_DxccNumber cpu_time us)" "us" "<" 10 "*"
row "100,000 text lines read (CR LF)" "$(bench_time fs_text_bench BM_TextLines real_time ms)" "ms" "<" 100 "*"
row "100,000 lines read in binary (for comparison)" "$(bench_time fs_text_bench BM_BinaryLines real_time ms)" "ms" "<" 100 "*"
row "500 common-file lines, one recount a tick (CPU)" "$(bench_time common_burst_bench BM_CommonBurstOfFiveHundredLines cpu_time ms)" "ms" "<" 100 "*"
row "Key delay, cluster 20 spots/s, beep on (p95)" "$(get term_spots_bench:BM_KeyDelayWhileClusterSendsSpots:key_delay_p95_ms)" "ms" "<" 20
row "KST chat: 500 lines + 2,000 users, longest pass" "$(get kst_bench:BM_KstBurstLongestLineBatch:longest_pass_ms)" "ms" "<" 5
row "KST chat: 2,000 users by distance, window redraw" "$(get kst_bench:BM_KstUserListRedraw:redraw_ms)" "ms" "<" 1
row "WSJT-X 1,000 decodes/s: CPU of a core" "$(get wsjtx_bench:BM_WsjtxThousandDecodesASecond:cpu_percent)" "%" "<" 2
row "WSJT-X 1,000 decodes/s: key delay (max)" "$(get wsjtx_bench:BM_WsjtxThousandDecodesASecond:key_delay_max_ms)" "ms" "<" 1

# Benchmarks added later still show, without a goal of their own.
declare -A in_table
for name in screen_bench:BM_IdleCpuTenSeconds screen_bench:BM_BytesPerTypedCharacter \
    logwin_bench:BM_EntryLineTypedCharacter logwin_bench:BM_QsoSave points_bench:BM_WholeRecount \
    contest_end_bench:BM_ContestEndFiles lookwin_bench:BM_LookupTypedCharacter \
    lookwin_bench:BM_LookupSearchAndRedraw callfile_bench:BM_LoadCallFile callfile_bench:BM_AllDistances \
    dxcc_bench:BM_BuildIndex dxcc_bench:BM_LoadIndex dxcc_bench:BM_DxccNumber \
    fs_text_bench:BM_TextLines fs_text_bench:BM_BinaryLines term_spots_bench:BM_KeyDelayWhileClusterSendsSpots \
    common_burst_bench:BM_CommonBurstOfFiveHundredLines \
    kst_bench:BM_KstBurstLongestLineBatch kst_bench:BM_KstUserListRedraw \
    wsjtx_bench:BM_WsjtxThousandDecodesASecond; do
    in_table[$name]=1
done
for key in "${!fig[@]}"; do
    [[ "$key" == *:seen ]] || continue
    name="${key%:seen}"
    [ -n "${in_table[$name]:-}" ] && continue
    v=$(bench_time "${name%%:*}" "${name#*:}" real_time ms)
    printf "%-47s %10s %-5s %-13s %s\n" "${name#*:} (${name%%:*})" "$v" "ms" "(no goal)" "-"
done
for b in "${benches[@]}"; do
    grep -q ',true,' "$work/$b.csv" 2>/dev/null && echo "Skipped in $b: $(grep ',true,' "$work/$b.csv" | cut -d, -f1,10)"
done
echo
echo "* goal chosen for this table (none is written down for it); the others are the program's goals."
echo "Measured on $(nproc) cores, $(uname -r); $rows figures, $failed missed."
