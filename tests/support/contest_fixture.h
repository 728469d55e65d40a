// The sample contest of the tests: station SM5ABC in JO99AA, contest of
// 4 May 2024 in SM5ABC.LOG\20240504.LOG\, every band, mode and propagation
// of the default tables in use, common QSO numbering.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "log/logfile.h"
#include "tests/support/temp_dir.h"

// Fills a last-contest record with the sample contest's names and directories.
inline void sample_logfile(LogfileRecord &rec, const char *contest_tpl)
{
    std::strcpy(rec.contest_tpl, contest_tpl);
    std::strcpy(rec.station_tpl, "SM5ABC");
    std::strcpy(rec.address_tpl, "ADDR");
    std::strcpy(rec.log_name, "SM5ABC");
    std::strcpy(rec.contest_date, "20240504");
    std::strcpy(rec.log_dir, "SM5ABC.LOG\\");
    std::strcpy(rec.contest_dir, "SM5ABC.LOG\\20240504.LOG\\");
}

// The sample contest's directory as the tests' working directory holds it.
inline const std::string SAMPLE_CONTEST_DIR = "SM5ABC.LOG/20240504.LOG/";

// Makes the sample contest's directory in the working directory (a
// TempWorkDir of the caller's) and fills the last-contest record for it.
inline void sample_contest_dir(const char *contest_tpl = "")
{
    TempWorkDir::put(SAMPLE_CONTEST_DIR + ".keep", "");
    sample_logfile(logfile, contest_tpl);
}

// Sets up the default band tables and a contest that uses all of them.
inline void sample_contest_bands()
{
    bmp_init("DORVEN", "INTERNAL\\");
    for (int b = 0; b < 9; ++b) {
        contest.band[b].used_in_log = 1;
        contest.band[b].in_contest = 1;
    }
    for (int m = 0; m < 8; ++m)
        contest.mode_used[m] = 1;
    for (int p = 0; p < 12; ++p)
        contest.prop_used[p] = 1;
    contest.qso_number_band = NUMBER_COMMON;
    std::strcpy(station.locator, "JO99AA");
}

// Puts text into a fixed field padded with blanks to width characters, as
// the QSO record and the call file keep their texts.
template <std::size_t N> void pad(char (&field)[N], const char *text, std::size_t width)
{
    std::memset(field, ' ', width);
    std::memcpy(field, text, std::min(std::strlen(text), width));
    field[width] = '\0';
}

// The settings, records, last-contest record and band tables cleared, then
// the sample contest's directories made in the working directory (a
// TempWorkDir of the caller's) and its records filled.
inline void sample_contest_fresh(const char *contest_tpl = "")
{
    settings_reset();
    config_records_reset();
    logfile_reset();
    bmp_reset();
    TempWorkDir::put("INTERNAL/.keep", "");
    sample_contest_bands();
    sample_contest_dir(contest_tpl);
}
