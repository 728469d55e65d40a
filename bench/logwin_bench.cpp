// The log entry window: the cost of one character typed into the entry
// line (CPU, and bytes written to a pseudo-terminal; goal within 64 bytes)
// and of one QSO save (time, DXCC, points, the log line appended, the next
// entry line drawn).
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
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "ui/edit.h"
#include "ui/window.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/log_contest.h"
#include "tests/support/pty_console.h"
#include "tests/support/temp_dir.h"

namespace {


void BM_EntryLineTypedCharacter(benchmark::State &state)
{
    PtyConsole pty("xterm-256color");
    if (!pty.ok) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    clock_test_fake(1714800000);
    long bytes = 0, chars = 0;
    {
        LogContest contest;
        kit_flush();
        pty.drain();
        const char *call = "SM5XYZ/P";
        for (auto _ : state) {
            for (const char *p = call; *p; ++p) {
                char c[2] = {*p, 0};
                pty.type(c);
                uint16_t key = 0;
                int shift = 0;
                key_prio(&key, &shift);
                check_log(key, shift);
                kit_flush();
                bytes += static_cast<long>(pty.drain().size());
                ++chars;
            }
            state.PauseTiming();
            check_log(key_fn(2, 0), 0);  // F2 on the filled call field clears it
            kit_flush();
            pty.drain();
            state.ResumeTiming();
        }
    }
    clock_reset();
    state.SetItemsProcessed(chars);  // items per second of CPU: the CPU time of one character
    state.counters["bytes_per_char"] = static_cast<double>(bytes) / static_cast<double>(chars);
}
BENCHMARK(BM_EntryLineTypedCharacter)->Iterations(50);

void BM_QsoSave(benchmark::State &state)
{
    headless_start();
    clock_test_fake(1714800000);
    {
        LogContest contest;
        int n = 0;
        for (auto _ : state) {
            if (my.qso_count >= QSO_SLOTS - 1) {
                state.PauseTiming();
                save_of_log(-3, 0);
                log_start_end(0);
                log_start_end(1);
                state.ResumeTiming();
            }
            QsoRecord &q = *loggen[my.qso_current];
            std::snprintf(q.call, sizeof q.call, "SM%dX%-9d", n % 8, n);
            std::memcpy(q.txRst, "599", 4);
            std::memcpy(q.rxRst, "599", 4);
            std::memcpy(q.rxNo, "001", 4);
            std::memcpy(q.loc, "JO89XX", 7);
            benchmark::DoNotOptimize(do_log_save());
            ++n;
        }
        state.SetItemsProcessed(n);
    }
    clock_reset();
    kit_reset();
}
BENCHMARK(BM_QsoSave)->Iterations(2000);

} // namespace
