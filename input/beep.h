// The program's sounds and the keyer hook of the contest start and end.
// Signals in use (always 100 ms on, 100 ms off): network contact or chat
// 500 Hz x1, network alert 500 Hz x3, DX spot 1000 Hz x1, DX talk 2000 Hz
// x1, schedule alarm 1500 Hz x2.
#pragma once

#include <cstdint>

// Plays count tones of frequency Hz, each on_ms long, with off_ms of
// silence between them (none after the last). The burst plays in the
// background and beep returns at once; a burst asked for within a second
// of the last one (spots, messages, alerts and skeds alike) is not sounded.
void beep(uint16_t frequency, int count, int on_ms, int off_ms);

// The keyer hook: 1 at the contest start, 0 at its end (second word always
// 1). It keys nothing; it redraws the log entry window.
void initCwVoiceKeyer(int start, int always_one);
// The log entry window's redraw, called by initCwVoiceKeyer (null: nothing).
void keyer_set_redraw(void (*log_redraw)());
