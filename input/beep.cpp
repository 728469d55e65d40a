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
    sound_play(frequency, count, on_ms, off_ms);
}

void initCwVoiceKeyer(int start, int always_one)
{
    (void)start;
    (void)always_one;
    if (bp.log_redraw)
        bp.log_redraw();
}

void keyer_set_redraw(void (*log_redraw)()) { bp.log_redraw = log_redraw; }
