// The link to the digital-mode programs on the sample contest: datagrams
// from the test's own socket on 127.0.0.1, the QSOs they log in DORVEN.LOG
// with the marks of a typed QSO, the journal WSJTX.ADI, hostile datagrams,
// the station of a Status and the highlights sent back for decodes.
#include "tests/log/logwin_fixture.h"

#include <algorithm>
#include <thread>

#include "geo/locator.h"
#include "log/checks.h"
#include "model/ports.h"
#include "lookup/callfile.h"
#include "lookup/lookwin.h"
#include "model/events.h"
#include "net/wsjtx.h"
#include "net/wsjtxmsg.h"
#include "platform/clock.h"
#include "platform/udpsock.h"
#include "scoring/export.h"
#include "tests/net/wsjtx_packets.h"
#include "util/text.h"

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty text.
std::string file_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The journal's path in the work directory, under the station's call and the log's date.
const char *const JOURNAL = "SM5ABC.LOG/20240504.LOG/WSJTX.ADI";

// Each test runs against a link started on a free local port, with peer playing the part of the
// digital-mode program.
struct WsjtxTest : LogWinPointsTest {
    UdpSocket *peer = nullptr;
    // to_link addresses the link's port and is the target of every send.
    UdpPeer to_link;

    void SetUp() override
    {
        LogWinPointsTest::SetUp();
        wsjtx_reset();
        // The mode list as shipped (its "MGM" included).
        TempWorkDir::put("INTERNAL/BANDINFO.TXT", file_text(std::string(DORVEN_SOURCE_DIR) + "/data/INTERNAL/BANDINFO.TXT"));
        // new_mode_prop reads the band file written just before it; with the shipped list it
        // returns 2, and MGM gets a slot.
        ASSERT_EQ(2, new_mode_prop());
        ASSERT_GE(bmp_number(BMP_MODE, "MGM"), 0);
        contest.qso_number_band = NUMBER_NONE;
        start_with_points();
        // A port free now for the link.
        UdpSocket *probe = udpsock_open("127.0.0.1", 0);
        ASSERT_NE(nullptr, probe);
        const uint16_t port = udpsock_port(probe);
        udpsock_close(probe);
        TempWorkDir::put("INTERNAL/WSJTX.SET", "ON=1\r\nHOST=127.0.0.1\r\nPORT=" + std::to_string(port) + "\r\n");
        // wsjtx_init reads WSJTX.SET, so the file is written first; the port check shows that the
        // link took the setting.
        ASSERT_EQ(1, wsjtx_init(1));
        ASSERT_EQ(port, wsjtx_port());
        peer = udpsock_open("127.0.0.1", 0);
        ASSERT_NE(nullptr, peer);
        // The link's address is resolved once here and reused by every send.
        ASSERT_EQ(1, udpsock_peer("127.0.0.1", port, &to_link));
    }
    void TearDown() override
    {
        // The peer is closed and the link reset before the base fixture tears down the log the
        // link wrote to.
        udpsock_close(peer);
        wsjtx_reset();
        LogWinPointsTest::TearDown();
    }

    // Sends a datagram to the link and lets it read what came.
    void send(const std::string &bytes)
    {
        // On failure ASSERT_EQ leaves only this helper; the three idle passes give the link
        // several chances to read a datagram that came over the loopback.
        ASSERT_EQ(0, udpsock_send(peer, to_link, reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()));
        for (int i = 0; i < 3; ++i)
            wsjtx_idle();
    }
    void send(const Pkt &p) { send(p.b); }

