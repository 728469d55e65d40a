// A fresh headless screen for tests of the key chains, windows and the
// program frame: the fake clock set, timers, key chains and windows reset;
// and its end, letting those modules go before the screen is forgotten.
#pragma once

#include <ctime>

#include "input/keys.h"
#include "input/timers.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/screen.h"
#include "ui/window.h"

// Starts the headless screen with the fake wall clock at now.
inline void headless_screen_start(time_t now)
{
    headless_start();
    clock_test_fake(now);
    timers_reset();
    key_reset();
    win_reset();
}

// Lets the key chains, windows and timers go, then the clock and the screen.
inline void headless_screen_stop()
{
    key_reset();
    win_reset();
    timers_reset();
    clock_reset();
    kit_reset();
}

// One pass of the run loop's key wait: its idle work (the redraws of what
// changed) runs once, then a key no part uses ends the wait.
inline void loop_pass()
{
    headless_key(0x4400);  // F10 with no character: read here, used by nothing
    uint16_t key = 0;
    int shift = 0;
    key_press(&key, &shift);
}
