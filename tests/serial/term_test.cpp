#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "model/config.h"
#include "core/listen.h"
#include "model/settings.h"
#include "input/keys.h"
#include "input/timers.h"
#include "platform/fs.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "serial/serial.h"
#include "serial/term.h"
#include "ui/window.h"
#include "util/files.h"
#include "tests/serial/term_fixture.h"
#include "tests/support/headless_screen.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

namespace {

constexpr uint16_t KEY_F1 = 0x3B00;
constexpr uint16_t KEY_F11 = 0x8500;
constexpr uint16_t KEY_F12 = 0x8600;
constexpr uint16_t KEY_CTRL_PGDN = 0x76E0;
constexpr int RECORD = 88;

// The words of TERM.SET as the file holds them (port already exchanged).
struct SetFile {
    int16_t termType = 1;
    int16_t port = 2;  // FILE
    int16_t speed = 3, dataBits = 3, parity = 0, stopBits = 0, handshake = 0, eol = 0, reserved = 0;
    int16_t bufPos = 0, keepAlive = 0;
};

void put_set(const SetFile &s)
{
    std::string b(38, '\0');
    const int16_t words[] = {s.termType, s.port,  s.speed,    s.dataBits, s.parity, s.stopBits,
                             s.handshake, s.eol, s.reserved, s.bufPos,   s.keepAlive};
    for (size_t i = 0; i < std::size(words); ++i) {
        b[i * 2] = static_cast<char>(words[i] & 0xFF);
        b[i * 2 + 1] = static_cast<char>((words[i] >> 8) & 0xFF);
    }
    TempWorkDir::put("INTERNAL/TERM.SET", b);
}

// The text of one TERMBUFF.TXT record.
std::string record(int index)
{
    const std::string b = TempWorkDir::get("INTERNAL/TERMBUFF.TXT");
    if (b.size() < static_cast<size_t>((index + 1) * RECORD))
        return "<missing>";
    return std::string(b.c_str() + index * RECORD);
}

// The lines written to an exchange file (the plain encoding decoded, the
// first empty line of a fresh file left out).
std::vector<std::string> share_lines(const std::string &path)
{
    std::vector<std::string> out;
    std::string text = TempWorkDir::get(path);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        for (char &c : line)
            if (c == 0x01)
                c = '\n';
        out.push_back(line);
        start = end + 1;
    }
    if (!out.empty() && out.front().empty())
        out.erase(out.begin());
    return out;
}

// Lines the terminal handed on, through the watched line table.
std::vector<std::string> g_dx, g_net, g_dxfile;
int g_depth = 0;
int g_max_depth = 0;

int watch_dx(const char *line, int)
{
    g_dx.push_back(line);
    return std::strncmp(line, "DX de ", 6) == 0;
}
int watch_net(const char *line, int)
{
    g_net.push_back(line);
    return 1;
}
int watch_dxfile(const char *line)
{
    g_dxfile.push_back(line);
    return 1;
}
// A taker that waits for a key (and so runs the poll chain) in the middle of a line.
int reentering_dx(const char *line, int)
{
    ++g_depth;
    g_max_depth = std::max(g_max_depth, g_depth);
    g_dx.push_back(line);
    key_check();
    --g_depth;
    return 1;
}

// The cells of the terminal window's text area that hold a control byte.
int control_cells(const std::vector<std::string> &snap)
{
    int n = 0;
    for (int r = 2; r < 18; ++r)
        for (int c = 1; c < 79; ++c) {
            const auto ch = static_cast<uint8_t>(snap[static_cast<size_t>(r)][static_cast<size_t>(c)]);
            n += ch < 0x20 || ch == 0x7F;
        }
    return n;
}

