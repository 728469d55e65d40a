// The sample contest in a temporary working directory with the message
// window and the log window open and the log read, as a contest run has them:
// the benchmarks of the entry line and of the lookup window run on it.
#pragma once

#include "bands/bands.h"
#include "model/config.h"
#include "core/listen.h"
#include "model/settings.h"
#include "input/keys.h"
#include "input/timers.h"
#include "log/logfile.h"
#include "log/logwin.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/temp_dir.h"
#include "ui/edit.h"
#include "ui/window.h"

struct LogContest {
    TempWorkDir dir;
    LogContest()
    {
        sample_contest_fresh();
        wire_ports();
        setup_win_msg(1);
        log_start_end(1);
        read_log();
        check_log(0, 0);
    }
    ~LogContest()
    {
        log_start_end(0);
        setup_win_msg(0);
        bmp_clear();
        bmp_reset();
        edit_reset();
        key_reset();
        win_reset();
        timers_reset();
    }
    LogContest(const LogContest &) = delete;
    LogContest &operator=(const LogContest &) = delete;
};
