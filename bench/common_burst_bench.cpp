// 500 QSO lines from the common file of the stations sharing a directory,
// read as they arrive (99 a tick): each tick's burst is committed with one
// recount of the log. For comparison, the recounts that a recount per line
// costs on the same log (one for each line, as the log grows).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "model/config.h"
#include "model/settings.h"
#include "log/logfile.h"
#include "model/qso.h"
#include "log/share.h"
#include "scoring/points.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int BURST = 500;

// A contest sharing the directory COMMON, and the other station's 500 lines
// in the common file, not yet read.
struct SharedContest {
    TempWorkDir dir;
    SharedContest()
    {
        sample_contest_fresh();
        std::strcpy(station.call, "SM5ABC");
        std::strcpy(logfile.contest_dir, "SM5ABC.LOG\\20240504.LOG\\");
        TempWorkDir::put("SM5ABC.LOG/20240504.LOG/.keep", "");
        TempWorkDir::put("COMMON/.keep", "");
        contest.valid_locator = 1;
        my.common_dir = "COMMON";
        log_file_start_end(1);
        read_log();
        points_start_end(11);
        ShareFile other{};
        openFileShare("COMMON\\20240504.LOG", "COMMON\\20240504.LOG", 0, 0, 0, &other);
        for (int s = 0; s < BURST; ++s) {
            char l[300];
            std::snprintf(l, sizeof l,
                          "%03d;20240504;10%02d%02d;OTHER%-9d;599;%04d;599;001;      ;JO%d%dXX;144M;SSB;TR ;JO99ZZ; ; ; ; ;"
                          "0000;00000;000; ;-9999.900000;-9999.9;#grp01.%d;\n",
                          s, s / 60 % 60, s % 60, s, s + 1, s / 10 % 10, s % 10, s);
            writeFileShare(l, static_cast<int>(std::strlen(l)), &other);
        }
        closeFileShare(&other);
    }
    ~SharedContest()
    {
        points_start_end(0);
        log_file_start_end(0);
        logfile_reset();
        my.common_dir.clear();
    }
};

void BM_CommonBurstOfFiveHundredLines(benchmark::State &state)
{
    int ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto contest_run = std::make_unique<SharedContest>();
        state.ResumeTiming();
        ticks = 0;
        while (my.qso_count < BURST && ticks < 50) {
            timer_read_log(1);
            ++ticks;
        }
        state.PauseTiming();
        if (my.qso_count != BURST || point->bands[1].qsoCount != BURST)
            state.SkipWithError("the burst was not read and scored whole");
        contest_run.reset();
        state.ResumeTiming();
    }
    state.counters["ticks"] = ticks;
}
BENCHMARK(BM_CommonBurstOfFiveHundredLines)->Unit(benchmark::kMillisecond)->Iterations(5);

// A recount for each line as the log grows to 500 QSOs: the recounts alone
// of a per-line commit.
void BM_RecountPerLineOfFiveHundred(benchmark::State &state)
{
    SharedContest contest_run;
    while (my.qso_count < BURST)
        timer_read_log(1);
    for (auto _ : state) {
        for (int n = 1; n <= BURST; ++n) {
            my.qso_count = static_cast<int16_t>(n);
            calc_points(1);
        }
        my.qso_count = BURST;
    }
}
BENCHMARK(BM_RecountPerLineOfFiveHundred)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
