// A fresh start menu for the tests of the start-menu tools: the headless
// screen on the fake clock, every program record reset, the default band
// tables, a working directory of its own; and all of it let go afterwards.
#pragma once

#include <gtest/gtest.h>

#include "bands/bands.h"
#include "model/config.h"
#include "core/dorven.h"
#include "core/mainmenu.h"
#include "model/settings.h"
#include "log/logfile.h"
#include "model/qso.h"
#include "tests/core/program_fixture.h"
#include "tests/support/headless_screen.h"
#include "tests/support/temp_dir.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "util/files.h"

struct StartMenuFixture : ::testing::Test {
    TempWorkDir dir;
    void SetUp() override
    {
        headless_screen_start(1714800000);
        program_records_fresh();
        files_reset();
        mainmenu_reset();
        dorven_state.read_dxcc = 0;
        TempWorkDir::put("INTERNAL/.keep", "");
        bmp_init("DORVEN", "INTERNAL\\");
    }
    void TearDown() override
    {
        mainmenu_reset();
        files_reset();
        program_records_release();
    }
};
