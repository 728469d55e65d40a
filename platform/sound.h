// Tones for the program's beeps. Three sinks: the sound device through
// ALSA, the terminal bell where there is no sound device, and a recorder
// for tests. While the terminal console is open the device (else the bell)
// plays; with the headless console the recorder takes the tones and moves
// the fake clock by their length, so tests neither sound nor sleep.
#pragma once

#include <vector>

// One recorded tone (frequency in Hz) or pause (frequency 0), in ms.
struct SoundEvent {
    int frequency = 0;
    int ms = 0;
    bool operator==(const SoundEvent &) const = default;
};

// Plays a tone of frequency Hz for ms milliseconds (blocks meanwhile).
void sound_tone(int frequency, int ms);
// Silence for ms milliseconds (blocks meanwhile).
void sound_pause(int ms);
// Waits until everything sent to the device has sounded.
void sound_done();
// Which sink plays: "alsa", "bell" or "recorder".
const char *sound_sink_name();

// Tests: what the recorder took since the last sound_reset.
const std::vector<SoundEvent> &sound_recorded();
// Forgets the recording and closes the sound device.
void sound_reset();
