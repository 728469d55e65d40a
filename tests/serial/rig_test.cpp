// Rig control against Hamlib's real rig daemon (rigctld with its dummy rig,
// started by the tests on a free local port), and the daemon link against
// a server of the test's own for what a real daemon does not do (silence,
// odd replies).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "bands/bands.h"
#include "model/settings.h"
#include "input/keys.h"
#include "lists/reflists.h"
#include "log/logwin.h"
#include "model/qso.h"
#include "net/dxclust.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "scoring/export.h"
#include "serial/hamlink.h"
#include "serial/rig.h"
#include "tests/serial/hamlib_run.h"
#include "tests/support/dx_settings.h"
#include "tests/support/hamlib_daemon.h"
#include "tests/support/headless_screen.h"
#include "tests/support/log_contest.h"
#include "tests/support/tcp_test_server.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace tcp_test;

constexpr time_t NOW = 1714824000;  // 4 May 2024 12:00 UTC
const char *const LOG_FILE = "SM5ABC.LOG/20240504.LOG/DORVEN.LOG";
const char *const ADIF_FILE = "SM5ABC.LOG/ADI-FILE/20240504.ADI";

using namespace hamlib_test;

struct RigDaemon : Daemon {
    RigDaemon() : Daemon("rigctld", "f") {}
};

bool no_rig_shown()
{
    kit_flush();
    return headless_line(24).find(" NO RIG ") != std::string::npos;
}

int band_at(int mhz) { return band_of_fq(1, mhz); }

// The sample contest in a run with rig control on against a fresh daemon;
// the first reading of the dummy rig (145 MHz) has reached the entry line.
struct RigRun : ::testing::Test {
    std::optional<LogContest> run;
    RigDaemon daemon;

    void SetUp() override
    {
        if (!installed("rigctld"))
            GTEST_SKIP() << "rigctld is not installed";
        headless_screen_start(NOW);
        run.emplace();
        std::strcpy(station.call, "SM5ABC");
        entry().band = static_cast<int16_t>(band_at(144));
        const uint16_t port = free_port();
        ASSERT_TRUE(daemon.start(port));
        TempWorkDir::put("INTERNAL/RIGCTL.SET", link_settings_text(1, "127.0.0.1", port));
        ASSERT_EQ(1, rig_init(1));
        ASSERT_TRUE(pump([] { return rig_frequency() == 145000000; }));
    }
    void TearDown() override
    {
        rig_reset();
        daemon.stop();
        if (run) {
            my.edit_active = 0;
            dx_reset();
            run.reset();
            headless_screen_stop();
        }
    }
    // Sets the rig through a second connection and waits for the next
    // reading (a second later on the program's clock).
    void turn_dial(long long hz)
    {
        ASSERT_EQ("RPRT 0", ask(daemon.port, "F " + std::to_string(hz)));
        clock_test_advance_ms(RIG_POLL_MS);
        ASSERT_TRUE(pump([hz] { return rig_frequency() == hz; })) << rig_frequency();
    }
};

TEST_F(RigRun, EntryLineFollowsTheRigAndItsBand)
{
    EXPECT_DOUBLE_EQ(145.0, entry().freq);
    EXPECT_EQ(band_at(144), entry().band);
    EXPECT_FALSE(no_rig_shown());

    turn_dial(432100000);
    EXPECT_DOUBLE_EQ(432.1, entry().freq);
    EXPECT_EQ(band_at(432), entry().band);

    turn_dial(144300000);
    EXPECT_DOUBLE_EQ(144.3, entry().freq);
    EXPECT_EQ(band_at(144), entry().band);

    // A frequency on no band of the table: the band stays, and off it the
    // QSO has no frequency.
    turn_dial(14074000);
    EXPECT_EQ(NO_VALUE, entry().freq);
    EXPECT_EQ(band_at(144), entry().band);

    // A band the contest does not log is not taken either.
    contest.band[band_at(1296)].used_in_log = 0;
    turn_dial(1296200000);
    EXPECT_EQ(NO_VALUE, entry().freq);
    EXPECT_EQ(band_at(144), entry().band);
}

