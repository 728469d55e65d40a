// Key polling: chains, the idle wait on the injected clock, the temporary
// displays and Ctrl-Z, keypad tables, crazy_letter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/keys.h"
#include "input/timers.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "ui/window.h"
#include "tests/support/headless_screen.h"

namespace {

// Shared, ordered log of calls from the display, press and priority hooks. SetUp clears it, and
// the tests compare it whole, so both the order and the count of entries matter.
std::vector<std::string> events;
int normal_calls = 0;
int points_redraws = 0;

void note(const char *what) { events.emplace_back(what); }
// Each instantiation is a separate function pointer, so the display list treats show_fn<0>,
// show_fn<1> and so on as different displays. It logs the letter 'A'+N with "+" for shown and "-"
// for hidden, e.g. show_fn<2>(0) logs "C-".
template <int N>
void show_fn(int on)
{
    events.push_back(std::string(1, static_cast<char>('A' + N)) + (on ? "+" : "-"));
}
void press_fn() { note("press"); }
void normal_fn() { ++normal_calls; }
// Priority hook that consumes only key 0x1011, whatever the shift, and returns 1 to say the key
// was taken.
int eat_ctrl_q(uint16_t key, int shift)
{
    (void)shift;
    if (key != 0x1011)
        return 0;
    note("eat");
    return 1;
}
// Priority hook that never consumes a key. Here it only fills chain slots.
int never(uint16_t, int) { return 0; }
void redraw_points() { ++points_redraws; }

// Key given to key_poll_setup: a nonzero key turns the temporary displays on and is the key that
// cycles them.
constexpr uint16_t CTRL_Z = 0x2C1A;

class Keys : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless_screen_start(1700000000);
        events.clear();
        normal_calls = 0;
        points_redraws = 0;
        // Registered in every test so that points_redraws counts each redraw made after the last
        // shown display goes away.
        key_set_redraw_points(redraw_points);
    }
    void TearDown() override { headless_screen_stop(); }
    // Reads the next key with key_prio.
    std::pair<uint16_t, int> prio()
    {
        uint16_t k = 0;
        int s = 0;
        key_prio(&k, &s);
        return {k, s};
    }
};

// Adding the same function twice succeeds both times and takes two removals to clear, so each add
// holds a slot of its own.
TEST_F(Keys, ChainsAddRemoveAndFill)
{
    EXPECT_EQ(1, key_s_normal(1, normal_fn));
    EXPECT_EQ(1, key_s_normal(1, normal_fn));  // the same function twice
    EXPECT_EQ(1, key_s_normal(0, normal_fn));
    EXPECT_EQ(1, key_s_normal(0, normal_fn));
    EXPECT_EQ(0, key_s_normal(0, normal_fn));  // not there any more
    for (int i = 0; i < KEY_CHAIN_SLOTS; ++i)
        ASSERT_EQ(1, key_s_prio(1, never));
    EXPECT_EQ(0, key_s_prio(1, eat_ctrl_q));  // full
    EXPECT_EQ(1, key_s_prio(0, never));
    EXPECT_EQ(1, key_s_prio(1, eat_ctrl_q));
    EXPECT_EQ(0, key_s_press(1, nullptr));
}

TEST_F(Keys, PriorityChainConsumesHotKeysAndKeyPressNeverRunsIt)
{
    key_s_press(1, press_fn);
    key_s_prio(1, never);
    key_s_prio(1, eat_ctrl_q);
    // The press hook runs on each key read, before the priority chain: the log is press, eat for
    // the first key, then press for the next two. The consumed first key comes back as 0 but keeps
    // KS_CTRL. key_press returns the third key untouched because it does not run the priority
    // chain.
    headless_keys({{0x1011, KS_CTRL}, {0x1E61}, {0x1011, KS_CTRL}});
    auto [k1, s1] = prio();
    EXPECT_EQ(0, k1);
    EXPECT_EQ(KS_CTRL, s1);
    auto [k2, s2] = prio();
    EXPECT_EQ(0x1E61, k2);
    EXPECT_EQ(0, s2);
    uint16_t k3 = 0;
    int s3 = 0;
    key_press(&k3, &s3);
    EXPECT_EQ(0x1011, k3);
    EXPECT_EQ((std::vector<std::string>{"press", "eat", "press", "press"}), events);
}