// Row r of the terminal window's text area in a snapshot, trailing blanks removed.
std::string term_row(const std::vector<std::string> &snap, int r)
{
    std::string s = snap[static_cast<size_t>(2 + r)].substr(1, 78);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

class TermTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless_screen_start(1'800'000'000);
        clock_test_advance_ms(1000);
        programTick();  // the tick count runs from here
        term_fresh();
        wire_ports();  // the start menu's tools reached through their port, as at start
        far_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(far_, 0);
        ASSERT_EQ(0, grantpt(far_));
        ASSERT_EQ(0, unlockpt(far_));
        const std::string slave = ptsname(far_);
        TempWorkDir::put("INTERNAL/COMPORTS.TXT", "COM1=" + slave + "\r\nCOM2=\r\nCOM3=" + slave + "\r\nCOM4=\r\n");
        g_dx.clear();
        g_net.clear();
        g_dxfile.clear();
        g_depth = g_max_depth = 0;
        saved_ = term_line_takers;
        term_line_takers = {watch_dx, watch_net, watch_dxfile};
    }
    void TearDown() override
    {
        term_init(0);
        term_line_takers = saved_;
        headless_set_clock_hook(nullptr);
        for (int p = 0; p < 4; ++p)
            closeSerial(p);
        headless_screen_stop();
        settings_reset();
        close(far_);
    }

    // Puts bytes into COM1's receive ring as the port's reader would.
    static void inject(const std::string &bytes)
    {
        for (unsigned char c : bytes)
            irqTerminal(0, c);
    }
    // Writes bytes at the far end of the line.
    void far_write(const std::string &bytes)
    {
        ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(far_, bytes.data(), bytes.size()));
    }
    // What arrived at the far end until it holds `until` (bounded wait).
    std::string far_read_until(const std::string &until)
    {
        std::string got;
        wait_for([&] {
            pollfd p{far_, POLLIN, 0};
            if (poll(&p, 1, 10) == 1) {
                char buf[512];
                ssize_t k = read(far_, buf, sizeof buf);
                if (k > 0)
                    got.append(buf, static_cast<size_t>(k));
            }
            return got.find(until) != std::string::npos;
        });
        return got;
    }
    // Runs the terminal window over a key script, capturing the screen in its first wait.
    static void loop_with(std::initializer_list<ScriptKey> keys, int stand_alone = 0)
    {
        headless_set_clock_hook(capture_hook);
        headless_keys(keys);
        EXPECT_EQ(1, term_loop(stand_alone));
        EXPECT_EQ(0, headless_keys_left());
    }

    TempWorkDir dir_;
    int far_ = -1;
    TermLineTakers saved_{};
};

// ------------------------------------------------------------ receiving

