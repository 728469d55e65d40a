// Antenna rotator control against Hamlib's real rotator daemon (rotctld
// with its dummy rotator, started by the tests on a free local port). The
// dummy turns a few degrees a second: the tests check that the antenna
// moves toward its target, not that it arrives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "geo/locator.h"
#include "input/keys.h"
#include "lists/dxcc.h"
#include "lists/reflists.h"
#include "log/logwin.h"
#include "model/qso.h"
#include "lookup/callfile.h"
#include "net/dxclust.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "scoring/export.h"
#include "serial/hamlink.h"
#include "serial/rotator.h"
#include "tests/serial/hamlib_run.h"
#include "tests/support/dx_settings.h"
#include "tests/support/hamlib_daemon.h"
#include "tests/support/headless_screen.h"
#include "tests/support/log_contest.h"
#include "tests/support/tcp_test_server.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace tcp_test;
using namespace hamlib_test;

// The dated folder and file names in the two paths below match this day, so they change together
// with it.
constexpr time_t NOW = 1714824000;  // 4 May 2024 12:00 UTC
const char *const LOG_FILE = "SM5ABC.LOG/20240504.LOG/DORVEN.LOG";
const char *const ADIF_FILE = "SM5ABC.LOG/ADI-FILE/20240504.ADI";

// The second argument is the same position question that azimuth() sends on the test's own
// connection.
struct RotDaemon : Daemon {
    RotDaemon() : Daemon("rotctld", "p") {}
};

// Flushed before the read so row 24 shows the latest drawing; the tests look for the ANT and NO
// ROTOR indicators there.
std::string status_line()
{
    kit_flush();
    return headless_line(24);
}

// Row 23 carries the rotator's messages, such as the turning and stopped texts the tests search
// for.
std::string message_line()
{
    kit_flush();
    return headless_line(23);
}

// The spaces around the word keep a longer text that merely contains it from matching.
bool no_rotor_shown() { return status_line().find(" NO ROTOR ") != std::string::npos; }

// The status-line text of a heading ("ANT  80°").
std::string ant_text(double heading)
{
    // The degree sign is two bytes in UTF-8, so "ANT 359°" plus the terminator fits easily in 32.
    char text[32];
    // Rounding comes before the modulo, so 359.6 rounds to 360 and prints as 0, and 80 is padded
    // to "ANT  80°".
    std::snprintf(text, sizeof text, "ANT %3d\u00B0", static_cast<int>(std::lround(heading)) % 360);
    return text;
}

int bearing_to(const char *loc)
{
    // Only the bearing is kept; the distance get_qrb fills in is thrown away.
    int16_t km = 0, qte = 0;
    // The bearing is measured from the own locator set by the sample contest (JO99AA).
    get_qrb(station.locator, loc, &km, &qte, nullptr);
    return qte;
}

std::string turning_text(int bearing)
{
    // Zero padding makes a bearing of 45 read "045" and due north read "000", as in the program's
    // message.
    char text[48];
    std::snprintf(text, sizeof text, "Turning antenna to %03d", bearing);
    return text;
}

// A key as the run loop reads it: the priority chain first; the key left.
uint16_t run_key(uint16_t key, uint8_t shift)
{
    // The key is queued with its shift state before key_prio reads it, just as the run loop would
    // see it.
    headless_key(key, shift);
    uint16_t k = 0;
    int s = 0;
    // The shift state key_prio hands back is not used.
    key_prio(&k, &s);
    // A zero return means the priority chain took the key; with the rotator off, Alt-A comes back
    // unchanged.
    return k;
}

// These are the Turn and Stop keys the setup menu lists as [Alt-A] and [Alt-S].
const uint16_t ALT_A = key_alt('a');
const uint16_t ALT_S = key_alt('s');

// The sample contest (own locator JO99AA) in a run with the rotator on
// against a fresh daemon; its first position (0) has been read.
struct RotRun : ::testing::Test {
    // Kept optional so TearDown undoes the run only when SetUp got as far as emplacing it; a
    // skipped test never does.
    std::optional<LogContest> run;
    RotDaemon daemon;

