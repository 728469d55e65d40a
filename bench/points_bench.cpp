// QSO and multiplier points: a whole recount (calc_points(1)) of a log of
// 999 QSOs on three bands with locators, messages, DXCC numbers and a share
// of duplicate calls, as after reading the log or moving a QSO to another band.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "model/qso.h"
#include "scoring/points.h"
#include "tests/support/bench_log.h"

namespace {

void BM_WholeRecount(benchmark::State &state)
{
    BenchLog log;
    for (auto _ : state) {
        calc_points(1);
        benchmark::DoNotOptimize(point->bands[0].score);
    }
    state.counters["qsos"] = LOG_QSOS;
    state.counters["score"] = point->bands[0].score + point->bands[1].score + point->bands[2].score;
}
BENCHMARK(BM_WholeRecount)->Unit(benchmark::kMillisecond);

} // namespace
