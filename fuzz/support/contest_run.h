// The sample contest as a run has it, for the targets of the links: the
// headless screen on a fixed clock, the message, log and points windows
// open, the log read, the listeners of a run in place. Started and ended
// around each input, so that no input sees what another one left.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "core/listen.h"
#include "fuzz/support/fuzz_dir.h"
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
#include "ui/edit.h"
#include "ui/window.h"
#include "util/files.h"

inline void contest_run_start()
{
    fuzz_dir();
    headless_screen_start(FUZZ_NOW);
    clock_test_set_ticks(1);
    programTick();
    edit_reset();
    sample_contest_fresh();
    std::strcpy(station.call, "SM5ABC");
    my.data_dir = "INTERNAL\\";
    contest.dup_call_check = 1;
    setup_win_msg(1);
    points_start_end(1);
    log_start_end(1);
    run_listeners(true);
    wire_ports();
    read_log();
    check_log(0, 0);
    key_poll_setup(0x2C1A);
    sound_reset();
}

inline void contest_run_stop()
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

// The input's lines (split at LF, a CR before it dropped), as the terminal
// hands the received lines on.
inline std::vector<std::string> input_lines(const uint8_t *data, size_t size)
{
    std::vector<std::string> out;
    std::string line;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            out.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(data[i]);
        }
    }
    if (!line.empty())
        out.push_back(line);
    return out;
}