TEST_F(Keys, IdleChainRunsAboutFourTimesASecondAndTimersFire)
{
    static int fired = 0;
    fired = 0;
    key_s_normal(1, normal_fn);
    // setTimer takes milliseconds, and the comment below counts 55 ms ticks, so 1000 ms becomes
    // the 18 ticks mentioned there.
    ASSERT_GT(setTimer(1000, [](int) { ++fired; }), 0);
    headless_keys({{0, 0, 2500}, {KEY_ENTER}});
    auto [k, s] = prio();
    EXPECT_EQ(KEY_ENTER, k);
    // One pass at once, then one per 4 ticks (220 ms): 2500 ms give 11 more.
    EXPECT_EQ(12, normal_calls);
    // The timer of 18 ticks is seen at the passes of ticks 20 and 40.
    EXPECT_EQ(2, fired);
}

TEST_F(Keys, KeyCheckRunsTheIdleChainOnceAndDoesNotReadTheKey)
{
    key_s_normal(1, normal_fn);
    // With no key waiting, key_check returns 0 after one pass of the idle chain. With a key
    // waiting it returns 1 and leaves the key queued.
    EXPECT_EQ(0, key_check());
    EXPECT_EQ(1, normal_calls);
    headless_key(KEY_ESC);
    EXPECT_EQ(1, key_check());
    EXPECT_EQ(1, headless_keys_left());
}

TEST_F(Keys, TemporaryDisplaysOffOutsideAContestRun)
{
    // Until key_poll_setup gets a nonzero key, adds are refused. Once on, a null show function or
    // a zero period is refused, and a positive period shows the display at once.
    EXPECT_EQ(0, key_poll_add(show_fn<0>, 5));
    EXPECT_EQ(0, key_poll_setup(0));
    EXPECT_EQ(1, key_poll_setup(CTRL_Z));
    EXPECT_EQ(0, key_poll_add(nullptr, 5));
    EXPECT_EQ(0, key_poll_add(show_fn<0>, 0));
    EXPECT_EQ(1, key_poll_add(show_fn<0>, 5));
    EXPECT_EQ((std::vector<std::string>{"A+"}), events);
    // Turning displays off returns 1 and hides the display that was shown.
    EXPECT_EQ(1, key_poll_setup(0));
    EXPECT_EQ((std::vector<std::string>{"A+", "A-"}), events);
}

TEST_F(Keys, CtrlZWithoutDisplaysDoesNothing)
{
    key_poll_setup(CTRL_Z);
    headless_key(CTRL_Z, KS_CTRL);
    EXPECT_EQ(0, prio().first);
    EXPECT_TRUE(events.empty());
}

TEST_F(Keys, CtrlZCyclesDisplaysByRecencyThenShowsNone)
{
    key_poll_setup(CTRL_Z);
    // A negative period stores the display without showing it, which is why clear(1) finds nothing
    // shown.
    key_poll_add(show_fn<0>, -10);
    key_poll_add(show_fn<1>, -10);
    key_poll_add(show_fn<2>, -10);  // C is the most recent
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(0, key_poll_clear(1));
    headless_keys({{CTRL_Z, KS_CTRL}, {CTRL_Z, KS_CTRL}, {CTRL_Z, KS_CTRL}, {CTRL_Z, KS_CTRL}});
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0, prio().first);
    // The four presses give C shown, C for B, B for A, then A hidden with none left. Points are
    // redrawn only at that last step.
    EXPECT_EQ((std::vector<std::string>{"C+", "C-", "B+", "B-", "A+", "A-"}), events);
    EXPECT_EQ(1, points_redraws);
    EXPECT_EQ(0, key_poll_clear(1));
}

TEST_F(Keys, AnyOtherKeyRestartsTheCycleAtTheMostRecentDisplay)
{
    key_poll_setup(CTRL_Z);
    key_poll_add(show_fn<0>, -10);
    key_poll_add(show_fn<1>, -10);
    headless_keys({{CTRL_Z, KS_CTRL}, {CTRL_Z, KS_CTRL}, {0x1E61}, {CTRL_Z, KS_CTRL}});
    prio();
    prio();
    EXPECT_EQ(0x1E61, prio().first);
    prio();
    // B, then A; after "a" the cycle acts on slot 0 (B, not shown) again.
    EXPECT_EQ((std::vector<std::string>{"B+", "B-", "A+", "B+"}), events);
    EXPECT_EQ(2, key_poll_clear(1));
}