TEST_F(RigRun, SavedQsoKeepsTheFrequencyAndAnOlderQsoIsNeverChanged)
{
    turn_dial(144300000);
    entry_keys("sm5aaa 59 59 001 jo89aa\r");
    ASSERT_EQ(1, my.qso_count);
    EXPECT_DOUBLE_EQ(144.3, loggen[0]->freq);
    // The new line opened without a frequency takes the rig's again.
    EXPECT_EQ(NO_VALUE, entry().freq);
    clock_test_advance_ms(RIG_POLL_MS);
    ASSERT_TRUE(pump([] { return entry().freq == 144.3; }));

    // The older QSO is shown for editing: the rig moves, nothing follows.
    check_log(KEY_UP, 0);
    ASSERT_EQ(0, my.qso_current);
    ASSERT_NE(0, my.edit_active);
    turn_dial(432100000);
    EXPECT_DOUBLE_EQ(144.3, loggen[0]->freq);
    EXPECT_EQ(band_at(144), loggen[0]->band);
    EXPECT_DOUBLE_EQ(144.3, loggen[1]->freq);
    EXPECT_EQ(band_at(144), loggen[1]->band);
    // Back on the new-QSO line the next reading is taken.
    check_log(KEY_END, 0);
    ASSERT_EQ(1, my.qso_current);
    clock_test_advance_ms(RIG_POLL_MS);
    ASSERT_TRUE(pump([] { return entry().freq == 432.1; }));
    EXPECT_EQ(band_at(432), entry().band);

    // DORVEN.LOG holds the frequency, the ADIF file gives it as FREQ.
    const std::string log = TempWorkDir::get(LOG_FILE);
    EXPECT_NE(std::string::npos, log.find("SM5AAA")) << log;
    EXPECT_NE(std::string::npos, log.find(";144.300000;")) << log;
    ASSERT_EQ(1, do_adi_file());
    const std::string adif = TempWorkDir::get(ADIF_FILE);
    EXPECT_NE(std::string::npos, adif.find("<FREQ:5>144.3<FREQ_RX:5>144.3")) << adif;
}

// The program's clock moves as usual in the idle waits, and the daemon gets
// a little real time to answer.
void clock_with_daemon_time(int ms)
{
    clock_test_advance_ms(ms);
    usleep(20000);
}

TEST_F(RigRun, NothingFollowsWhileASaveWaitsForTheOperator)
{
    turn_dial(144300000);
    ASSERT_EQ("RPRT 0", ask(daemon.port, "F 432100000"));
    // The bad call's question stays open three seconds: the rig is read
    // meanwhile, the QSO being saved keeps its frequency and band.
    headless_set_clock_hook(clock_with_daemon_time);
    headless_wait(3000);
    headless_key(KEY_ENTER);
    entry_keys("sixdef 59 59 001 jo89aa\r");
    headless_set_clock_hook(nullptr);
    EXPECT_EQ(0, headless_keys_left());
    ASSERT_EQ(1, my.qso_count);
    EXPECT_EQ(432100000, rig_frequency());
    EXPECT_DOUBLE_EQ(144.3, loggen[0]->freq);
    EXPECT_EQ(band_at(144), loggen[0]->band);
}

TEST_F(RigRun, SpotPickTunesTheRig)
{
    const std::string spot = "DX de SP7XYZ:   432174.0  OK1ABC       JO70 tnx QSO                   1234Z KO02";
    TempWorkDir::put("SM5ABC.LOG/20240504.LOG/DX_CLUST.TXT", spot + "\r\n");
    // Alert filter 0 ("No Alert": the search still covers every spot),
    // beeps on, info time 10, save to file on, talk time 20.
    TempWorkDir::put("INTERNAL/DXCL.SET", dx_settings_file(0));
    ASSERT_EQ(3, dx_init(3));
    headless_wait(100);
    headless_key(KEY_ENTER);
    ASSERT_EQ(1, dx_dx_search("OK1"));
    EXPECT_DOUBLE_EQ(432.174, entry().freq);
    ASSERT_TRUE(pump([this] { return ask(daemon.port, "f") == "432174000"; }));
    // The rig's next reading agrees: the entry line moves to 70 cm.
    clock_test_advance_ms(RIG_POLL_MS);
    ASSERT_TRUE(pump([] { return rig_frequency() == 432174000; }));
    EXPECT_EQ(band_at(432), entry().band);
}

