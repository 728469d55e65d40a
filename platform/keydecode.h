// What the terminal sends, decoded into BIOS key codes and shift bits. The
// one table of terminal sequences lives in keydecode.cpp; the terminal
// backend feeds it the bytes it reads, tests feed it sequences directly.
#pragma once

#include <cstddef>
#include <cstdint>

// A decoded key: BIOS code (0: the bytes were consumed but make no key,
// e.g. an unknown sequence) and shift bits.
struct DecodedKey {
    uint16_t code = 0;
    uint8_t shift = 0;
};

// Decodes the first key of buf[0..len). Returns the number of bytes it
// takes, or 0 when the bytes so far begin a sequence that needs more.
// With complete set (no more bytes came within the escape time), a lone
// or unfinished ESC is the Esc key and never needs more.
size_t key_decode(const uint8_t *buf, size_t len, bool complete, DecodedKey *out);

// The terminal sequences that switch the extended key reports on at start
// (xterm modifyOtherKeys level 2, the CSI u disambiguation, the application
// keypad) and off again at exit.
extern const char key_reports_on[];
extern const char key_reports_off[];
