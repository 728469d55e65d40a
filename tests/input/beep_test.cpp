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
};

// Every burst is noted whole, and beep returns at once: no time passes on
// the program clock while it sounds.
TEST_F(Beep, TonesAndPausesPlayWithoutHoldingTheProgram)
{
    const BeepCase cases[] = {
        {1500, 2, 100, 100, {{1500, 100}, {0, 100}, {1500, 100}}},
        {500, 1, 100, 100, {{500, 100}}},
        {500, 3, 100, 100, {{500, 100}, {0, 100}, {500, 100}, {0, 100}, {500, 100}}},
        {2000, 0, 100, 100, {}},
        {1000, 2, 50, 0, {{1000, 50}, {1000, 50}}},
    };
    for (const BeepCase &c : cases) {
        sound_reset();
        const int64_t before = clock_monotonic_ms();
        beep(static_cast<uint16_t>(c.frequency), c.count, c.on, c.off);
        EXPECT_EQ(c.played, sound_recorded()) << c.frequency << " x" << c.count;
        EXPECT_EQ(0, clock_monotonic_ms() - before) << c.frequency << " x" << c.count;
        clock_test_advance_ms(SOUND_BURST_GAP_MS);
    }
}

// A run of beeps (spots, messages, alerts and skeds share the one limit)
// sounds at most one burst per second of the program clock.
TEST_F(Beep, AtMostOneBurstPerSecond)
{
    struct Step {
        int64_t after_ms;  // program clock moved before the beep
        uint16_t frequency;
        bool sounded;
    };
    const Step steps[] = {
        {0, 1000, true},    // a spot
        {0, 1000, false},   // the next spot of the same pass
        {400, 500, false},  // a network message 0.4 s later
        {599, 1500, false}, // a sked alarm 0.999 s after the first
        {1, 2000, true},    // a talk line a whole second after the first
        {999, 500, false},  // 1.999 s: refused, and it does not start a second of its own
        {1, 500, true},     // 2.000 s: a whole second after the last sounded burst
    };
    std::vector<SoundEvent> expected;
    for (const Step &s : steps) {
        clock_test_advance_ms(s.after_ms);
        beep(s.frequency, 1, 100, 100);
        if (s.sounded)
            expected.push_back({s.frequency, 100});
        EXPECT_EQ(expected, sound_recorded()) << s.frequency << " at " << clock_monotonic_ms();
    }
    EXPECT_EQ(3u, sound_recorded().size());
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
