/*
 * Checks the COM-port layer against a pseudo-terminal: the test keeps the master side in g_far and
 * plays the far device, while the slave side is listed as COM1 in a freshly written COMPORTS.TXT.
 * SetUp also lists COM2 empty, COM3 as a path that does not open and COM4 as a plain file, so the
 * failure paths have real entries. Received bytes are read back from the port's ring through
 * getSerial, and sent bytes by reading the master. The hold tests install a clock hook that runs
 * during the idle wait of a blocked send, where it inspects the screen, tries a nested send and
 * can release the hold.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "input/keys.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "serial/serial.h"
#include "util/files.h"
#include "tests/support/headless_screen.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

namespace {

// The far end of a pseudo-terminal pair, named as COM1 in COMPORTS.TXT.
int g_far = -1;
// Atomic because the test polls it inside wait_for while counting_handler may be called from the
// port's reader thread.
std::atomic<int> g_received{0};
// The hook below fills these three: whether the hold indicator was drawn, what a send attempted
// inside a send returned, and whether the hook should release the hold itself.
bool g_hold_seen = false;
int g_nested_send = 0;
bool g_release_in_wait = false;

// Hands each byte to irqTerminal first, so it still takes the normal path into the ring, and only
// then counts it. This lets the full-ring test wait until all 1100 bytes were handled even though
// the ring keeps fewer.
void counting_handler(int port, uint8_t byte)
{
    irqTerminal(port, byte);
    g_received.fetch_add(1);
}

// Runs in the idle wait of a hold: notes the indicator, tries a send inside
// the send, and (when asked) lets the peer send XON.
void hold_wait_hook(int)
{
    // The screen is flushed before it is searched, otherwise drawing done by the hold would not be
    // visible yet.
    kit_flush();
    if (headless_screen().find(" DATA HOLD ") != std::string::npos)
        g_hold_seen = true;
    // The outer charSerial is still blocked at this point, so this call tests refusal of a send
    // inside a send; the tests expect -1.
    g_nested_send = charSerial(0, 'B', 0);
    if (g_release_in_wait) {
        uint8_t xon = 0x11;
        ASSERT_EQ(1, write(g_far, &xon, 1));
        // Waiting here until the hold is gone means that when the hook returns, the blocked send
        // finds the line free. A failed ASSERT only leaves the hook, not the test.
        ASSERT_TRUE(wait_for([] { return serial_held(0) == 0; }));
    }
}

class SerialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless_screen_start(1'000'000'000);
        // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling
        // terminal; grantpt and unlockpt must both succeed before the slave path from ptsname can
        // be opened.
        g_far = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(g_far, 0);
        ASSERT_EQ(0, grantpt(g_far));
        ASSERT_EQ(0, unlockpt(g_far));
        slave_ = ptsname(g_far);
        // CRLF line ends as the program's own files use; the four entries give one working port
        // and three distinct failures.
        TempWorkDir::put("INTERNAL/COMPORTS.TXT", "COM1=" + slave_ + "\r\nCOM2=\r\nCOM3=/nonexistent/ttyX\r\nCOM4=NOTATTY.TXT\r\n");
        TempWorkDir::put("NOTATTY.TXT", "x");
        g_received = 0;
        g_hold_seen = false;
        g_nested_send = 0;
        g_release_in_wait = false;
    }
    void TearDown() override
    {
        // Every slot is closed, including ones the test never opened; closeSerial just returns -1
        // for those.
        for (int p = 0; p < 4; ++p)
            closeSerial(p);
        headless_set_clock_hook(nullptr);
        headless_screen_stop();
        close(g_far);
    }

    static void far_write(const std::vector<uint8_t> &bytes)
    {
        // The write must take all bytes in one call, or the ring checks would compare against data
        // the far end never sent.
        ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(g_far, bytes.data(), bytes.size()));
    }
    // Reads n bytes from the far end (bounded wait).
    static std::vector<uint8_t> far_read(size_t n) { return read_within(g_far, n); }
    // Collects n bytes from the port's ring (bounded wait).
    static std::vector<uint8_t> ring_read(size_t n)
    {
        std::vector<uint8_t> got;
        // Drains the ring until n bytes are collected or wait_for gives up; what was collected is
        // returned either way, so a shortfall shows up as a mismatch in the EXPECT.
        wait_for([&] {
            for (int b; got.size() < n && (b = getSerial(0)) != -1;)
                got.push_back(static_cast<uint8_t>(b));
            return got.size() >= n;
        });
        return got;
    }

    TempWorkDir dir_;
    std::string slave_;
};

struct LineCase {
    int baud, parityBits, dataBits, stopBits;
};

// All 256 byte values go each way under three line settings; the port is closed at the end of each
// round so the next openSerial is not refused as already open.
TEST_F(SerialTest, EveryByteArrivesInOrderBothWays)
{
    std::vector<uint8_t> all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<uint8_t>(i));
    for (LineCase c : {LineCase{1200, 0, 8, 1}, LineCase{4800, 24, 7, 1}, LineCase{9600, 8, 8, 2}}) {
        SCOPED_TRACE(c.baud);
        ASSERT_EQ(0, openSerial(0, c.baud, c.parityBits, c.dataBits, c.stopBits, 0, nullptr));
        far_write(all);
        EXPECT_EQ(all, ring_read(256));
        // After exactly 256 bytes the ring must be empty: no byte was duplicated or invented.
        EXPECT_EQ(-1, getSerial(0));
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(0, charSerial(0, i, 1));
        EXPECT_EQ(all, far_read(256));
        EXPECT_EQ(0, closeSerial(0));
    }
}

// getSerial signals an empty ring with -1, so data byte 0xFF must come back as 255; a
// sign-extended char would look like "empty".
TEST_F(SerialTest, ByteFFIsNotTakenForAnEmptyRing)
{
    ASSERT_EQ(0, openSerial(0, 9600, 0, 8, 1, 0, nullptr));
    EXPECT_EQ(-1, getSerial(0));
    far_write({0xFF, 0x80, 0x00});
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0x80, 0x00}), ring_read(3));
    EXPECT_EQ(-1, getSerial(0));
}

TEST_F(SerialTest, FullRingKeepsWhatItHoldsAndDropsTheNewest)
{
    ASSERT_EQ(0, openSerial(0, 9600, 0, 8, 1, 0, counting_handler));
    std::vector<uint8_t> sent;
    for (int i = 0; i < 1100; ++i)
        sent.push_back(static_cast<uint8_t>(i * 7 + i / 256));
    far_write(sent);
    ASSERT_TRUE(wait_for([] { return g_received.load() == 1100; }));
    std::vector<uint8_t> got;
    for (int b; (b = getSerial(0)) != -1;)
        got.push_back(static_cast<uint8_t>(b));
    // Of 1100 bytes only the first 1023 stay; the newest 77 are dropped rather than overwriting
    // older ones.
    EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + 1023), got);
    // Room again: the next byte is kept.
    far_write({0x42});
    EXPECT_EQ(std::vector<uint8_t>{0x42}, ring_read(1));
}

TEST_F(SerialTest, XoffHoldsAndXonReleasesWithTheIndicator)
{
    // The sixth argument 1 turns on handshake, so 0x13 from the far end sets the hold.
    ASSERT_EQ(0, openSerial(0, 9600, 0, 8, 1, 1, nullptr));
    far_write({0x13});
    ASSERT_TRUE(wait_for([] { return serial_held(0) == 1; }));
    g_release_in_wait = true;
    headless_set_clock_hook(hold_wait_hook);
    headless_wait(1000);
    // Blocks while held; the hook sees the indicator, tries a nested send, sends XON and waits for
    // the release, after which 'A' goes out.
    EXPECT_EQ(0, charSerial(0, 'A', 1));
    EXPECT_TRUE(g_hold_seen);
    EXPECT_EQ(-1, g_nested_send);  // no send inside a send
    EXPECT_EQ(std::vector<uint8_t>{'A'}, far_read(1));
    kit_flush();
    // Once released, the hold indicator must be gone from the screen.
    EXPECT_EQ(std::string::npos, headless_screen().find("DATA HOLD"));
    // XOFF and XON stay in the ring for the terminal.
    EXPECT_EQ((std::vector<uint8_t>{0x13, 0x11}), ring_read(2));
}

TEST_F(SerialTest, WithoutHandshakeXoffHoldsNothing)
{
    // Handshake 0: 0x13 is only data, and a following send is not held.
    ASSERT_EQ(0, openSerial(0, 9600, 0, 8, 1, 0, nullptr));
    far_write({0x13});
    EXPECT_EQ(std::vector<uint8_t>{0x13}, ring_read(1));
    EXPECT_EQ(0, serial_held(0));
    EXPECT_EQ(0, charSerial(0, 'C', 1));
    EXPECT_EQ(std::vector<uint8_t>{'C'}, far_read(1));
}

TEST_F(SerialTest, CtrlCBreaksAHoldOtherKeysAreLost)
{
    ASSERT_EQ(0, openSerial(0, 9600, 0, 8, 1, 1, nullptr));
    far_write({0x13});
    ASSERT_TRUE(wait_for([] { return serial_held(0) == 1; }));
    headless_set_clock_hook(hold_wait_hook);
    headless_wait(20);
    // The hook is not told to release here, so the queued keys are handled by the hold: 'x' is
    // swallowed, Ctrl+Alt is ignored and only the Ctrl-only key ends it.
    headless_key(key_code_for_char('x'));
    headless_key(0x2E03, KS_CTRL | KS_ALT);  // not plain Ctrl+C: the hold goes on
    headless_key(0x2E03, KS_CTRL);
    // Nothing of the program runs inside a send: no idle work, no key chains.
    static int chain_calls;
    chain_calls = 0;
    // The three key chains are registered before the send; chain_calls staying 0 proves none ran
    // while the send waited.
    key_s_normal(1, [] { ++chain_calls; });
    key_s_press(1, [] { ++chain_calls; });
    key_s_prio(1, [](uint16_t, int) { return ++chain_calls; });
    EXPECT_EQ(0, stringSerial(0, "OK", 1));
    EXPECT_EQ(0, chain_calls);
    // The hold consumed all three queued keys.
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_TRUE(g_hold_seen);
    EXPECT_EQ(0, serial_held(0));
    EXPECT_EQ((std::vector<uint8_t>{'O', 'K'}), far_read(2));
    kit_flush();
    EXPECT_EQ(std::string::npos, headless_screen().find("DATA HOLD"));
}

TEST_F(SerialTest, AbsentFailingOrBusyPortsFailCleanly)
{
    // Slots 1 to 3 are the COM2 to COM4 entries of the ports file; slots 4 and -1 are refused as
    // well.
    EXPECT_EQ(-1, openSerial(1, 9600, 0, 8, 1, 0, nullptr));   // empty line
    EXPECT_EQ(-1, openSerial(2, 9600, 0, 8, 1, 0, nullptr));   // device does not open
    EXPECT_EQ(-1, openSerial(3, 9600, 0, 8, 1, 0, nullptr));   // not a serial line
    EXPECT_EQ(-1, openSerial(4, 9600, 0, 8, 1, 0, nullptr));
    EXPECT_EQ(-1, openSerial(-1, 9600, 0, 8, 1, 0, nullptr));
    struct Bad {
        int baud, parityBits, dataBits, stopBits, handshake;
    };
    // Each row breaks exactly one setting of an otherwise valid call: baud 0, parity 16, 9 or 4
    // data bits, 3 stop bits, handshake 2.
    for (Bad b : {Bad{0, 0, 8, 1, 0}, Bad{9600, 16, 8, 1, 0}, Bad{9600, 0, 9, 1, 0}, Bad{9600, 0, 4, 1, 0},
                  Bad{9600, 0, 8, 3, 0}, Bad{9600, 0, 8, 1, 2}})
        EXPECT_EQ(-1, openSerial(0, b.baud, b.parityBits, b.dataBits, b.stopBits, b.handshake, nullptr));
    EXPECT_EQ(-1, closeSerial(0));
    ASSERT_EQ(0, openSerial(0, 9600, 0, 8, 1, 0, nullptr));
    // A second open of a busy port fails without disturbing the first, which still delivers bytes.
    EXPECT_EQ(-1, openSerial(0, 9600, 0, 8, 1, 0, nullptr));  // already open
    far_write({7});
    EXPECT_EQ(std::vector<uint8_t>{7}, ring_read(1));         // the first stays working
    EXPECT_EQ(-1, charSerial(1, 'x', 0));
    EXPECT_EQ(-1, getSerial(1));
}

TEST_F(SerialTest, MissingPortsFileIsWrittenWithTheUsualDevices)
{
    std::filesystem::remove("INTERNAL/COMPORTS.TXT");
    // Whether /dev/ttyS0 opens depends on the machine, so the result is not checked; only the
    // rewritten file matters.
    if (openSerial(0, 9600, 0, 8, 1, 0, nullptr) == 0)
        closeSerial(0);
    std::string text;
    char buf[64];
    // file_read takes the name on the first call and nullptr to continue, until it returns 0.
    for (int more = file_read("INTERNAL\\COMPORTS.TXT", buf, sizeof buf); more; more = file_read(nullptr, buf, sizeof buf))
        text += buf;
    for (const char *line : {"COM1=/dev/ttyS0", "COM2=/dev/ttyS1", "COM3=/dev/ttyS2", "COM4=/dev/ttyS3"})
        EXPECT_NE(std::string::npos, text.find(line)) << line;
}

TEST_F(SerialTest, CloseJoinsTheReader)
{
    int before = thread_count();
    ASSERT_EQ(0, openSerial(0, 9600, 0, 8, 1, 0, nullptr));
    // Opening starts exactly one thread; closing must end it, and a second close of the same port
    // fails.
    EXPECT_EQ(before + 1, thread_count());
    far_write({1, 2, 3});
    EXPECT_EQ(0, closeSerial(0));
    EXPECT_TRUE(wait_for([&] { return thread_count() == before; }));
    EXPECT_EQ(-1, getSerial(0));
    EXPECT_EQ(-1, closeSerial(0));
}

TEST_F(SerialTest, StartOpensFromTheSettings)
{
    CommSetup setup;
    setup.speed = 3;
    setup.dataBits = 3;
    setup.parity = 2;
    setup.handshake = 2;
    // The chosen speed, data bits and parity must open COM1; handshake 2 is written back as 0, so
    // a following 0x13 is plain data and sets no hold.
    ASSERT_EQ(0, serial_start(&setup, 21));
    EXPECT_EQ(0, setup.handshake);  // stored back as "Not used"
    far_write({0x13});
    EXPECT_EQ(std::vector<uint8_t>{0x13}, ring_read(1));
    EXPECT_EQ(0, serial_held(0));
    closeSerial(0);
    // Slot 1 is the empty COM2 entry, so starting from it fails.
    setup.port = 1;
    EXPECT_EQ(-1, serial_start(&setup, 21));
}

} // namespace

namespace {

TEST_F(SerialTest, SetupMenuEditsTheRecordAndTellsAChange)
{
    CommSetup setup;
    static std::string shown;
    // The hook keeps the last screen drawn while the menu waits, so the texts can be checked after
    // it closes.
    headless_set_clock_hook([](int) {
        kit_flush();
        shown = headless_screen();
    });
    headless_wait(10);
    headless_key(KEY_ESC);
    // Esc with nothing edited returns 0.
    EXPECT_EQ(0, serial_setup(&setup));
    for (const char *text : {" Communication setup ", "Port", "COM1", "1200 Bits", "5 Bit", "No   parity",
                             "Stop bits", "Not used", "EOL", "CRLF"})
        EXPECT_NE(std::string::npos, shown.find(text)) << text;

    // Each letter opens one field's list, Down moves from the current value and Enter picks: speed
    // goes from 0 to 1, parity to 2, handshake to 1; the final Esc then returns 1 because the
    // record changed.
    headless_type("s");
    headless_keys({{KEY_DOWN}, {KEY_ENTER}});
    headless_type("y");
    headless_keys({{KEY_DOWN}, {KEY_DOWN}, {KEY_ENTER}});
    headless_type("h");
    headless_keys({{KEY_DOWN}, {KEY_ENTER}});
    headless_key(KEY_ESC);
    EXPECT_EQ(1, serial_setup(&setup));
    EXPECT_EQ(0, setup.port);
    EXPECT_EQ(1, setup.speed);
    EXPECT_EQ(2, setup.parity);
    EXPECT_EQ(1, setup.handshake);
    EXPECT_EQ(0, setup.eol);
    EXPECT_EQ(0, headless_keys_left());
}

} // namespace
