// The terminal over its TCP link, against a DX cluster server of the test's
// own on 127.0.0.1: the automatic login, lines in both directions, telnet
// option requests, spots and talk in a contest run, a lost connection and
// the reconnect on the fake clock, the stop, and the setup menus that
// choose the link.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/config.h"
#include "model/settings.h"
#include "input/keys.h"
#include "net/dxclust.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "serial/serial.h"
#include "serial/tcplink.h"
#include "serial/term.h"
#include "tests/serial/term_fixture.h"
#include "tests/support/headless_screen.h"
#include "tests/support/log_contest.h"
#include "tests/support/tcp_test_server.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace tcp_test;

constexpr time_t NOW = 1714824000;  // 4 May 2024 12:00 UTC, the sample contest's day
constexpr uint16_t KEY_F1 = 0x3B00;
constexpr int RECORD = 88;
constexpr uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;

// TERM.SET as the file holds it: the terminal type on the TCP link (6).
void put_term_set(int termType, int port = TERM_PORT_TCP, int eol = 0)
{
    std::string b(38, '\0');
    b[0] = static_cast<char>(termType);
    b[2] = static_cast<char>(port);
    b[14] = static_cast<char>(eol);
    TempWorkDir::put("INTERNAL/TERM.SET", b);
}

void put_tcp_set(uint16_t port, const char *host = "127.0.0.1")
{
    TempWorkDir::put("INTERNAL/TERMTCP.SET", std::string("HOST=") + host + "\r\nPORT=" + std::to_string(port) + "\r\n");
}

// The texts of the scroll-back records written so far (a fresh file's
// records hold a single blank), oldest first.
std::vector<std::string> records()
{
    std::vector<std::string> out;
    const std::string b = TempWorkDir::get("INTERNAL/TERMBUFF.TXT");
    for (size_t at = 0; at + RECORD <= b.size(); at += RECORD) {
        std::string r(b.c_str() + at);
        if (r == " ")
            break;
        out.push_back(r);
    }
    return out;
}

bool no_link_shown()
{
    kit_flush();
    return headless_line(24).find(" NO LINK ") != std::string::npos;
}

// The text rows of the terminal window in a snapshot, trailing blanks removed.
std::vector<std::string> term_rows(const std::vector<std::string> &snap)
{
    std::vector<std::string> rows;
    for (int r = 2; r < 18; ++r) {
        std::string s = snap[static_cast<size_t>(r)].substr(1, 78);
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        rows.push_back(s);
    }
    return rows;
}

// n rows of the window from the first one that reads `first` (none when no row does).
std::vector<std::string> rows_from(const std::vector<std::string> &snap, const std::string &first, size_t n)
{
    const std::vector<std::string> rows = term_rows(snap);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == first)
            return std::vector<std::string>(rows.begin() + static_cast<long>(i),
                                            rows.begin() + static_cast<long>(std::min(rows.size(), i + n)));
    return {};
}

// The common part of the fixtures: the terminal on its TCP link to the server.
class TcpTerminal {
protected:
    // Starts the terminal (its type returned) and takes the connection; the
    // "*** Connected" line marks it up.
    int start(int how = 1)
    {
        const int type = term_init(how);
        if (type == 0)
            return 0;
        EXPECT_TRUE(server_.accept_client());
        EXPECT_TRUE(pump_until_record("*** Connected"));
        return type;
    }
    // Runs the receive pass until cond holds (bounded).
    template <class Cond> static bool pump(Cond cond)
    {
        return wait_for([&] {
            key_check();
            return cond();
        });
    }
    static bool pump_until_record(const std::string &text)
    {
        return pump([&] {
            const auto r = records();
            return std::find(r.begin(), r.end(), text) != r.end();
        });
    }
    // Runs the receive pass until the server has received `until`; all it received.
    std::string pump_until_sent(const std::string &until)
    {
        std::string got;
        pump([&] {
            const Bytes b = server_.take();
            got.append(b.begin(), b.end());
            return got.find(until) != std::string::npos;
        });
        return got;
    }
    void send(const std::string &text) { server_.send_bytes(bytes_of(text)); }

