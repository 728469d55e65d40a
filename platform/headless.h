// The headless console: the screen and keyboard of tests. The composed
// screen is read as 25 lines of text plus attributes; keys come from a
// script of key codes with shift values and waits.
//
// When the program waits for a key and the script has none left, the wait
// throws HeadlessScriptEnd, so that a test never hangs: a test that drives
// a dialog to its end does not see it, a test that stops early catches it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "platform/screen.h"

struct HeadlessScriptEnd : std::runtime_error {
    HeadlessScriptEnd() : std::runtime_error("the headless key script has run out") {}
};

// One step of a key script: a key (code and shift bits) or, with code 0, a
// wait of wait_ms milliseconds during which no key arrives.
struct ScriptKey {
    uint16_t code = 0;
    uint8_t shift = 0;
    int wait_ms = 0;
};

// Makes the headless backend the console, resets the window kit, empties
// the key script and forgets what was sent.
void headless_start();

// --- Key script -------------------------------------------------------------
void headless_key(uint16_t code, uint8_t shift = 0);
void headless_keys(std::initializer_list<ScriptKey> keys);
// Each character of a code page 437 text as the key that types it.
void headless_type(const std::string &text);
// A pause in the script: the idle waits pass this much time on the clock
// (the fake clock of platform/clock.h moves) before the next key arrives.
void headless_wait(int ms);
// Steps of the script not yet consumed.
int headless_keys_left();
// Called instead of moving the fake clock with the milliseconds that pass in
// each idle wait (null: the fake clock moves, the default).
void headless_set_clock_hook(void (*advance_ms)(int ms));

// --- The composed screen ----------------------------------------------------
// One screen row as UTF-8 (code page 437 glyphs as Unicode), 80 characters.
std::string headless_line(int row);
// One screen row as the raw code page 437 bytes.
std::string headless_text(int row);
// The attribute of one screen cell.
uint8_t headless_attr(int row, int col);
// The whole screen as 25 UTF-8 lines, each ended by "\n" (for failure output).
std::string headless_screen();
// Cells sent to the display by flushes since headless_start (only changed
// cells are sent).
long headless_cells_sent();
// What the display shows after the last flush (row as UTF-8).
std::string headless_display_line(int row);