    void SetUp() override
    {
        // Skipped before anything is started, which is why TearDown checks run.
        if (!installed("rotctld"))
            GTEST_SKIP() << "rotctld is not installed";
        headless_screen_start(NOW);
        run.emplace();
        std::strcpy(station.call, "SM5ABC");
        // The daemon is started first because its port is known only once it listens, and the
        // settings file needs that port.
        ASSERT_TRUE(daemon.start(free_port()));
        // The file is written before rot_init, which reads it to find the daemon.
        TempWorkDir::put("INTERNAL/ROTCTL.SET", link_settings_text(1, "127.0.0.1", daemon.port));
        // The entry line gets its band before the link starts, as the rig tests do.
        entry().band = static_cast<int16_t>(band_of_fq(1, 144));
        ASSERT_EQ(1, rot_init(1));
        // rot_heading stays NO_VALUE until the first position reply has been read.
        ASSERT_TRUE(pump([] { return rot_heading() != NO_VALUE; }));
    }
    void TearDown() override
    {
        // The link is reset and the daemon stopped even after a failed SetUp, so no process or
        // connection outlives the test.
        rot_reset();
        daemon.stop();
        if (run) {
            my.edit_active = 0;
            dx_reset();
            lookup_reset();
            dxcc_reset();
            run.reset();
            headless_screen_stop();
        }
    }
    // The daemon's azimuth, asked on a connection of the test's own.
    double azimuth() const { return std::atof(ask(daemon.port, "p").c_str()); }
    // Waits until the antenna has come closer to the target by a degree.
    bool moves_toward(double target) const
    {
        // The start is sampled once, so from 0 toward a target of 45 the wait ends once the daemon
        // reports more than 1 degree.
        const double start = azimuth();
        // Each try asks the daemon afresh over a new connection of its own, apart from the
        // program's link.
        return wait_for([&] { return std::fabs(azimuth() - target) < std::fabs(start - target) - 1.0; });
    }
    // Runs the idle passes until the antenna no longer moves.
    bool stands_still() const
    {
        // Each try runs one idle pass and then compares two readings taken 0.3 s apart; equal text
        // means the antenna has stopped.
        return wait_for([this] {
            EXPECT_EQ(0, key_check());
            const double a = azimuth();
            usleep(300000);
            return azimuth() == a;
        });
    }
    // Waits (a second a step on the program's clock, when the position is
    // read again) until the program's heading has passed a value.
    bool heading_passes(double value)
    {
        // Each try moves the program's clock by a poll period so the program asks for the position
        // again.
        return wait_for([&] {
            clock_test_advance_ms(ROT_POLL_MS);
            // Twenty idle passes about 2 ms apart give the daemon time to answer that question
            // before the heading is checked.
            for (int i = 0; i < 20; ++i) {
                EXPECT_EQ(0, key_check());
                usleep(2000);
            }
            // NO_VALUE is ruled out first so a missing reading never counts as having passed.
            return rot_heading() != NO_VALUE && rot_heading() > value;
        });
    }
    // Waits until the program's heading is the standing antenna's.
    bool heading_follows()
    {
        // The daemon's azimuth is rounded to one decimal (4.27 becomes 4.3) and compared exactly
        // with rot_heading below, so the program's heading is expected at that precision.
        const double az = std::round(azimuth() * 10.0) / 10.0;
        return wait_for([&] {
            clock_test_advance_ms(ROT_POLL_MS);
            for (int i = 0; i < 20; ++i) {
                EXPECT_EQ(0, key_check());
                usleep(2000);
            }
            return rot_heading() == az;
        });
    }
};

TEST_F(RotRun, TurnKeyTurnsToTheEntryLineStationAndANewTurnReplacesTheTarget)
{
    // No Enter at the end: the QSO stays on the entry line with its locator typed.
    entry_keys("oh2aaa 59 59 001 kp20le");
    // The locator field is compared over six characters, since it is not read as a terminated
    // string.
    ASSERT_EQ(std::string("KP20LE"), std::string(entry().loc, 6));
    const int east = bearing_to("KP20LE");
    // A bearing well above 20 leaves room for moves_toward and for the later wait for 5 degrees
    // before the antenna arrives.
    ASSERT_GT(east, 20);
    EXPECT_EQ(0, run_key(ALT_A, KS_ALT));
    EXPECT_NE(std::string::npos, message_line().find(turning_text(east))) << message_line();
    ASSERT_TRUE(moves_toward(east));
    // The heading on the status line follows the antenna.
    ASSERT_TRUE(heading_passes(1.0));
    // Within 5 degrees, because the program's heading is read a poll behind a moving antenna.
    EXPECT_NEAR(azimuth(), rot_heading(), 5.0);
    EXPECT_NE(std::string::npos, status_line().find(ant_text(rot_heading()))) << status_line();

    // A turn while it moves: the new target (due north) replaces the old.
    ASSERT_TRUE(wait_for([this] { return azimuth() > 5.0; }));
    check_log(key_fn(7, 0), 0);
    entry_keys("jp99aa");
    // JP99AA is due north of JO99AA, so the expected message reads "000".
    ASSERT_EQ(0, bearing_to("JP99AA"));
    EXPECT_EQ(0, run_key(ALT_A, KS_ALT));
    EXPECT_NE(std::string::npos, message_line().find(turning_text(0))) << message_line();
    EXPECT_TRUE(moves_toward(0));
}

