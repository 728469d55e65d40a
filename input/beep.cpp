// Beeps through the sound sink, and the keyer hook.
#include "input/beep.h"

#include "platform/sound.h"

namespace {

struct BeepState {
    void (*log_redraw)() = nullptr;
};

BeepState bp;

}  // namespace

void beep(uint16_t frequency, int count, int on_ms, int off_ms)
{
    for (int i = 0; i < count; ++i) {
        sound_tone(frequency, on_ms);
        if (i + 1 < count)
            sound_pause(off_ms);
    }
    if (count > 0)
        sound_done();
}

void initCwVoiceKeyer(int start, int always_one)
{
    (void)start;
    (void)always_one;
    if (bp.log_redraw)
        bp.log_redraw();
}

void keyer_set_redraw(void (*log_redraw)()) { bp.log_redraw = log_redraw; }
