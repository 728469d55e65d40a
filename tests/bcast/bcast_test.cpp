// UDP broadcasts of the log: a listener of the test's own on 127.0.0.1
// receives the datagrams of a small contest and reads them with a real XML
// parser; the settings file, the destinations and the radio's state.
#include <gtest/gtest.h>

#include <expat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "core/listen.h"
#include "geo/datetime.h"
#include "log/commit.h"
#include "log/logwin.h"
#include "model/config.h"
#include "model/qso.h"
#include "net/bcast.h"
#include "platform/udpsend.h"
#include "serial/rig.h"
#include "tests/net/dnet_fixture.h"
#include "tests/serial/hamlib_run.h"
#include "tests/support/hamlib_daemon.h"
#include "tests/support/tcp_test_server.h"
#include "tests/support/udp_listener.h"
#include "util/text.h"

namespace {

// A UDP port on which nothing listens: the system answers port unreachable.
uint16_t closed_udp_port()
{
    // The listener closes when l goes out of scope after its port is read, leaving a port number
    // with nothing bound to it.
    UdpListener l;
    return l.port;
}

// A datagram as the XML parser reads it: the root element and its children's texts.
struct Xml {
    // ok is the parse result and error holds the parser's message on failure. field maps each
    // child of the root to its text, so a repeated child keeps only its last text.
    bool ok = false;
    std::string root;
    std::map<std::string, std::string> field;
    int deeper = 0;  // elements below the children (there are none)
    std::string error;
};

// depth counts the open elements; name and text collect the child element being read.
struct ParseState {
    Xml *xml;
    int depth = 0;
    std::string name, text;
};

// The whole datagram is parsed in one final call. The start handler records the root at depth 1,
// begins a child at depth 2 and counts anything deeper. The parser is freed on both success and
// failure.
Xml parse(const std::string &bytes)
{
    Xml x;
    ParseState st{&x, 0, {}, {}};
    XML_Parser p = XML_ParserCreate(nullptr);
    XML_SetUserData(p, &st);
    XML_SetElementHandler(
        p,
        [](void *u, const XML_Char *name, const XML_Char **) {
            auto *s = static_cast<ParseState *>(u);
            if (++s->depth == 1)
                s->xml->root = name;
            else if (s->depth == 2) {
                s->name = name;
                s->text.clear();
            } else
                ++s->xml->deeper;
        },
        [](void *u, const XML_Char *) {
            auto *s = static_cast<ParseState *>(u);
            // The post-decrement compares the depth before the element is left, so only a closing
            // child at depth 2 stores its text.
            if (s->depth-- == 2)
                s->xml->field[s->name] = s->text;
        });
    XML_SetCharacterDataHandler(p, [](void *u, const XML_Char *text, int len) {
        auto *s = static_cast<ParseState *>(u);
        if (s->depth == 2)
            s->text.append(text, static_cast<size_t>(len));
    });
    x.ok = XML_Parse(p, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
    if (!x.ok)
        x.error = XML_ErrorString(XML_GetErrorCode(p));
    XML_ParserFree(p);
    return x;
}

std::string settings_text(int on, const std::string &dest)
{
    // The settings file as bcast_setup_write writes it: an ON line, then a DEST line, both ending
    // in CRLF.
    return "ON=" + std::to_string(on) + "\r\nDEST=" + dest + "\r\n";
}

// "YYYY-MM-DD HH:MM:SS" of a log time, made from the log's own date texts.
std::string stamp_of(int32_t when)
{
    char d[16], t[16];
    // Kinds 1 and 3 of str_datetime are taken here as digit strings of the date and the time, cut
    // apart at fixed positions below.
    str_datetime(1, when, d);
    str_datetime(3, when, t);
    const std::string ds = d, ts = t;
    return ds.substr(0, 4) + "-" + ds.substr(4, 2) + "-" + ds.substr(6, 2) + " " + ts.substr(0, 2) + ":" +
           ts.substr(2, 2) + ":" + ts.substr(4, 2);
}

// The sample contest in a run with broadcasts to the listener.
struct BcastRun : DnetTest {
    // The broadcast state is reset before and after each test. TearDown also resets the rig, which
    // the radio tests switch on.
    UdpListener udp;

    void SetUp() override
    {
        DnetTest::SetUp();
        ASSERT_NE(0, udp.port);
        bcast_reset();
    }
    void TearDown() override
    {
        bcast_reset();
        rig_reset();
        DnetTest::TearDown();
    }
    void start(const std::string &dest)
    {
        // Broadcasts are switched on toward dest, and bcast_init must accept the settings and
        // return 1.
        TempWorkDir::put("INTERNAL/UDPBCAST.SET", settings_text(1, dest));
        ASSERT_EQ(1, bcast_init(1));
    }
    void start() { start("127.0.0.1:" + std::to_string(udp.port)); }
    // Takes the next datagram and fails the test if none came. It checks the size limit,
    // well-formed XML, the expected root and that no element lies below the children. Without a
    // datagram it returns an empty Xml.
    Xml receive(const char *root)
    {
        const std::optional<std::string> d = udp.next();
        if (!d) {
            ADD_FAILURE() << "no datagram, wanted " << root;
            return {};
        }
        EXPECT_LE(d->size(), BCAST_DATAGRAM_MAX);
        Xml x = parse(*d);
        EXPECT_TRUE(x.ok) << x.error << "\n" << *d;
        EXPECT_EQ(root, x.root) << *d;
        EXPECT_EQ(0, x.deeper) << *d;
        return x;
    }
    // Passes only if no further datagram arrives within the wait given to next.
    void nothing_more() { EXPECT_FALSE(udp.next(200).has_value()); }
    static int slot_of(const char *call)
    {
        // Compares the call with trailing spaces removed and returns the first matching slot, or
        // -1.
        for (int s = 0; s < my.qso_count; ++s)
            if (trim_right_text(loggen[s]->call) == call)
                return s;
        return -1;
    }
    // The older QSO of a slot on the entry line, as browsing brings it.
    static void browse_to(int slot)
    {
        // Each Up on the log brings the next older QSO onto the entry line. slot must not be above
        // the current one, or the loop does nothing and the first assertion fails.
        while (my.qso_current > slot)
            check_log(KEY_UP, 0);
        ASSERT_EQ(slot, my.qso_current);
        ASSERT_NE(0, my.edit_active);
    }
};

} // namespace

TEST_F(BcastRun, SavedQsoGoesOutAsContactinfoWithItsFieldsEscaped)
{
    // The contest name holds all five XML special characters to test escaping. Making locators
    // multipliers lets the first QSO's square report ismultiplier1 as 1.
    std::strcpy(contest.contest_name, "Cup <&\"'> 2m");
    contest.valid_locator = 1;  // the locators are multipliers
    start();
    QsoRecord &e = *loggen[my.qso_current];
    e.mode = static_cast<int16_t>(bmp_number(BMP_MODE, "CW"));
    // The frequency is in MHz and goes out in tens of hertz: 144.0501 MHz is 144050100 Hz, sent as
    // 14405010.
    e.freq = 144.0501;
    e.remark = "Op <Kalle> & \"Olle\"";
    log_qso("SM5AAA", "JO89AA");
    const QsoRecord &q = *loggen[0];
    // A blank qMark marks a complete QSO, the kind that is broadcast.
    ASSERT_EQ(' ', q.qMark);

    Xml x = receive("contactinfo");
    const std::map<std::string, std::string> want = {
        {"app", "Dorven"},
        {"contestname", "Cup <&\"'> 2m"},
        {"timestamp", stamp_of(q.when)},
        {"mycall", "SM5ABC"},
        {"band", "144"},
        {"rxfreq", "14405010"},
        {"txfreq", "14405010"},
        {"operator", "SM5ABC"},
        {"mode", "CW"},
        {"call", "SM5AAA"},
        {"snt", "599"},
        {"sntnr", "1"},
        {"rcv", "599"},
        {"rcvnr", "1"},
        {"gridsquare", "JO89AA"},
        {"comment", "Op <Kalle> & \"Olle\""},
        {"points", std::to_string(q.points)},
        {"ismultiplier1", "1"},
        {"IsOriginal", "True"},
        {"NetBiosName", udpsend_host_name()},
        {"StationName", udpsend_host_name()},
        {"ID", q.id},
    };
    for (const auto &[name, value] : want)
        EXPECT_EQ(value, x.field.count(name) ? x.field.at(name) : "<missing>") << name;
    EXPECT_FALSE(q.id.empty());
    EXPECT_GT(q.points, 0);
    // These two fields must be present, but their values are not checked.
    for (const char *name : {"countryprefix", "exchange1"})
        EXPECT_EQ(1u, x.field.count(name)) << name;
    EXPECT_EQ(stamp_of(q.when).substr(0, 10), "2024-05-04");

    // The second QSO on the same locator square: no new multiplier; without
    // a frequency of its own the band's nominal one.
    log_qso("SM5BBB", "JO89AA");
    Xml y = receive("contactinfo");
    EXPECT_EQ("0", y.field.at("ismultiplier1"));
    // The nominal 144 MHz in tens of hertz is 14400000. The serial number rises to 2, and each QSO
    // gets its own ID.
    EXPECT_EQ("14400000", y.field.at("rxfreq"));
    EXPECT_EQ("2", y.field.at("sntnr"));
    EXPECT_NE(x.field.at("ID"), y.field.at("ID"));
    nothing_more();
}

TEST_F(BcastRun, EditedQsoIsReplacedAndANotCompleteOneDeletedUnderTheSameId)
{
    start();
    log_qso("SM5AAA", "JO89AA");
    log_qso("SM5BBB", "JO89BB");
    // The ID comes from the first datagram and must equal the one stored in the first QSO.
    const std::string id = receive("contactinfo").field["ID"];
    EXPECT_EQ("SM5BBB", receive("contactinfo").field["call"]);
    ASSERT_EQ(loggen[0]->id, id);
    ASSERT_FALSE(id.empty());

    // The first QSO's locator changed and saved again.
    browse_to(0);
    std::memcpy(loggen[0]->loc, "JO89CC", 6);
    // Saving an older QSO again sends contactreplace under its existing ID, carrying the changed
    // square and the unchanged call and band.
    ASSERT_EQ(1, do_log_save());
    Xml r = receive("contactreplace");
    EXPECT_EQ(id, r.field["ID"]);
    EXPECT_EQ("JO89CC", r.field["gridsquare"]);
    EXPECT_EQ("SM5AAA", r.field["call"]);
    EXPECT_EQ("144", r.field["band"]);

    // Made not complete (the question answered Yes): it no longer counts.
    headless_type("y");
    ASSERT_EQ(1, change_complet(1));
    ASSERT_EQ('C', loggen[0]->qMark);
    Xml d = receive("contactdelete");
    EXPECT_EQ(id, d.field["ID"]);
    EXPECT_EQ("SM5AAA", d.field["call"]);
    EXPECT_EQ("144", d.field["band"]);
    EXPECT_EQ(stamp_of(loggen[0]->when), d.field["timestamp"]);

    // Complete again: the QSO is back under its ID.
    headless_type("y");
    ASSERT_EQ(1, change_complet(1));
    EXPECT_EQ(id, receive("contactreplace").field["ID"]);
    nothing_more();
}

TEST_F(BcastRun, NothingIsSentWhenOffForANotCountingNewQsoOrAnotherStationsQso)
{
    TempWorkDir::put("INTERNAL/UDPBCAST.SET", settings_text(0, "127.0.0.1:" + std::to_string(udp.port)));
    // With ON=0, bcast_init returns 0 and a saved QSO sends nothing.
    EXPECT_EQ(0, bcast_init(1));
    log_qso("SM5AAA", "JO89AA");
    nothing_more();

    start();
    // A new QSO saved not complete (Ctrl+Enter) does not count.
    loggen[my.qso_current]->band = static_cast<int16_t>(bmp_number(BMP_BAND, "144M"));
    keys("SM5CCC 599 599 002 JO89CC");
    // Saving with change_complet(0) stores the new QSO as not complete, so nothing is sent.
    ASSERT_EQ(1, change_complet(0));
    ASSERT_EQ('C', loggen[slot_of("SM5CCC")]->qMark);
    nothing_more();

    // A QSO that reached the log from the common file is the other station's.
    const int slot = slot_of("SM5AAA");
    ASSERT_GE(slot, 0);
    // A commit from the common file sends nothing, while the same QSO committed from the entry
    // line goes out as contactinfo.
    ASSERT_EQ(1, log_commit(slot, ORIGIN_COMMON, 0));
    nothing_more();
    // The same QSO committed as this station's goes out.
    ASSERT_EQ(1, log_commit(slot, ORIGIN_ENTRY, 0));
    EXPECT_EQ("SM5AAA", receive("contactinfo").field["call"]);
}

TEST_F(BcastRun, ARefusingDestinationNeitherStopsNorDelaysTheOthers)
{
    // The first destination refuses and the second is the listener. All four QSOs must reach the
    // listener. The drop count grows by at least one and at most one per send, and the whole loop
    // must finish in under two seconds.
    start("127.0.0.1:" + std::to_string(closed_udp_port()) + ", 127.0.0.1:" + std::to_string(udp.port));
    const uint64_t dropped_before = bcast_dropped();
    const char *const calls[] = {"SM5AAA", "SM5BBB", "SM5CCC", "SM5DDD"};
    const auto t0 = std::chrono::steady_clock::now();
    for (const char *call : calls)
        log_qso(call, "JO89AA");
    const auto took = std::chrono::steady_clock::now() - t0;
    for (const char *call : calls)
        EXPECT_EQ(call, receive("contactinfo").field["call"]);
    // The refusal comes back on the send after it: counted, never retried.
    EXPECT_GE(bcast_dropped() - dropped_before, 1u);
    EXPECT_LE(bcast_dropped() - dropped_before, 4u);
    EXPECT_LT(took, std::chrono::seconds(2));
    nothing_more();
}

TEST(BcastXml, TextsAreEscapedControlCharactersLeftOutAndTheSizeCapped)
{
    // Specials must come back unchanged after the parser reads them. Bytes 0x01 and 0x7f are left
    // out, byte 0x84 becomes two UTF-8 bytes, and the datagram starts with the XML declaration.
    const std::string x = bcast_xml("contactinfo", {{"call", "A<&>\"'B"}, {"comment", "x\x01y\x7f\x84z"}});
    Xml p = parse(x);
    ASSERT_TRUE(p.ok) << p.error << x;
    EXPECT_EQ("A<&>\"'B", p.field.at("call"));
    EXPECT_EQ("xy\xC3\xA4z", p.field.at("comment"));  // code page 0x84 is a-umlaut
    EXPECT_EQ(0u, x.find("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));

    // 8 KB at most: a datagram that would be longer is not made.
    const std::string fits(BCAST_DATAGRAM_MAX - 200, 'a');
    // A comment 200 bytes under the limit still fits. One as long as the limit cannot, and
    // bcast_xml then returns an empty string.
    EXPECT_FALSE(bcast_xml("contactinfo", {{"comment", fits}}).empty());
    EXPECT_TRUE(bcast_xml("contactinfo", {{"comment", std::string(BCAST_DATAGRAM_MAX, 'a')}}).empty());
    // Escaping counts: 2000 '&' are 10000 bytes.
    EXPECT_TRUE(bcast_xml("contactinfo", {{"comment", std::string(2000, '&')}}).empty());
}

TEST(BcastXml, BandsAreNamedAsTheReadersExpect)
{
    // This test has no fixture, so it loads the sample contest into a temporary directory itself
    // and clears the band tables at the end.
    TempWorkDir dir;
    sample_contest_fresh();
    const std::map<std::string, std::string> want = {
        {"50M", "50"},    {"144M", "144"},   {"432M", "432"}, {"1.3G", "1240"}, {"2.3G", "2300"},
        {"3.4G", "3400"}, {"5.7G", "5600"}, {"10G", "10G"},   {"24G", "24G"},
    };
    for (const auto &[band, label] : want) {
        const int slot = bmp_number(BMP_BAND, band.c_str());
        ASSERT_GE(slot, 0) << band;
        EXPECT_EQ(label, bcast_band(slot)) << band;
    }
    EXPECT_EQ("", bcast_band(-1));
    bmp_clear();
    bmp_reset();
}

// ------------------------------------------------------ INTERNAL\UDPBCAST.SET

struct BcastSettings : ::testing::Test {
    // A fresh temporary working directory for each test; the broadcast state is reset afterwards.
    TempWorkDir dir;
    void TearDown() override { bcast_reset(); }
};

TEST_F(BcastSettings, DestinationLists)
{
    struct Case {
        const char *text;
        std::vector<std::pair<std::string, uint16_t>> dests;  // empty: refused
    };
    // A list is comma-separated host:port entries, with a space allowed after a comma. IPv6 needs
    // brackets, the port must be 1 to 65535, and localhost is the only name accepted. A trailing
    // comma is refused. The text may be 60 characters long but not 61 or 63.
    const Case cases[] = {
        {"127.0.0.1:12060", {{"127.0.0.1", 12060}}},
        {"192.168.1.255:12060, [::1]:2333,localhost:1", {{"192.168.1.255", 12060}, {"::1", 2333}, {"localhost", 1}}},
        {"", {}},
        {"127.0.0.1", {}},
        {"127.0.0.1:0", {}},
        {"127.0.0.1:65536", {}},
        {"shack-pc:12060", {}},  // a name would need a look-up
        {"::1:12060", {}},
        {"127.0.0.1:12060,", {}},
        {"127.0.0.1:1,127.0.0.1:2,127.0.0.1:3,127.0.0.1:4,127.0.0.1:56",  // 60 characters
         {{"127.0.0.1", 1}, {"127.0.0.1", 2}, {"127.0.0.1", 3}, {"127.0.0.1", 4}, {"127.0.0.1", 56}}},
        {"127.0.0.1:1,127.0.0.1:2,127.0.0.1:3,127.0.0.1:4,127.0.0.1:567", {}},
        {"[::1]:1,[::1]:2,[::1]:3,[::1]:4,[::1]:5,[::1]:6,[::1]:7,[::1]:8", {}},  // 63 characters
    };
    for (const Case &c : cases) {
        // The "left" entry shows that a refused list leaves the vector as it was, while an
        // accepted one replaces it completely.
        std::vector<BcastDest> got = {{"left", 9}};
        const bool ok = bcast_dest_parse(c.text, &got);
        EXPECT_EQ(!c.dests.empty(), ok) << c.text;
        if (!ok) {
            ASSERT_EQ(1u, got.size()) << c.text;
            EXPECT_EQ("left", got[0].host);
            continue;
        }
        ASSERT_EQ(c.dests.size(), got.size()) << c.text;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(c.dests[i].first, got[i].host) << c.text;
            EXPECT_EQ(c.dests[i].second, got[i].port) << c.text;
        }
    }
}

TEST_F(BcastSettings, FileRoundTripAndDamagedFilesGiveTheDefaults)
{
    BcastSetup s;
    EXPECT_EQ(0, bcast_setup_read(&s));
    EXPECT_EQ(0, s.on);
    EXPECT_STREQ("127.0.0.1:12060", s.dest);

    s.on = 1;
    std::strcpy(s.dest, "192.168.1.255:12060,[::1]:2333");
    ASSERT_EQ(1, bcast_setup_write(&s));
    EXPECT_EQ("ON=1\r\nDEST=192.168.1.255:12060,[::1]:2333\r\n", TempWorkDir::get("INTERNAL/UDPBCAST.SET"));
    BcastSetup r;
    EXPECT_EQ(1, bcast_setup_read(&r));
    EXPECT_EQ(1, r.on);
    EXPECT_STREQ(s.dest, r.dest);

    std::strcpy(s.dest, "nowhere:1");
    // A destination that does not parse is never written, and the earlier file stays as it was.
    EXPECT_EQ(0, bcast_setup_write(&s));  // never written
    EXPECT_EQ("ON=1\r\nDEST=192.168.1.255:12060,[::1]:2333\r\n", TempWorkDir::get("INTERNAL/UDPBCAST.SET"));

    // Refused files include a missing key, ON other than 0 or 1, a repeated key, a bad
    // destination, an embedded NUL, trailing bytes and binary data.
    const std::string damaged[] = {
        "ON=1\r\n",
        "DEST=127.0.0.1:1\r\n",
        "ON=2\r\nDEST=127.0.0.1:1\r\n",
        "ON=1\r\nON=1\r\nDEST=127.0.0.1:1\r\n",
        "ON=1\r\nDEST=127.0.0.1:1\r\nDEST=127.0.0.1:2\r\n",
        "ON=1\r\nDEST=127.0.0.1\r\n",
        "ON=1\r\nDEST=host name:1\r\n",
        std::string("ON=1\r\nDEST=127.0.0.1:1\0,x\r\n", 27),
        "ON=1\r\nDEST=127.0.0.1:1\r\n" + std::string(2000, '#'),
        "\x01\x02\xff",
    };
    for (const std::string &bytes : damaged) {
        TempWorkDir::put("INTERNAL/UDPBCAST.SET", bytes);
        BcastSetup d;
        // The preset values are not the defaults, so the test can see that a refused file
        // overwrites them.
        d.on = 1;
        std::strcpy(d.dest, "left:1");
        EXPECT_EQ(0, bcast_setup_read(&d)) << bytes.substr(0, 40);
        EXPECT_EQ(0, d.on);
        EXPECT_STREQ("127.0.0.1:12060", d.dest);
    }
    std::filesystem::remove("INTERNAL/UDPBCAST.SET");
    // A directory in the place of the file is refused like a missing one.
    std::filesystem::create_directory("INTERNAL/UDPBCAST.SET");
    BcastSetup d;
    EXPECT_EQ(0, bcast_setup_read(&d));
    EXPECT_EQ(0, d.on);
}

// A fixed clock value for the menu fixture.
constexpr time_t MENU_NOW = 1714824000;
using BcastMenu = MenuShown<BcastSettings, MENU_NOW>;

TEST_F(BcastMenu, SetupMenuSwitchesOnAndRefusesADestinationThatMayNotBeUsed)
{
    // Esc leaves the menu without a change: the result is 0 and no file is written. g_shown
    // gathers what the screen showed.
    headless_wait(10);
    headless_key(KEY_ESC);
    EXPECT_EQ(0, bcast_setup_edit());
    for (const char *text : {" UDP broadcast ", "UDP broadcast", "NO", "Destinations", "127.0.0.1:12060"})
        EXPECT_NE(std::string::npos, g_shown.find(text)) << text;
    EXPECT_FALSE(std::filesystem::exists("INTERNAL/UDPBCAST.SET"));

    // "d" edits the destinations, and the name shack-pc is refused, so a second Enter is needed
    // after the wait. "u" and a second "d" then set a valid list. The result 1 and the written
    // file show the change was saved, and no scripted key may be left over.
    headless_type("d");
    headless_type("shack-pc:12060");
    headless_key(KEY_ENTER);
    headless_wait(10);
    headless_key(KEY_ENTER);
    headless_type("u");
    headless_type("d");
    headless_type("127.0.0.1:12060,127.0.0.1:2333");
    headless_key(KEY_ENTER);
    headless_key(KEY_ESC);
    EXPECT_EQ(1, bcast_setup_edit());
    EXPECT_NE(std::string::npos, g_shown.find("Destinations: host:port")) << g_shown;
    EXPECT_EQ("ON=1\r\nDEST=127.0.0.1:12060,127.0.0.1:2333\r\n", TempWorkDir::get("INTERNAL/UDPBCAST.SET"));
    EXPECT_EQ(0, headless_keys_left());
}

// ---------------------------------------------------------------- RadioInfo

struct BcastRadio : BcastRun {
    tcp_test::TestServer rig_server;
    // Collects every byte the program sends to the test server acting as the rig.
    std::string asked;

    void rig_on()
    {
        // Writes RIGCTL.SET pointing at the test server, which must accept the program's
        // connection after rig_init succeeds.
        ASSERT_TRUE(rig_server.listen_on());
        TempWorkDir::put("INTERNAL/RIGCTL.SET", link_settings_text(1, "127.0.0.1", rig_server.port()));
        ASSERT_EQ(1, rig_init(1));
        ASSERT_TRUE(rig_server.accept_client());
    }
    // The next reading of the rig: the program's question answered with hz.
    void dial(long long hz)
    {
        // Advancing the clock by one poll interval makes the program ask for the frequency with
        // "f\n". Bytes up to and including that question are dropped and any later ones kept. The
        // answer is then pumped until rig_frequency reports it.
        clock_test_advance_ms(RIG_POLL_MS);
        ASSERT_TRUE(pump([this] {
            for (uint8_t c : rig_server.take())
                asked += static_cast<char>(c);
            return asked.find("f\n") != std::string::npos;
        })) << asked;
        asked.erase(0, asked.find("f\n") + 2);
        rig_server.send_bytes(tcp_test::bytes_of(std::to_string(hz) + "\n"));
        ASSERT_TRUE(pump([hz] { return rig_frequency() == hz; })) << rig_frequency();
    }
    // The next RadioInfo (the idle work runs meanwhile).
    Xml radio()
    {
        std::optional<std::string> d;
        // next(0) does not wait, so the pump keeps the idle work running between checks for a
        // datagram.
        EXPECT_TRUE(pump([&] { return (d = udp.next(0)).has_value(); }));
        if (!d)
            return {};
        Xml x = parse(*d);
        EXPECT_TRUE(x.ok) << x.error << *d;
        EXPECT_EQ("RadioInfo", x.root) << *d;
        return x;
    }
};

TEST_F(BcastRadio, RadioInfoAtEveryChangeAndEveryTenSeconds)
{
    loggen[my.qso_current]->band = static_cast<int16_t>(bmp_number(BMP_BAND, "144M"));
    loggen[my.qso_current]->mode = static_cast<int16_t>(bmp_number(BMP_MODE, "SSB"));
    start();
    rig_on();
    // 144300000 Hz is 14430000 in tens of hertz.
    dial(144300000);
    // The first one may still tell no frequency: read on until the dial's.
    Xml x;
    for (int i = 0; i < 3 && x.field["Freq"] != "14430000"; ++i)
        x = radio();
    const std::map<std::string, std::string> want = {
        {"app", "Dorven"},     {"StationName", udpsend_host_name()}, {"RadioNr", "1"},
        {"Freq", "14430000"}, {"TXFreq", "14430000"},                 {"Mode", "SSB"},
        {"mycall", "SM5ABC"}, {"IsRunning", "False"},                 {"FocusEntry", "0"},
        {"IsConnected", "True"},
    };
    for (const auto &[name, value] : want)
        EXPECT_EQ(value, x.field.count(name) ? x.field.at(name) : "<missing>") << name;
    // No heading is reported because no rotator is present.
    EXPECT_EQ(0u, x.field.count("Antenna"));  // no rotator: no heading

    // Nothing new and less than 10 s: quiet.
    idle_passes();
    EXPECT_FALSE(udp.next(0).has_value());

    // A new frequency, a new mode, then 10 s of the same.
    dial(432150000);
    EXPECT_EQ("43215000", radio().field["Freq"]);
    // A new mode alone, without a new frequency, is enough for another RadioInfo. After
    // BCAST_RADIO_MS the same values are sent again.
    loggen[my.qso_current]->mode = static_cast<int16_t>(bmp_number(BMP_MODE, "CW"));
    EXPECT_EQ("CW", radio().field["Mode"]);
    clock_test_advance_ms(BCAST_RADIO_MS);
    Xml again = radio();
    EXPECT_EQ("43215000", again.field["Freq"]);
    EXPECT_EQ("CW", again.field["Mode"]);
}

TEST_F(BcastRadio, NoRadioInfoWithoutRigControl)
{
    start();
    ASSERT_EQ(0, rig_init(1));  // no RIGCTL.SET: rig control off
    // Two full periods pass, yet without rig control no RadioInfo is sent.
    clock_test_advance_ms(BCAST_RADIO_MS * 2);
    idle_passes();
    EXPECT_FALSE(udp.next(0).has_value());
}

TEST_F(BcastRadio, RadioInfoFromTheRigDaemonInTensOfHertz)
{
    // The test is skipped when the rig daemon is not installed on the machine.
    if (!hamlib_test::installed("rigctld"))
        GTEST_SKIP() << "rigctld is not installed";
    hamlib_test::Daemon rig("rigctld", "f");
    ASSERT_TRUE(rig.start(tcp_test::free_port()));
    loggen[my.qso_current]->band = static_cast<int16_t>(bmp_number(BMP_BAND, "144M"));
    start();
    TempWorkDir::put("INTERNAL/RIGCTL.SET", link_settings_text(1, "127.0.0.1", rig.port));
    ASSERT_EQ(1, rig_init(1));
    ASSERT_TRUE(pump([] { return rig_frequency() > 0; }));
    // Set from elsewhere: the next reading of the rig, and its RadioInfo.
    ASSERT_EQ("RPRT 0", hamlib_test::ask(rig.port, "F 432123450"));
    clock_test_advance_ms(RIG_POLL_MS);
    ASSERT_TRUE(pump([] { return rig_frequency() == 432123450; })) << rig_frequency();
    Xml x;
    for (int i = 0; i < 4 && x.field["Freq"] != "43212345"; ++i)
        x = radio();
    EXPECT_EQ("43212345", x.field["Freq"]);
    EXPECT_EQ("43212345", x.field["TXFreq"]);
    EXPECT_EQ("True", x.field["IsConnected"]);

    // The daemon gone: the link says so in the RadioInfo of 10 s later.
    rig.stop();
    // This waits out the link's timeout first. Then up to six more periods pass until a RadioInfo
    // reports the link as down.
    clock_test_advance_ms(BCAST_RADIO_MS + HAMLINK_TIMEOUT_MS);
    for (int i = 0; i < 6 && x.field["IsConnected"] != "False"; ++i) {
        clock_test_advance_ms(BCAST_RADIO_MS);
        x = radio();
    }
    EXPECT_EQ("False", x.field["IsConnected"]);
}