    TestServer server_;
};

class TermTcpTest : public ::testing::Test, public TcpTerminal {
protected:
    void SetUp() override
    {
        headless_screen_start(NOW);
        term_fresh();
        ASSERT_TRUE(server_.listen_on());
        put_term_set(1);
        put_tcp_set(server_.port());
    }
    void TearDown() override
    {
        term_init(0);
        headless_set_clock_hook(nullptr);
        headless_screen_stop();
        settings_reset();
    }
    static void loop_with(std::initializer_list<ScriptKey> keys)
    {
        headless_set_clock_hook(capture_hook);
        headless_keys(keys);
        EXPECT_EQ(1, term_loop(0));
        EXPECT_EQ(0, headless_keys_left());
        headless_set_clock_hook(nullptr);
    }

    TempWorkDir dir_;
};

// ------------------------------------------------------------ login

TEST_F(TermTcpTest, LoginIsAnsweredOnceWithTheLTextAndTheLineEnd)
{
    struct Case {
        const char *what;
        int eol;
        const char *text;
        std::string answer;
    };
    const Case cases[] = {
        {"-L text, CR LF", 0, "GUEST", "GUEST\r\n"},
        {"-L text, CR", 1, "SM5ABC-2", "SM5ABC-2\r"},
        {"-L empty: the own call", 0, "", "SM5ABC\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        put_term_set(1, TERM_PORT_TCP, c.eol);
        my.has_login_text = true;
        my.login_text = c.text;
        ASSERT_EQ(1, start());
        send("Welcome to the test node\r\nlogin: ");  // no line end after the request
        EXPECT_EQ(c.answer, pump_until_sent(c.answer));
        // A second request on the same connection is not answered.
        send("\r\nlogin:\r\n");
        EXPECT_TRUE(pump_until_record("login:"));
        ASSERT_EQ(0, term_send_eol("END"));
        const std::string end = c.eol ? "END\r" : "END\r\n";
        EXPECT_EQ(end, pump_until_sent(end));
        const auto r = records();
        EXPECT_NE(r.end(), std::find(r.begin(), r.end(), "Welcome to the test node"));
        term_init(0);
        server_.drop_client();
    }
}

// ------------------------------------------------------------ lines

TEST_F(TermTcpTest, ServerLinesReachTheScrollBackAndTheWindowAndTypedLinesTheServer)
{
    TempWorkDir::put("INTERNAL/TERM.TKB", "SH/WWV\r\n");
    ASSERT_EQ(1, start());
    // CR LF, LF alone, CR alone and CR LF again.
    send("one\r\ntwo\nthree\rfour\r\n");
    ASSERT_TRUE(pump_until_record("four"));
    EXPECT_EQ((std::vector<std::string>{"*** Connected", "one", "two", "three", "four"}), records());
    // A line that arrives while the window is open shows at once.
    g_in_wait = [this] {
        send("live line\r\n");
        wait_for([] { return serial_room(SERIAL_TCP) <= 1023 - 11; });
    };
    headless_set_clock_hook(capture_hook);
    headless_keys({{0, 0, 1000}});
    headless_type("SH/DX 5");
    headless_keys({{KEY_ENTER}, {KEY_F1}, {KEY_ESC}});
    EXPECT_EQ(1, term_loop(0));
    EXPECT_EQ(0, headless_keys_left());
    ASSERT_GE(g_snaps.size(), 2u);  // the wait passes in several idle waits
    EXPECT_EQ((std::vector<std::string>{"*** Connected", "one", "two", "three", "four"}),
              rows_from(g_snaps[0], "*** Connected", 5));
    EXPECT_EQ((std::vector<std::string>{"four", "live line"}), rows_from(g_snaps.back(), "four", 2));
    EXPECT_EQ("live line", records().back());
    EXPECT_EQ("SH/DX 5\r\nSH/WWV\r\n", pump_until_sent("SH/WWV\r\n"));
}

TEST_F(TermTcpTest, OptionRequestsAreStrippedAndRefused)
{
    ASSERT_EQ(1, start());
    const Bytes incoming = {'A', IAC, DO,  1,  'B', IAC, WILL, 3,   'C', IAC, SB, 24,
                            1,   IAC, SE,  'D', IAC, IAC, 'E', '\r', '\n'};
    server_.send_bytes(incoming);
    ASSERT_TRUE(pump_until_record("ABCD\xFF" "E"));  // the escaped IAC is one data byte
    EXPECT_EQ((std::vector<std::string>{"*** Connected", "ABCD\xFF" "E"}), records());
    std::string refusals;
    ASSERT_TRUE(wait_for([&] {
        const Bytes b = server_.take();
        refusals.append(b.begin(), b.end());
        return refusals.size() >= 6;
    }));
    EXPECT_EQ(std::string({char(IAC), char(WONT), 1, char(IAC), char(DONT), 3}), refusals);
    loop_with({{0, 0, 1}, {KEY_ESC}});
    ASSERT_EQ(1u, g_snaps.size());
    EXPECT_EQ((std::vector<std::string>{"*** Connected", "ABCD\xFF" "E"}), rows_from(g_snaps[0], "*** Connected", 2));
}

TEST_F(TermTcpTest, ADataByteFFReachesTheNodeAsOneDataByte)
{
    ASSERT_EQ(1, start());
    ASSERT_EQ(0, term_send_eol("73 \xFF" "A"));
    EXPECT_EQ("73 \xFF\xFF" "A\r\n", pump_until_sent("\r\n"));
    ASSERT_EQ(0, charSerial(SERIAL_TCP, 0xFF, 0));
    ASSERT_EQ(0, term_send_eol("B"));
    EXPECT_EQ("\xFF\xFF" "B\r\n", pump_until_sent("\r\n"));
}

// ------------------------------------------------------------ lost connection

TEST_F(TermTcpTest, ALostConnectionIsShownAndRetriedAfterThirtySeconds)
{
    my.has_login_text = true;
    my.login_text = "GUEST";
    ASSERT_EQ(1, start());
    send("login: ");
    EXPECT_EQ("GUEST\r\n", pump_until_sent("GUEST\r\n"));
    // The node's last words, then it goes away altogether.
    send("73, bye\r\n");
    server_.drop_client();
    server_.stop_listening();
    ASSERT_TRUE(wait_for([] { return tcp_link_poll() == 0; }));
    key_check();
    ASSERT_TRUE(pump_until_record("*** Connection closed, retrying"));
    EXPECT_EQ((std::vector<std::string>{"*** Connected", "73, bye", "*** Connection closed, retrying"}), records());
    EXPECT_TRUE(no_link_shown());
    // Listening again on the same port: nothing happens before 30 seconds.
    ASSERT_TRUE(server_.listen_on(server_.port()));
    clock_test_advance_ms(TCP_RETRY_MS - 100);
    key_check();
    EXPECT_FALSE(server_.pending(100));
    clock_test_advance_ms(100);
    key_check();
    ASSERT_TRUE(server_.accept_client());
    ASSERT_TRUE(pump([] { return records().back() == "*** Connected"; }));
    EXPECT_FALSE(no_link_shown());
    send("Welcome back\r\nlogin: ");
    EXPECT_EQ("GUEST\r\n", pump_until_sent("GUEST\r\n"));
    loop_with({{0, 0, 1}, {KEY_ESC}});
    ASSERT_EQ(1u, g_snaps.size());
    // On the screen the answered request stays in front of what follows it.
    EXPECT_EQ((std::vector<std::string>{"*** Connected", "login: 73, bye", "*** Connection closed, retrying",
                                        "*** Connected", "Welcome back", "login:"}),
              rows_from(g_snaps[0], "*** Connected", 6));
}

TEST_F(TermTcpTest, StoppingTheTerminalClosesTheLinkAndJoinsItsReader)
{
    const int threads = thread_count();
    ASSERT_EQ(1, start());
    send("left unread");
    ASSERT_TRUE(wait_for([] { return serial_room(SERIAL_TCP) < 1023; }));
    EXPECT_EQ(threads + 1, thread_count());
    EXPECT_EQ(0, term_init(0));
    EXPECT_EQ(threads, thread_count());
    EXPECT_EQ(-1, tcp_link_poll());
    EXPECT_EQ(-1, getSerial(SERIAL_TCP));
    EXPECT_EQ(-1, term_send_eol("gone"));
    EXPECT_EQ(6, set_word(2));
}

// ------------------------------------------------------------ setup menus

TEST_F(TermTcpTest, TheSetupMenusChooseTheLinkAndItsServer)
{
    put_term_set(1, 0);  // COM1
    TempWorkDir::put("INTERNAL/TERMTCP.SET", "");
    // " TCP connection ": host and port of the test's server.
    headless_type("Ch");
    headless_type("localhost");
    headless_key(KEY_ENTER);
    headless_type("p");
    headless_type(std::to_string(server_.port()));
    headless_keys({{KEY_ENTER}, {KEY_ESC}});
    // " Communication setup ": COM1 -> the sixth line "TCP".
    headless_type("Sp");
    headless_keys({{KEY_DOWN}, {KEY_DOWN}, {KEY_DOWN}, {KEY_DOWN}, {KEY_DOWN}, {KEY_ENTER}, {KEY_ESC}});
    headless_key(KEY_ESC);
    term_setup(0);
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_EQ(6, set_word(2));
    EXPECT_EQ(1, my.term_port);
    EXPECT_EQ("HOST=localhost\r\nPORT=" + std::to_string(server_.port()) + "\r\n",
              TempWorkDir::get("INTERNAL/TERMTCP.SET"));
    // The terminal then runs on that link.
    ASSERT_EQ(1, start());
    ASSERT_EQ(0, term_send_eol("hello"));
    EXPECT_EQ("hello\r\n", pump_until_sent("hello\r\n"));
}

// ------------------------------------------------------------ contest run

class TermTcpContest : public ::testing::Test, public TcpTerminal {
protected:
    void SetUp() override
    {
        headless_screen_start(NOW);
        run_.emplace();
        key_poll_setup(0x2C1A);  // the pop-ups of the contest run
        term_reset();
        dx_reset();
        my.serial_allowed = 1;
        my.term_port = 3;
        std::strcpy(station.call, "SM5ABC");
        ASSERT_TRUE(server_.listen_on());
        put_term_set(3);
        put_tcp_set(server_.port());
    }
    void TearDown() override
    {
        term_init(0);
        dx_reset();
        run_.reset();
        headless_screen_stop();
    }
    std::optional<LogContest> run_;
};

TEST_F(TermTcpContest, SpotsReachDxInfoAndTalkReachesTheServer)
{
    const std::string spot = "DX de SP7XYZ:   144300.0  OK1ABC       JO70 tnx QSO                   1234Z KO02";
    ASSERT_EQ(3, start());
    send(spot + "\r\n");
    const auto cluster_file = [] { return TempWorkDir::get("SM5ABC.LOG/20240504.LOG/DX_CLUST.TXT"); };
    ASSERT_TRUE(pump([&] { return !cluster_file().empty(); }));
    EXPECT_EQ(spot + "\r\n", cluster_file());
    kit_flush();
    EXPECT_NE(std::string::npos, headless_line(3).find(" DX info ")) << headless_screen();
    EXPECT_NE(std::string::npos, headless_line(12).find("1234  OK1ABC          144300.0")) << headless_screen();

    ASSERT_EQ(0, dx_talk_dx(0, "OK1ABC", "tnx QSO, 73"));
    EXPECT_EQ("TALK OK1ABC tnx QSO, 73\r\n", pump_until_sent("\r\n"));
    EXPECT_EQ(spot + "\r\nTALK OK1ABC tnx QSO, 73\r\n", cluster_file());
}

} // namespace
