/*
 * Checks the TCP link that serves the SERIAL_TCP slot of the serial API, against a TestServer on
 * the loopback. connect_to opens the link, accepts on the server and polls until tcp_link_poll
 * reports 1 (connected); 0 means open but not connected and -1 means no link. Server bytes then
 * come out of the same ring getSerial reads, and charSerial and stringSerial send to the server.
 * The tests cover telnet options being refused and stripped even when cut across reads, a flood of
 * options answered once per option, a send queue that never waits and drops only whole chatter
 * blocks, the NO LINK indicator with its timed retry driven by clock_test_advance_ms, the
 * TERMTCP.SET file with host checks, and the dialogs driven by queued keys.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "input/keys.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "serial/serial.h"
#include "serial/tcplink.h"
#include "tests/support/headless_screen.h"
#include "tests/support/tcp_test_server.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace tcp_test;

// Collects n bytes from the TCP slot's ring (bounded wait).
Bytes ring_read(size_t n)
{
    // Same bounded drain as for the COM ports, but on the TCP slot.
    Bytes got;
    wait_for([&] {
        for (int b; got.size() < n && (b = getSerial(SERIAL_TCP)) != -1;)
            got.push_back(static_cast<uint8_t>(b));
        return got.size() >= n;
    });
    return got;
}

bool no_link_shown()
{
    kit_flush();
    return headless_line(24).find(" NO LINK ") != std::string::npos;
}

TcpSetup setup_for(uint16_t port, const char *host = "127.0.0.1")
{
    TcpSetup s;
    // snprintf cuts a host that is too long to the size of the field and always ends it with a
    // NUL; all other fields keep their TcpSetup defaults.
    std::snprintf(s.host, sizeof s.host, "%s", host);
    s.port = port;
    return s;
}

class TcpLinkTest : public ::testing::Test {
protected:
    void SetUp() override { headless_screen_start(1'000'000'000); }
    void TearDown() override
    {
        tcp_link_close();
        headless_set_clock_hook(nullptr);
        headless_screen_stop();
    }

    // Opens the link to the server and waits until it is connected.
    void connect_to(TestServer &server)
    {
        const TcpSetup s = setup_for(server.port());
        // tcp_link_open returns before the connection exists; only the server's accept and a poll
        // result of 1 prove the link is up.
        ASSERT_EQ(0, tcp_link_open(&s));
        ASSERT_TRUE(server.accept_client());
        ASSERT_TRUE(wait_for([] { return tcp_link_poll() == 1; }));
    }

    TempWorkDir dir_;
};

TEST_F(TcpLinkTest, LinesArriveInOrderAndSendsReachTheServer)
{
    TestServer server;
    ASSERT_TRUE(server.listen_on());
    connect_to(server);
    EXPECT_FALSE(no_link_shown());

    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += "DX de SM5ABC:    144300.0  OH2XYZ       KP20 line " + std::to_string(i) + "\r\n";
    server.send_bytes(bytes_of(lines));
    // 40 lines sent in one piece must come out byte for byte, with nothing held and nothing left
    // over.
    EXPECT_EQ(bytes_of(lines), ring_read(lines.size()));
    EXPECT_EQ(-1, getSerial(SERIAL_TCP));
    EXPECT_EQ(0, serial_held(SERIAL_TCP));

    EXPECT_EQ(0, stringSerial(SERIAL_TCP, "SH/DX 10\r\n", 0));
    EXPECT_EQ(0, charSerial(SERIAL_TCP, 'B', 1));  // no XON/XOFF on the link: nothing waits
    EXPECT_EQ(0, stringSerial(SERIAL_TCP, "YE\r", 1));
    // 10 + 1 + 3 = 14 bytes arrive in send order, whatever the last argument of each call was.
    EXPECT_EQ(bytes_of("SH/DX 10\r\nBYE\r"), server.receive(14));
}

TEST_F(TcpLinkTest, EscapedFFArrivesAsOneDataByte)
{
    TestServer server;
    ASSERT_TRUE(server.listen_on());
    connect_to(server);
    // IAC IAC is an escaped 0xFF: the 11 bytes sent give 8 data bytes, and four FF in a row give
    // two.
    server.send_bytes({'a', 0xFF, 0xFF, 'b', 0xFF, 0xFF, 0xFF, 0xFF, 'c', 0x13, 'd'});
    EXPECT_EQ((Bytes{'a', 0xFF, 'b', 0xFF, 0xFF, 'c', 0x13, 'd'}), ring_read(8));
    EXPECT_EQ(0, serial_held(SERIAL_TCP));  // XOFF is only data on the link
    // Nothing was answered: the next bytes the server sees are the program's own.
    EXPECT_EQ(0, stringSerial(SERIAL_TCP, "Z", 0));
    EXPECT_EQ(bytes_of("Z"), server.receive(1));
}

TEST_F(TcpLinkTest, OptionRequestsAreRefusedAndNeverReachTheRing)
{
    // Telnet command bytes, named so the pieces below read as protocol.
    constexpr uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240, NOP = 241;
    TestServer server;
    ASSERT_TRUE(server.listen_on());
    connect_to(server);
    // Sent in pieces that cut the sequences, as a slow line may deliver them.
    const std::vector<Bytes> pieces = {
        {'A', IAC, DO, 24},          // terminal type: refused with WONT
        {'B', IAC},                  // WILL ECHO cut after IAC
        {WILL, 1, 'C'},              // refused with DONT
        {IAC, DONT, 31, IAC, WONT, 3, 'D'},  // already so: no answer
        {IAC, SB, 24, 1, IAC, SE, 'E'},      // a subnegotiation is skipped
        {IAC, SB, 31, 0, 80, IAC, IAC, 0, 24, IAC},  // an escaped IAC inside it
        {SE, 'F', IAC, NOP, 'G'},
    };
    for (const Bytes &p : pieces) {
        server.send_bytes(p);
        // The pause makes each piece arrive in a separate read, so the link has to keep the state
        // of a cut sequence between reads.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(bytes_of("ABCDEFG"), ring_read(7));
    // Each answer went out before the bytes after its request were stored;
    // the program's own send comes after them.
    EXPECT_EQ(0, stringSerial(SERIAL_TCP, "Z", 0));
    // DO 24 gets WONT 24 and WILL 1 gets DONT 1; DONT 31 and WONT 3 ask for what is already the
    // case, so they get no answer.
    EXPECT_EQ((Bytes{IAC, WONT, 24, IAC, DONT, 1, 'Z'}), server.receive(7));
}

// Latin-1 text can hold the bytes of IAC SB: such a "subnegotiation" ends
// at a line end or after 256 bytes, and what follows is text again.
TEST_F(TcpLinkTest, StraySubnegotiationBytesEndAtALineEndOrAfter256Bytes)
{
    constexpr uint8_t IAC = 255, SB = 250, SE = 240;
    struct Case {
        const char *what;
        Bytes sent;
        std::string text;
    };
    // 'a', IAC SB, 256 bytes of 'x', then "TEXT\r\n": the 256 bytes are skipped and the text after
    // them is stored, giving "aTEXT\r\n".
    Bytes long_sub = {'a', IAC, SB};
    long_sub.insert(long_sub.end(), 256, 'x');
    for (char c : std::string("TEXT\r\n"))
        long_sub.push_back(static_cast<uint8_t>(c));
    // After the 256 skipped bytes, IAC IAC is read as an escaped 0xFF again, so "b", 0xFF, "Z",
    // CR, LF are stored.
    Bytes long_iac = {'b', IAC, SB};
    long_iac.insert(long_iac.end(), 256, 'y');
    for (uint8_t c : {IAC, IAC, uint8_t('Z'), uint8_t('\r'), uint8_t('\n')})
        long_iac.push_back(c);
    const Case cases[] = {
        {"Latin-1 text cut by CR LF", bytes_of("price 10 \xff\xfa euro\r\nnext line\r\n"), "price 10 \r\nnext line\r\n"},
        {"cut by a lone LF", bytes_of("x\xff\xfa\x18\nafter\r\n"), "x\nafter\r\n"},
        {"256 bytes, then text", long_sub, "aTEXT\r\n"},
        {"256 bytes, then an escaped FF", long_iac, "b\xffZ\r\n"},
        {"a real one is still skipped", {IAC, SB, 24, 1, IAC, SE, 'o', 'k', '\r', '\n'}, "ok\r\n"},
    };
    TestServer server;
    ASSERT_TRUE(server.listen_on());
    connect_to(server);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        server.send_bytes(c.sent);
        EXPECT_EQ(bytes_of(c.text), ring_read(c.text.size()));
    }
    // Nothing skipped leaks into the ring after the expected text.
    EXPECT_EQ(-1, getSerial(SERIAL_TCP));
}

// A sane node asks a few times and each request is answered; a node that
// asks hundreds of times a second is answered once per option.
TEST_F(TcpLinkTest, AFloodOfOptionRequestsIsAnsweredOncePerOption)
{
    constexpr uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251;
    TestServer server;
    ASSERT_TRUE(server.listen_on());
    connect_to(server);
    // Before any flood, each request gets its own answer, even DO 1 asked twice.
    server.send_bytes({IAC, DO, 1, IAC, DO, 1, IAC, WILL, 3});
    EXPECT_EQ((Bytes{IAC, WONT, 1, IAC, WONT, 1, IAC, DONT, 3}), server.receive(9));

    Bytes flood;
    // 3000 rounds of DO 1 and WILL 3 are 6000 requests, followed by a new option, DO 24, and the
    // text "end".
    for (int i = 0; i < 3000; ++i)
        for (uint8_t b : {IAC, DO, uint8_t(1), IAC, WILL, uint8_t(3)})
            flood.push_back(b);
    for (uint8_t b : {IAC, DO, uint8_t(24), uint8_t('e'), uint8_t('n'), uint8_t('d')})
        flood.push_back(b);
    server.send_bytes(flood);
    EXPECT_EQ(bytes_of("end"), ring_read(3));  // the flood itself never reaches the ring
    EXPECT_EQ(0, stringSerial(SERIAL_TCP, "Z", 0));
    Bytes answers;
    ASSERT_TRUE(wait_for([&] {
        const Bytes b = server.take();
        answers.insert(answers.end(), b.begin(), b.end());
        return !answers.empty() && answers.back() == 'Z';
    }));
    // Each answer is 3 bytes and the trailing 'Z' is one more, so the size leaves remainder 1 when
    // divided by 3.
    ASSERT_EQ(1u, answers.size() % 3);
    const size_t count = answers.size() / 3;
    // At most 110 answers for 6000 requests shows the flood is being limited, not answered one for
    // one.
    EXPECT_LE(count, 110u) << "answers to a flood of 6000 requests";
    const Bytes last(answers.end() - 4, answers.end());
    EXPECT_EQ((Bytes{IAC, WONT, 24, 'Z'}), last);  // a new option is still answered
}

// A node that stops reading: sends never wait; the oldest chatter gives
// way (counted) when the send queue is full, the operator's lines never.
TEST_F(TcpLinkTest, SendsToANodeThatStoppedReadingNeverWait)
{
    TestServer server;
    ASSERT_TRUE(server.listen_on(0, 4096));
    connect_to(server);
    const uint64_t dropped_before = tcp_link_dropped();
    // Every chatter line has the same length, so the dropped byte count can be checked for whole
    // lines.
    const std::string chatter = "D*QSO;SM5ABC;20240504;1200;144M;SSB;OH2XYZ;KP20LE;" + std::string(50, '.') + "\r\n";
    using Clock = std::chrono::steady_clock;
    Clock::duration longest{};
    int sends = 0;
    // Sends until more than ten lines' worth of bytes were dropped; the cap of 200000 ends the
    // loop if nothing is ever dropped.
    for (; sends < 200000; ++sends) {
        const auto t0 = Clock::now();
        ASSERT_EQ(0, stringSerial(SERIAL_TCP, chatter.c_str(), 0));
        longest = std::max(longest, Clock::now() - t0);
        if (tcp_link_dropped() > dropped_before + 10 * chatter.size())
            break;
    }
    EXPECT_LT(sends, 200000) << "nothing was dropped";
    // Before, each send waited up to 2 s for room; now none waits (generous for a loaded machine).
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count(), 100);
    // tcp_link_dropped counts bytes; a multiple of the line length means no line was cut.
    EXPECT_EQ(0u, (tcp_link_dropped() - dropped_before) % chatter.size());  // whole blocks only
    // Sends made between tcp_link_typed(1) and tcp_link_typed(0) are operator lines, which are
    // never dropped; the 1000 chatter lines after it force more drops while the typed line waits
    // in the queue.
    tcp_link_typed(1);
    ASSERT_EQ(0, stringSerial(SERIAL_TCP, "TYPED LINE\r\n", 0));
    tcp_link_typed(0);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(0, stringSerial(SERIAL_TCP, chatter.c_str(), 0));
    tcp_link_typed(1);
    ASSERT_EQ(0, stringSerial(SERIAL_TCP, "END\r\n", 0));
    tcp_link_typed(0);

    // The node reads again: whole chatter lines, and the typed lines once.
    std::string got;
    // The server reads until END arrives; because END is also a typed line, it must get through.
    ASSERT_TRUE(wait_for([&] {
        const Bytes b = server.take();
        got.append(b.begin(), b.end());
        return got.size() >= 5 && got.compare(got.size() - 5, 5, "END\r\n") == 0;
    }));
    // The typed line arrives exactly once: not lost, and not sent twice.
    EXPECT_EQ(std::string::npos, got.find("TYPED LINE\r\n", got.find("TYPED LINE\r\n") + 1));
    EXPECT_NE(std::string::npos, got.find("TYPED LINE\r\n"));
    size_t lines = 0;
    // Every line received is whole; a partly dropped block would fail the match.
    for (size_t at = 0; at < got.size();) {
        const size_t end = got.find("\r\n", at);
        ASSERT_NE(std::string::npos, end);
        const std::string line = got.substr(at, end + 2 - at);
        ASSERT_TRUE(line == chatter || line == "TYPED LINE\r\n" || line == "END\r\n") << line;
        at = end + 2;
        ++lines;
    }
    EXPECT_GT(lines, 200u);
}

TEST_F(TcpLinkTest, ClosedConnectionIsShownAndRetriedAfterThirtySeconds)
{
    TestServer server;
    ASSERT_TRUE(server.listen_on());
    const uint16_t port = server.port();
    connect_to(server);

    // With the client dropped and no listener, the poll reports 0 and the indicator appears.
    server.drop_client();
    server.stop_listening();
    ASSERT_TRUE(wait_for([] { return tcp_link_poll() == 0 && no_link_shown(); }));
    // Sends fail at once while there is no connection.
    EXPECT_EQ(-1, stringSerial(SERIAL_TCP, "SH/DX\r\n", 0));
    EXPECT_EQ(-1, charSerial(SERIAL_TCP, 'x', 0));

    ASSERT_TRUE(server.listen_on(port));
    // One second short of TCP_RETRY_MS no new attempt may start; server.pending(200) confirms no
    // connection came in.
    clock_test_advance_ms(TCP_RETRY_MS - 1000);
    EXPECT_EQ(0, tcp_link_poll());
    EXPECT_FALSE(server.pending(200)) << "reconnected before 30 seconds";
    EXPECT_TRUE(no_link_shown());

    // The last second reaches the retry time; this poll starts the new attempt, and reading and
    // sending work again afterwards.
    clock_test_advance_ms(1000);
    EXPECT_EQ(0, tcp_link_poll());  // the new attempt starts here
    ASSERT_TRUE(server.accept_client());
    ASSERT_TRUE(wait_for([] { return tcp_link_poll() == 1; }));
    EXPECT_FALSE(no_link_shown());
    server.send_bytes(bytes_of("again\r\n"));
    EXPECT_EQ(bytes_of("again\r\n"), ring_read(7));
    EXPECT_EQ(0, stringSerial(SERIAL_TCP, "ok", 0));
    EXPECT_EQ(bytes_of("ok"), server.receive(2));
}

TEST_F(TcpLinkTest, RefusedConnectionFailsCleanlyAndIsRetried)
{
    // free_port gives a port with no listener, and "localhost" makes the link go through a name
    // lookup before the connection is refused.
    const uint16_t port = free_port();
    ASSERT_NE(0, port);
    const TcpSetup s = setup_for(port, "localhost");
    ASSERT_EQ(0, tcp_link_open(&s));  // returns at once; the refusal comes later
    EXPECT_EQ(-1, stringSerial(SERIAL_TCP, "x", 0));
    EXPECT_EQ(-1, getSerial(SERIAL_TCP));
    ASSERT_TRUE(wait_for([] { return tcp_link_poll() == 0 && no_link_shown(); }));

    TestServer server;
    ASSERT_TRUE(server.listen_on(port));
    // A full TCP_RETRY_MS is needed before the next attempt.
    clock_test_advance_ms(TCP_RETRY_MS);
    EXPECT_EQ(0, tcp_link_poll());
    ASSERT_TRUE(server.accept_client());
    ASSERT_TRUE(wait_for([] { return tcp_link_poll() == 1; }));
    EXPECT_FALSE(no_link_shown());
}

TEST_F(TcpLinkTest, DirectReconnectReplacesTheConnection)
{
    TestServer server;
    ASSERT_TRUE(server.listen_on());
    connect_to(server);
    server.drop_client();
    ASSERT_TRUE(wait_for([] { return tcp_link_poll() == 0; }));
    // tcp_link_reconnect starts a new attempt at once instead of waiting for the retry time.
    EXPECT_EQ(0, tcp_link_reconnect());  // no 30-second wait
    ASSERT_TRUE(server.accept_client());
    ASSERT_TRUE(wait_for([] { return tcp_link_poll() == 1; }));
}

TEST_F(TcpLinkTest, OpenRefusesBadSettingsAndCloseFreesTheSlot)
{
    // A host with a blank, an empty host and port 0 are refused, and no link is left open, so the
    // poll gives -1.
    for (const TcpSetup &bad : {setup_for(7300, "dx cluster"), setup_for(7300, ""), setup_for(0)}) {
        EXPECT_EQ(-1, tcp_link_open(&bad)) << bad.host << ":" << bad.port;
        EXPECT_EQ(-1, tcp_link_poll());
    }

    TestServer server;
    ASSERT_TRUE(server.listen_on());
    const int threads = thread_count();
    connect_to(server);
    server.send_bytes(bytes_of("left unread"));
    // Only one byte is read, so data is still unread in the ring when the link closes.
    ASSERT_EQ(bytes_of("l"), ring_read(1));
    tcp_link_close();
    // The thread count is checked right after the close with no wait, so the close itself must
    // have ended the reader.
    EXPECT_EQ(threads, thread_count());  // the reader was joined
    EXPECT_EQ(-1, tcp_link_poll());
    EXPECT_EQ(-1, getSerial(SERIAL_TCP));
    EXPECT_EQ(-1, stringSerial(SERIAL_TCP, "x", 0));
    // After a deliberate close the indicator is not shown, and reconnect fails because there is no
    // link.
    EXPECT_FALSE(no_link_shown());
    EXPECT_EQ(-1, tcp_link_reconnect());
    tcp_link_close();  // twice is harmless
}

TEST_F(TcpLinkTest, COMPortCallsKeepOffTheTcpSlot)
{
    TestServer server;
    ASSERT_TRUE(server.listen_on());
    connect_to(server);
    // COM-port calls cannot open or close the TCP slot, and a second TCP registration is refused;
    // the link keeps working afterwards.
    EXPECT_EQ(-1, openSerial(SERIAL_TCP, 9600, 0, 8, 1, 0, nullptr));
    EXPECT_EQ(-1, closeSerial(SERIAL_TCP));
    EXPECT_EQ(-1, openTcpSerial([](const uint8_t *, size_t) { return 0; }));  // already registered
    EXPECT_EQ(1, tcp_link_poll());
    EXPECT_EQ(0, stringSerial(SERIAL_TCP, "still here", 0));
    EXPECT_EQ(bytes_of("still here"), server.receive(10));
}

TEST_F(TcpLinkTest, NamedHostIsLookedUpWithoutHoldingTheProgram)
{
    // A name under the reserved .invalid domain never resolves; open still returns 0 and the poll
    // says not connected while the lookup runs.
    const TcpSetup s = setup_for(7300, "no-such-cluster.invalid");
    ASSERT_EQ(0, tcp_link_open(&s));
    EXPECT_EQ(0, tcp_link_poll());
    EXPECT_EQ(-1, stringSerial(SERIAL_TCP, "x", 0));
    tcp_link_close();  // does not wait for the lookup
    EXPECT_EQ(-1, tcp_link_poll());
}

// ------------------------------------------------------------ TERMTCP.SET

void expect_defaults(const TcpSetup &s)
{
    // The values every failed or missing read must leave behind.
    EXPECT_STREQ("127.0.0.1", s.host);
    EXPECT_EQ(7300, s.port);
}

TEST_F(TcpLinkTest, SettingsFileRoundTrip)
{
    TcpSetup s;
    // A missing file gives 0 and fills in the defaults.
    EXPECT_EQ(0, tcp_setup_read(&s));  // missing: the defaults
    expect_defaults(s);

    const std::string longest(63, 'a');
    // Covers a long name, an IPv6 address, port 65535 and a 63-character host, the longest
    // allowed.
    for (const TcpSetup &w : {setup_for(8000, "dx.example-cluster.net"), setup_for(65535, "::1"),
                              setup_for(1, longest.c_str())}) {
        ASSERT_EQ(1, tcp_setup_write(&w)) << w.host;
        // The file must be exactly two CRLF lines, HOST first.
        EXPECT_EQ("HOST=" + std::string(w.host) + "\r\nPORT=" + std::to_string(w.port) + "\r\n",
                  TempWorkDir::get("INTERNAL/TERMTCP.SET"));
        // r starts with other values, so a read that changed nothing would show.
        TcpSetup r = setup_for(9, "x");
        EXPECT_EQ(1, tcp_setup_read(&r));
        EXPECT_STREQ(w.host, r.host);
        EXPECT_EQ(w.port, r.port);
    }
    // Written through a temporary file: nothing else is left beside it.
    int files = 0;
    // Only TERMTCP.SET may remain in INTERNAL after the writes.
    for (const auto &e : std::filesystem::directory_iterator("INTERNAL"))
        files += e.path().filename() == "TERMTCP.SET" ? 0 : 1;
    EXPECT_EQ(0, files);

    // A host that may not be used is not written; the file stays.
    const std::string before = TempWorkDir::get("INTERNAL/TERMTCP.SET");
    // Refused settings return 0 and leave the existing file unchanged.
    for (const TcpSetup &bad : {setup_for(7300, "a b"), setup_for(7300, ""), setup_for(0)})
        EXPECT_EQ(0, tcp_setup_write(&bad)) << bad.host;
    EXPECT_EQ(before, TempWorkDir::get("INTERNAL/TERMTCP.SET"));

    // LF-only line ends (edited by hand) are read too.
    TempWorkDir::put("INTERNAL/TERMTCP.SET", "PORT=41112\nHOST=Cluster.Example.org\n");
    EXPECT_EQ(1, tcp_setup_read(&s));
    EXPECT_STREQ("Cluster.Example.org", s.host);
    EXPECT_EQ(41112, s.port);
}

TEST_F(TcpLinkTest, DamagedOrHostileSettingsGiveTheDefaults)
{
    // Each case must fail: a 64-character host, characters outside the allowed set, an empty
    // value, a NUL inside the host, a port that is 0, too large, negative, not a number,
    // zero-padded or empty, a missing or repeated key, binary bytes, an empty file, and trailing
    // junk.
    const std::string too_long = "HOST=" + std::string(64, 'a') + "\r\nPORT=7373\r\n";
    const std::string huge = "HOST=dx.example.net\r\nPORT=7373\r\n" + std::string(5000, '#');
    const std::string cases[] = {
        too_long,
        "HOST=dx.example.net;rm -rf /\r\nPORT=7373\r\n",
        "HOST=../../etc/passwd\r\nPORT=7373\r\n",
        "HOST=dx example\r\nPORT=7373\r\n",
        "HOST=\r\nPORT=7373\r\n",
        std::string("HOST=dx\x1b[2J\r\nPORT=7373\r\n"),
        std::string("HOST=dx\0evil\r\nPORT=7373\r\n", 25),
        "HOST=dx.example.net\r\nPORT=0\r\n",
        "HOST=dx.example.net\r\nPORT=70000\r\n",
        "HOST=dx.example.net\r\nPORT=65536\r\n",
        "HOST=dx.example.net\r\nPORT=-7373\r\n",
        "HOST=dx.example.net\r\nPORT=73x\r\n",
        "HOST=dx.example.net\r\nPORT=007373\r\n",
        "HOST=dx.example.net\r\nPORT=\r\n",
        "HOST=dx.example.net\r\n",
        "PORT=7373\r\n",
        "HOST=dx.example.net\r\nHOST=other.net\r\nPORT=7373\r\n",
        "HOST=dx.example.net\r\nPORT=7373\r\nPORT=23\r\n",
        std::string("\x00\x01\x02\xff\xfe", 5),
        "",
        huge,
    };
    for (const std::string &bytes : cases) {
        TempWorkDir::put("INTERNAL/TERMTCP.SET", bytes);
        // s starts with other values, so a failed read must reset it to the defaults rather than
        // leave it as it was.
        TcpSetup s = setup_for(1234, "left.over");
        EXPECT_EQ(0, tcp_setup_read(&s)) << bytes.substr(0, 60);
        expect_defaults(s);
    }
    std::filesystem::remove("INTERNAL/TERMTCP.SET");
    // A directory in the file's place is read as a failure and also gives the defaults.
    std::filesystem::create_directory("INTERNAL/TERMTCP.SET");  // not a file at all
    TcpSetup s = setup_for(1234, "left.over");
    EXPECT_EQ(0, tcp_setup_read(&s));
    expect_defaults(s);
}

TEST(TcpHostTest, OnlyLettersDigitsDotsDashesAndColons)
{
    const std::string longest(63, '9');
    // Accepted: 1 to 63 characters made of letters, digits, dots, dashes and colons.
    for (const char *good : {"127.0.0.1", "localhost", "dx.example-cluster.net", "::1", "fe80::1", "A", longest.c_str()})
        EXPECT_EQ(1, tcp_host_valid(good)) << good;
    const std::string over(64, 'a');
    // Refused: empty, a blank, an underscore, a slash, a semicolon, brackets, a tab, a byte above
    // 127, 64 characters, and nullptr.
    for (const char *bad : {"", "dx cluster", "dx_cluster", "dx/1", "dx;ls", "[::1]", "dx\t", "\xe5sa", over.c_str()})
        EXPECT_EQ(0, tcp_host_valid(bad)) << bad;
    EXPECT_EQ(0, tcp_host_valid(nullptr));
}

// ------------------------------------------------------- the dialogs

std::string g_shown;

// Appends every screen the hook sees, so text shown at any moment during a dialog can be found
// afterwards.
void remember_screen(int)
{
    kit_flush();
    g_shown += headless_screen();
}

TEST_F(TcpLinkTest, ConnectionDialogEditsHostAndPort)
{
    headless_set_clock_hook(remember_screen);
    TcpSetup s;
    headless_wait(10);
    headless_key(KEY_ESC);
    // Esc with nothing edited returns 0 and writes no file.
    EXPECT_EQ(0, tcp_setup_edit(&s));
    for (const char *text : {" TCP connection ", "Host", "127.0.0.1", "Port", "7300"})
        EXPECT_NE(std::string::npos, g_shown.find(text)) << text;
    EXPECT_FALSE(std::filesystem::exists("INTERNAL/TERMTCP.SET"));

    // 'h' opens the host field and 'p' the port field; Enter takes the typed value, and the final
    // Esc returns 1 and saves the file.
    headless_type("h");
    headless_type("dx.example.net");
    headless_key(KEY_ENTER);
    headless_type("p");
    headless_type("8000");
    headless_key(KEY_ENTER);
    headless_key(KEY_ESC);
    EXPECT_EQ(1, tcp_setup_edit(&s));
    EXPECT_STREQ("dx.example.net", s.host);
    EXPECT_EQ(8000, s.port);
    EXPECT_EQ("HOST=dx.example.net\r\nPORT=8000\r\n", TempWorkDir::get("INTERNAL/TERMTCP.SET"));
    EXPECT_EQ(0, headless_keys_left());
}

TEST_F(TcpLinkTest, ConnectionDialogRefusesBadHostsAndPorts)
{
    headless_set_clock_hook(remember_screen);
    TcpSetup s = setup_for(7373, "dx.example.net");
    // A host with a blank and a ';' is refused with a message; it stays.
    headless_type("h");
    // The host is refused with a message whose Ok is the second Enter; the host stays as it was.
    headless_type("dx.net; ls");
    headless_key(KEY_ENTER);
    headless_wait(10);
    headless_key(KEY_ENTER);  // the message's Ok
    // Port 0 and 70000 are not taken: Esc leaves the port as it was.
    for (const char *port : {"0", "70000"}) {
        headless_type("p");
        headless_type(port);
        headless_key(KEY_ENTER);
        headless_key(KEY_ESC);
    }
    headless_key(KEY_ESC);
    // Nothing valid changed: 0 is returned, and no file is written.
    EXPECT_EQ(0, tcp_setup_edit(&s));
    EXPECT_NE(std::string::npos, g_shown.find("Host: 1 to 63 letters")) << g_shown;
    EXPECT_STREQ("dx.example.net", s.host);
    EXPECT_EQ(7373, s.port);
    EXPECT_FALSE(std::filesystem::exists("INTERNAL/TERMTCP.SET"));
    EXPECT_EQ(0, headless_keys_left());
}

TEST_F(TcpLinkTest, CommunicationSetupOffersTcpAsPortSix)
{
    headless_set_clock_hook(remember_screen);
    CommSetup c;
    // COM1 -> the sixth line "TCP".
    headless_type("p");
    // Five Downs from COM1 reach the sixth entry, TCP, stored as port 6.
    headless_keys({{KEY_DOWN}, {KEY_DOWN}, {KEY_DOWN}, {KEY_DOWN}, {KEY_DOWN}, {KEY_ENTER}});
    headless_key(KEY_ESC);
    EXPECT_EQ(1, serial_setup(&c));
    EXPECT_EQ(6, c.port);

    // TCP is shown as "TCP" and stays 6 when not touched.
    g_shown.clear();
    headless_wait(10);
    headless_key(KEY_ESC);
    EXPECT_EQ(0, serial_setup(&c));
    EXPECT_NE(std::string::npos, g_shown.find("TCP")) << g_shown;
    EXPECT_EQ(6, c.port);

    // From TCP one line up is FILE (4).
    headless_type("p");
    // FILE is directly above TCP in the list, so one Up gives port 4; value 5 is not an entry of
    // the list.
    headless_keys({{KEY_UP}, {KEY_ENTER}});
    headless_key(KEY_ESC);
    EXPECT_EQ(1, serial_setup(&c));
    EXPECT_EQ(4, c.port);

    // "No connection" (5) of older settings is not shown as TCP and stays 5.
    c.port = 5;
    g_shown.clear();
    headless_wait(10);
    headless_key(KEY_ESC);
    // A stored 5 is shown without "TCP" and kept as it is when the menu is closed.
    EXPECT_EQ(0, serial_setup(&c));
    EXPECT_EQ(std::string::npos, g_shown.find("TCP")) << g_shown;
    EXPECT_EQ(5, c.port);
    EXPECT_EQ(0, headless_keys_left());
}

TEST_F(TcpLinkTest, SerialStartRefusesPortsThatAreNotComPorts)
{
    // Slots 4, 5, 6, 7 and -1 are not COM ports; serial_start fails with handshake untouched and
    // without creating COMPORTS.TXT, so it refuses before doing any work.
    for (int16_t port : {4, 5, 6, -1, 7}) {
        CommSetup c;
        c.port = port;
        c.handshake = 2;
        EXPECT_EQ(-1, serial_start(&c, 21)) << port;
        EXPECT_EQ(2, c.handshake) << port;  // refused before anything was done
    }
    EXPECT_FALSE(std::filesystem::exists("INTERNAL/COMPORTS.TXT"));
}

} // namespace