TEST_F(TermTest, LoginIsAnsweredOnceWhenTheLineEndsInLogin)
{
    struct Case {
        const char *what;
        bool given;
        const char *text;
        std::string incoming;
        std::string answer;
    };
    const Case cases[] = {
        {"-L text", true, "GUEST", "Welcome to the node\r\nPlease login: ", "GUEST\r\n"},
        {"-L empty: own call, no line end", true, "", "cluster login:", "SM5ABC\r\n"},
        {"only once", true, "GUEST", "login:\r\nlogin: ", "GUEST\r\n"},
        {"not in the middle of a line", true, "GUEST", "your login: is kept\r\n", ""},
        {"without -L", false, "", "login:", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        put_set(SetFile{.termType = 1, .port = 0});
        my.has_login_text = c.given;
        my.login_text = c.text;
        ASSERT_EQ(1, term_init(1));
        inject(c.incoming);
        key_check();
        ASSERT_EQ(0, term_send_eol("END"));
        EXPECT_EQ(c.answer + "END\r\n", far_read_until("END\r\n"));
        term_init(0);
    }
}

// A pass handles a bounded part of the ring (a stream of lines never holds
// up a key); the following passes take the rest, every line end intact.
TEST_F(TermTest, ABurstIsHandledOverBoundedPassesWithEveryLineEnd)
{
    put_set(SetFile{.termType = 1, .port = 0});
    ASSERT_EQ(1, term_init(1));
    std::string burst;
    std::vector<std::string> expect;
    const char *ends[] = {"\n", "\r\n", "\r", "\a\r\n"};
    for (int i = 0; i < 200; ++i) {
        std::string line = std::to_string(i);
        if (i == 7)
            line += "\xFF";  // a normal byte
        expect.push_back(line);
        burst += line + ends[i % 4];
    }
    ASSERT_LT(burst.size(), 1024u);
    ASSERT_GT(burst.size(), 3 * 256u);
    inject(burst);
    key_check();  // one receive pass: its share only
    EXPECT_EQ(expect[0], record(0));
    EXPECT_EQ(" ", record(199));
    int passes = 1;
    while (record(199) == " " && passes < 10) {
        key_check();
        ++passes;
    }
    EXPECT_EQ(4, passes);  // 256 bytes a pass
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(expect[static_cast<size_t>(i)], record(i)) << i;
    EXPECT_EQ(" ", record(200));
    EXPECT_EQ(-1, getSerial(0));
}

TEST_F(TermTest, ABurstWrittenAtOnceOnTheLineReachesTheScrollBack)
{
    put_set(SetFile{.termType = 1, .port = 0});
    ASSERT_EQ(1, term_init(1));
    std::string burst;
    for (int i = 0; i < 200; ++i)
        burst += "L" + std::to_string(i) + "\n";
    far_write(burst);
    EXPECT_TRUE(wait_for([] {
        key_check();
        return record(199) == "L199";
    }));
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ("L" + std::to_string(i), record(i));
}

TEST_F(TermTest, ControlBytesAndFormatsNeverReachTheScreenRaw)
{
    put_set(SetFile{.termType = 1, .port = 0});
    ASSERT_EQ(1, term_init(1));
    // A damaged scroll-back record: control bytes and no terminator in its field.
    {
        std::string b = TempWorkDir::get("INTERNAL/TERMBUFF.TXT");
        ASSERT_EQ(256u * RECORD, b.size());
        std::string bad(RECORD, 'Z');
        bad[0] = '\x1b';
        bad[1] = '\a';
        b.replace(10 * RECORD, RECORD, bad);
        TempWorkDir::put("INTERNAL/TERMBUFF.TXT", b);
    }
    inject("ab\x1b[2Jcd\aef\x7fgh\x0cij\r\n%s%n%d%%\r\nstill open \x1b]0;x");
    loop_with({{0, 0, 1}, {KEY_HOME}, {0, 0, 1}, {KEY_ESC}});
    ASSERT_EQ(2u, g_snaps.size());
    for (const auto &snap : g_snaps)
        EXPECT_EQ(0, control_cells(snap));
    // A fresh scroll-back file shows nothing: the live text starts on row 1.
    EXPECT_EQ("ab[2Jcdefghij", term_row(g_snaps[0], 1));
    EXPECT_EQ("%s%n%d%%", term_row(g_snaps[0], 2));
    EXPECT_EQ("still open ]0;x", term_row(g_snaps[0], 3));
    EXPECT_EQ("ab[2Jcdefghij", record(0));
    EXPECT_EQ("%s%n%d%%", record(1));
    // Home shows records 2 to 17: the damaged one (10) ends inside its field.
    EXPECT_EQ(std::string(78, 'Z'), term_row(g_snaps[1], 8));
    EXPECT_EQ("", term_row(g_snaps[1], 9));
}

TEST_F(TermTest, LiveTextIsShownAsCellsOnly)
{
    put_set(SetFile{.termType = 1, .port = 0});
    ASSERT_EQ(1, term_init(1));
    g_in_wait = [] { inject("x\x1b[31my%s\r\nnext %d \x7f\x01line"); key_check(); };
    loop_with({{0, 0, 250}, {0, 0, 250}, {KEY_ESC}});
    EXPECT_NE(std::string::npos, g_screen.find("x[31my%s")) << g_screen;
    EXPECT_NE(std::string::npos, g_screen.find("next %d line")) << g_screen;
    EXPECT_EQ(std::string::npos, g_screen.find('\x1b'));
}

TEST_F(TermTest, AnOverLongLineIsDroppedWithItsTail)
{
    put_set(SetFile{.termType = 5, .port = 0});
    ASSERT_EQ(5, term_init(1));
    // 150 characters, then what would look like a prompt and a spot.
    inject(std::string(150, 'A') + "SM5XYZ de SK0MT-6 >\r\n");
    inject(std::string(160, 'B') + "DX de SM5XYZ: 144300.0 OH1XX\r\n");
    key_check();
    EXPECT_TRUE(g_dx.empty());
    EXPECT_TRUE(g_dxfile.empty());
    EXPECT_TRUE(g_net.empty());
    EXPECT_EQ(std::string(78, 'A'), record(0));
    EXPECT_EQ(std::string(72, 'A'), record(1));
    // The next line is a line of its own again.
    inject("SM5XYZ de SK0MT-6 dxspider >\r\nDX de SM5XYZ: 144300.0 OH1XX\r\nD*MSG;X\r\n");
    key_check();
    EXPECT_EQ(std::vector<std::string>{"SM5XYZ de SK0MT-6 dxspider >"}, g_dxfile);
    EXPECT_EQ((std::vector<std::string>{"DX de SM5XYZ: 144300.0 OH1XX", "D*MSG;X"}), g_dx);
    EXPECT_EQ(std::vector<std::string>{"D*MSG;X"}, g_net);
}

TEST_F(TermTest, TheReceivePassIsNotReentered)
{
    put_set(SetFile{.termType = 3, .port = 0});
    ASSERT_EQ(3, term_init(1));
    term_line_takers.dx_information = reentering_dx;
    inject("one\r\ntwo\r\nthree\r\n");
    key_check();
    EXPECT_EQ(1, g_max_depth);
    EXPECT_EQ((std::vector<std::string>{"one", "two", "three"}), g_dx);
}

TEST_F(TermTest, StandAloneHandsNothingToTheClusterOrNetwork)
{
    auto prio_count = [] {
        int n = 0;
        for (auto fn : key_state.prio_chain)
            n += fn != nullptr;
        return n;
    };
    const int before = prio_count();
    put_set(SetFile{.termType = 5, .port = 0});
    ASSERT_EQ(5, term_init(11));
    EXPECT_EQ(before, prio_count());  // Ctrl+T is not bound
    inject("SM5XYZ de SK0MT-6 dxspider >\r\nDX de SM5XYZ: 144300.0 OH1XX\r\nD*MSG;X\r\n");
    key_check();
    EXPECT_TRUE(g_dx.empty());
    EXPECT_TRUE(g_net.empty());
    EXPECT_TRUE(g_dxfile.empty());
    EXPECT_EQ("D*MSG;X", record(2));
    term_init(0);
    // In a contest run the same lines go on, and Ctrl+T is bound.
    ASSERT_EQ(5, term_init(1));
    EXPECT_GT(prio_count(), before);  // Ctrl+T, and the hot keys of the cluster and the network
    inject("SM5XYZ de SK0MT-6 dxspider >\r\nDX de SM5XYZ: 144300.0 OH1XX\r\n");
    key_check();
    EXPECT_EQ(1u, g_dxfile.size());
    EXPECT_EQ(1u, g_dx.size());
    term_init(0);
    EXPECT_EQ(before, prio_count());
}

TEST_F(TermTest, CtrlTOpensTheWindowInAContestRun)
{
    put_set(SetFile{.termType = 1, .port = 2});
    ASSERT_EQ(1, term_init(1));
    headless_set_clock_hook(capture_hook);
    headless_keys({{0x1414, KS_CTRL}, {0, 0, 1}, {KEY_ESC}, {0x1414, KS_CTRL | KS_ALT}});
    uint16_t key = 1;
    int shift = 0;
    key_prio(&key, &shift);
    EXPECT_EQ(0, key);  // taken by the terminal
    ASSERT_EQ(1u, g_snaps.size());
    EXPECT_NE(std::string::npos, g_snaps[0][1].find(" Terminal window [ESC exit] "));
    key_prio(&key, &shift);
    EXPECT_EQ(0x1414, key);  // Ctrl+Alt+T is not the terminal's
    kit_flush();
    EXPECT_EQ(std::string::npos, headless_screen().find("Terminal window"));
}

TEST_F(TermTest, PromptRecogniser)
{
    struct Case {
        int mode;
        const char *line;
        int result;
    };
    const Case cases[] = {
        {0, "SM5XYZ de SK0MT-6 12-Dec-2026 2359Z dxspider >", 0},
        {0, "SM5XYZ de SK0MT-6 >", 0},          // the same call again: no new file line
        {1, "SM5XYZ", 0},
        {1, "SM5XY", -1},
        {-1, "OH1XX DE OH1AA-2 >", 0},          // mode -1 writes nothing
        {0, "SM5 de SK0MT >", -1},              // call too short
        {0, "SM5XYZ da SK0MT >", -1},
        {0, "SM5XYZ de login: >", -1},
        {0, "SM5XYZ de SK0MT-6 >", 0},          // another call than the last: written
        {0, "SM5XYZ de SK0MT: >", -1},
        {0, "SM5XYZ de SK0MT", -1},
        {3, "SM5XYZ de SK0MT >", -1},
        {2, nullptr, 0},
        {2, nullptr, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, termPromptCall(c.mode, c.line)) << c.mode << " " << (c.line ? c.line : "-");
    EXPECT_EQ((std::vector<std::string>{"SM5XYZ de SK0MT-6 12-Dec-2026 2359Z dxspider >", "SM5XYZ de SK0MT-6 >"}),
              g_dxfile);
}

// ------------------------------------------------------------ scroll-back

TEST_F(TermTest, LongLinesTakeTwoRecords)
{
    put_set(SetFile{.termType = 1, .port = 0, .bufPos = 254});
    ASSERT_EQ(1, term_init(1));
    inject(std::string(78, 'x') + "\r\n" + std::string(79, 'y') + "\r\nshort\r\n");
    key_check();
    EXPECT_EQ(std::string(78, 'x'), record(254));
    EXPECT_EQ("", record(255));
    EXPECT_EQ(std::string(78, 'y'), record(0));  // the ring wraps
    EXPECT_EQ("y", record(1));
    EXPECT_EQ("short", record(2));
    term_init(0);
    EXPECT_EQ(3, set_word(18));  // bufPos kept
}

TEST_F(TermTest, ViewsAndTheScrollIndicator)
{
    put_set(SetFile{.termType = 1, .port = 0});
    ASSERT_EQ(1, term_init(1));
    std::string lines;
    for (int i = 0; i < 40; ++i) {
        char b[16];
        std::snprintf(b, sizeof b, "line %02d\r\n", i);
        lines += b;
    }
    inject(lines);
    key_check();
    struct Step {
        uint16_t key;
        const char *top;     // first row of the window
        const char *bottom;  // last row
        int scroll_col;      // column of "SCROLL" on row 18, -1 none
    };
    const Step steps[] = {
        {KEY_END, "line 25", "", -1},
        {KEY_PGUP, "line 10", "line 25", 6},
        {KEY_PGUP, "", "line 10", 10},
        {KEY_PGDN, "line 10", "line 25", 6},
        {KEY_PGDN, "line 25", "", -1},
        {KEY_PGDN, "line 25", "", -1},
        {KEY_HOME, "", "", 66},
        {KEY_PGDN, "", "", 62},
        {KEY_END, "line 25", "", -1},
    };
    headless_set_clock_hook(capture_hook);
    for (const Step &st : steps)
        headless_keys({{st.key}, {0, 0, 1}});
    headless_key(KEY_ESC);
    EXPECT_EQ(1, term_loop(0));
    ASSERT_EQ(std::size(steps), g_snaps.size());
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].top, term_row(g_snaps[i], 0));
        EXPECT_EQ(steps[i].bottom, term_row(g_snaps[i], 15));
        const size_t at = g_snaps[i][18].find("SCROLL");
        EXPECT_EQ(steps[i].scroll_col, at == std::string::npos ? -1 : static_cast<int>(at));
    }
}