TEST_F(Keys, CtrlZWithShiftOrAltIsAnOrdinaryKey)
{
    key_poll_setup(CTRL_Z);
    key_poll_add(show_fn<0>, -10);
    headless_key(CTRL_Z, KS_CTRL | KS_LSHIFT);
    EXPECT_EQ(CTRL_Z, prio().first);
    EXPECT_TRUE(events.empty());
}

TEST_F(Keys, DisplayGoesAfterItsPeriodInCalendarSecondsAndPointsAreRedrawn)
{
    key_poll_setup(CTRL_Z);
    key_poll_add(show_fn<0>, 20);
    headless_keys({{0, 0, 19000}, {KEY_ENTER}});
    prio();
    EXPECT_EQ((std::vector<std::string>{"A+"}), events);
    // clear(1) only counts the shown displays: A is still shown afterwards and is taken away when
    // its 20 s run out, 20.2 s after it was added.
    EXPECT_EQ(1, key_poll_clear(1));
    headless_keys({{0, 0, 1200}, {KEY_ENTER}});
    prio();
    EXPECT_EQ((std::vector<std::string>{"A+", "A-"}), events);
    EXPECT_EQ(1, points_redraws);
    EXPECT_EQ(0, key_poll_clear(1));
}

TEST_F(Keys, AddingAgainRefreshesAndMovesToTheFrontSixthReplacesTheLast)
{
    key_poll_setup(CTRL_Z);
    key_poll_add(show_fn<0>, -5);
    key_poll_add(show_fn<1>, -5);
    key_poll_add(show_fn<0>, -7);
    // The period is stored as its absolute value: -7 gives 7.
    EXPECT_EQ(show_fn<0>, key_state.kp_goto[0].show);
    EXPECT_EQ(7, key_state.kp_goto[0].period);
    EXPECT_EQ(show_fn<1>, key_state.kp_goto[1].show);
    EXPECT_EQ(nullptr, key_state.kp_goto[2].show);
    key_poll_add(show_fn<2>, -5);
    key_poll_add(show_fn<3>, -5);
    key_poll_add(show_fn<4>, 5);  // shown: slots D C A B, E in front
    // After E the slots hold E D C A B. The list has five slots, so F drops B from the last slot
    // and shifts the rest down.
    key_poll_add(show_fn<5>, -5);  // the sixth: B (slot 4) is dropped
    EXPECT_EQ(show_fn<5>, key_state.kp_goto[0].show);
    EXPECT_EQ(show_fn<4>, key_state.kp_goto[1].show);
    EXPECT_EQ(show_fn<0>, key_state.kp_goto[4].show);
    for (const PollDisplay &d : key_state.kp_goto)
        EXPECT_NE(show_fn<1>, d.show);
}

TEST_F(Keys, PollClearTakesAllShownDisplaysAway)
{
    key_poll_setup(CTRL_Z);
    key_poll_add(show_fn<0>, 5);
    key_poll_add(show_fn<1>, 5);
    key_poll_add(show_fn<2>, -5);
    EXPECT_EQ(2, key_poll_clear(1));
    // clear(0) hides the shown displays most recent first (B, then A) with a single points redraw.
    // A second call finds none and does not redraw again.
    EXPECT_EQ(2, key_poll_clear(0));
    EXPECT_EQ((std::vector<std::string>{"A+", "B+", "B-", "A-"}), events);
    EXPECT_EQ(1, points_redraws);
    EXPECT_EQ(0, key_poll_clear(0));
    EXPECT_EQ(1, points_redraws);
}

// crazy_letter gives the upper-case letter for a key whose low byte is 0x01..0x1A (shift becomes
// 4) or whose low byte is zero (shift becomes 8). For any other key, such as Enter or 'a', it
// returns 0 and leaves key and shift as they were.
struct CrazyCase {
    uint16_t key;
    int result;
    uint16_t key_after;
    int shift_after;
};

