// The terminal console on a pseudo-terminal: CPU used by an idle Dorven
// over 10 seconds (goal: under 0.1 % of one core) and the bytes written to
// the terminal when one character is typed into a field (goal: under 64).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "input/keys.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "tests/support/pty_console.h"
#include "ui/edit.h"
#include "ui/window.h"

namespace {

// A pseudo-terminal of 80 x 25 with the terminal console open on its slave;
// drain counts the bytes the program wrote.
struct Pty : PtyConsole {
    Pty() : PtyConsole("xterm-256color") {}
    // Only the count of the written bytes is kept; the bytes themselves are dropped, so each call
    // empties what the program has written so far.
    long drain() { return static_cast<long>(PtyConsole::drain().size()); }
};

// A contest-like screen: lookup, points and log windows, message window,
// status line.
struct ContestScreen {
    WinRecord lookup{14, 45, 1, 1, nullptr, 1, nullptr, {}, {}};
    WinRecord points{1, 32, 1, 47, "BND  TOTAL QSO  SQ QRB-STN  KM", 1, nullptr, {}, {}};
    WinRecord log{6, 78, 16, 1, nullptr, 1, nullptr, {}, {}};
    Indicator ind1, ind2;
    char text[16] = "            ";
    EditField field;

    // Draws the whole screen once and leaves the cursor in a 12-wide call field at row 5, column
    // 10 of the log window, so a character typed afterwards only has to change that field.
    ContestScreen()
    {
        do_win(&lookup);
        do_win(&points);
        do_win(&log);
        setup_win_msg(1);
        kit_select(log.handle);
        for (int i = 1; i <= 5; ++i)
            kit_printf("%4d 1234 SM5ABC     59  %03d 59  %03d JO89XX  123 km\n", i, i, i);
        ind1.text = "LOG";
        ind2.text = "NUM:DEF";
        sp_line(&ind1, 1);
        sp_line(&ind2, 1);
        msg_update(2, "Saved QSO #5, SM5ABC");
        field.window = log.handle;
        field.row = 5;
        field.col = 10;
        field.width = 12;
        field.type = ET_CALL;
        field.text = text;
        display_text(&field);
        set_cursor(&field);
    }
    ~ContestScreen()
    {
        setup_win_msg(0);
        sp_line(&ind1, 0);
        sp_line(&ind2, 0);
        del_win(&lookup);
        del_win(&points);
        del_win(&log);
    }
};

// For each character, the key is typed into the terminal, read by key_press, applied by editor and
// written by kit_flush; the drained count is what the character costs. With the 8 characters of
// "SM5XYZ/P" in each of 20 iterations, 160 characters are averaged.
void BM_BytesPerTypedCharacter(benchmark::State &state)
{
    Pty pty;
    if (!pty.ok) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    {
        ContestScreen screen;
        // The first screen's bytes are drained here, so they count toward no character.
        kit_flush();
        pty.drain();
        long bytes = 0, chars = 0;
        const char *call = "SM5XYZ/P";
        for (auto _ : state) {
            for (const char *p = call; *p; ++p) {
                char c[2] = {*p, 0};
                pty.type(c);
                uint16_t key = 0;
                int shift = 0;
                key_press(&key, &shift);
                editor(key, shift, &screen.field);
                kit_flush();
                bytes += pty.drain();
                ++chars;
            }
            // Emptying the field is untimed and its bytes are drained uncounted, so each pass
            // types into an empty field.
            state.PauseTiming();
            editor(0x1100, 0, &screen.field);  // Alt-W empties the field again
            kit_flush();
            pty.drain();
            state.ResumeTiming();
        }
        state.counters["bytes_per_char"] = static_cast<double>(bytes) / static_cast<double>(chars);
    }
    key_reset();
    win_reset();
}
BENCHMARK(BM_BytesPerTypedCharacter)->Iterations(20);

// The members are static because key_s_normal takes a bare function, so the hook reaches the
// deadline and the terminal without context. It types one "x" once the deadline has passed, then
// forgets the terminal so no second key follows.
struct IdleStop {
    static inline int64_t until = 0;
    static inline Pty *pty = nullptr;
    static void check()
    {
        if (clock_monotonic_ms() >= until && pty) {
            pty->type("x");
            pty = nullptr;
        }
    }
};

void BM_IdleCpuTenSeconds(benchmark::State &state)
{
    Pty pty;
    if (!pty.ok) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    double percent = 0;
    {
        ContestScreen screen;
        msg_line_add("DN-CHAT", 60);
        for (auto _ : state) {
            kit_flush();
            pty.drain();
            IdleStop::until = clock_monotonic_ms() + 10000;
            IdleStop::pty = &pty;
            key_s_normal(1, IdleStop::check);
            // std::clock gives the process's CPU time, taken only around key_normal, the idle wait
            // that the typed "x" ends.
            const std::clock_t cpu0 = std::clock();
            key_normal();
            const std::clock_t cpu1 = std::clock();
            key_s_normal(0, IdleStop::check);
            uint16_t key = 0;
            int shift = 0;
            // The "x" is read here so that it is not left over for a later run.
            key_press(&key, &shift);
            // CPU seconds over the 10 seconds of wall time, as a percentage: 0.005 s of CPU gives
            // 0.05 %.
            percent = 100.0 * (static_cast<double>(cpu1 - cpu0) / CLOCKS_PER_SEC) / 10.0;
        }
    }
    state.counters["cpu_percent"] = percent;
    key_reset();
    win_reset();
}
BENCHMARK(BM_IdleCpuTenSeconds)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