TEST_F(RotRun, MenuLinesTurnAndStop)
{
    entry_keys("oh2aaa 59 59 001 kp20le");
    // The keys are queued before rot_setup_edit runs; the menu reads them in its waits.
    headless_wait(10);
    headless_type("t");
    // Zero because no setting changed, unlike the 1 returned when the menu writes the file.
    EXPECT_EQ(0, rot_setup_edit());
    EXPECT_NE(std::string::npos, message_line().find(turning_text(bearing_to("KP20LE")))) << message_line();
    ASSERT_TRUE(moves_toward(bearing_to("KP20LE")));
    headless_wait(10);
    headless_type("s");
    EXPECT_EQ(0, rot_setup_edit());
    EXPECT_NE(std::string::npos, message_line().find("Rotator stopped !")) << message_line();
    EXPECT_TRUE(stands_still());
    // Every queued key was taken by one of the two menu calls.
    EXPECT_EQ(0, headless_keys_left());
}

TEST_F(RotRun, StopKeyStops)
{
    entry_keys("oh2aaa 59 59 001 kp20le");
    EXPECT_EQ(0, run_key(ALT_A, KS_ALT));
    ASSERT_TRUE(moves_toward(bearing_to("KP20LE")));
    EXPECT_EQ(0, run_key(ALT_S, KS_ALT));
    EXPECT_NE(std::string::npos, message_line().find("Rotator stopped !")) << message_line();
    // Once the stop has gone out the position stays.
    ASSERT_TRUE(stands_still());
    const double stopped = azimuth();
    // Half a second more checks that the stop is lasting and not just a pause between readings.
    usleep(500000);
    EXPECT_EQ(stopped, azimuth());
    // The slow dummy is still short of the target when the stop arrives.
    EXPECT_LT(stopped, bearing_to("KP20LE"));
}

TEST_F(RotRun, SavedQsoKeepsTheHeading)
{
    // Turn a little, stop, and let the program read where it stands.
    entry_keys("oh2aaa 59 59 001 kp20le");
    EXPECT_EQ(0, run_key(ALT_A, KS_ALT));
    // The antenna turns past 3 degrees before the stop, so the saved heading cannot be the
    // starting 0.
    ASSERT_TRUE(wait_for([this] { return azimuth() > 3.0; }));
    EXPECT_EQ(0, run_key(ALT_S, KS_ALT));
    ASSERT_TRUE(stands_still());
    // heading_follows needs the antenna standing, or its rounded target would keep moving.
    ASSERT_TRUE(heading_follows()) << rot_heading() << " " << azimuth() << status_line();
    const double heading = rot_heading();
    ASSERT_GT(heading, 3.0);
    // The entry line took the heading from the program's reading.
    EXPECT_EQ(heading, entry().qtf);

    // Enter alone saves the QSO already typed on the entry line.
    entry_keys("\r");
    ASSERT_EQ(1, my.qso_count);
    EXPECT_EQ(heading, loggen[0]->qtf);
    char field[32];
    // The log stores the heading in five columns with one decimal, so 4.3 is searched for as ";
    // 4.3;".
    std::snprintf(field, sizeof field, ";%5.1lf;", heading);
    const std::string log = TempWorkDir::get(LOG_FILE);
    EXPECT_NE(std::string::npos, log.find("OH2AAA")) << log;
    EXPECT_NE(std::string::npos, log.find(field)) << field << "\n" << log;
    ASSERT_EQ(1, do_adi_file());
    char az[16];
    std::snprintf(az, sizeof az, "%.1f", heading);
    std::string text = az;
    // The ADIF value drops a trailing ".0": 12.0 becomes "12" and 4.3 stays "4.3", giving
    // "<ANT_AZ:3>4.3".
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
        text.resize(text.size() - 2);
    const std::string adif = TempWorkDir::get(ADIF_FILE);
    EXPECT_NE(std::string::npos, adif.find("<ANT_AZ:" + std::to_string(text.size()) + ">" + text)) << adif;

    // An older QSO shown for editing keeps its heading while the antenna turns.
    check_log(KEY_UP, 0);
    ASSERT_EQ(0, my.qso_current);
    // The daemon is turned on the test's own connection, not through the program.
    ASSERT_EQ("RPRT 0", ask(daemon.port, "P 90 0"));
    // Passing heading+2 proves new positions were read while the older QSO was open.
    ASSERT_TRUE(heading_passes(heading + 2));
    EXPECT_EQ(heading, loggen[0]->qtf);
    // Returns to the new-QSO line so TearDown leaves no edit open.
    check_log(KEY_END, 0);
}