TEST_F(RigRun, BeaconPickTunesTheRig)
{
    TempWorkDir::put("SM5ABC.LOG/BEACON.TXT", "* 2 m\r\n144.412 SK5NEAR JO99AB  next door\r\n");
    std::strcpy(my.beacon_file, "SM5ABC.LOG\\BEACON.TXT");
    headless_wait(100);
    headless_key(KEY_ENTER);
    ASSERT_GE(bcn_search(""), 1);
    EXPECT_DOUBLE_EQ(144.412, entry().freq);
    EXPECT_TRUE(pump([this] { return ask(daemon.port, "f") == "144412000"; })) << ask(daemon.port, "f");
}

TEST_F(RigRun, MissingDaemonIsShownAndRetriedEveryTenSeconds)
{
    daemon.stop();
    // The lost daemon is noticed by the idle passes alone.
    ASSERT_TRUE(pump(no_rig_shown));
    EXPECT_EQ(-1, rig_tune(144.3));

    ASSERT_TRUE(daemon.start(daemon.port));
    ASSERT_EQ("RPRT 0", ask(daemon.port, "F 432100000"));
    // Short of ten seconds nothing is tried.
    clock_test_advance_ms(HAMLINK_RETRY_MS - 1);
    idle_passes();
    EXPECT_TRUE(no_rig_shown());
    EXPECT_EQ(145000000, rig_frequency());
    // At ten seconds the link comes back and reads the rig.
    clock_test_advance_ms(1);
    ASSERT_TRUE(pump([] { return rig_frequency() == 432100000; }));
    EXPECT_FALSE(no_rig_shown());
    EXPECT_DOUBLE_EQ(432.1, entry().freq);
}

TEST_F(RigRun, ContestEndStopsTheLinkAndTakesTheIndicatorAway)
{
    daemon.stop();
    ASSERT_TRUE(pump(no_rig_shown));
    EXPECT_EQ(0, rig_init(0));
    EXPECT_FALSE(no_rig_shown());
    EXPECT_EQ(-1, rig_tune(144.3));
}

// A rig daemon of the test's own (the dummy rig of a real one cannot stand on
// a transverter's IF): it answers each frequency question with the dial.
struct FakeRigRun : ::testing::Test {
    std::optional<LogContest> run;
    TestServer server;
    std::string asked;

    void start(const std::string &offset_lines)
    {
        headless_screen_start(NOW);
        run.emplace();
        std::strcpy(station.call, "SM5ABC");
        entry().band = static_cast<int16_t>(band_at(144));
        ASSERT_TRUE(server.listen_on());
        TempWorkDir::put("INTERNAL/RIGCTL.SET", link_settings_text(1, "127.0.0.1", server.port()) + offset_lines);
        ASSERT_EQ(1, rig_init(1));
        ASSERT_TRUE(server.accept_client());
    }
    void TearDown() override
    {
        rig_reset();
        if (run) {
            my.edit_active = 0;
            run.reset();
            headless_screen_stop();
        }
    }
    // The next reading of the rig: the program's question answered with hz.
    void dial(long long hz)
    {
        clock_test_advance_ms(RIG_POLL_MS);
        ASSERT_TRUE(pump([this] {
            for (uint8_t c : server.take())
                asked += static_cast<char>(c);
            return asked.find("f\n") != std::string::npos;
        })) << asked;
        asked.erase(0, asked.find("f\n") + 2);
        server.send_bytes(bytes_of(std::to_string(hz) + "\n"));
        ASSERT_TRUE(pump([hz] { return rig_frequency() == hz; })) << rig_frequency();
    }
    static std::string log_line(const char *call)
    {
        const std::string log = TempWorkDir::get(LOG_FILE);
        const size_t at = log.find(call);
        return at == std::string::npos ? "" : log.substr(log.rfind('\n', at) + 1, log.find('\n', at) - log.rfind('\n', at));
    }
};