    // The highlights the link sent back so far.
    std::vector<Highlight> highlights()
    {
        std::vector<Highlight> out;
        uint8_t buf[2048];
        // Polls until 20 reads in a row find nothing, about 20 ms; each datagram resets the count,
        // so a burst is read whole and kept in arrival order.
        for (int tries = 0; tries < 20; ++tries) {
            UdpPeer from;
            const int n = udpsock_recv(peer, buf, sizeof buf, &from);
            if (n > 0) {
                out.push_back(read_highlight(buf, static_cast<size_t>(n)));
                tries = 0;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return out;
    }

    // The fields of the last QSO line of DORVEN.LOG.
    static std::vector<std::string> last_line()
    {
        // QSO lines start with a digit; the search runs from the end, and an empty vector means
        // there is no QSO line.
        const std::vector<std::string> lines = log_lines();
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (!it->empty() && std::isdigit(static_cast<unsigned char>((*it)[0])))
                return split_fields(*it, ';');
        return {};
    }
    // bmp_number gives a negative slot for a name that is not in the list, which the MGM checks
    // rely on.
    static int band_slot(const char *name) { return bmp_number(BMP_BAND, name); }
};

// ------------------------------------------------------------ the protocol

TEST(WsjtxMessage, ReadsQsoLoggedFieldsAndOlderSendersShorterMessages)
{
    // Cut 1 drops everything after Name and cut 2 everything after My grid; each shorter message
    // must still read.
    for (int cut : {0, 1, 2}) {
        LoggedQso q;
        q.exch_sent = "590007 JO99AA";
        q.exch_rcvd = "570123 IO91NP";
        q.cut = cut;
        const Pkt p = qso_logged(q);
        WsjtxMessage m;
        ASSERT_EQ(WSJTX_OK, wsjtx_read(p.data(), p.b.size(), &m)) << cut;
        EXPECT_EQ(5u, m.type);
        EXPECT_EQ("WSJT-X", m.id);
        EXPECT_EQ("G4ABC", m.dx_call);
        EXPECT_EQ("IO91NP", m.dx_grid);
        EXPECT_EQ(144174000u, m.tx_hz);
        EXPECT_EQ("-12", m.report_rcvd);
        ASSERT_TRUE(m.time_off.valid);
        EXPECT_EQ(1714825815, m.time_off.utc);  // 2024-05-04 12:30:15 UTC
        // The received exchange comes only with the whole message, and My grid is missing only
        // from cut 1.
        EXPECT_EQ(cut == 0 ? "570123 IO91NP" : "", m.exchange_rcvd) << cut;
        EXPECT_EQ(cut == 1 ? "" : "JO99AA", m.de_grid) << cut;
    }
}

TEST(WsjtxMessage, RefusesDamagedDatagrams)
{
    LoggedQso q;
    const std::string good = qso_logged(q).b;
    struct Case {
        const char *what;
        std::string bytes;
        int expected;
    };
    Pkt huge;
    // A text length of 0x7fffffff claims far more bytes than the datagram holds, so it must be
    // refused as short.
    huge.head(5).utc(2024, 5, 4, 12, 0, 0).u32(0x7fffffff).str("x");
    std::vector<Case> cases = {
        {"empty", "", WSJTX_SHORT},
        {"wrong magic", Pkt().head(5, 2, 0xadbccbdb).b, WSJTX_BAD_MAGIC},
        {"schema 1", Pkt().head(0, 1).b, WSJTX_BAD_SCHEMA},
        {"schema 4", Pkt().head(0, 4).b, WSJTX_BAD_SCHEMA},
        {"unknown type", Pkt().head(99).b, WSJTX_OTHER_TYPE},
        {"length beyond the datagram", huge.b, WSJTX_SHORT},
        {"cut in the call", good.substr(0, 48), WSJTX_SHORT},
        {"cut in the frequency", good.substr(0, 64), WSJTX_SHORT},
    };
    for (const Case &c : cases) {
        WsjtxMessage m;
        EXPECT_EQ(c.expected, wsjtx_read(reinterpret_cast<const uint8_t *>(c.bytes.data()), c.bytes.size(), &m))
            << c.what;
    }
    // Every cut of a whole message is read or refused, never read past its end.
    for (size_t n = 0; n < good.size(); ++n) {
        // Each prefix gets a buffer of exactly n bytes, so a read past its end would land outside
        // the allocation.
        std::vector<uint8_t> exact(good.begin(), good.begin() + static_cast<long>(n));
        WsjtxMessage m;
        const int r = wsjtx_read(exact.data(), exact.size(), &m);
        // A prefix can read as whole because the trailing fields are optional, as the cut messages
        // show.
        EXPECT_TRUE(r == WSJTX_OK || r == WSJTX_SHORT) << n;
    }
}

TEST(WsjtxMessage, CallsOfDecodedMessages)
{
    struct Case {
        const char *message;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"CQ TEST G4ABC IO91", {"G4ABC"}},
        {"G4ABC PA9XYZ JO22", {"G4ABC", "PA9XYZ"}},
        {"<PA9XYZ> <G4ABC> 570123 IO91NP", {"PA9XYZ", "G4ABC"}},
        {"PA9XYZ G4ABC RR73", {"PA9XYZ", "G4ABC"}},
        {"PA9XYZ G4ABC R-12", {"PA9XYZ", "G4ABC"}},
        {"CQ DX OH/DL1ABC", {"OH/DL1ABC"}},
        {"TNX 73 GL", {}},
        {"", {}},
    };
    for (const Case &c : cases) {
        std::string calls[4];
        // At most 4 calls are written and the count says how many; angle brackets are removed, and
        // CQ, TEST, DX, grids and reports are not taken as calls.
        const int n = wsjtx_message_calls(c.message, calls, 4);
        EXPECT_EQ(c.calls, std::vector<std::string>(calls, calls + n)) << c.message;
    }
}

TEST(WsjtxMessage, HighlightDatagramAsTheProtocolDescribesIt)
{
    // A valid background with red 0xc0 and blue 0x10, an invalid foreground, and the last flag
    // set.
    const std::string h = wsjtx_highlight("WSJT-X", "G4ABC", WsjtxColour{true, 0xc0, 0, 0x10}, WsjtxColour{}, true);
    const Highlight r = read_highlight(reinterpret_cast<const uint8_t *>(h.data()), h.size());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ("WSJT-X", r.id);
    EXPECT_EQ("G4ABC", r.call);
    EXPECT_TRUE(r.bg_valid);
    EXPECT_FALSE(r.fg_valid);
    EXPECT_EQ(0xc0, r.bg[0]);
    EXPECT_EQ(0x10, r.bg[2]);
    EXPECT_TRUE(r.last);
}

// ------------------------------------------------------------ settings

TEST(WsjtxSetup, DamagedOrHostileFilesGiveTheDefaults)
{
    // The scope object gives this test its own work directory.
    TempWorkDir dir;
    struct Case {
        const char *text;  // null: no file
        int read;
        int on;
        const char *host;
        uint16_t port;
    };
    // A refused file reads as 0 and leaves every default: a host name instead of an address, port
    // 0, ON=2, a repeated key and binary bytes are each refused, while the multicast address is
    // taken.
    const Case cases[] = {
        {nullptr, 0, 0, "127.0.0.1", 2237},
        {"ON=1\r\nHOST=224.0.0.1\r\nPORT=2238\r\n", 1, 1, "224.0.0.1", 2238},
        {"ON=1\r\nHOST=wsjt.example.org\r\nPORT=2238\r\n", 0, 0, "127.0.0.1", 2237},
        {"ON=1\r\nHOST=127.0.0.1\r\nPORT=0\r\n", 0, 0, "127.0.0.1", 2237},
        {"ON=2\r\nHOST=127.0.0.1\r\nPORT=2238\r\n", 0, 0, "127.0.0.1", 2237},
        {"ON=1\r\nON=1\r\nHOST=127.0.0.1\r\nPORT=2238\r\n", 0, 0, "127.0.0.1", 2237},
        {"\x01\x02;;;\xff", 0, 0, "127.0.0.1", 2237},
    };
    for (const Case &c : cases) {
        // Removing the file first keeps the previous case's file from being read.
        std::remove("INTERNAL/WSJTX.SET");
        if (c.text)
            TempWorkDir::put("INTERNAL/WSJTX.SET", c.text);
        WsjtxSetup s;
        // on is set before each read, so a refused file shows it reset to 0 rather than kept.
        s.on = 1;
        EXPECT_EQ(c.read, wsjtx_setup_read(&s)) << (c.text ? c.text : "none");
        EXPECT_EQ(c.on, s.on);
        EXPECT_STREQ(c.host, s.host);
        EXPECT_EQ(c.port, s.port);
    }
    WsjtxSetup w;
    w.on = 1;
    std::strcpy(w.host, "224.0.0.1");
    w.port = 2240;
    // Written and then read back, the port survives the round trip.
    ASSERT_EQ(1, wsjtx_setup_write(&w));
    WsjtxSetup back;
    ASSERT_EQ(1, wsjtx_setup_read(&back));
    EXPECT_EQ(2240, back.port);
    std::strcpy(w.host, "some.name");
    // Writing refuses a host name just as reading does, and returns 0.
    EXPECT_EQ(0, wsjtx_setup_write(&w));
}

// ------------------------------------------------------------ QSO Logged

TEST_F(WsjtxTest, QsoLoggedTableGivesTheLinesAndMarksOfATypedQso)
{
    struct Case {
        const char *what;
        bool numbered;
        LoggedQso q;
        // Expected fields: call, tx rst, tx no, rx rst, rx no, loc, band, mode, Q mark, remark.
        std::vector<std::string> fields;
    };
    LoggedQso euvhf;
    euvhf.grid = "IO91";
    euvhf.mode = "MSK144";
    euvhf.exch_sent = "590007 JO99AA";
    euvhf.exch_rcvd = "570123 IO91NP";
    LoggedQso ft8;
    ft8.call = "PA9XYZ";
    ft8.grid = "JO22DC";
    ft8.hz = 50313000;
    LoggedQso four;
    four.call = "OZ1AAA";
    four.grid = "JO65";
    LoggedQso no_number;
    no_number.call = "SM7BBB";
    no_number.grid = "JO65AA";
    LoggedQso older;
    older.call = "DL1CCC";
    older.grid = "JO31AA";
    older.cut = 1;
    // The exchange's report and number split into their fields, and its six-character locator
    // replaces the four-character grid; without a numbered contest the number is 0000; a
    // four-character grid where six are asked, or a numbered contest without a number, gives the Q
    // mark B.
    const Case cases[] = {
        {"EU VHF exchange", true, euvhf, {"G4ABC", "59", "0007", "57", "123", "IO91NP", "144M", "MGM", " ", "MSK144"}},
        {"plain FT8, dB reports", false, ft8, {"PA9XYZ", "-10", "0000", "-12", "", "JO22DC", "50M", "MGM", " ", "FT8"}},
        {"4-character grid, 6 asked", false, four, {"OZ1AAA", "-10", "0000", "-12", "", "JO65", "144M", "MGM", "B", "FT8"}},
        {"numbered contest, no number", true, no_number, {"SM7BBB", "-10", "0001", "-12", "", "JO65AA", "144M", "MGM", "B", "FT8"}},
        {"older sender, ends after Name", false, older, {"DL1CCC", "-10", "0000", "-12", "", "JO31AA", "144M", "MGM", " ", "FT8"}},
    };
    int logged = 0;
    for (const Case &c : cases) {
        // Numbering is set for each case before its datagram arrives.
        contest.qso_number_band = c.numbered ? NUMBER_COMMON : NUMBER_NONE;
        send(qso_logged(c.q));
        // Each case must add exactly one QSO.
        ASSERT_EQ(++logged, my.qso_count) << c.what;
        const std::vector<std::string> f = last_line();
        ASSERT_GE(f.size(), 25u) << c.what;
        // Fields 3 to 21 of the line, each trimmed as its padding needs; fields 8, 12, 13 and 15
        // to 20 are not checked.
        const std::vector<std::string> got = {trim_right_text(f[3]), trim_text(f[4]),  f[5],
                                              trim_text(f[6]),       trim_text(f[7]),  trim_right_text(f[9]),
                                              trim_text(f[10]),      trim_text(f[11]), f[14],
                                              trim_right_text(f[21])};
        EXPECT_EQ(c.fields, got) << c.what;
        EXPECT_EQ('#', f[24][0]) << c.what;  // this station's own QSO: its identity
        EXPECT_TRUE(on_screen("Saved QSO #" + std::to_string(logged) + " from WSJT-X")) << c.what << screen();
    }
    // Time off as the QSO's time.
    EXPECT_EQ(1714825815, loggen[0]->when);
}

TEST_F(WsjtxTest, DupeAndMultiplierMarksAndPointsAsForATypedQso)
{
    LoggedQso q;
    send(qso_logged(q));
    ASSERT_EQ(1, my.qso_count);
    EXPECT_EQ(' ', loggen[0]->qMark);
    // A first QSO gets no Q mark, the mark L and points.
    EXPECT_EQ('L', loggen[0]->lMark);
    EXPECT_GT(loggen[0]->points, 0);
    // The same call on the band later: a duplicate, no points.
    q.mi = 45;
    send(qso_logged(q));
    ASSERT_EQ(2, my.qso_count);
    EXPECT_EQ('D', loggen[1]->qMark);
    EXPECT_EQ(0, loggen[1]->points);
    EXPECT_TRUE(on_screen("Saved QSO #2 from WSJT-X")) << screen();
    EXPECT_TRUE(on_screen("(D)")) << screen();
}

TEST_F(WsjtxTest, ResendsAndTheAdifOfTheSameQsoAreLoggedOnce)
{
    LoggedQso q;
    send(qso_logged(q));
    // An identical datagram adds nothing.
    send(qso_logged(q));  // a resend
    EXPECT_EQ(1, my.qso_count);
    // Logged ADIF of the same QSO, its time off 40 s later.
    Pkt adif;
    // Call, grid, mode, date, frequency and reports all match the QSO already logged.
    adif.head(12).str("\n<adif_ver:5>3.1.0\n<EOH>\n<call:5>G4ABC <gridsquare:6>IO91NP <mode:3>FT8 "
                      "<qso_date:8>20240504 <time_on:6>123000 <qso_date_off:8>20240504 <time_off:6>123055 "
                      "<freq:10>144.174000 <rst_sent:3>-10 <rst_rcvd:3>-12 <EOR>");
    send(adif);
    EXPECT_EQ(1, my.qso_count);
    // Logged ADIF alone (another QSO): logged, its mode from the ADIF.
    Pkt alone;
    // MFSK with submode Q65: the remark field takes the submode, and the four-digit time off 1300
    // reads as 13:00:00.
    alone.head(12).str("<EOH><call:6>OH1ABC<gridsquare:6>KP20LE<mode:4>MFSK<submode:3>Q65"
                       "<qso_date:8>20240504<time_off:4>1300<freq:8>144.1800<rst_sent:3>-15<rst_rcvd:3>-17<EOR>");
    send(alone);
    ASSERT_EQ(2, my.qso_count);
    const std::vector<std::string> f = last_line();
    EXPECT_EQ("OH1ABC", trim_right_text(f[3]));
    EXPECT_EQ("KP20LE", trim_right_text(f[9]));
    EXPECT_EQ("Q65", trim_right_text(f[21]));
    // 13:00:00 on 2024-05-04 is 1714825815 + 1785 = 1714827600.
    EXPECT_EQ(1714827600, loggen[1]->when);
    // Both messages went to the journal first, every time.
    const std::string journal = TempWorkDir::get(JOURNAL);
    size_t n = 0;
    for (size_t at = journal.find("G4ABC"); at != std::string::npos; at = journal.find("G4ABC", at + 1))
        ++n;
    // Three entries: the first datagram, its resend and the ADIF, although only one QSO was
    // logged.
    EXPECT_EQ(3u, n);
    EXPECT_NE(std::string::npos, journal.find("OH1ABC"));
}

TEST_F(WsjtxTest, AFrequencyOnNoBandIsRefusedButJournalled)
{
    LoggedQso q;
    // 14074000 Hz lies on none of the contest's bands.
    q.hz = 14074000;
    send(qso_logged(q));
    EXPECT_EQ(0, my.qso_count);
    EXPECT_TRUE(on_screen("no band of the contest")) << screen();
    EXPECT_NE(std::string::npos, TempWorkDir::get(JOURNAL).find("<CALL:5>G4ABC"));
    // The journal writes the frequency in MHz: 14.074000, nine characters.
    EXPECT_NE(std::string::npos, TempWorkDir::get(JOURNAL).find("<FREQ:9>14.074000"));
}

TEST_F(WsjtxTest, TheEntryLineIsLeftAsTheOperatorHasIt)
{
    // A partly typed call is in the entry line when the QSO arrives.
    keys("PA1");
    LoggedQso q;
    send(qso_logged(q));
    ASSERT_EQ(1, my.qso_count);
    // The logged QSO takes slot 0, and the entry line moves on to the next QSO while keeping the
    // typed text.
    EXPECT_EQ(1, my.qso_current);
    EXPECT_EQ("PA1", trim_right_text(field(LF_CALL)));
    EXPECT_EQ("G4ABC", call(0));
    keys("ABC");
    // The typed call goes on in the entry line, the next QSO.
    EXPECT_EQ("PA1ABC", trim_right_text(field(LF_CALL)));
    EXPECT_EQ("PA1ABC", call(1));
}

TEST_F(WsjtxTest, QsosWaitWhileAnOlderQsoIsEdited)
{
    LoggedQso q;
    send(qso_logged(q));
    ASSERT_EQ(1, my.qso_count);
    // While an edit is active, arriving QSOs are held rather than lost.
    my.edit_active = 1;
    q.call = "PA9XYZ";
    send(qso_logged(q));
    EXPECT_EQ(1, my.qso_count);
    my.edit_active = 0;
    // One idle pass after the edit ends logs the held QSO.
    wsjtx_idle();
    EXPECT_EQ(2, my.qso_count);
    EXPECT_EQ("PA9XYZ", call(1));
}

TEST_F(WsjtxTest, TheModeGoesToTheAdifAsModeAndSubmode)
{
    LoggedQso a;
    a.mode = "Q65";
    send(qso_logged(a));
    LoggedQso b;
    b.call = "PA9XYZ";
    send(qso_logged(b));
    ASSERT_EQ(2, my.qso_count);
    // do_adi_file writes the day's ADIF file that is read below.
    do_adi_file();
    const std::string adi = TempWorkDir::get("SM5ABC.LOG/ADI-FILE/20240504.ADI");
    // Q65 goes out as MODE MFSK with a SUBMODE, and FT8 as MODE FT8.
    EXPECT_NE(std::string::npos, adi.find("<MODE:4>MFSK<SUBMODE:3>Q65")) << adi;
    EXPECT_NE(std::string::npos, adi.find("<MODE:3>FT8")) << adi;
}

// An operator's own older band file lists no "MGM": the QSO takes the other
// mode "????", and the ADIF still names the digital mode.
TEST_F(WsjtxTest, AnOlderModeListWithoutMgmGivesTheOtherMode)
{
    // A list without MGM: new_mode_prop then returns 1, and MGM has no slot.
    TempWorkDir::put("INTERNAL/BANDINFO.TXT", "MODE=SSB;CW;FM;AM;RTTY;SSTV;ATV;????;\r\n");
    ASSERT_EQ(1, new_mode_prop());
    ASSERT_LT(bmp_number(BMP_MODE, "MGM"), 0);
    LoggedQso q;
    q.mode = "MSK144";
    send(qso_logged(q));
    ASSERT_EQ(1, my.qso_count);
    const std::vector<std::string> f = last_line();
    ASSERT_GE(f.size(), 22u);
    // The mode field takes the other mode, the remark keeps MSK144, and the ADIF names MSK144 as
    // its mode.
    EXPECT_EQ("????", trim_text(f[11]));
    EXPECT_EQ("MSK144", trim_right_text(f[21]));
    do_adi_file();
    const std::string adi = TempWorkDir::get("SM5ABC.LOG/ADI-FILE/20240504.ADI");
    EXPECT_NE(std::string::npos, adi.find("<MODE:6>MSK144")) << adi;
}

// ------------------------------------------------------------ hostile input

TEST_F(WsjtxTest, HostileDatagramsAreDroppedOrLoggedWithTheRulesMark)
{
    struct Case {
        const char *what;
        std::string bytes;
        int logged;       // QSOs the datagram adds
        char mark;        // the Q mark of the QSO it adds
    };
    LoggedQso base;
    const std::string good = qso_logged(base).b;
    Pkt long_text;
    // A length of 0xfffffff0 claims far more bytes than the datagram holds.
    long_text.head(5).utc(2024, 5, 4, 12, 0, 0).u32(0xfffffff0).str("G4ABC");
    Pkt null_call;
    // A null text where the call belongs; the rest of the QSO is whole up to Name.
    null_call.head(5).utc(2024, 5, 4, 12, 0, 0).null_str().str("IO91NP").u64(144174000).str("FT8");
    null_call.str("-1").str("-2").str("").str("").str("");
    LoggedQso ctl;
    // The literal is split so that the escape ends after 01 and does not take the letters ABC as
    // more hex digits.
    ctl.call = "G4\x01" "ABC";
    LoggedQso semi;
    semi.call = "G4;ABC";
    LoggedQso grid_ctl;
    grid_ctl.call = "ON4AAA";
    // A ';' and an escape sequence in the grid.
    grid_ctl.grid = "JO;1\x1b[";
    LoggedQso mode_ctl;
    mode_ctl.call = "ON4BBB";
    mode_ctl.grid = "JO20AA";
    // A ';', an escape sequence and a bell in the mode, and a line break in the report.
    mode_ctl.mode = "FT8;\x1b[2J\x07";
    mode_ctl.sent = "-1\r\n;";
    LoggedQso no_digit;
    no_digit.call = "ABCDEF";
    no_digit.grid = "JO20AB";
    LoggedQso bad_grid;
    bad_grid.call = "ON4CCC";
    bad_grid.grid = "ZZ99ZZ";
    LoggedQso high_bytes;
    // Two bytes above 0x7f in the call.
    high_bytes.call = "ON4\xc3\xa9";
    // Damaged datagrams and calls with ';', control or high bytes add nothing; a bad grid, a call
    // without a digit or an impossible locator is logged with B, and ';' or control bytes in the
    // mode and report still log unmarked; the 35 bytes replaced in the last two cases are the
    // 22-byte header and the 13-byte time off.
    const std::vector<Case> cases = {
        {"wrong magic", Pkt().head(5, 2, 0x12345678).b + good.substr(16), 0, ' '},
        {"schema 9", Pkt().head(5, 9).b + good.substr(18), 0, ' '},
        {"unknown type", Pkt().head(77).b + good.substr(18), 0, ' '},
        {"truncated", good.substr(0, good.size() / 2), 0, ' '},
        {"text length beyond the datagram", long_text.b, 0, ' '},
        {"null call", null_call.b, 0, ' '},
        {"control byte in the call", qso_logged(ctl).b, 0, ' '},
        {"';' in the call", qso_logged(semi).b, 0, ' '},
        {"high bytes in the call", qso_logged(high_bytes).b, 0, ' '},
        {"';' and control bytes in the grid", qso_logged(grid_ctl).b, 1, 'B'},
        {"';' and control bytes in mode and report", qso_logged(mode_ctl).b, 1, ' '},
        {"a call without digit", qso_logged(no_digit).b, 1, 'B'},
        {"a locator that is none", qso_logged(bad_grid).b, 1, 'B'},
        {"time off beyond the log time", Pkt().head(5).utc(2100, 1, 1, 0, 0, 0).b + good.substr(35), 0, ' '},
        {"a null time off", Pkt().head(5).u64(0).u32(0xffffffffu).u8(1).b + good.substr(35), 0, ' '},
    };
    // count sums the QSOs expected so far, and each case is checked against that total.
    int count = 0;
    for (const Case &c : cases) {
        send(c.bytes);
        count += c.logged;
        ASSERT_EQ(count, my.qso_count) << c.what;
        if (c.logged) {
            EXPECT_EQ(c.mark, loggen[count - 1]->qMark) << c.what;
        }
    }
    // Every line of DORVEN.LOG whole: its fields, no control byte.
    for (const std::string &line : log_lines()) {
        for (char ch : line)
            EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20 && static_cast<unsigned char>(ch) < 0x7f) << line;
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
            EXPECT_EQ(26u, split_fields(line, ';').size()) << line;
        }
    }
    // No raw byte reached the screen.
    for (char ch : screen())
        EXPECT_NE('\x1b', ch);
    EXPECT_GE(wsjtx_dropped(), 6);
}