// ------------------------------------------------------------ keys and history

TEST_F(TermTest, KeyMemoriesAreSentAndEdited)
{
    put_set(SetFile{.termType = 1, .port = 2});
    std::string tkb;
    for (int i = 1; i <= 12; ++i)
        tkb += i == 11 ? std::string(70, 'M') + "\r\n" : "MEM" + std::to_string(i) + "\r\n";
    TempWorkDir::put("INTERNAL/TERM.TKB", tkb);
    ASSERT_EQ(1, term_init(1));
    loop_with({{KEY_F1}, {KEY_F12}, {KEY_F11}, {0, 0, 100}, {KEY_ESC}});
    EXPECT_EQ((std::vector<std::string>{"MEM1\r\n", "MEM12\r\n", std::string(60, 'M') + "\r\n"}),
              share_lines("INTERNAL/term.out"));
    EXPECT_NE(std::string::npos, g_screen.find("MEM12")) << g_screen;
    term_init(0);
    // The editor: memory 3 gets a new text, the file keeps all 12 lines.
    my.term_port = 1;
    headless_keys({{'E'}, {KEY_DOWN}, {KEY_DOWN}, {KEY_ENTER}});
    headless_type("CQ TEST");
    // The menu comes back on the memory edited last: one down is memory 4.
    headless_keys({{KEY_ENTER}, {KEY_DOWN}, {KEY_ENTER}});
    headless_type("QRV");
    headless_keys({{KEY_ENTER}});
    // Esc in the dialog keeps the memory.
    headless_keys({{KEY_ENTER}});
    headless_type("lost");
    headless_keys({{KEY_ESC}, {KEY_ESC}, {KEY_ESC}});
    term_setup(0);
    EXPECT_EQ(0, headless_keys_left());
    const std::string written = TempWorkDir::get("INTERNAL/TERM.TKB");
    EXPECT_EQ("MEM1\r\nMEM2\r\nCQ TEST\r\nQRV\r\nMEM5\r\nMEM6\r\nMEM7\r\nMEM8\r\nMEM9\r\nMEM10\r\n" + std::string(60, 'M') +
                  "\r\nMEM12\r\n",
              written);
}