TEST_F(RotRun, MissingDaemonIsShownAndRetriedEveryTenSeconds)
{
    // The first reading was 0, shown as "ANT   0°".
    EXPECT_NE(std::string::npos, status_line().find(ant_text(0))) << status_line();
    daemon.stop();
    // The lost daemon is noticed by the idle passes alone.
    ASSERT_TRUE(pump(no_rotor_shown));
    // With the link down the heading indicator is removed altogether.
    EXPECT_EQ(std::string::npos, status_line().find("ANT ")) << status_line();
    EXPECT_EQ(NO_VALUE, rot_heading());
    EXPECT_EQ(NO_VALUE, entry().qtf);
    EXPECT_EQ(-1, rot_turn(90));
    // Alt-A is still taken by the chain, but it only reports that the rotator is not connected.
    EXPECT_EQ(0, run_key(ALT_A, KS_ALT));
    EXPECT_NE(std::string::npos, message_line().find("Rotator not connected !")) << message_line();

    ASSERT_TRUE(daemon.start(daemon.port));
    // Short of ten seconds nothing is tried.
    clock_test_advance_ms(HAMLINK_RETRY_MS - 1);
    // About a fifth of a second of idle passes with the clock held one millisecond short of the
    // retry.
    idle_passes();
    EXPECT_TRUE(no_rotor_shown());
    // At ten seconds the link comes back and reads the position.
    clock_test_advance_ms(1);
    ASSERT_TRUE(pump([] { return rot_heading() != NO_VALUE; }));
    EXPECT_FALSE(no_rotor_shown());
    EXPECT_NE(std::string::npos, status_line().find(ant_text(0))) << status_line();
}

TEST_F(RotRun, ContestEndStopsTheLinkAndTakesTheIndicatorsAway)
{
    // Zero: the rotator is left off.
    EXPECT_EQ(0, rot_init(0));
    EXPECT_EQ(std::string::npos, status_line().find("ANT ")) << status_line();
    EXPECT_EQ(-1, rot_turn(90));
    EXPECT_EQ(-1, rot_stop());
    // The keys are no longer the rotator's.
    EXPECT_EQ(ALT_A, run_key(ALT_A, KS_ALT));
}

