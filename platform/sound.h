// Tones for the program's beeps. Three sinks: the sound device through
// ALSA, the terminal bell where there is no sound device, and a recorder
// for tests. While the terminal console is open the device (else the bell)
// plays; with the headless console the recorder takes the tones.
// A burst never holds the program: the device plays it on a thread of its
// own, the bell rings once at once, the recorder only notes it. At most one
// burst starts per second of the program clock: a burst asked for sooner
// (the next spot, message, alert or sked of a run) is not sounded.
#pragma once

#include <vector>

// One recorded tone (frequency in Hz) or pause (frequency 0), in ms.
struct SoundEvent {
    int frequency = 0;
    int ms = 0;
    bool operator==(const SoundEvent &) const = default;
};

// The shortest time from the start of one burst to the start of the next.
constexpr int SOUND_BURST_GAP_MS = 1000;

// Plays count tones of frequency Hz, each on_ms long, with off_ms of
// silence between them, in the background; returns at once. 1 when the
// burst is sounded, 0 when it is not (nothing to play, or within a second
// of the last burst).
int sound_play(int frequency, int count, int on_ms, int off_ms);
// Waits until every burst has sounded.
void sound_done();
// Which sink plays: "alsa", "bell" or "recorder".
const char *sound_sink_name();

// Tests: what the recorder took since the last sound_reset.
const std::vector<SoundEvent> &sound_recorded();
// Forgets the recording and the last burst, stops the player and closes
// the sound device.
void sound_reset();
