// Beeps on the recording sound sink with the fake clock, and the keyer hook.
#include <gtest/gtest.h>

#include <vector>

#include "input/beep.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/sound.h"

namespace {

class Beep : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless_start();
        sound_reset();
        clock_test_fake(1700000000);
    }
    void TearDown() override
    {
        sound_reset();
        keyer_set_redraw(nullptr);
        clock_reset();
    }
};

struct BeepCase {
    int frequency, count, on, off;
    std::vector<SoundEvent> played;
    int64_t ms;
};

TEST_F(Beep, TonesPausesAndDuration)
{
    const BeepCase cases[] = {
        {1500, 2, 100, 100, {{1500, 100}, {0, 100}, {1500, 100}}, 300},
        {500, 1, 100, 100, {{500, 100}}, 100},
        {500, 3, 100, 100, {{500, 100}, {0, 100}, {500, 100}, {0, 100}, {500, 100}}, 500},
        {2000, 0, 100, 100, {}, 0},
        {1000, 2, 50, 0, {{1000, 50}, {1000, 50}}, 100},
    };
    for (const BeepCase &c : cases) {
        sound_reset();
        const int64_t before = clock_monotonic_ms();
        beep(static_cast<uint16_t>(c.frequency), c.count, c.on, c.off);
        EXPECT_EQ(c.played, sound_recorded()) << c.frequency << " x" << c.count;
        EXPECT_EQ(c.ms, clock_monotonic_ms() - before) << c.frequency << " x" << c.count;
    }
}

TEST_F(Beep, HeadlessConsoleRecordsInsteadOfSounding)
{
    EXPECT_STREQ("recorder", sound_sink_name());
}

TEST_F(Beep, KeyerHookRedrawsTheLogWindowWhenThereIsOne)
{
    static int redraws = 0;
    redraws = 0;
    initCwVoiceKeyer(1, 1);  // no log window yet: nothing happens
    keyer_set_redraw([] { ++redraws; });
    initCwVoiceKeyer(1, 1);
    initCwVoiceKeyer(0, 1);
    EXPECT_EQ(2, redraws);
    EXPECT_TRUE(sound_recorded().empty());
}

}  // namespace
