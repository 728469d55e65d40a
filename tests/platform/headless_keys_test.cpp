// Keys from the headless script through the BIOS keyboard service, and the
// BIOS codes of typed characters and function keys.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/headless.h"
#include "platform/keyboard.h"

namespace {

// Sums the milliseconds that headless waits ask the clock hook to pass, so waits are counted and
// take no real time.
int advanced_ms = 0;
void advance(int ms) { advanced_ms += ms; }

class HeadlessKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless_start();
        advanced_ms = 0;
        headless_set_clock_hook(advance);
    }
    void TearDown() override { headless_set_clock_hook(nullptr); }
};

TEST_F(HeadlessKeys, ScriptedKeysArriveWithTheirShiftValues)
{
    // newBioskey(1) reports whether a key is ready, (0) takes the key and (2) gives the shift
    // state that came with the key just taken.
    headless_keys({{KEY_ESC}, {key_fn(3, KS_CTRL), KS_CTRL}});
    EXPECT_EQ(1, newBioskey(1));
    EXPECT_EQ(KEY_ESC, newBioskey(0));
    EXPECT_EQ(0, newBioskey(2));
    EXPECT_EQ(0x6000, newBioskey(0));
    EXPECT_EQ(KS_CTRL, newBioskey(2));
    EXPECT_EQ(0, newBioskey(1));
    EXPECT_EQ(0, headless_keys_left());
}

TEST_F(HeadlessKeys, WaitsPassTimeOnTheClockBeforeTheNextKey)
{
    // The first entry is only a wait. While it is pending a peek reports no key, and the read that
    // follows passes the wait on the hook in steps.
    headless_keys({{0, 0, 600}, {KEY_ENTER}});
    EXPECT_EQ(0, newBioskey(1));
    EXPECT_EQ(KEY_ENTER, newBioskey(0));  // waits 250 + 250 + 100 ms
    EXPECT_EQ(600, advanced_ms);
}

TEST_F(HeadlessKeys, WaitingWithAnEmptyScriptEndsTheTestInsteadOfHanging)
{
    EXPECT_THROW(newBioskey(0), HeadlessScriptEnd);
}

TEST_F(HeadlessKeys, TypedTextBecomesBiosKeys)
{
    // The low byte of each code is the typed byte itself, including the bytes above 0x7F.
    headless_type("Aa1 -\x86\x99\r");
    const uint16_t expect[] = {0x1E41, 0x1E61, 0x0231, 0x3920, 0x0C2D, 0x1A86, 0x2799, 0x1C0D};
    for (uint16_t k : expect)
        EXPECT_EQ(k, newBioskey(0));
}

struct CodeCase {
    uint16_t got;
    uint16_t want;
};

TEST_F(HeadlessKeys, KeyCodeTable)
{
    // key_fn accepts keys 1 to 12 and gives 0 beyond. key_ctrl puts the letter's low five bits in
    // the low byte, so 'q' (0x71) gives 0x11, regardless of case. key_alt gives a zero low byte
    // and has no code for '1'.
    const CodeCase cases[] = {
        {key_fn(1, 0), 0x3B00},           {key_fn(10, 0), 0x4400},
        {key_fn(11, 0), 0x8500},          {key_fn(12, 0), 0x8600},
        {key_fn(1, KS_LSHIFT), 0x5400},   {key_fn(12, KS_RSHIFT), 0x8800},
        {key_fn(1, KS_CTRL), 0x5E00},     {key_fn(12, KS_CTRL), 0x8A00},
        {key_fn(1, KS_ALT), 0x6800},      {key_fn(10, KS_ALT), 0x7100},
        {key_fn(11, KS_ALT), 0x8B00},     {key_fn(13, 0), 0},
        {key_ctrl('q'), 0x1011},          {key_ctrl('Z'), 0x2C1A},
        {key_ctrl('m'), 0x320D},          {key_alt('q'), 0x1000},
        {key_alt('A'), 0x1E00},           {key_alt('1'), 0},
        {key_code_for_char('\x1b'), 0x011B}, {key_code_for_char('\b'), 0x0E08},
        {key_code_for_char('\t'), 0x0F09},   {key_code_for_char('/'), 0x352F},
        {key_code_for_char(0x11), 0x1011},   {key_code_for_char(0x84), 0x2884},
        {key_code_for_char(0x8E), 0x288E},   {key_code_for_char(0x94), 0x2794},
        {key_code_for_char(0x8F), 0x1A8F},
    };
    for (const CodeCase &c : cases)
        EXPECT_EQ(c.want, c.got) << std::hex << c.got;
}

}  // namespace

namespace {

// The watch list has 8 places and rejects -1. Watching an fd already in the list returns 1 and
// uses no place, and a full list returns 0. idle_watched_fds copies at most the given count, so it
// reports 3 for a buffer of 3. The first check assumes nothing was watched before this test.
TEST(IdleWatch, SerialLinesJoinAndLeaveTheIdleWait)
{
    int fds[16];
    EXPECT_EQ(0, idle_watched_fds(fds, 16));
    EXPECT_EQ(0, idle_watch_fd(-1));
    for (int fd = 100; fd < 108; ++fd)
        EXPECT_EQ(1, idle_watch_fd(fd));
    EXPECT_EQ(1, idle_watch_fd(103));  // already watched
    EXPECT_EQ(0, idle_watch_fd(200));  // all 8 places taken
    EXPECT_EQ(8, idle_watched_fds(fds, 16));
    idle_unwatch_fd(103);
    EXPECT_EQ(7, idle_watched_fds(fds, 16));
    for (int i = 0; i < 7; ++i)
        EXPECT_NE(103, fds[i]);
    EXPECT_EQ(3, idle_watched_fds(fds, 3));
    for (int fd = 100; fd < 108; ++fd)
        idle_unwatch_fd(fd);
    EXPECT_EQ(0, idle_watched_fds(fds, 16));
}

}  // namespace
