// The lookup window: one character typed into the call field of the entry
// line with a call table of LOOKUP_CAPACITY (250,000) stations, in a pseudo-terminal: the key
// read, the search of the whole table and the redraw of the lookup window.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "input/keys.h"
#include "input/timers.h"
#include "log/logfile.h"
#include "log/logwin.h"
#include "model/qso.h"
#include "lookup/callfile.h"
#include "lookup/lookwin.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "ui/edit.h"
#include "ui/window.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/log_contest.h"
#include "tests/support/pty_console.h"
#include "tests/support/temp_dir.h"

namespace {

// The sample contest with the log window, the lookup window and a generated
// call table of LOOKUP_CAPACITY (250,000) stations (calls X00000AB ... X249999AB).
struct LookupContest : LogContest {
    LookupContest()
    {
        lookup_window(1);
        my.auto_find = 1;
        lookup.clear();
        for (int n = 0; n < LOOKUP_CAPACITY; ++n) {
            CallEntry e;
            char call[16];
            std::snprintf(call, sizeof call, "X%05dAB", n);
            std::snprintf(e.call, sizeof e.call, "%-14.14s", call);
            std::snprintf(e.loc, sizeof e.loc, "%c%c%d%dAA", 'A' + n % 18, 'A' + n / 18 % 18, n / 324 % 10,
                          n / 3240 % 10);
            e.bands = 1u << (n % 3);
            lookup.push_back(e);
        }
        lookup_touch();
        calc_lookup_all();
        check_log(0, 0);
    }
    ~LookupContest()
    {
        lookup_window(0);
        lookup_reset();
    }
};

// Types `text` into the call field as keys from the terminal.
void type_keys(PtyConsole &pty, const char *text)
{
    for (const char *p = text; *p; ++p) {
        char c[2] = {*p, 0};
        pty.type(c);
        uint16_t key = 0;
        int shift = 0;
        key_prio(&key, &shift);
        check_log(key, shift);
        kit_flush();
        pty.drain();
    }
}

// One character that makes the search run through the whole table (a word
// found only near its end), with the redraw of the window: "X499" then "9",
// ten stations listed one per line with distances.
void BM_LookupTypedCharacter(benchmark::State &state)
{
    PtyConsole pty("xterm-256color");
    if (!pty.ok) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    clock_test_fake(1714800000);
    int found = 0;
    {
        LookupContest contest;
        for (auto _ : state) {
            state.PauseTiming();
            type_keys(pty, "X499");
            state.ResumeTiming();
            type_keys(pty, "9");
            found = cl_search_ok;
            state.PauseTiming();
            check_log(key_fn(2, 0), 0);  // F2 on the filled call field clears it
            kit_flush();
            pty.drain();
            state.ResumeTiming();
        }
    }
    clock_reset();
    state.counters["entries"] = LOOKUP_CAPACITY;
    state.counters["found"] = found;
}
BENCHMARK(BM_LookupTypedCharacter)->Unit(benchmark::kMicrosecond)->Iterations(200);

// The same search without the terminal: the table scan and the redraw alone.
void BM_LookupSearchAndRedraw(benchmark::State &state)
{
    clock_test_fake(1714800000);
    {
        LookupContest contest;
        QsoRecord &q = *loggen[my.qso_current];
        std::snprintf(q.call, sizeof q.call, "%-14.14s", "X4999");
        for (auto _ : state) {
            benchmark::DoNotOptimize(do_lookup(4));
            kit_flush();
        }
    }
    clock_reset();
}
BENCHMARK(BM_LookupSearchAndRedraw)->Unit(benchmark::kMicrosecond);

} // namespace