TEST_F(FakeRigRun, AFrequencyOffTheQsosBandIsNotLogged)
{
    start("");
    // A transverter's IF without an offset: no frequency of the 2 m QSO.
    dial(28300000);
    EXPECT_EQ(band_at(144), entry().band);
    EXPECT_EQ(NO_VALUE, entry().freq);
    entry_keys("sm5aaa 59 59 001 jo89aa\r");
    ASSERT_EQ(1, my.qso_count);
    EXPECT_EQ(NO_VALUE, loggen[0]->freq);
    EXPECT_EQ(std::string::npos, log_line("SM5AAA").find("28.3")) << log_line("SM5AAA");

    // The rig on 2 m, then F10 to 70 cm and saved before the next reading:
    // the 2 m frequency does not go with the 70 cm QSO.
    dial(144300000);
    EXPECT_DOUBLE_EQ(144.3, entry().freq);
    check_log(0x4400, 0);
    ASSERT_EQ(band_at(432), entry().band);
    entry_keys("sm5bbb 59 59 002 jo89aa\r");
    ASSERT_EQ(2, my.qso_count);
    EXPECT_EQ(band_at(432), loggen[1]->band);
    EXPECT_EQ(NO_VALUE, loggen[1]->freq);
    EXPECT_EQ(std::string::npos, log_line("SM5BBB").find("144.3")) << log_line("SM5BBB");
    // On its own band the frequency is kept.
    for (int i = 0; i < 20 && entry().band != band_at(144); ++i)
        check_log(0x4400, 0);
    dial(144301000);
    entry_keys("sm5ccc 59 59 003 jo89aa\r");
    EXPECT_DOUBLE_EQ(144.301, loggen[2]->freq);
    EXPECT_NE(std::string::npos, log_line("SM5CCC").find(";144.301000;")) << log_line("SM5CCC");
}

TEST_F(FakeRigRun, TransverterOffsetOfTheBandIsAddedToTheRigsFrequency)
{
    // 2 m and 70 cm from a 28 MHz IF.
    start("OFFSET_144M=116\r\nOFFSET_432M=404\r\n");
    dial(28300000);
    EXPECT_EQ(band_at(144), entry().band);
    EXPECT_DOUBLE_EQ(144.3, entry().freq);
    entry_keys("sm5aaa 59 59 001 jo89aa\r");
    EXPECT_DOUBLE_EQ(144.3, loggen[0]->freq);
    EXPECT_NE(std::string::npos, log_line("SM5AAA").find(";144.300000;")) << log_line("SM5AAA");
    // F10 to 70 cm: the next reading takes that band's offset.
    check_log(0x4400, 0);
    ASSERT_EQ(band_at(432), entry().band);
    dial(28200000);
    EXPECT_EQ(band_at(432), entry().band);
    EXPECT_DOUBLE_EQ(432.2, entry().freq);
    // A picked spot tunes the rig to its IF.
    EXPECT_EQ(0, rig_tune(432.174));
    std::string got;
    ASSERT_TRUE(wait_for([&] {
        for (uint8_t c : server.take())
            got += static_cast<char>(c);
        return got.find("F 28174000\n") != std::string::npos;
    })) << got;
}

// ------------------------------------------------------------- settings

struct RigSettings : ::testing::Test {
    TempWorkDir dir;
    void TearDown() override { rig_reset(); }
};

void expect_defaults(const RigSetup &s)
{
    EXPECT_EQ(0, s.on);
    EXPECT_STREQ("127.0.0.1", s.host);
    EXPECT_EQ(4532, s.port);
}

TEST_F(RigSettings, FileRoundTrip)
{
    RigSetup s;
    EXPECT_EQ(0, rig_setup_read(&s));  // no file: the defaults
    expect_defaults(s);
    s.on = 1;
    std::strcpy(s.host, "shack-pc.local");
    s.port = 4533;
    ASSERT_EQ(1, rig_setup_write(&s));
    EXPECT_EQ("ON=1\r\nHOST=shack-pc.local\r\nPORT=4533\r\n", TempWorkDir::get("INTERNAL/RIGCTL.SET"));
    RigSetup back;
    ASSERT_EQ(1, rig_setup_read(&back));
    EXPECT_EQ(1, back.on);
    EXPECT_STREQ("shack-pc.local", back.host);
    EXPECT_EQ(4533, back.port);

    // What may not be used is never written: the file stays.
    for (const char *host : {"", "a b", "x;rm -rf /", "../etc"}) {
        RigSetup bad = s;
        std::strcpy(bad.host, host);
        EXPECT_EQ(0, rig_setup_write(&bad)) << host;
    }
    RigSetup bad = s;
    bad.port = 0;
    EXPECT_EQ(0, rig_setup_write(&bad));
    bad = s;
    bad.on = 2;
    EXPECT_EQ(0, rig_setup_write(&bad));
    EXPECT_EQ("ON=1\r\nHOST=shack-pc.local\r\nPORT=4533\r\n", TempWorkDir::get("INTERNAL/RIGCTL.SET"));
}