// ------------------------------------------------------------ Status

TEST_F(WsjtxTest, StatusShowsTheWorkedStationAsDup)
{
    LoggedQso q;
    send(qso_logged(q));
    ASSERT_EQ(1, my.qso_count);
    // The Status names the station just worked, on the band of the default dial.
    send(status_packet("G4ABC", "IO91NP"));
    EXPECT_TRUE(on_screen("WSJT-X: G4ABC IO91NP")) << screen();
    EXPECT_TRUE(on_screen("DUP")) << screen();
    char call_out[15], loc_out[7];
    // wsjtx_status_station hands out the call and locator of the Status station, returning 1 when
    // there is one.
    ASSERT_EQ(1, wsjtx_status_station(call_out, loc_out));
    EXPECT_STREQ("G4ABC", call_out);
    EXPECT_STREQ("IO91NP", loc_out);
    // A station not worked on the band: no DUP.
    send(status_packet("PA9XYZ", "JO22DC"));
    EXPECT_TRUE(on_screen("WSJT-X: PA9XYZ JO22DC")) << screen();
    EXPECT_FALSE(on_screen("DUP")) << screen();
    // The entry line stays empty.
    EXPECT_EQ("", trim_right_text(field(LF_CALL)));
}

// The Status station in the lookup window (its call-file entry, as for its
// call typed) and the information window (DUP on its band, distance and
// bearing), the entry line untouched; a typed call takes the windows back,
// an emptied call field gives them to the Status station again.
TEST_F(WsjtxTest, StatusStationShowsInTheLookupAndInformationWindows)
{
    struct LookupOpen {
        // The entry port is saved here and restored on leaving, so this test's wiring does not
        // outlive it.
        EntryPort saved = entry_port;
        LookupOpen()
        {
            wire_ports();  // the link reaches the windows as in the program
            my.auto_find = 1;
            lookup.clear();
            const char *const stations[][2] = {{"G4ABC", "IO91NP"}, {"PA9XYZ", "JO22DC"}};
            for (const auto &s : stations) {
                CallEntry e;
                // Padded to 14 and 6 characters, the widths of the call-file fields.
                std::snprintf(e.call, sizeof e.call, "%-14.14s", s[0]);
                std::snprintf(e.loc, sizeof e.loc, "%-6.6s", s[1]);
                e.bands = 0x2;
                lookup.push_back(e);
            }
            lookup_touch();
            lookup_window(1);
        }
        ~LookupOpen()
        {
            entry_port = saved;
            lookup_window(0);
            lookup_reset();
        }
    } open;
    ASSERT_NE(nullptr, look_win.handle);
    // look reads rows of the lookup window, 45 columns from column 1, and info reads the
    // information window from column 47; kit_flush draws pending output first.
    const auto look = [](int r) {
        kit_flush();
        return scr(1 + r, 1, 45);
    };
    const auto info = [](int r) {
        kit_flush();
        return scr(1 + r, 47, 32);
    };
    LoggedQso q;  // G4ABC in IO91NP on 144M
    send(qso_logged(q));
    ASSERT_EQ(1, my.qso_count);
    send(status_packet("G4ABC", "IO91NP"));
    int16_t qrb = 0, qte = 0;
    // The expected distance and bearing are computed from the station's own locator.
    get_qrb(station.locator, "IO91NP", &qrb, &qte, nullptr);
    EXPECT_EQ("A G4ABC      IO91NP :", look(0).substr(0, 21)) << screen();
    EXPECT_EQ(1, cl_search_ok);
    // find returning 0 means the row starts with the text; DUP comes after the call because G4ABC
    // was worked on 144M.
    EXPECT_EQ(0u, info(1).find(" G4ABC DUP IO91NP " + std::to_string(qrb) + "km " + std::to_string(qte))) << screen();
    EXPECT_EQ("", trim_right_text(field(LF_CALL)));
    // Another station, not worked: no DUP.
    send(status_packet("PA9XYZ", "JO22DC"));
    EXPECT_EQ("A PA9XYZ     JO22DC :", look(0).substr(0, 21)) << screen();
    EXPECT_EQ(0u, info(1).find(" PA9XYZ JO22DC ")) << info(1);
    // A call typed: the entry line's call has the windows.
    keys("G4A");
    EXPECT_EQ("A G4ABC      IO91NP :", look(0).substr(0, 21)) << screen();
    EXPECT_EQ(std::string::npos, info(1).find("PA9XYZ")) << info(1);
    EXPECT_EQ("G4A", trim_right_text(field(LF_CALL)));
    // A Status meanwhile does not take them.
    send(status_packet("OZ1XYZ", "JO65AB"));
    EXPECT_EQ("A G4ABC      IO91NP :", look(0).substr(0, 21)) << screen();
    EXPECT_EQ(std::string::npos, info(1).find("OZ1XYZ")) << info(1);
    // The call field emptied: the Status station is shown again (OZ1XYZ is
    // in no call-file entry: the list is empty).
    send(status_packet("PA9XYZ", "JO22DC"));
    for (int i = 0; i < 3; ++i)
        key(KEY_BACKSPACE);
    EXPECT_EQ("", trim_right_text(field(LF_CALL)));
    EXPECT_EQ("A PA9XYZ     JO22DC :", look(0).substr(0, 21)) << screen();
    EXPECT_EQ(0u, info(1).find(" PA9XYZ JO22DC ")) << info(1);
    // A Status without a DX call takes it away.
    send(status_packet("", ""));
    EXPECT_EQ(std::string::npos, info(1).find("PA9XYZ")) << info(1);
    EXPECT_EQ(std::string::npos, look(0).find("PA9XYZ")) << screen();
}

