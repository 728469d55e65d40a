// The VHF chat under load, in a contest run of the sample contest: a burst
// of 500 chat lines and 2,000 users absorbed in the idle passes (the
// longest pass is what a key may wait), and the user list of 2,000 users
// sorted by distance and redrawn in the chat window after a key.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "model/config.h"
#include "input/keys.h"
#include "net/kst.h"
#include "platform/headless.h"
#include "platform/screen.h"
#include "tests/support/headless_screen.h"
#include "tests/support/log_contest.h"

namespace {

constexpr time_t NOW = 1714824000;

std::string locator_of(int i)
{
    std::string loc = "JO00AA";
    loc[2] = static_cast<char>('0' + i % 10);
    loc[3] = static_cast<char>('0' + i / 10 % 10);
    loc[4] = static_cast<char>('A' + i / 100 % 24);
    loc[5] = static_cast<char>('A' + i / 7 % 24);
    return loc;
}

struct Run {
    std::optional<LogContest> run;
    Run()
    {
        headless_screen_start(NOW);
        run.emplace();
        kst_init(1);  // off: the lines are handed in as the link hands them
    }
    ~Run()
    {
        kst_reset();
        run.reset();
        headless_screen_stop();
    }
};

void BM_KstBurstLongestLineBatch(benchmark::State &state)
{
    Run r;
    std::vector<std::string> lines;
    for (int i = 0; i < 500; ++i)
        lines.push_back("CH|2|" + std::to_string(NOW + i) + "|DL" + std::to_string(i) + "ABC|Name|0|sked 432.2" +
                        std::to_string(i % 10) + " pse|0|");
    for (int i = 0; i < 2000; ++i)
        lines.push_back("UA0|2|OK" + std::to_string(i) + "XY|Op|" + locator_of(i) + "|0|");
    // The link reads at most its inbox (64 KB) in one pass: the batches.
    double longest = 0;
    for (auto _ : state) {
        longest = 0;  // the last burst's (a warm program's) passes
        size_t bytes = 0;
        auto start = std::chrono::steady_clock::now();
        for (const std::string &l : lines) {
            kst_take_line(l);
            bytes += l.size() + 2;
            if (bytes >= 64 * 1024) {
                kst_idle();  // the end of the pass: the journal written
                const auto now = std::chrono::steady_clock::now();
                longest = std::max(longest, std::chrono::duration<double, std::milli>(now - start).count());
                start = now;
                bytes = 0;
            }
        }
        kst_idle();
        longest = std::max(longest,
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["longest_pass_ms"] = longest;
}
BENCHMARK(BM_KstBurstLongestLineBatch)->Unit(benchmark::kMillisecond)->Iterations(3);

// The user list of 2,000 users redrawn in the open chat window after each
// key (Up and Down in turn): the users sorted by distance, the window's
// rows written and the screen composed. The time of one redraw is the
// window's whole run over the number of its keys.
void BM_KstUserListRedraw(benchmark::State &state)
{
    Run r;
    for (int i = 0; i < 2000; ++i)
        kst_take_line("UA0|2|OK" + std::to_string(i) + "XY|Op|" + locator_of(i) + "|0|");
    kst_set_view(0, 0);
    constexpr int KEYS = 200;
    double per_redraw = 0;
    for (auto _ : state) {
        for (int i = 0; i < KEYS; ++i)
            headless_key(i % 2 ? KEY_UP : KEY_DOWN);
        headless_key(KEY_ESC);
        const auto start = std::chrono::steady_clock::now();
        kst_window();
        kit_flush();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        per_redraw = ms / (KEYS + 1);
    }
    state.counters["redraw_ms"] = per_redraw;
}
BENCHMARK(BM_KstUserListRedraw)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