TEST_F(RotRun, BearingFromLocatorCallFileOrCountry)
{
    // A small country file: Finland at 63.78 N, 27.08 E.
    TempWorkDir::put("INFO/CTY.DAT", "Finland:                  15:  18:  EU:   63.78:   -27.08:    -2.0:  OH:\r\n"
                                     "    OF,OG,OH,OI,OJ;\r\n");
    // The country file is read from the INFO directory under the name given.
    dxcc_setup(1, "CTY.DAT");
    CallEntry known;
    // Call and locator are space padded and cut to the fixed widths of the call-file entry.
    std::snprintf(known.call, sizeof known.call, "%-14.14s", "OH5KNOWN");
    std::snprintf(known.loc, sizeof known.loc, "%-6.6s", "KP30AA");
    lookup.push_back(known);

    const std::string description = dxcc_country_name(1, dxcc_number("OH9XYZ"));
    const size_t at = description.find('>');
    ASSERT_NE(std::string::npos, at) << description;
    // The country bearing expected below is the number after the first '>' in the program's own
    // description of the country.
    const int country = std::atoi(description.c_str() + at + 1);

    struct Case {
        const char *call, *loc;
        int bearing;
    };
    // Preference shown by the cases: the typed locator, six or four characters; then the call file
    // when no usable locator is typed (empty, or ZZ99); then the country; -1 when nothing is
    // known, as for an empty call or W1AW, absent from this country file.
    const Case cases[] = {
        {"OH9XYZ", "KP20LE", bearing_to("KP20LE")},
        {"OH9XYZ", "KP20", bearing_to("KP20")},
        {"OH5KNOWN", "", bearing_to("KP30AA")},
        {"OH5KNOWN", "ZZ99", bearing_to("KP30AA")},
        {"OH9XYZ", "", country},
        {"", "", -1},
        {"W1AW", "", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.bearing, rot_station_bearing(c.call, c.loc)) << c.call << " " << c.loc;
    // Without an own locator there is no bearing.
    std::strcpy(station.locator, "      ");
    EXPECT_EQ(-1, rot_station_bearing("OH9XYZ", "KP20LE"));
}

TEST_F(RotRun, BeaconListTurnsToTheHighlightedBeacon)
{
    TempWorkDir::put("SM5ABC.LOG/BEACON.TXT",
                     "* 2 m\r\n144.412 SK5NEAR JO99AB  next door\r\n144.414 OH2BEA KP20LE  east\r\n");
    std::strcpy(my.beacon_file, "SM5ABC.LOG\\BEACON.TXT");
    headless_wait(100);
    // Down moves the highlight to the second beacon, OH2BEA at KP20LE, before Alt-A turns toward
    // it and Esc closes the list.
    headless_key(KEY_DOWN);
    headless_key(ALT_A, KS_ALT);
    headless_key(KEY_ESC);
    ASSERT_GE(bcn_search(""), 2) << message_line() << headless_screen();
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_NE(std::string::npos, message_line().find(turning_text(bearing_to("KP20LE")))) << message_line();
    EXPECT_TRUE(moves_toward(bearing_to("KP20LE")));
}

TEST_F(RotRun, SpotListTurnsToTheHighlightedSpot)
{
    const std::string spot = "DX de SP7XYZ:   432174.0  OH1ABC       KP20 tnx QSO                   1234Z KO02";
    TempWorkDir::put("SM5ABC.LOG/20240504.LOG/DX_CLUST.TXT", spot + "\r\n");
    TempWorkDir::put("INTERNAL/DXCL.SET", dx_settings_file(0));
    ASSERT_EQ(3, dx_init(3));
    headless_wait(100);
    // In the first search Alt-A and then Alt-S are pressed, so the last message is the stop.
    headless_key(ALT_A, KS_ALT);
    headless_key(ALT_S, KS_ALT);
    headless_key(KEY_ESC);
    ASSERT_EQ(1, dx_dx_search("OH1"));
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_NE(std::string::npos, message_line().find("Rotator stopped !")) << message_line();
    headless_wait(100);
    headless_key(ALT_A, KS_ALT);
    headless_key(KEY_ESC);
    ASSERT_EQ(1, dx_dx_search("OH1"));
    // The spot gives only a four-character locator, so the bearing is to KP20.
    EXPECT_NE(std::string::npos, message_line().find(turning_text(bearing_to("KP20")))) << message_line();
    // The spot was not taken into the entry line.
    EXPECT_EQ(' ', entry().call[0]);
}

// ------------------------------------------------------------- settings

struct RotSettings : ::testing::Test {
    TempWorkDir dir;
    // Resets the rotator state after every settings test.
    void TearDown() override { rot_reset(); }
};

void expect_defaults(const RotSetup &s)
{
    EXPECT_EQ(0, s.on);
    EXPECT_STREQ("127.0.0.1", s.host);
    // The rotator's default port is 4533, one above the rig's 4532.
    EXPECT_EQ(4533, s.port);
}

TEST_F(RotSettings, FileRoundTripBesideTheRigsFile)
{
    RotSetup s;
    EXPECT_EQ(0, rot_setup_read(&s));  // no file: the defaults
    expect_defaults(s);
    s.on = 1;
    std::strcpy(s.host, "mast.local");
    s.port = 4599;
    ASSERT_EQ(1, rot_setup_write(&s));
    EXPECT_EQ("ON=1\r\nHOST=mast.local\r\nPORT=4599\r\n", TempWorkDir::get("INTERNAL/ROTCTL.SET"));
    // The rotator's settings never create the rig's file.
    EXPECT_FALSE(std::filesystem::exists("INTERNAL/RIGCTL.SET"));
    RotSetup back;
    ASSERT_EQ(1, rot_setup_read(&back));
    EXPECT_EQ(1, back.on);
    EXPECT_STREQ("mast.local", back.host);
    EXPECT_EQ(4599, back.port);

    RotSetup bad = s;
    std::strcpy(bad.host, "x;rm -rf /");
    EXPECT_EQ(0, rot_setup_write(&bad));
    bad = s;
    bad.port = 0;
    EXPECT_EQ(0, rot_setup_write(&bad));
    // Both refused writes left the file exactly as it was.
    EXPECT_EQ("ON=1\r\nHOST=mast.local\r\nPORT=4599\r\n", TempWorkDir::get("INTERNAL/ROTCTL.SET"));
}

TEST_F(RotSettings, DamagedOrHostileFilesGiveTheDefaults)
{
    // Each case breaks one rule; the NUL case gives its length explicitly so the NUL stays in the
    // string.
    const std::string cases[] = {
        "ON=1\r\nHOST=" + std::string(64, 'a') + "\r\nPORT=4533\r\n",
        "ON=1\r\nHOST=$(reboot)\r\nPORT=4533\r\n",
        "ON=1\r\nHOST=../../etc\r\nPORT=4533\r\n",
        std::string("ON=1\r\nHOST=rot\0evil\r\nPORT=4533\r\n", 31),
        "ON=1\r\nHOST=rot\r\nPORT=99999\r\n",
        "ON=1\r\nHOST=rot\r\nPORT=0x11D5\r\n",
        "ON=on\r\nHOST=rot\r\nPORT=4533\r\n",
        "ON=1\r\nHOST=rot\r\n",
        "ON=1\r\nHOST=rot\r\nHOST=other\r\nPORT=4533\r\n",
        std::string("\x00\x01\xff\xfe", 4),
        "ON=1\r\nHOST=rot\r\nPORT=4533\r\n" + std::string(5000, '#'),
    };
    for (const std::string &bytes : cases) {
        TempWorkDir::put("INTERNAL/ROTCTL.SET", bytes);
        RotSetup s;
        // Non-default values are set first to prove that a failed read puts the defaults back.
        s.on = 1;
        std::strcpy(s.host, "left.over");
        s.port = 1;
        EXPECT_EQ(0, rot_setup_read(&s)) << bytes.substr(0, 60);
        expect_defaults(s);
    }
    // A damaged file leaves the rotator off in a contest run.
    EXPECT_EQ(0, rot_init(1));
    EXPECT_EQ(-1, rot_turn(90));
}

using RotMenu = MenuShown<RotSettings, NOW>;

TEST_F(RotMenu, SetupMenuSwitchesOnAndSetsHostAndPort)
{
    headless_wait(10);
    // Esc at once: nothing changed and no file is written.
    headless_key(KEY_ESC);
    EXPECT_EQ(0, rot_setup_edit());
    for (const char *text : {" Rotator ", "Rotator", "NO", "Host", "127.0.0.1", "Port", "4533",
                             "Turn [Alt-A]", "Stop [Alt-S]"})
        EXPECT_NE(std::string::npos, g_shown.find(text)) << text;
    EXPECT_FALSE(std::filesystem::exists("INTERNAL/ROTCTL.SET"));

    // "r" switches the rotator on and "p" opens the port field; Esc then leaves and writes the
    // file, so the call returns 1.
    headless_type("r");
    headless_type("p");
    headless_type("4599");
    headless_key(KEY_ENTER);
    headless_key(KEY_ESC);
    EXPECT_EQ(1, rot_setup_edit());
    EXPECT_EQ("ON=1\r\nHOST=127.0.0.1\r\nPORT=4599\r\n", TempWorkDir::get("INTERNAL/ROTCTL.SET"));
    EXPECT_EQ(0, headless_keys_left());
}

} // namespace
