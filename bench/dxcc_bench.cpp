// DXCC country table: building the index from the country file, loading an
// existing index, and one dxcc_number look-up, over the Debian country file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "model/settings.h"
#include "lists/dxcc.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const char *const kCountryFile = "/usr/share/hamradio-files/cty.dat";

// A working directory with INFO\CTY.DAT, entered for the benchmark.
struct WorkDir {
    TempWorkDir tmp;  // a fresh directory, removed at the end
    fs::path dir = tmp.path();
    bool ok = false;
    WorkDir()
    {
        fs::create_directories(dir / "INFO");
        fs::create_directories(dir / "INTERNAL");
        std::error_code ec;
        fs::copy_file(kCountryFile, dir / "INFO" / "CTY.DAT", ec);
        ok = !ec;
        settings_reset();
    }
    ~WorkDir() { dxcc_reset(); }
    // Makes the index newer than the country file, so that it is reused.
    void age_country_file()
    {
        fs::last_write_time(dir / "INFO" / "CTY.DAT", fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
};

void BM_BuildIndex(benchmark::State &state)
{
    WorkDir wd;
    if (!wd.ok) {
        state.SkipWithError("country file not installed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(wd.dir / "INTERNAL" / "CTY.DAT");
        state.ResumeTiming();
        dxcc_setup(1, "CTY.DAT");
    }
    state.counters["entries"] = dxcc_entry_count();
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond);

void BM_LoadIndex(benchmark::State &state)
{
    WorkDir wd;
    if (!wd.ok) {
        state.SkipWithError("country file not installed");
        return;
    }
    wd.age_country_file();
    dxcc_setup(1, "CTY.DAT");
    for (auto _ : state)
        dxcc_setup(1, "CTY.DAT");
    state.counters["entries"] = dxcc_entry_count();
}
BENCHMARK(BM_LoadIndex)->Unit(benchmark::kMillisecond);

void BM_DxccNumber(benchmark::State &state)
{
    WorkDir wd;
    if (!wd.ok) {
        state.SkipWithError("country file not installed");
        return;
    }
    wd.age_country_file();
    dxcc_setup(1, "CTY.DAT");
    const char *const calls[] = {"SM5ABC", "OH0/SM5ABC", "ZS6ABC", "AA2TT", "4X1ABC", "DL1ABC/P", "QQ1Q", "JA1ABC"};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dxcc_number(calls[i]));
        i = (i + 1) % (sizeof calls / sizeof calls[0]);
    }
}
BENCHMARK(BM_DxccNumber)->Unit(benchmark::kMicrosecond);

} // namespace
