// The program's own records made fresh around a test of the program frame:
// dialogs, menus, the program state, settings, templates, the last-contest
// record, the log and the band tables. A fixture resets the records of any
// further module (menus of the run, terminal, lookup...) besides.
#pragma once

#include "bands/bands.h"
#include "model/config.h"
#include "core/dorven.h"
#include "model/settings.h"
#include "log/logfile.h"
#include "model/qso.h"
#include "input/keys.h"
#include "input/timers.h"
#include "tests/support/headless_screen.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "ui/window.h"

// Before a test, once the headless screen has started.
inline void program_records_fresh()
{
    edit_reset();
    menu_reset();
    dorven_reset();
    settings_reset();
    config_records_reset();
    logfile_reset();
    loggen_clear();
    bmp_reset();
}

// Between two parts of a test: the records let go, and the windows, key
// chains and timers with them; the headless screen and the clock stay.
inline void program_records_clear()
{
    dorven_reset();
    logfile_reset();
    loggen_clear();
    bmp_clear();
    bmp_reset();
    edit_reset();
    menu_reset();
    win_reset();
    key_reset();
    timers_reset();
    settings_reset();
    config_records_reset();
}

// After a test: the records let go, then the headless screen.
inline void program_records_release()
{
    program_records_clear();
    headless_screen_stop();
}
