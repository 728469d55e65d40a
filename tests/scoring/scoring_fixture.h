// What the scoring tests share: a fresh working directory with the sample
// contest's bands and every record cleared before and after a test, and a
// logged QSO appended at slot qso_count.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "bands/bands.h"
#include "model/config.h"
#include "model/qso.h"
#include "model/settings.h"
#include "scoring/points.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/temp_dir.h"
#include "util/files.h"

struct ScoringTest : ::testing::Test {
    TempWorkDir dir;

    void SetUp() override
    {
        settings_reset();
        config_records_reset();
        bmp_reset();
        loggen_clear();
        TempWorkDir::put("INTERNAL/.keep", "");
        sample_contest_bands();
    }

    void TearDown() override
    {
        points_start_end(0);
        loggen_clear();
        files_reset();
        bmp_clear();
        bmp_reset();
        settings_reset();
        config_records_reset();
    }
};

// A logged QSO at slot qso_count on band and mode: the call and locator
// padded, the remark empty, every mark blank, no country, frequency and
// heading unknown; the log's count and current slot move behind it. The
// caller fills in the rest.
inline QsoRecord &append_qso(const char *call, const char *loc, int band, int mode)
{
    const int slot = my.qso_count;
    loggen[slot] = std::make_unique<QsoRecord>();
    QsoRecord &q = *loggen[slot];
    q.qsoIndex = static_cast<int16_t>(slot);
    pad(q.call, call, 14);
    pad(q.loc, loc, 6);
    pad(q.msg, "", 6);
    q.band = static_cast<int16_t>(band);
    q.mode = static_cast<int16_t>(mode);
    q.qMark = q.lMark = q.dMark = q.mMark = ' ';
    q.dxcc = -1;
    q.freq = q.qtf = NO_VALUE;
    my.qso_count = static_cast<int16_t>(slot + 1);
    my.qso_current = my.qso_count;
    return q;
}