TEST_F(Keys, CrazyLetterTable)
{
    const CrazyCase cases[] = {
        {0x1011, 'Q', 0x0051, 4}, {0x1000, 'Q', 0x0051, 8}, {0x2C1A, 'Z', 0x005A, 4},
        {0x1E01, 'A', 0x0041, 4}, {0x3200, 'M', 0x004D, 8}, {0x1C0D, 0, 0x1C0D, 1},
        {0x1E61, 0, 0x1E61, 1},   {0x0000, 0, 0x0000, 1},   {0x2F16, 'V', 0x0056, 4},
    };
    for (const CrazyCase &c : cases) {
        uint16_t k = c.key;
        int s = 1;
        EXPECT_EQ(c.result, crazy_letter(&k, &s)) << std::hex << c.key;
        EXPECT_EQ(c.key_after, k) << std::hex << c.key;
        EXPECT_EQ(c.shift_after, s) << std::hex << c.key;
    }
}

TEST_F(Keys, KeypadSlashWithoutTablesReachesTheCaller)
{
    headless_key(KEY_PAD_SLASH);
    EXPECT_EQ(KEY_PAD_SLASH, prio().first);
}

TEST_F(Keys, DefKeypadTableTranslatesAndShowsItsIndicator)
{
    key_poll_setup(CTRL_Z);
    // key_padcode_add returns 0 on success and -1 when the list is full. The active table is shown
    // on screen row 24 as "NUM:" plus its first three letters.
    EXPECT_EQ(0, key_padcode_add(pad_def_table, "DEF"));
    EXPECT_EQ("NUM:DEF", headless_line(24).substr(1, 7)) << headless_screen();
    headless_keys({{0x372A}, {0x4A2D}, {0x4E2B}, {0xE00D}, {0xE00A, KS_CTRL}, {0x5032}, {0x5300},
                   {0x532C}, {KEY_PAD_SLASH}, {0x1E61}});
    // With only one table loaded, the keypad slash is swallowed and returns 0 without switching
    // tables.
    const uint16_t want[] = {0xBB01, 0xBB00, 0x3920, 0x1C0D, 0x1C0A, '2', 0x1100, 0x1100, 0, 0x1E61};
    for (uint16_t w : want)
        EXPECT_EQ(w, prio().first);
    EXPECT_EQ(0, key_state.active_pad_code);  // "/" with only DEF keeps DEF
    EXPECT_EQ(0, key_padcode_del(pad_def_table));
    EXPECT_EQ(-1, key_state.active_pad_code);
    EXPECT_EQ(std::string(80, ' '), headless_line(24));
    EXPECT_EQ(-1, key_padcode_del(pad_def_table));
}

TEST_F(Keys, KeypadSlashCyclesTablesAndRemovingTheActiveOneMovesOn)
{
    // Only the first entry is given; the remaining PAD_KEYS-1 entries are zero.
    static const uint16_t other[PAD_KEYS] = {'x'};  // keypad 0 types "x", the rest nothing
    key_poll_setup(CTRL_Z);
    key_padcode_add(pad_def_table, "DEF");
    key_padcode_add(other, "OTHERS");
    EXPECT_EQ(0, key_state.active_pad_code);
    // The first slash switches to OTHERS, so keypad 0 types 'x'. The second slash switches back to
    // DEF, which types '0'.
    headless_keys({{KEY_PAD_SLASH}, {0x5230}, {KEY_PAD_SLASH}, {0x5230}});
    EXPECT_EQ(0, prio().first);
    EXPECT_EQ("NUM:OTH", headless_line(24).substr(1, 7));
    EXPECT_EQ('x', prio().first);
    EXPECT_EQ(0, prio().first);
    EXPECT_EQ('0', prio().first);
    // Deleting the active DEF makes the remaining table active.
    key_padcode_del(pad_def_table);
    EXPECT_EQ(1, key_state.active_pad_code);
    EXPECT_EQ("NUM:OTH", headless_line(24).substr(1, 7));
    // Duplicate tables are accepted: OTHERS plus four DEF fill the list, and a sixth add is
    // refused.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0, key_padcode_add(pad_def_table, "DEF"));
    EXPECT_EQ(-1, key_padcode_add(pad_def_table, "DEF"));
}

}  // namespace