TEST_F(TermTest, HistorySurvivesARestart)
{
    put_set(SetFile{.termType = 1, .port = 2});
    TempWorkDir::put("INTERNAL/TERM.BUF", std::string(100, 'h') + "\r\n");
    ASSERT_EQ(1, term_init(1));
    headless_type("first");
    headless_key(KEY_ENTER);
    headless_type("second  ");
    headless_keys({{KEY_ENTER}, {KEY_ESC}});
    EXPECT_EQ(1, term_loop(0));
    term_init(0);
    EXPECT_EQ(std::string(76, 'h') + "\r\nfirst\r\nsecond\r\n", TempWorkDir::get("INTERNAL/TERM.BUF"));
    // After a restart: Up, Up brings back "first", Enter sends it and makes it the newest.
    ASSERT_EQ(1, term_init(1));
    loop_with({{KEY_UP}, {KEY_UP}, {0, 0, 1}, {KEY_ENTER}, {KEY_UP}, {KEY_UP}, {KEY_UP}, {KEY_UP}, {KEY_DOWN},
               {KEY_ENTER}, {KEY_ESC}});
    EXPECT_NE(std::string::npos, g_screen.find("first")) << g_screen;
    term_init(0);
    // Up x4 from the new line: first, second, the long one, then below the
    // oldest: the new line; Down wraps to the oldest entry, which Enter sends.
    EXPECT_EQ("second\r\nfirst\r\n" + std::string(76, 'h') + "\r\n", TempWorkDir::get("INTERNAL/TERM.BUF"));
    EXPECT_EQ((std::vector<std::string>{"first\r\n", std::string(76, 'h') + "\r\n"}), share_lines("INTERNAL/term.out"));
}

