// A contest with every default band in it, locator and message multipliers,
// and a log of 999 QSOs on three bands (locators, messages, DXCC numbers,
// reports and numbers, about one call in ten a duplicate), with the points
// started without a window: the benchmarks of the points and of the contest
// end run on it.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "model/qso.h"
#include "scoring/points.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/temp_dir.h"

inline constexpr int LOG_QSOS = 999;

// A contest with every default band in it, locator and message multipliers,
// and a log of LOG_QSOS QSOs.
struct BenchLog {
    TempWorkDir tmp;
    BenchLog()
    {
        settings_reset();
        config_records_reset();
        bmp_reset();
        loggen_clear();
        TempWorkDir::put("INTERNAL/.keep", "");
        TempWorkDir::put("SM5ABC.LOG/20240504.LOG/.keep", "");
        sample_logfile(logfile, "BENCH");
        sample_contest_bands();
        std::strcpy(station.call, "SM5ABC");
        std::strcpy(station.locator, "JO99BM");
        contest.valid_locator = 1;
        contest.qso_message = 1;
        contest.dup_call_check = 1;  // "Complete call"
        for (int b = 0; b < 3; ++b) {
            contest.band[b].in_contest = 2;
            contest.band[b].loc_multiplier = 1;
            contest.band[b].dxcc_bonus = 100;
        }
        std::mt19937 rng(5144);
        for (int slot = 0; slot < LOG_QSOS; ++slot) {
            loggen[slot] = std::make_unique<QsoRecord>();
            QsoRecord &q = *loggen[slot];
            q.qsoIndex = static_cast<int16_t>(slot);
            // About one call in ten comes back on the same band.
            const unsigned n = rng() % 900;
            std::snprintf(q.call, sizeof q.call, "%c%c%u%c%c%-9s", 'D' + static_cast<int>(n % 5), 'L',
                          n % 10, 'A' + static_cast<int>(n / 10 % 26), 'A' + static_cast<int>(n / 260), "");
            std::snprintf(q.loc, sizeof q.loc, "%c%c%u%u%c%c", 'I' + static_cast<int>(rng() % 4),
                          'M' + static_cast<int>(rng() % 4), static_cast<unsigned>(rng() % 10),
                          static_cast<unsigned>(rng() % 10), 'A' + static_cast<int>(rng() % 24),
                          'A' + static_cast<int>(rng() % 24));
            std::snprintf(q.msg, sizeof q.msg, "%-6u", static_cast<unsigned>(rng() % 200));
            q.band = static_cast<int16_t>(n % 3);
            q.mode = static_cast<int16_t>(rng() % 2);
            q.qMark = ' ';
            q.lMark = q.dMark = q.mMark = ' ';
            q.dxcc = static_cast<int16_t>(rng() % 60);
            q.when = 1714800000 + slot * 60;
            q.txNo = static_cast<int16_t>(slot + 1);
            std::snprintf(q.rxNo, sizeof q.rxNo, "%03u", static_cast<unsigned>(rng() % 1000));
            std::strcpy(q.txRst, "599");
            std::strcpy(q.rxRst, "579");
        }
        my.qso_count = LOG_QSOS;
        my.qso_current = LOG_QSOS;
        points_start_end(11);
    }
    ~BenchLog()
    {
        points_start_end(0);
        loggen_clear();
        bmp_clear();
        bmp_reset();
        settings_reset();
        config_records_reset();
    }
};

