// Call file database: loading a generated call file of LOOKUP_CAPACITY (250,000) stations, and
// computing the distance and bearings of every one of them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "lookup/callfile.h"
#include "tests/support/temp_dir.h"

namespace {

// A working directory with INFO\CALLFILE\BENCH.TXT of LOOKUP_CAPACITY (250,000) stations.
struct WorkDir {
    TempWorkDir tmp;
    WorkDir()
    {
        settings_reset();
        config_records_reset();
        // Starts from empty tables: dir "INTERNAL\" is not "CONFIG\", so bmp_init reads
        // INTERNAL\DORVEN.PMB, writes the default band file there first (the .keep file makes the
        // directory exist), and gets the default bands, including the 144M and 432M that every
        // station line names.
        bmp_reset();
        TempWorkDir::put("INTERNAL/.keep", "");
        bmp_init("DORVEN", "INTERNAL\\");
        std::snprintf(station.locator, sizeof station.locator, "JO99AA");
        std::snprintf(my.callfile_name, sizeof my.callfile_name, "BENCH");
        std::string text = "*  CALL   LOCATOR   LAST DATE   # OF QSO   BAND BAND...\r\n";
        for (int n = 0; n < LOOKUP_CAPACITY; ++n) {
            char line[96];
            // Each station gets a unique call and a varied locator; n = 325 gives call X00325AB,
            // locator BA10AA and 325 % 7 = 3 QSOs.
            std::snprintf(line, sizeof line, "X%05dAB        %c%c%d%dAA   20240504   %d   144M  432M  \r\n", n,
                          'A' + n % 18, 'A' + n / 18 % 18, n / 324 % 10, n / 3240 % 10, n % 7);
            text += line;
        }
        TempWorkDir::put("INFO/CALLFILE/BENCH.TXT", text);
    }
    ~WorkDir()
    {
        lookup_reset();
        bmp_clear();
        bmp_reset();
    }
};

void BM_LoadCallFile(benchmark::State &state)
{
    WorkDir wd;
    for (auto _ : state) {
        lookup_start_end(11);
        lupr_file("BENCH");
        sort_lookup(-1);
        // The reset runs untimed so that each pass loads into an empty table.
        state.PauseTiming();
        lookup_reset();
        state.ResumeTiming();
    }
    // Loaded once more after the loop, so that the entries counter reports a full table.
    lookup_start_end(11);
    lupr_file("BENCH");
    state.counters["entries"] = lookup_entries();
}
BENCHMARK(BM_LoadCallFile)->Unit(benchmark::kMillisecond);

void BM_AllDistances(benchmark::State &state)
{
    WorkDir wd;
    lookup_start_end(11);
    lupr_file("BENCH");
    for (auto _ : state) {
        // Every distance flag is cleared so that each pass computes all entries anew.
        for (CallEntry &e : lookup)
            e.qrbKnown = false;
        calc_lookup_all();
        benchmark::DoNotOptimize(lookup.back().qrb);
    }
    state.counters["entries"] = lookup_entries();
}
BENCHMARK(BM_AllDistances)->Unit(benchmark::kMillisecond);

} // namespace