// ------------------------------------------------------------ timers, files

TEST_F(TermTest, KeepAliveAfterFiveQuietMinutes)
{
    put_set(SetFile{.termType = 1, .port = 2, .keepAlive = 1});
    ASSERT_EQ(1, term_init(1));
    auto minute = [] {
        clock_test_advance_ms(61'000);
        checkTimer();
    };
    for (int i = 0; i < 4; ++i)
        minute();
    EXPECT_TRUE(share_lines("INTERNAL/term.out").empty());
    minute();
    EXPECT_EQ(std::vector<std::string>{"\r\n"}, share_lines("INTERNAL/term.out"));
    // Traffic starts the count again.
    for (int i = 0; i < 3; ++i)
        minute();
    ASSERT_EQ(0, term_send_eol("hello"));
    for (int i = 0; i < 4; ++i)
        minute();
    EXPECT_EQ(2u, share_lines("INTERNAL/term.out").size());
    minute();
    EXPECT_EQ((std::vector<std::string>{"\r\n", "hello\r\n", "\r\n"}), share_lines("INTERNAL/term.out"));
}

TEST_F(TermTest, UploadSendsTheFileLineByLine)
{
    put_set(SetFile{.termType = 1, .port = 2});
    ASSERT_EQ(1, term_init(11));
    TempWorkDir::put("UP/D_LOGG.TXT", "Report   \r\n\r\n" + std::string(120, 'r') + "\r\nlast");
    TempWorkDir::put("UP/OTHER.TXT", "not sent\r\n");
    EXPECT_EQ(5, term_send_file("UP\\", 5, 5));
    EXPECT_EQ((std::vector<std::string>{"Report\r\n", " \r\n", std::string(99, 'r') + "\r\n", std::string(21, 'r') + "\r\n",
                                        "last\r\n"}),
              share_lines("INTERNAL/term.out"));
    // Several files: a menu; Esc sends nothing.
    TempWorkDir::put("UP/SM5ABC.EDI", "[REG1TEST;1]\r\n");
    headless_key(KEY_ESC);
    EXPECT_EQ(0, term_send_file("UP\\", 5, 5));
    EXPECT_EQ(5u, share_lines("INTERNAL/term.out").size());
    // No file at all: nothing.
    EXPECT_EQ(0, term_send_file("EMPTY\\", 5, 5));
}

TEST_F(TermTest, CtrlPgUpUploadsAReportOfTheLastContest)
{
    LogfileRecord last{};
    std::snprintf(last.log_name, sizeof last.log_name, "%s", "SM5ABC");
    std::snprintf(last.contest_date, sizeof last.contest_date, "%s", "20261212");
    const auto use = logfile_to_bytes(last);
    TempWorkDir::put("INTERNAL/DORVEN.USE", std::string(reinterpret_cast<const char *>(use.data()), use.size()));
    TempWorkDir::put("SM5ABC.LOG/20261212.LOG/D_COMM.TXT", "Comments\r\n");
    put_set(SetFile{.termType = 1, .port = 2});
    ASSERT_EQ(1, term_init(11));
    // " Send file ": "Last.. contest", the one report file goes out.
    loop_with({{0x84E0, KS_CTRL}, {KEY_ENTER}, {0, 0, 1}, {KEY_ESC}}, 1);
    EXPECT_EQ(std::vector<std::string>{"Comments\r\n"}, share_lines("INTERNAL/term.out"));
    // In a contest run the key does nothing.
    term_init(0);
    ASSERT_EQ(1, term_init(1));
    loop_with({{0x84E0, KS_CTRL}, {KEY_ESC}});
    EXPECT_TRUE(share_lines("INTERNAL/term.out").empty());
}

TEST_F(TermTest, DownloadRecordsLinesUntilCtrlPgDn)
{
    put_set(SetFile{.termType = 1, .port = 0});
    ASSERT_EQ(1, term_init(11));
    inject("before\r\n");
    key_check();
    static int step;
    step = 0;
    headless_set_clock_hook([](int ms) {
        clock_test_advance_ms(ms);
        ++step;
        if (step == 1)
            inject("one\r\ntwo\r\n");
        else if (step == 3)
            g_screen = headless_screen();
    });
    headless_keys({{KEY_CTRL_PGDN, KS_CTRL}});
    headless_type("CAP1");
    headless_keys({{KEY_ENTER}, {0, 0, 100}, {0, 0, 100}, {0, 0, 100}, {KEY_CTRL_PGDN, KS_CTRL}});
    headless_keys({{0, 0, 100}, {KEY_ESC}});
    g_in_wait = nullptr;
    EXPECT_EQ(1, term_loop(1));
    EXPECT_NE(std::string::npos, g_screen.find("Download to: CAP1.TXT")) << g_screen;
    EXPECT_NE(std::string::npos, g_screen.find("Upload [Ctrl-PgUp], Download [Ctrl-PgDn]"));
    inject("after\r\n");
    key_check();
    EXPECT_EQ("one\r\ntwo\r\n", TempWorkDir::get("DOWNLOAD/CAP1.TXT"));
    kit_flush();
    EXPECT_EQ(std::string::npos, headless_screen().find("Download to:"));
}

// ------------------------------------------------------------ settings and ports

TEST_F(TermTest, PortValuesAreExchangedInTermSet)
{
    // 2 in the file is FILE: the exchange files are made.
    put_set(SetFile{.termType = 1, .port = 2});
    ASSERT_EQ(1, term_init(1));
    EXPECT_TRUE(fs_exists("internal\\term.out"));
    term_init(0);
    EXPECT_EQ(2, set_word(2));
    // 4 in the file is COM3 (here the same line as COM1).
    put_set(SetFile{.termType = 1, .port = 4});
    ASSERT_EQ(1, term_init(1));
    ASSERT_EQ(0, term_send_eol("on COM3"));
    EXPECT_EQ("on COM3\r\n", far_read_until("\r\n"));
    term_init(0);
    EXPECT_EQ(4, set_word(2));
    // 3 in the file is "no connection": the terminal runs, nothing is sent.
    put_set(SetFile{.termType = 1, .port = 3});
    ASSERT_EQ(1, term_init(1));
    EXPECT_EQ(-1, term_send_eol("nowhere"));
    term_init(0);
    EXPECT_EQ(3, set_word(2));
    // 6 is the TCP link and is stored as it is.
    put_set(SetFile{.termType = 0, .port = 6});
    EXPECT_EQ(0, term_init(1));
    term_init(0);
    EXPECT_EQ(6, set_word(2));
}

TEST_F(TermTest, ChoosingCom3InTheMenuStoresFour)
{
    put_set(SetFile{.termType = 1, .port = 0});
    headless_keys({{'S'}, {'P'}, {'C'}, {KEY_ESC}, {KEY_ESC}});
    term_setup(0);
    EXPECT_EQ(4, set_word(2));
    EXPECT_EQ(1, my.term_port);
}

TEST_F(TermTest, OutOfRangeSettingsAreReset)
{
    put_set(SetFile{.termType = 1, .port = 2, .speed = 9, .dataBits = -1, .parity = 5, .stopBits = 3,
                    .handshake = 7, .eol = 2, .bufPos = 300, .keepAlive = 2});
    ASSERT_EQ(1, term_init(1));
    ASSERT_EQ(0, term_send_eol("x"));
    EXPECT_EQ(std::vector<std::string>{"x\r\n"}, share_lines("INTERNAL/term.out"));  // eol 0: CR LF
    term_init(0);
    for (int off = 4; off <= 20; off += 2)
        EXPECT_EQ(0, set_word(off)) << off;
    // termType and port out of range: the terminal stays off.
    put_set(SetFile{.termType = 9, .port = 2});
    EXPECT_EQ(0, term_init(1));
    put_set(SetFile{.termType = 1, .port = 40});
    ASSERT_EQ(1, term_init(1));  // port 40 -> COM1
    ASSERT_EQ(0, term_send_eol("com1"));
    EXPECT_EQ("com1\r\n", far_read_until("\r\n"));
}

TEST_F(TermTest, TheRigControlPortIsLeft)
{
    setup_win_msg(1);
    my.ci_port = 1;
    put_set(SetFile{.termType = 1, .port = 0});
    EXPECT_EQ(0, term_init(1));
    term_init(0);
    EXPECT_EQ(1, set_word(2));  // COM2
    EXPECT_EQ(0, set_word(0));  // off
    // Choosing the reserved port in the setup moves it again, with a message.
    my.ci_port = 2;
    put_set(SetFile{.termType = 1, .port = 0});
    headless_keys({{'S'}, {'P'}, {'B'}, {KEY_ESC}, {KEY_ESC}});
    term_setup(0);
    EXPECT_EQ(0, set_word(2));
    EXPECT_EQ(0, set_word(0));
    EXPECT_EQ(0, my.term_port);
    kit_flush();
    EXPECT_NE(std::string::npos, headless_screen().find("Change COM-port (see CI-port!).")) << headless_screen();
    setup_win_msg(0);
}

TEST_F(TermTest, AFullKeyChainClosesThePortAgain)
{
    put_set(SetFile{.termType = 1, .port = 0});
    static void (*const noop)() = [] {};
    for (int i = 0; i < KEY_CHAIN_SLOTS; ++i)
        key_state.normal_chain[i] = noop;
    EXPECT_EQ(0, term_init(1));
    EXPECT_EQ(0, openSerial(0, 9600, 0, 8, 1, 0, nullptr));  // the port was closed again
    EXPECT_EQ(0, closeSerial(0));
    key_reset();
    static int (*const prio)(uint16_t, int) = [](uint16_t, int) { return 0; };
    for (int i = 0; i < KEY_CHAIN_SLOTS; ++i)
        key_state.prio_chain[i] = prio;
    EXPECT_EQ(0, term_init(1));
    EXPECT_EQ(0, openSerial(0, 9600, 0, 8, 1, 0, nullptr));
    EXPECT_EQ(0, closeSerial(0));
    for (auto fn : key_state.normal_chain)
        EXPECT_EQ(nullptr, fn);
    key_reset();
    // Room again: the terminal starts.
    EXPECT_EQ(1, term_init(1));
}

TEST_F(TermTest, SerialOffStartsNothing)
{
    my.serial_allowed = 0;
    put_set(SetFile{.termType = 3, .port = 2});
    EXPECT_EQ(3, term_init(1));
    EXPECT_FALSE(fs_exists("internal\\term.out"));
    EXPECT_EQ(0, term_init(0));
}

TEST_F(TermTest, ExchangeFileLink)
{
    my.common_dir = "SHARED\\";
    TempWorkDir::put("SHARED/term.in", "old line\n");
    put_set(SetFile{.termType = 2, .port = 2});
    ASSERT_EQ(2, term_init(1));
    EXPECT_EQ(0, term_send_eol("D*MSG;SM5ABC;hello"));
    EXPECT_EQ(std::vector<std::string>{"D*MSG;SM5ABC;hello\r\n"}, share_lines("SHARED/term.out"));
    std::string in = TempWorkDir::get("SHARED/term.in");
    in += "D*QSO;OH1XX;1\r\x01\n";
    in += std::string("\x1b[2Jcleared\a%s\x7f\r\x01\n");
    TempWorkDir::put("SHARED/term.in", in);
    for (int i = 0; i < 3; ++i) {
        clock_test_advance_ms(1100);
        checkTimer();
    }
    EXPECT_EQ((std::vector<std::string>{"D*QSO;OH1XX;1", "\x1b[2Jcleared\a%s\x7f"}), g_net);
    EXPECT_EQ("D*QSO;OH1XX;1", record(0));
    loop_with({{0, 0, 1}, {KEY_ESC}});
    ASSERT_EQ(1u, g_snaps.size());
    EXPECT_EQ(0, control_cells(g_snaps[0]));
    EXPECT_NE(std::string::npos, g_screen.find("[2Jcleared%s"));
    EXPECT_EQ(std::string::npos, g_screen.find("old line"));
}

} // namespace
