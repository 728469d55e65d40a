// Sound sinks: ALSA tones played on a thread of their own, the terminal
// bell, the recorder.
#include "platform/sound.h"

#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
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
constexpr size_t BURSTS_WAITING_MAX = 2;  // more waiting bursts are not played

struct Burst {
    int frequency = 0;
    int count = 0;
    int on_ms = 0;
    int off_ms = 0;
};

struct SoundState {
    std::vector<SoundEvent> recorded;
    bool burst_started = false;
    int64_t last_burst_ms = 0;  // program clock at the last burst's start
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

// The samples of one tone (frequency 0: silence) of ms milliseconds.
void add_samples(std::vector<int16_t> *buf, int frequency, int ms)
{
    const size_t frames = static_cast<size_t>(RATE) * static_cast<size_t>(ms) / 1000;
    const size_t at = buf->size();
    buf->resize(at + frames, 0);
    if (frequency <= 0)
        return;
    const double step = 2.0 * M_PI * frequency / RATE;
    const size_t ramp = RATE / 200;  // 5 ms fade in and out: no clicks
    for (size_t i = 0; i < frames; ++i) {
        double env = 1.0;
        if (i < ramp)
            env = static_cast<double>(i) / ramp;
        else if (frames - i < ramp)
            env = static_cast<double>(frames - i) / ramp;
        (*buf)[at + i] = static_cast<int16_t>(AMPLITUDE * env * std::sin(step * static_cast<double>(i)));
    }
}

void alsa_write(snd_pcm_t *pcm, const std::vector<int16_t> &buf)
{
    size_t done = 0;
    while (done < buf.size()) {
        snd_pcm_sframes_t n = snd_pcm_writei(pcm, buf.data() + done, buf.size() - done);
        if (n < 0) {
            if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0)
                return;
            continue;
        }
        done += static_cast<size_t>(n);
    }
}

// The player: a thread that writes the waiting bursts to the device, so
// that the program never waits for a tone.
struct Player {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Burst> waiting;
    bool busy = false;
    bool stop = false;
    std::thread thread;
    snd_pcm_t *pcm = nullptr;

    void run()
    {
        std::unique_lock<std::mutex> g(lock);
        for (;;) {
            changed.wait(g, [&] { return stop || !waiting.empty(); });
            if (stop)
                return;
            const Burst b = waiting.front();
            waiting.pop_front();
            busy = true;
            g.unlock();
            std::vector<int16_t> buf;
            for (int i = 0; i < b.count; ++i) {
                add_samples(&buf, b.frequency, b.on_ms);
                if (i + 1 < b.count)
                    add_samples(&buf, 0, b.off_ms);  // silence as samples keeps the timing exact
            }
            alsa_write(pcm, buf);
            snd_pcm_drain(pcm);
            snd_pcm_prepare(pcm);
            g.lock();
            busy = false;
            changed.notify_all();
        }
    }
};

Player *player = nullptr;

bool player_play(const Burst &b)
{
    if (!player) {
        player = new Player;
        player->pcm = snd.pcm;
        try {
            player->thread = std::thread([] { player->run(); });
        } catch (...) {
            delete player;
            player = nullptr;
            return false;
        }
    }
    std::lock_guard<std::mutex> g(player->lock);
    if (player->waiting.size() >= BURSTS_WAITING_MAX)
        return false;
    player->waiting.push_back(b);
    player->changed.notify_all();
    return true;
}

void player_wait_idle()
{
    if (!player)
        return;
    std::unique_lock<std::mutex> g(player->lock);
    player->changed.wait(g, [] { return player->waiting.empty() && !player->busy; });
}

void player_stop()
{
    if (!player)
        return;
    {
        std::lock_guard<std::mutex> g(player->lock);
        player->stop = true;
        player->changed.notify_all();
    }
    player->thread.join();
    delete player;
    player = nullptr;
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

}  // namespace

int sound_play(int frequency, int count, int on_ms, int off_ms)
{
    if (count <= 0 || on_ms <= 0)
        return 0;
    const int64_t now = clock_monotonic_ms();
    // A clock that went back (a test's fresh fake clock) starts a new run.
    if (snd.burst_started && now >= snd.last_burst_ms && now - snd.last_burst_ms < SOUND_BURST_GAP_MS)
        return 0;
    snd.burst_started = true;
    snd.last_burst_ms = now;
    const Burst b{frequency, count, on_ms, off_ms};
    switch (sink()) {
    case Sink::RECORDER:
        for (int i = 0; i < b.count; ++i) {
            snd.recorded.push_back(SoundEvent{b.frequency, b.on_ms});
            if (i + 1 < b.count && b.off_ms > 0)
                snd.recorded.push_back(SoundEvent{0, b.off_ms});
        }
        return 1;
#ifdef DORVEN_HAVE_ALSA
    case Sink::ALSA:
        return player_play(b) ? 1 : 0;
#endif
    default:
        terminal_bell();  // one ring for the burst: the bell has no tones to count
        return 1;
    }
}

void sound_done()
{
#ifdef DORVEN_HAVE_ALSA
    player_wait_idle();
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
    player_stop();
    if (snd.pcm)
        snd_pcm_close(snd.pcm);
#endif
    snd = SoundState{};
}