TEST_F(RigSettings, TransverterOffsetsRoundTripAndDamagedOnesAreZero)
{
    sample_contest_bands();
    RigSetup s;
    s.on = 1;
    s.offsets = {{"144M", 116}, {"432M", -0.5}, {"1.3G", 0}};
    ASSERT_EQ(1, rig_setup_write(&s));
    EXPECT_EQ("ON=1\r\nHOST=127.0.0.1\r\nPORT=4532\r\nOFFSET_144M=116\r\nOFFSET_432M=-0.5\r\n",
              TempWorkDir::get("INTERNAL/RIGCTL.SET"));
    RigSetup back;
    ASSERT_EQ(1, rig_setup_read(&back));
    EXPECT_DOUBLE_EQ(116, rig_offset_mhz(&back, band_of_fq(1, 144)));
    EXPECT_DOUBLE_EQ(-0.5, rig_offset_mhz(&back, band_of_fq(1, 432)));
    EXPECT_DOUBLE_EQ(0, rig_offset_mhz(&back, band_of_fq(1, 1296)));

    struct Case {
        const char *line;
        double mhz;
    } const cases[] = {
        {"OFFSET_144M=116.5", 116.5}, {"OFFSET_144M=abc", 0},    {"OFFSET_144M=", 0},
        {"OFFSET_144M=1e9", 0},       {"OFFSET_144M=nan", 0},    {"OFFSET_144M=12x", 0},
        {"OFFSET_144M= 116 ", 116},   {"OFFSET_144M=-10224", -10224},
    };
    for (const Case &c : cases) {
        TempWorkDir::put("INTERNAL/RIGCTL.SET", std::string("ON=1\r\nHOST=rig\r\nPORT=4532\r\n") + c.line + "\r\n");
        RigSetup r;
        EXPECT_EQ(1, rig_setup_read(&r)) << c.line;  // the link's own settings stay
        EXPECT_STREQ("rig", r.host);
        EXPECT_DOUBLE_EQ(c.mhz, rig_offset_mhz(&r, band_of_fq(1, 144))) << c.line;
    }
    bmp_clear();
    bmp_reset();
}

TEST_F(RigSettings, DamagedOrHostileFilesGiveTheDefaults)
{
    const std::string cases[] = {
        "ON=1\r\nHOST=" + std::string(64, 'a') + "\r\nPORT=4532\r\n",
        "ON=1\r\nHOST=rig;rm -rf /\r\nPORT=4532\r\n",
        "ON=1\r\nHOST=$(reboot)\r\nPORT=4532\r\n",
        "ON=1\r\nHOST=\r\nPORT=4532\r\n",
        std::string("ON=1\r\nHOST=rig\0evil\r\nPORT=4532\r\n", 31),
        "ON=1\r\nHOST=rig\r\nPORT=0\r\n",
        "ON=1\r\nHOST=rig\r\nPORT=65536\r\n",
        "ON=1\r\nHOST=rig\r\nPORT=45x\r\n",
        "ON=1\r\nHOST=rig\r\nPORT=-1\r\n",
        "ON=2\r\nHOST=rig\r\nPORT=4532\r\n",
        "ON=yes\r\nHOST=rig\r\nPORT=4532\r\n",
        "ON=\r\nHOST=rig\r\nPORT=4532\r\n",
        "HOST=rig\r\nPORT=4532\r\n",
        "ON=1\r\nPORT=4532\r\n",
        "ON=1\r\nHOST=rig\r\n",
        "ON=1\r\nON=0\r\nHOST=rig\r\nPORT=4532\r\n",
        "ON=1\r\nHOST=rig\r\nHOST=other\r\nPORT=4532\r\n",
        std::string("\x00\x01\xff\xfe", 4),
        "",
        "ON=1\r\nHOST=rig\r\nPORT=4532\r\n" + std::string(5000, '#'),
    };
    for (const std::string &bytes : cases) {
        TempWorkDir::put("INTERNAL/RIGCTL.SET", bytes);
        RigSetup s;
        s.on = 1;
        std::strcpy(s.host, "left.over");
        s.port = 1;
        EXPECT_EQ(0, rig_setup_read(&s)) << bytes.substr(0, 60);
        expect_defaults(s);
    }
    std::filesystem::remove("INTERNAL/RIGCTL.SET");
    std::filesystem::create_directory("INTERNAL/RIGCTL.SET");
    RigSetup s;
    EXPECT_EQ(0, rig_setup_read(&s));
    expect_defaults(s);
}