// ------------------------------------------------------------ Highlights

TEST_F(WsjtxTest, DecodesDrawHighlightsOncePerCallAndBand)
{
    LoggedQso q;
    send(qso_logged(q));  // G4ABC in IO91 on 144M
    ASSERT_EQ(1, my.qso_count);
    // An empty DX call with the default dial puts the program on 144M, the band the highlights are
    // judged on.
    send(status_packet("", ""));  // the program is on 144M
    send(decode_packet("CQ TEST G4ABC IO91"));
    send(decode_packet("CQ TEST PA9XYZ JO22"));
    send(decode_packet("CQ TEST OZ1ZZZ IO91"));  // a square worked already: nothing
    std::vector<Highlight> got = highlights();
    // G4ABC, already worked, gets the dupe background, and PA9XYZ, in the unworked JO22, gets the
    // new-locator background; the highlights come in decode order.
    ASSERT_EQ(2u, got.size());
    EXPECT_TRUE(got[0].ok);
    EXPECT_EQ("WSJT-X", got[0].id);
    EXPECT_EQ("G4ABC", got[0].call);
    EXPECT_TRUE(got[0].bg_valid);
    EXPECT_EQ(WSJTX_DUPE_BG[0], got[0].bg[0]);
    EXPECT_EQ("PA9XYZ", got[1].call);
    EXPECT_EQ(WSJTX_NEWLOC_BG[1], got[1].bg[1]);
    // Once per call and band: the same decodes again draw nothing.
    send(decode_packet("CQ TEST G4ABC IO91"));
    send(decode_packet("CQ TEST PA9XYZ JO22"));
    EXPECT_TRUE(highlights().empty());
    // JO22 worked with another station: PA9XYZ's highlight is cleared.
    LoggedQso other;
    other.call = "PA0AAA";
    other.grid = "JO22AA";
    // This QSO works JO22, so PA9XYZ's next decode sends a highlight with both colours invalid.
    send(qso_logged(other));
    send(decode_packet("CQ TEST PA9XYZ JO22"));
    got = highlights();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ("PA9XYZ", got[0].call);
    EXPECT_FALSE(got[0].bg_valid);
    EXPECT_FALSE(got[0].fg_valid);
}

TEST_F(WsjtxTest, HeartbeatsShowTheLinkOnTheStatusLine)
{
    // Before any heartbeat, the status line shows NO WSJT.
    wsjtx_idle();
    EXPECT_TRUE(on_screen(" NO WSJT ")) << screen();
    Pkt hb;
    // A type 0 datagram with a fixed 32-bit value and two texts.
    hb.head(0).u32(3).str("2.7.0").str("abc");
    send(hb);
    EXPECT_FALSE(on_screen("NO WSJT")) << screen();
    EXPECT_TRUE(on_screen(" WSJT ")) << screen();
    // After WSJTX_HEARTBEAT_MS with no further heartbeat the link counts as gone, and wsjtx_idle
    // redraws the status line.
    clock_test_advance_ms(WSJTX_HEARTBEAT_MS + 1000);
    wsjtx_idle();
    EXPECT_TRUE(on_screen(" NO WSJT ")) << screen();
}

} // namespace
