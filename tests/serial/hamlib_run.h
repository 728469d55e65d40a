// What the tests of rig control and of the antenna rotator share in a
// contest run: the idle passes of the program's waiting loop, the entry
// line and its keys, the daemon links' settings files, and the screens
// recorded in the waits of a setup menu (and its fixture).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <unistd.h>

#include "model/settings.h"
#include "input/keys.h"
#include "log/logwin.h"
#include "model/qso.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "tests/support/headless_screen.h"
#include "tests/support/wait_for.h"

// Runs the idle passes (as the program's waiting loop does) until cond holds
// or three seconds have passed. Every pass returns at once: no key waits.
template <class Cond> bool pump(Cond cond)
{
    return wait_for([&] {
        EXPECT_EQ(0, key_check());
        return cond();
    });
}

// About a fifth of a second of idle passes, each returning at once, with the
// program's clock standing still.
inline void idle_passes()
{
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(0, key_check());
        usleep(1000);
    }
}

// The QSO on the entry line.
inline QsoRecord &entry() { return *loggen[my.qso_current]; }

// Text typed into the log window ('\r' is Enter).
inline void entry_keys(const std::string &text)
{
    for (char c : text)
        check_log(c == '\r' ? KEY_ENTER : key_code_for_char(static_cast<uint8_t>(c)), 0);
}

// A daemon link's settings file (RIGCTL.SET, ROTCTL.SET) as the program writes it.
inline std::string link_settings_text(int on, const std::string &host, int port)
{
    return "ON=" + std::to_string(on) + "\r\nHOST=" + host + "\r\nPORT=" + std::to_string(port) + "\r\n";
}

// Every screen shown in the waits of a dialog (remember_screen as the clock hook).
inline std::string g_shown;
inline void remember_screen(int)
{
    kit_flush();
    g_shown += headless_screen();
}

// A setup menu's test on the headless screen at now, on top of the settings
// fixture: every screen shown in the menu's waits lands in g_shown.
template <class Settings, time_t now> struct MenuShown : Settings {
    void SetUp() override
    {
        headless_screen_start(now);
        g_shown.clear();
        headless_set_clock_hook(remember_screen);
    }
    void TearDown() override
    {
        headless_set_clock_hook(nullptr);
        Settings::TearDown();
        headless_screen_stop();
    }
};