using RigMenu = MenuShown<RigSettings, NOW>;

TEST_F(RigMenu, SetupMenuSwitchesOnAndSetsHostAndPort)
{
    headless_wait(10);
    headless_key(KEY_ESC);
    EXPECT_EQ(0, rig_setup_edit());
    for (const char *text : {" Rig control ", "Rig control", "NO", "Host", "127.0.0.1", "Port", "4532"})
        EXPECT_NE(std::string::npos, g_shown.find(text)) << text;
    EXPECT_FALSE(std::filesystem::exists("INTERNAL/RIGCTL.SET"));

    // A host that may not be used is refused with a message.
    headless_type("h");
    headless_type("rig; ls");
    headless_key(KEY_ENTER);
    headless_wait(10);
    headless_key(KEY_ENTER);
    headless_type("r");
    headless_type("h");
    headless_type("shack-pc");
    headless_key(KEY_ENTER);
    headless_type("p");
    headless_type("4533");
    headless_key(KEY_ENTER);
    headless_key(KEY_ESC);
    EXPECT_EQ(1, rig_setup_edit());
    EXPECT_NE(std::string::npos, g_shown.find("Host: 1 to 63 letters")) << g_shown;
    EXPECT_EQ("ON=1\r\nHOST=shack-pc\r\nPORT=4533\r\n", TempWorkDir::get("INTERNAL/RIGCTL.SET"));
    EXPECT_EQ(0, headless_keys_left());
}

TEST_F(RigMenu, OffsetOfABandIsSetInItsOwnMenu)
{
    sample_contest_bands();
    ASSERT_EQ(144, mhz_of_band(1));
    headless_wait(10);
    headless_type("o");
    headless_wait(10);
    headless_key(KEY_DOWN);
    headless_key(KEY_ENTER);
    headless_type("116");
    headless_key(KEY_ENTER);
    headless_wait(10);
    headless_key(KEY_ESC);
    headless_key(KEY_ESC);
    EXPECT_EQ(1, rig_setup_edit());
    for (const char *text : {" Offset MHz ", "Offset MHz", "144M", "432M"})
        EXPECT_NE(std::string::npos, g_shown.find(text)) << text;
    EXPECT_EQ("ON=0\r\nHOST=127.0.0.1\r\nPORT=4532\r\nOFFSET_144M=116\r\n", TempWorkDir::get("INTERNAL/RIGCTL.SET"));
    EXPECT_EQ(0, headless_keys_left());
    // Nothing changed: nothing written.
    headless_key(KEY_ESC);
    EXPECT_EQ(0, rig_setup_edit());
    bmp_clear();
    bmp_reset();
}

// ------------------------------------------------ the link on its own

std::vector<int> g_results;
std::vector<std::vector<std::string>> g_replies;
void remember_reply(HamLink *, int result, const std::vector<std::string> &lines)
{
    g_results.push_back(result);
    g_replies.push_back(lines);
}

struct HamLinkTest : ::testing::Test {
    TestServer server;
    HamLink link;
    void SetUp() override
    {
        headless_screen_start(NOW);
        g_results.clear();
        g_replies.clear();
        ASSERT_TRUE(server.listen_on());
        link.name = "NO ROTOR";
        link.port = server.port();
        ASSERT_EQ(0, hamlink_start(&link));
        ASSERT_TRUE(server.accept_client());
        ASSERT_TRUE(wait_for([this] { return hamlink_poll(&link) == HAMLINK_UP; }));
    }
    void TearDown() override
    {
        hamlink_stop(&link);
        headless_screen_stop();
    }
    std::string received(size_t n)
    {
        const Bytes b = server.receive(n);
        return std::string(b.begin(), b.end());
    }
    bool replies(size_t n)
    {
        return wait_for([&] {
            hamlink_poll(&link);
            return g_results.size() >= n;
        });
    }
    bool shown()
    {
        kit_flush();
        return headless_line(24).find(" NO ROTOR ") != std::string::npos;
    }
};

