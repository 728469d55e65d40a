// Sound sinks: ALSA tones, the terminal bell, the recorder.
#include "platform/sound.h"

#include <cmath>
#include <vector>

#include "platform/clock.h"
#include "platform/terminal.h"

#ifdef DORVEN_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace {

enum class Sink { ALSA, BELL, RECORDER };

constexpr unsigned RATE = 22050;
constexpr double AMPLITUDE = 6000.0;  // well below full scale: a signal, not an alarm siren

struct SoundState {
    std::vector<SoundEvent> recorded;
#ifdef DORVEN_HAVE_ALSA
    snd_pcm_t *pcm = nullptr;
    bool pcm_failed = false;
#endif
};

SoundState snd;

#ifdef DORVEN_HAVE_ALSA
// ALSA reports its troubles on stderr, which would write over the screen.
void quiet_alsa(const char *, int, const char *, int, const char *, ...) {}

bool alsa_open()
{
    if (snd.pcm)
        return true;
    if (snd.pcm_failed)
        return false;
    snd_lib_error_set_handler(quiet_alsa);
    if (snd_pcm_open(&snd.pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) {
        snd.pcm = nullptr;
        snd.pcm_failed = true;
        return false;
    }
    if (snd_pcm_set_params(snd.pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, RATE, 1, 50000) < 0) {
        snd_pcm_close(snd.pcm);
        snd.pcm = nullptr;
        snd.pcm_failed = true;
        return false;
    }
    return true;
}

void alsa_write(int frequency, int ms)
{
    const size_t frames = static_cast<size_t>(RATE) * static_cast<size_t>(ms) / 1000;
    std::vector<int16_t> buf(frames, 0);
    if (frequency > 0) {
        const double step = 2.0 * M_PI * frequency / RATE;
        const size_t ramp = RATE / 200;  // 5 ms fade in and out: no clicks
        for (size_t i = 0; i < frames; ++i) {
            double env = 1.0;
            if (i < ramp)
                env = static_cast<double>(i) / ramp;
            else if (frames - i < ramp)
                env = static_cast<double>(frames - i) / ramp;
            buf[i] = static_cast<int16_t>(AMPLITUDE * env * std::sin(step * static_cast<double>(i)));
        }
    }
    size_t done = 0;
    while (done < frames) {
        snd_pcm_sframes_t n = snd_pcm_writei(snd.pcm, buf.data() + done, frames - done);
        if (n < 0) {
            if (snd_pcm_recover(snd.pcm, static_cast<int>(n), 1) < 0)
                return;
            continue;
        }
        done += static_cast<size_t>(n);
    }
}
#endif

Sink sink()
{
    if (!terminal_is_open())
        return Sink::RECORDER;
#ifdef DORVEN_HAVE_ALSA
    if (alsa_open())
        return Sink::ALSA;
#endif
    return Sink::BELL;
}

void record(int frequency, int ms)
{
    snd.recorded.push_back(SoundEvent{frequency, ms});
    clock_test_advance_ms(ms);
}

// A tone (frequency 0: silence) of ms milliseconds on the sink in use; the
// bell sink rings only when told, then waits the length.
void play(int frequency, int ms, bool bell)
{
    if (ms <= 0)
        return;
    switch (sink()) {
    case Sink::RECORDER:
        record(frequency, ms);
        break;
#ifdef DORVEN_HAVE_ALSA
    case Sink::ALSA:
        alsa_write(frequency, ms);  // silence as samples keeps the timing exact
        break;
#endif
    default:
        if (bell)
            terminal_bell();
        clock_sleep_ms(ms);
        break;
    }
}

}  // namespace

void sound_tone(int frequency, int ms)
{
    play(frequency, ms, true);
}

void sound_pause(int ms)
{
    play(0, ms, false);
}

void sound_done()
{
#ifdef DORVEN_HAVE_ALSA
    if (snd.pcm) {
        snd_pcm_drain(snd.pcm);
        snd_pcm_prepare(snd.pcm);
    }
#endif
}

const char *sound_sink_name()
{
    switch (sink()) {
    case Sink::ALSA: return "alsa";
    case Sink::BELL: return "bell";
    default: return "recorder";
    }
}

const std::vector<SoundEvent> &sound_recorded() { return snd.recorded; }

void sound_reset()
{
#ifdef DORVEN_HAVE_ALSA
    if (snd.pcm)
        snd_pcm_close(snd.pcm);
#endif
    snd = SoundState{};
}
