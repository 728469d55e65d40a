// The sample contest as a run has it: the headless screen on a fixed clock,
// the message, log and points windows open, the log read, the listeners of
// a run in place and the entry line reached through its port, SM5ABC as the
// own call. Started and ended around each test, so that none sees what
// another one left.
#pragma once

#include <cstring>
#include <ctime>

#include "bands/bands.h"
#include "core/listen.h"
#include "input/keys.h"
#include "input/timers.h"
#include "log/logfile.h"
#include "log/logwin.h"
#include "model/config.h"
#include "model/settings.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "scoring/points.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/headless_screen.h"
#include "ui/edit.h"
#include "ui/window.h"
#include "util/files.h"

// Starts the run at now in the working directory; false when the points or
// the log window could not be started.
inline bool sample_contest_run(time_t now)
{
    headless_screen_start(now);
    // The tick counter counts from its first non-zero reading.
    clock_test_set_ticks(1);
    programTick();
    edit_reset();
    sample_contest_fresh();
    std::strcpy(station.call, "SM5ABC");
    my.data_dir = "INTERNAL\\";
    contest.dup_call_check = 1;
    setup_win_msg(1);
    const bool points = points_start_end(1) == 1;
    const bool log = log_start_end(1) == 1;
    run_listeners(true);  // a saved QSO goes where it goes in a contest run
    wire_ports();
    read_log();
    check_log(0, 0);
    key_poll_setup(0x2C1A);
    sound_reset();
    return points && log;
}

inline void sample_contest_run_end()
{
    run_listeners(false);
    log_start_end(0);
    points_start_end(0);
    setup_win_msg(0);
    edit_reset();
    files_reset();
    logfile_reset();
    bmp_clear();
    bmp_reset();
    sound_reset();
    settings_reset();
    config_records_reset();
    headless_screen_stop();
}