TEST_F(HamLinkTest, CommandsGoOutOneAtATimeAndRepliesComeBackInOrder)
{
    ASSERT_EQ(0, hamlink_send(&link, "p", 2, remember_reply));
    ASSERT_EQ(0, hamlink_send(&link, "P 120 0", 0, remember_reply));
    ASSERT_EQ(0, hamlink_send(&link, "P 999 0", 0, remember_reply));
    EXPECT_EQ(3, hamlink_pending(&link));
    EXPECT_EQ("p\n", received(2));
    server.send_bytes(bytes_of("120.000000\r\n0."));
    hamlink_poll(&link);
    server.send_bytes(bytes_of("000000\n"));
    ASSERT_TRUE(replies(1));
    EXPECT_EQ("P 120 0\n", received(8));  // the next goes out once the reply is whole
    server.send_bytes(bytes_of("RPRT 0\n"));
    ASSERT_TRUE(replies(2));
    EXPECT_EQ("P 999 0\n", received(8));
    server.send_bytes(bytes_of("RPRT -1\n"));
    ASSERT_TRUE(replies(3));
    EXPECT_EQ((std::vector<int>{0, 0, -1}), g_results);
    EXPECT_EQ((std::vector<std::string>{"120.000000", "0.000000"}), g_replies[0]);
    EXPECT_TRUE(g_replies[1].empty());
    EXPECT_EQ(0, hamlink_pending(&link));
    EXPECT_FALSE(shown());
}

TEST_F(HamLinkTest, RefusesControlCharactersAndAFullQueue)
{
    EXPECT_EQ(-1, hamlink_send(&link, "F 1\nQ", 0, remember_reply));
    EXPECT_EQ(-1, hamlink_send(&link, "", 0, remember_reply));
    EXPECT_EQ(-1, hamlink_send(&link, "f\r", 1, remember_reply));
    for (int i = 0; i < HAMLINK_QUEUE_MAX; ++i)
        EXPECT_EQ(0, hamlink_send(&link, "f", 1, remember_reply));
    EXPECT_EQ(-1, hamlink_send(&link, "f", 1, remember_reply));
    EXPECT_EQ("f\n", received(2));
}

TEST_F(HamLinkTest, SilentDaemonTimesOutAndIsRetried)
{
    ASSERT_EQ(0, hamlink_send(&link, "f", 1, remember_reply));
    ASSERT_EQ(0, hamlink_send(&link, "m", 2, remember_reply));
    EXPECT_EQ("f\n", received(2));
    clock_test_advance_ms(HAMLINK_TIMEOUT_MS - 1);
    EXPECT_EQ(HAMLINK_UP, hamlink_poll(&link));
    clock_test_advance_ms(1);
    EXPECT_EQ(HAMLINK_DOWN, hamlink_poll(&link));
    EXPECT_TRUE(shown());
    EXPECT_EQ((std::vector<int>{HAMLINK_NO_REPLY, HAMLINK_NO_REPLY}), g_results);
    EXPECT_EQ(-1, hamlink_send(&link, "f", 1, remember_reply));
    // Ten seconds later a new connection is made; it clears the indicator.
    server.drop_client();
    clock_test_advance_ms(HAMLINK_RETRY_MS);
    hamlink_poll(&link);
    ASSERT_TRUE(server.accept_client());
    ASSERT_TRUE(wait_for([this] { return hamlink_poll(&link) == HAMLINK_UP; }));
    EXPECT_FALSE(shown());
}

TEST_F(HamLinkTest, ForeignRepliesDropTheLink)
{
    // A set command answers "RPRT n" only; anything else is not a daemon.
    ASSERT_EQ(0, hamlink_send(&link, "F 144300000", 0, remember_reply));
    EXPECT_EQ("F 144300000\n", received(12));
    server.send_bytes(bytes_of("Welcome to the node\n"));
    ASSERT_TRUE(replies(1));
    EXPECT_EQ(HAMLINK_NO_REPLY, g_results[0]);
    EXPECT_EQ(HAMLINK_DOWN, link.state);
    EXPECT_TRUE(shown());
    hamlink_stop(&link);
    EXPECT_FALSE(shown());
    EXPECT_EQ(HAMLINK_OFF, hamlink_poll(&link));
}

TEST(HamLinkStart, RefusesHostsAndPortsThatMayNotBeUsed)
{
    HamLink link;
    link.host = "rig; rm -rf /";
    EXPECT_EQ(-1, hamlink_start(&link));
    link.host = "127.0.0.1";
    link.port = 0;
    EXPECT_EQ(-1, hamlink_start(&link));
    EXPECT_FALSE(link.on);
}

} // namespace
