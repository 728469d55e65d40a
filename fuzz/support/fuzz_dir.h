// What the fuzz targets share: one fresh temporary working directory for the
// whole run (made at the first input, removed when the run ends), the
// headless screen on a fixed clock, the sample contest set up once, and the
// input written as a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/contest_fixture.h"
#include "tests/support/headless_screen.h"
#include "tests/support/temp_dir.h"

// 4 May 2024 12:00:00 UTC, the day of the sample contest.
inline constexpr time_t FUZZ_NOW = 1714824000;

// The run's working directory, entered on the first call.
inline TempWorkDir &fuzz_dir()
{
    static TempWorkDir dir;
    return dir;
}

// The headless screen, started once for the run.
inline void fuzz_screen()
{
    static const bool started = [] {
        headless_screen_start(FUZZ_NOW);
        return true;
    }();
    (void)started;
}

// The sample contest in the run's working directory, set up once for the
// targets whose reader only looks at it.
inline void fuzz_sample_contest()
{
    static const bool ready = [] {
        fuzz_dir();
        sample_contest_fresh();
        return true;
    }();
    (void)ready;
}

inline std::string fuzz_bytes(const uint8_t *data, size_t size)
{
    return std::string(reinterpret_cast<const char *>(data), size);
}

// Writes the input as a file below the working directory ('/' separated).
inline void fuzz_put(const std::string &rel, const uint8_t *data, size_t size)
{
    TempWorkDir::put(rel, fuzz_bytes(data, size));
}

// Empties the working directory (what a reader made for the last input goes).
inline void fuzz_clear_dir()
{
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(fuzz_dir().path(), ec))
        std::filesystem::remove_all(e.path(), ec);
}
