// The DX cluster on a headless screen with the fake clock, in the sample
// contest: spots and their alert filters, the " DX info " and " DX talk "
// windows, talk and group chat in and out, DX_CLUST.TXT and its replay, the
// spot search and its pick into the entry line, the spot dialog, the chat
// groups, and a fuzz run of hostile node lines.
#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/config.h"
#include "model/settings.h"
#include "geo/locator.h"
#include "input/keys.h"
#include "model/qso.h"
#include "net/dnet.h"
#include "net/dxclust.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "tests/support/crlf_lines.h"
#include "tests/support/dx_settings.h"
#include "tests/support/headless_screen.h"
#include "tests/support/log_contest.h"
#include "tests/support/temp_dir.h"
#include "ui/edit.h"
#include "ui/window.h"
#include "util/files.h"

namespace {

constexpr time_t NOW = 1714824000;  // 4 May 2024 12:00 UTC
// Path of the file where the part keeps every line it takes for the sample contest. cluster_lines
// reads it back, and tests seed it to check the replay at start.
constexpr const char *CONTEST_FILE = "SM5ABC.LOG/20240504.LOG/DX_CLUST.TXT";
// Key code handed to key_poll_setup in SetUp. Tests press it with Ctrl to cycle through the
// registered displays.
constexpr uint16_t CYCLE_KEY = 0x2C1A;

// Real-looking spot lines, every field in the node's column.
const std::string SPOT_2M = "DX de SP7XYZ:   144300.0  OK1ABC       JO70 tnx QSO                   1234Z KO02";
const std::string SPOT_6M = "DX de DL1ABC:    50150.0  EA8XYZ       IL18 Es strong 559             0915Z JO31";
const std::string SPOT_23 = "DX de G4ABC:   1296200.0  PA3DEF/P     JO22 EME                       2359Z IO91";
// The spotter carries a "-#" suffix that must survive into the window row. The spotted call is the
// station call that SetUp copies into station.call.
const std::string SPOT_70 = "DX de OH2XYZ-#: 432174.0  SM5ABC       CW 12 dB 22 WPM CQ             0102Z KP20";
// Unlike the other spots, this one ends at the time with no locator after it.
const std::string SPOT_3CM = "DX de SM6DEF: 10368100.0  OZ1ABC       JO55 rainscatter               1530Z";

// Every line the part hands to its send hook. SetUp clears it and installs capture, so tests
// compare it with the exact commands expected.
std::vector<std::string> sent;
int capture(const char *line)
{
    // Each line is stored as a copy, and 0 is returned for every line.
    sent.emplace_back(line);
    return 0;
}

// One text row of a window's contents (shown or not).
std::string win_row(const WinRecord *w, int row)
{
    std::string s;
    // When the window has no handle the loop never runs and an empty string comes back. Each
    // cell's ch is narrowed to char.
    for (int c = 0; w->handle && c < kit_cols(w->handle); ++c)
        s += static_cast<char>(kit_cell(w->handle, row, c).ch);
    return s;
}

// The low nibble of the cell attribute is the foreground colour, which tests compare with 2 and 3.
uint8_t win_fg(const WinRecord *w, int row, int col) { return kit_cell(w->handle, row, col).attr & 0x0F; }

// Splits the file's current contents into lines; a missing or empty file gives an empty vector.
std::vector<std::string> cluster_lines() { return lines_of(TempWorkDir::get(CONTEST_FILE)); }

std::string crlf(const std::vector<std::string> &lines)
{
    // Builds file text with CR LF after every line, the last one included, so seeded files and
    // files the part writes can be compared byte for byte.
    std::string s;
    for (const std::string &l : lines)
        s += l + "\r\n";
    return s;
}

bool screen_has(const std::string &text)
{
    // Scans every headless row, because a pop-up's row is not fixed and the text may sit anywhere.
    for (int r = 0; r < KIT_ROWS; ++r)
        if (headless_line(r).find(text) != std::string::npos)
            return true;
    return false;
}

// The QSO record under the entry line; tests write its call, locator, frequency and QTF directly.
QsoRecord &entry() { return *loggen[my.qso_current]; }

struct DxCluster : ::testing::Test {
    // Kept in an optional so TearDown can close the contest at a chosen point among the other
    // resets.
    std::optional<LogContest> run;
    void SetUp() override
    {
        // The screen and fake clock start before anything else, since the contest and the part
        // both draw and read time.
        headless_screen_start(NOW);
        sound_reset();
        run.emplace();
        std::strcpy(station.call, "SM5ABC");
        key_poll_setup(CYCLE_KEY);
        sent.clear();
        // From here on, every line the part sends lands in sent instead of going to a node.
        dx_set_send(capture);
        // Alert filters compare spots with this band; the cases below assume the entry line is on
        // 144 MHz.
        entry().band = 1;  // 144 MHz
    }
    void TearDown() override
    {
        // Teardown runs roughly in the reverse order of setup: the part first, then the call list,
        // the files, the contest, the sound and the screen.
        dx_reset();
        dnet_ListCall(0, nullptr);
        files_reset();
        run.reset();
        sound_reset();
        headless_screen_stop();
    }
    // Starts the part under a terminal type with the alert filter.
    void start(int type = 3, int filter = 1)
    {
        // The settings file must exist before dx_init, which reads it. If the assert fails, only
        // start returns; the failure is still recorded for the test.
        TempWorkDir::put("INTERNAL/DXCL.SET", dx_settings_file(filter));
        ASSERT_EQ(type, dx_init(type));
    }
};

// ------------------------------------------------------------------ spots

struct SpotCase {
    std::string line;
    int taken;              // dx_information's result with filter 1
    std::string first;      // the spot's first window row (row 8), when shown
    std::string second;     // its second row
};

TEST_F(DxCluster, SpotLinesAreReadFromTheirColumnsAndHostileOnesAreDropped)
{
    start();
    // A spotter of 16 characters, which one of the cases below expects to drop the whole spot.
    const std::string long_word(16, 'A');
    // The spot of 2 m with control bytes put in: without
    // them it is the same line.
    std::string with_controls = SPOT_2M;
    // Index 13 falls just after "SP7XYZ:", so the ESC sits between the colon and the padding
    // before the frequency.
    with_controls.insert(13, "\x1b");
    // BEL and SOH go right after "tnx", inside the comment field.
    with_controls.insert(with_controls.find("tnx QSO") + 3, "\x07\x01");
    const SpotCase cases[] = {
        {SPOT_2M, 2, " 1234  OK1ABC          144300.0", " JO70 tnx QSO            SP7XYZ"},
        {SPOT_6M, 2, " 0915  EA8XYZ           50150.0", " IL18 Es strong 559      DL1ABC"},
        {SPOT_23, 2, " 2359  PA3DEF/P       1296200.0", " JO22 EME                 G4ABC"},
        {SPOT_70, 2, " 0102  SM5ABC          432174.0", " CW 12 dB 22 WPM CQ    OH2XYZ-#"},
        {SPOT_3CM, 2, " 1530  OZ1ABC        10368100.0", " JO55 rainscatter        SM6DEF"},
        // AR-Cluster style, short: no comment, no time.
        {"DX de PA0XYZ: 144174.0 DL0ABC", 2, "       DL0ABC          144174.0", "                         PA0XYZ"},
        // Text before "DX de " is not part of the spot.
        {"SM5ABC de node> DX de SP7XYZ: 144300.0 OK1ABC", 2, "       OK1ABC          144300.0", "                         SP7XYZ"},
        // Control bytes are dropped, never shown.
        {with_controls, 2, " 1234  OK1ABC          144300.0", " JO70 tnx QSO            SP7XYZ"},
        // Words of 16 characters drop the spot.
        {"DX de " + long_word + ": 144300.0 OK1ABC", 0, "", ""},
        {"DX de SP7XYZ: 1443000000000000 OK1ABC", 0, "", ""},
        {"DX de SP7XYZ: 144300.0 OK1ABCDEFGHIJKLM", 0, "", ""},
        // Missing fields.
        {"DX de SP7XYZ: 144300.0", 0, "", ""},
        {"DX de ", 0, "", ""},
        // Frequencies outside 1 kHz - 300 GHz, or no number.
        {"DX de SP7XYZ: 0.5 OK1ABC", 0, "", ""},
        {"DX de SP7XYZ: 300000001.0 OK1ABC", 0, "", ""},
        {"DX de SP7XYZ: -144300 OK1ABC", 0, "", ""},
        {"DX de SP7XYZ: 144,300 OK1ABC", 0, "", ""},
        {"DX de SP7XYZ: QRG OK1ABC", 0, "", ""},
        // Calls that are none.
        {"DX de SP7XYZ: 144300.0 NOCALL", 0, "", ""},
        {"DX de SP7XYZ: 144300.0 OK1<b>", 0, "", ""},
        {"DX de %s%n: 144300.0 OK1ABC", 0, "", ""},
    };
    for (const SpotCase &c : cases) {
        SCOPED_TRACE(c.line);
        // The line count before the call, so a dropped spot can be shown to add nothing to the
        // file.
        const auto before = cluster_lines().size();
        // Mode 2 is used so the spot is shown without a notice or a beep getting in the way.
        ASSERT_EQ(c.taken, dx_information(c.line.c_str(), 2));
        if (c.taken) {
            // Window rows are 32 columns wide. The newest spot fills rows 8 and 9, the last two
            // rows, so the expected text is padded with blanks to 32.
            EXPECT_EQ(c.first + std::string(32 - c.first.size(), ' '), win_row(dx_info_window(), 8));
            EXPECT_EQ(c.second + std::string(32 - c.second.size(), ' '), win_row(dx_info_window(), 9));
            // The kept line starts at "DX de ", so any text before it (such as "SM5ABC de node> ")
            // is not written, and no control byte survives.
            const std::string kept = cluster_lines().back();
            EXPECT_EQ(0u, kept.find("DX de "));
            EXPECT_EQ(std::string::npos, kept.find_first_of("\x01\x07\x1b"));
        } else {
            // A dropped spot is not written to the file either.
            EXPECT_EQ(before, cluster_lines().size());
        }
    }
}

TEST_F(DxCluster, SpotRowIsColouredAndTheWindowPopsUpWithNoticeAndBeep)
{
    start();
    // Mode 1 pops the window up, posts a notice and beeps.
    ASSERT_EQ(2, dx_information(SPOT_2M.c_str(), 1));
    // The spot's first row carries colour 2 from column 0 through column 31, while its second row
    // does not.
    EXPECT_EQ(2, win_fg(dx_info_window(), 8, 0));
    EXPECT_EQ(2, win_fg(dx_info_window(), 8, 31));
    EXPECT_NE(2, win_fg(dx_info_window(), 9, 0));
    // The pop-up's title sits on screen row 3, so window row 8 appears on screen row 12.
    EXPECT_NE(std::string::npos, headless_line(3).find(" DX info "));
    EXPECT_NE(std::string::npos, headless_line(12).find("1234  OK1ABC          144300.0"));
    EXPECT_NE(std::string::npos, headless_line(22).find("DX-INFO"));
    // Exactly one sound event, {1000, 100}; talk uses {2000, 100} further down.
    EXPECT_EQ(std::vector<SoundEvent>({{1000, 100}}), sound_recorded());
    EXPECT_EQ(1, dx_settings().infoShown);
    // A display time of 0 hides the pop-up again and clears infoShown.
    dxinfo_view(0);
    EXPECT_EQ(std::string::npos, headless_line(3).find(" DX info "));
    EXPECT_EQ(0, dx_settings().infoShown);
}

TEST_F(DxCluster, QuietModesShowNoNoticeAndNoBeep)
{
    start();
    ASSERT_EQ(2, dx_information(SPOT_2M.c_str(), 2));
    EXPECT_NE(std::string::npos, headless_line(3).find(" DX info "));  // mode 2 pops up
    EXPECT_EQ(std::string::npos, headless_line(22).find("DX-INFO"));
    EXPECT_TRUE(sound_recorded().empty());
}

TEST_F(DxCluster, NoBeepWhenTheSettingIsOff)
{
    start();
    // Only the beep is switched off; the DX-INFO notice on row 22 still appears.
    dx_settings().infoBeep = 0;
    ASSERT_EQ(2, dx_information(SPOT_2M.c_str(), 1));
    EXPECT_TRUE(sound_recorded().empty());
    EXPECT_NE(std::string::npos, headless_line(22).find("DX-INFO"));
}

TEST_F(DxCluster, AlertFiltersChooseTheSpotsShownAndEverySpotIsKept)
{
    // Result 2 means the spot was shown in the window; 1 means it was taken and kept but not
    // shown.
    struct Case {
        int filter;
        const std::string *line;
        int result;
    };
    // 432 MHz is not used in the log and not in the contest; the entry line is on 144.
    const Case cases[] = {
        {0, &SPOT_2M, 1},  {1, &SPOT_6M, 2},  {2, &SPOT_6M, 2},  {3, &SPOT_6M, 1},  {3, &SPOT_2M, 2},
        {3, &SPOT_3CM, 2}, {4, &SPOT_2M, 2},  {4, &SPOT_70, 1},  {5, &SPOT_23, 2},  {5, &SPOT_70, 1},
        {6, &SPOT_2M, 2},  {6, &SPOT_23, 1},  {4, &SPOT_3CM, 2},
    };
    start();
    // Band index 2 is taken out of both the log and the contest, which the 432 MHz cases depend
    // on.
    contest.band[2].used_in_log = 0;
    contest.band[2].in_contest = 0;
    int kept = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "filter " << c.filter << ": " << *c.line);
        dx_settings().alertFilter = static_cast<int16_t>(c.filter);
        // A "mark" is written on a fresh bottom line. A shown spot adds two rows and pushes it up
        // to row 7, while a spot that is not shown leaves it on row 9.
        kit_select(dx_info_window()->handle);
        kit_puts("\nmark");
        EXPECT_EQ(c.result, dx_information(c.line->c_str(), 2));
        EXPECT_EQ(c.result == 2, win_row(dx_info_window(), 9).find("mark") == std::string::npos);
        // Every spot reaches the file, shown or not, so the count rises by one in each case, from
        // 1 to 13.
        ASSERT_EQ(static_cast<std::size_t>(++kept), cluster_lines().size());
    }
}

TEST_F(DxCluster, AnnouncementsToAllAreTakenAndNeverShown)
{
    start(5);
    // Under type 5 an announcement to ALL is taken (result 1) even though it embeds a spot, yet it
    // is neither kept nor shown.
    EXPECT_EQ(1, dx_information("To ALL de OK1ABC: DX de SP7XYZ: 144300.0 OK1ABC", 1));
    EXPECT_TRUE(cluster_lines().empty());
    EXPECT_EQ(std::string::npos, headless_line(3).find(" DX info "));
}

TEST_F(DxCluster, NothingIsTakenWhileThePartIsOff)
{
    // Before any dx_init, and again after dx_init(0), the part takes nothing and leaves no window
    // handle.
    EXPECT_EQ(0, dx_information(SPOT_2M.c_str(), 1));
    start();
    dx_init(0);
    EXPECT_EQ(0, dx_information(SPOT_2M.c_str(), 1));
    EXPECT_TRUE(cluster_lines().empty());
    EXPECT_EQ(nullptr, dx_info_window()->handle);
}

TEST_F(DxCluster, ADestroyedWindowIsNotShownByItsPopUp)
{
    start();
    ASSERT_EQ(2, dx_information(SPOT_2M.c_str(), 1));
    dx_init(0);
    // The cycling key brings the registered displays back in turn.
    headless_keys({{CYCLE_KEY, KS_CTRL}, {CYCLE_KEY, KS_CTRL}});
    uint16_t key = 0;
    int shift = 0;
    key_press(&key, &shift);
    key_press(&key, &shift);
    EXPECT_FALSE(screen_has(" DX info "));
    EXPECT_FALSE(screen_has(" DX talk "));
    EXPECT_EQ(0, dx_settings().infoShown);
}

TEST_F(DxCluster, ViewLastDxInfoPopsTheWindowUpForItsDisplayTime)
{
    start();
    // Mode 3 takes and shows the spot in the window but does not pop the window up.
    ASSERT_EQ(2, dx_information(SPOT_2M.c_str(), 3));
    EXPECT_FALSE(screen_has(" DX info "));
    // dxinfo_view brings the window up on demand and returns 1 when it does.
    EXPECT_EQ(1, dxinfo_view(10));
    EXPECT_TRUE(screen_has(" DX info "));
    EXPECT_EQ(1, key_poll_clear(1));
    EXPECT_EQ(1, dxtalk_view(1));
    EXPECT_TRUE(screen_has(" DX talk "));
    // dxtalk_view(0) hides the talk window again, as dxinfo_view(0) does for info.
    EXPECT_EQ(1, dxtalk_view(0));
    EXPECT_FALSE(screen_has(" DX talk "));
}

TEST_F(DxCluster, SettingsAreReadFromTheDefaultsAndWrittenAtTheStop)
{
    // With no DXCL.SET present, dx_init takes filter 3, info time 15 and talk time 30 from
    // DXCL.DEF.
    TempWorkDir::put("INTERNAL/DXCL.DEF", dx_settings_file(3, 15, 30));
    ASSERT_EQ(4, dx_init(4));
    EXPECT_EQ(3, dx_settings().alertFilter);
    EXPECT_EQ(15, dx_settings().infoTime);
    EXPECT_EQ(30, dx_settings().talkTime);
    dx_settings().alertFilter = 5;
    // Stopping the part writes DXCL.SET, which is 26 bytes long.
    dx_init(0);
    const std::string set = TempWorkDir::get("INTERNAL/DXCL.SET");
    ASSERT_EQ(26u, set.size());
    EXPECT_EQ(4, set[0]);   // the type it ran under
    EXPECT_EQ(5, set[4]);   // alert filter
    EXPECT_EQ(15, set[8]);  // info time
    // Values out of range fall back to the defaults.
    TempWorkDir::put("INTERNAL/DXCL.SET", dx_settings_file(9, 500, -3));
    ASSERT_EQ(3, dx_init(3));
    EXPECT_EQ(1, dx_settings().alertFilter);
    EXPECT_EQ(10, dx_settings().infoTime);
    EXPECT_EQ(20, dx_settings().talkTime);
}

TEST_F(DxCluster, TheSetupMenuSavesTheSettingsAndRestartsThePart)
{
    start(4);
    // Cleared so that the check below shows dx_setup setting it to the type again.
    my.dx_cluster = 0;
    // Alert filter ">144 MHz" (the fourth label), "Save to file" off.
    headless_keys({{key_code_for_char('f'), 0}, {key_code_for_char('d'), 0}, {key_code_for_char('s'), 0},
                   {KEY_ESC, 0}});
    // The scripted keys are f, d, s, then Esc; all four are used up.
    EXPECT_EQ(1, dx_setup());
    EXPECT_EQ(0, headless_keys_left());
    const std::string set = TempWorkDir::get("INTERNAL/DXCL.SET");
    ASSERT_EQ(26u, set.size());
    EXPECT_EQ(3, set[4]);
    // Byte 10 holds the "Save to file" flag, switched off by the menu.
    EXPECT_EQ(0, set[10]);
    EXPECT_EQ(4, my.dx_cluster);
    EXPECT_EQ(4, dx_settings().mode);
    EXPECT_EQ(3, dx_settings().alertFilter);
    // The part was restarted under type 4 with the new filter, and its window exists again.
    EXPECT_NE(nullptr, dx_info_window()->handle);
    // Under type 4 the restarted part still sends with its prefix.
    EXPECT_EQ(0, dx_talk_dx(0, "OK1ABC", "hi"));
    EXPECT_EQ(std::vector<std::string>({"*TALK OK1ABC hi"}), sent);
}

// ---------------------------------------------------------- talk and chat

TEST_F(DxCluster, TalkFromTheNodeIsShownKeptAndItsSenderListed)
{
    start();
    // The call list exists once the part is started; it is asserted before talk adds to it.
    ASSERT_TRUE(dnet_call_list());
    ASSERT_EQ(1, dx_information("SM5ABC de OK1ABC: hello from Prague", 1));
    // The node's "de" and colon are replaced by "Talk OK1ABC" before the text.
    EXPECT_EQ("Talk OK1ABC hello from Prague   ", win_row(dx_talk_window(), 9));
    for (int c = 0; c < 11; ++c)
        EXPECT_EQ(2, win_fg(dx_talk_window(), 9, c)) << c;
    EXPECT_NE(2, win_fg(dx_talk_window(), 9, 11));
    EXPECT_NE(std::string::npos, headless_line(3).find(" DX talk "));
    EXPECT_NE(std::string::npos, headless_line(22).find("DX-TALK"));
    EXPECT_EQ(std::vector<SoundEvent>({{2000, 100}}), sound_recorded());
    // The file keeps the node's raw line, not the reworded row.
    EXPECT_EQ(std::vector<std::string>({"SM5ABC de OK1ABC: hello from Prague"}), cluster_lines());
    HeardCall **list = dnet_call_list();
    ASSERT_TRUE(list[0]);
    EXPECT_STREQ("OK1ABC", list[0]->call);
    // The sender enters the call list marked as a talk partner.
    EXPECT_EQ(HEARD_TALK, list[0]->flags & HEARD_TALK);
}

TEST_F(DxCluster, LinesThatAreNoTalkAreRefused)
{
    start();
    const char *lines[] = {
        "SM5 de OK1ABC: too short an addressee",
        "SM5ABC da OK1ABC: not de",
        "SM5ABC de OK1ABC no colon",
        "SM5ABC de OK1ABC:",
        "SM5ABC de OK1ABC:    ",
        "SM5ABC de OK1ABCDEFGHIJKLMN: sender too long",
        "SM5ABC de NOCALL: sender no call",
        "SM5ABCDEFGHIJKLMNOP de OK1ABC: addressee too long",
        "TEST de OK1ABC: no call",
    };
    for (const char *l : lines) {
        SCOPED_TRACE(l);
        EXPECT_EQ(0, dx_information(l, 1));
    }
    // No refused line is kept, and the call list stays empty.
    EXPECT_TRUE(cluster_lines().empty());
    EXPECT_FALSE(dnet_call_list()[0]);
}

TEST_F(DxCluster, GroupChatIsShownWithItsGroupColouredWithinTheWindow)
{
    // The "*" line heads the file; the VHF line makes VHF a chat group as soon as the part starts.
    TempWorkDir::put("INTERNAL/CHATGRP.TXT", "*\r\nVHF\r\n");
    start();
    ASSERT_EQ(1, dnet_IsChat("VHF"));
    ASSERT_EQ(1, dx_information("VHF de OK1ABC: QRV on 2m?", 1));
    EXPECT_EQ("VHF de OK1ABC QRV on 2m?        ", win_row(dx_talk_window(), 9));
    // The 13 characters "VHF de OK1ABC" are coloured 3, with the colon dropped, and the text after
    // them is not.
    for (int c = 0; c < 13; ++c)
        EXPECT_EQ(3, win_fg(dx_talk_window(), 9, c)) << c;
    EXPECT_NE(3, win_fg(dx_talk_window(), 9, 13));
    // The longest group and sender colour exactly the window's width.
    ASSERT_EQ(1, dnet_AddCall("GROUPNAMEABCDE", nullptr, HEARD_CHAT));
    // A group of 14, plus " de ", plus a sender of 14 adds up to 32, exactly the window width. The
    // header fills row 8 with colour through column 31, and the text "x" moves to the next row.
    ASSERT_EQ(1, dx_information("GROUPNAMEABCDE de OK1ABCDEFGHI/P: x", 1));
    EXPECT_EQ("GROUPNAMEABCDE de OK1ABCDEFGHI/P", win_row(dx_talk_window(), 8));
    EXPECT_EQ(3, win_fg(dx_talk_window(), 8, 31));
    // A group chat is no talk: its sender is not made a talk partner.
    HeardCall **list = dnet_call_list();
    for (int i = 0; i < CALL_LIST_SLOTS && list[i]; ++i)
        EXPECT_STRNE("OK1ABC", list[i]->call);
}

TEST_F(DxCluster, TalkAndChatGoOutWithThePrefixOfTheType)
{
    struct Case {
        int type;
        int chat;
        const char *partner, *text, *line;
    };
    // Type 3 cases pass partner and text with trailing blanks, which must not reach the sent line.
    // Type 4 adds "*" in front and type 5 does not.
    const Case cases[] = {
        {3, 0, "OK1ABC   ", "hello   ", "TALK OK1ABC hello"},
        {4, 0, "OK1ABC", "hello", "*TALK OK1ABC hello"},
        {5, 0, "OK1ABC", "hello", "TALK OK1ABC hello"},
        {3, 1, "VHF ", "QRV?  ", "CHAT VHF QRV?"},
        {4, 1, "VHF", "QRV?", "*CHAT VHF QRV?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        start(c.type);
        sent.clear();
        EXPECT_EQ(0, dx_talk_dx(c.chat, c.partner, c.text));
        EXPECT_EQ(std::vector<std::string>({c.line}), sent);
        // Each case stops the part so the next start runs under its own type. The file persists
        // between cases.
        dx_init(0);
    }
    // Own talks are kept as the talk command without prefix; chats are not.
    EXPECT_EQ(std::vector<std::string>({"TALK OK1ABC hello", "TALK OK1ABC hello", "TALK OK1ABC hello"}),
              cluster_lines());
    // A long text is cut to the command buffer.
    start(3);
    sent.clear();
    // A text of 200 characters gives a sent line of exactly 90 characters.
    dx_talk_dx(0, "OK1ABC", std::string(200, 'x').c_str());
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(90u, sent[0].size());
}

TEST_F(DxCluster, NotVisibleLinesAreKept)
{
    start();
    // Only this exact wording with a real call is taken and kept; extra words, or NOCALL, make the
    // line refused.
    EXPECT_EQ(1, dx_information("callsign OK1ABC not visible on the cluster", 1));
    EXPECT_EQ(0, dx_information("callsign OK1ABC not visible on the cluster today", 1));
    EXPECT_EQ(0, dx_information("callsign NOCALL not visible on the cluster", 1));
    EXPECT_EQ(std::vector<std::string>({"callsign OK1ABC not visible on the cluster"}), cluster_lines());
}

// The screen while the chat dialog waits for keys, taken by an idle function.
std::string dialog_screen;
// Runs as the idle function while keys are awaited and snapshots the whole screen while the talk
// dialog is up; the last snapshot wins.
void look_at_dialog()
{
    if (screen_has("Talk with "))
        dialog_screen = headless_screen();
}

TEST_F(DxCluster, TheTalkDialogShowsOldTalkAndSendsNewTalk)
{
    // Seeded history: a talk from OK1ABC, an own answer, a talk from another call, and a
    // not-visible line about OK1ABC.
    TempWorkDir::put(CONTEST_FILE, crlf({
                                       "SM5ABC de OK1ABC: first call",
                                       "TALK OK1ABC answer",
                                       "SM5ABC de DL1XYZ: someone else",
                                       "callsign OK1ABC not visible on the cluster",
                                   }));
    start();
    // The entry call is 14 characters, blank-padded, as the entry field holds it.
    std::strcpy(entry().call, "OK1ABC        ");
    dialog_screen.clear();
    key_s_normal(1, look_at_dialog);
    // Ctrl+F11 opens the talk dialog with the entry line's call.
    headless_key(key_fn(11, KS_CTRL), KS_CTRL);
    headless_wait(100);
    headless_type("see you");
    headless_key(KEY_ENTER);
    headless_wait(100);
    headless_key(KEY_ESC);
    uint16_t key = 0;
    int shift = 0;
    key_prio(&key, &shift);
    // Ctrl+F11 was consumed by the part, so no key is left over for the caller.
    EXPECT_EQ(0, key);
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_EQ(std::vector<std::string>({"TALK OK1ABC see you"}), sent);
    // Node talks show as " IN :" and own "TALK" lines as " OUT:", filtered to the entry call;
    // DL1XYZ's line is left out.
    EXPECT_NE(std::string::npos, dialog_screen.find(" IN : first call")) << dialog_screen;
    EXPECT_NE(std::string::npos, dialog_screen.find(" OUT: answer")) << dialog_screen;
    EXPECT_NE(std::string::npos, dialog_screen.find(" IN : callsign OK1ABC not visible on the cluster"));
    EXPECT_NE(std::string::npos, dialog_screen.find(" OUT: see you")) << dialog_screen;
    EXPECT_EQ(std::string::npos, dialog_screen.find("someone else"));
    EXPECT_EQ("TALK OK1ABC see you", cluster_lines().back());
    // The four seeded lines plus the one talk just sent give 5.
    EXPECT_EQ(5u, cluster_lines().size());
}

// ------------------------------------------------------------ the file

// A spot line with each field in the node's column (DX Spider layout).
std::string spot_text(const std::string &spotter, const std::string &freq, const std::string &call,
                      const std::string &comment, const std::string &time)
{
    // Traced with spotter "DL1XYZ" and freq "144293.0": "DX de DL1XYZ:" is 13 characters and 24 -
    // 8 = 16, so it is padded to 16 and the frequency ends at column 24. The call starts at 26,
    // the comment at 39 and the time at 70, matching the node's layout in SPOT_2M.
    std::string l = "DX de " + spotter + ":";
    l.resize(std::max(l.size() + 1, 24 - freq.size()), ' ');
    l += freq + "  " + call;
    l.resize(39, ' ');
    l += comment;
    l.resize(70, ' ');
    return l + time + "Z";
}

TEST_F(DxCluster, TheFileIsReplayedAtStartWithoutNoticesPopUpsOrNewLines)
{
    const std::string old = crlf({SPOT_6M, "SM5ABC de OK1ABC: old talk", SPOT_2M,
                                  "callsign DL1XYZ not visible on the cluster", "some other node line"});
    TempWorkDir::put(CONTEST_FILE, old);
    start();
    // Replay fills the window as live spots do: the older spot sits on rows 6 and 7 and the newer
    // one on rows 8 and 9.
    EXPECT_EQ(" 0915  EA8XYZ           50150.0 ", win_row(dx_info_window(), 6));
    EXPECT_EQ(" 1234  OK1ABC          144300.0 ", win_row(dx_info_window(), 8));
    EXPECT_EQ(" JO70 tnx QSO            SP7XYZ ", win_row(dx_info_window(), 9));
    EXPECT_EQ("Talk OK1ABC old talk            ", win_row(dx_talk_window(), 9));
    // Replay appends nothing: the file is byte for byte what was seeded.
    EXPECT_EQ(old, TempWorkDir::get(CONTEST_FILE));
    EXPECT_FALSE(screen_has(" DX info "));
    EXPECT_FALSE(screen_has(" DX talk "));
    EXPECT_FALSE(screen_has("DX-INFO"));
    EXPECT_TRUE(sound_recorded().empty());
    // Both windows are registered hidden: the cycling key brings them up.
    headless_keys({{CYCLE_KEY, KS_CTRL}});
    uint16_t key = 0;
    int shift = 0;
    key_press(&key, &shift);
    EXPECT_TRUE(screen_has(" DX talk "));
}

TEST_F(DxCluster, TheCopyOfTheDOptionFollowsTheContest)
{
    TempWorkDir::put(CONTEST_FILE, crlf({SPOT_6M}));
    TempWorkDir::put("DCOPY/DX_CLUST.TXT", crlf({SPOT_3CM, SPOT_23}));
    // A relative directory written with a backslash separator, as the part expects.
    my.info_copy_dir = "DCOPY\\";
    start();
    // At start the copy is replaced by the contest file's contents, discarding its own two spots.
    EXPECT_EQ(crlf({SPOT_6M}), TempWorkDir::get("DCOPY/DX_CLUST.TXT"));
    ASSERT_EQ(2, dx_information(SPOT_2M.c_str(), 2));
    // A new spot is appended to the copy and to the contest file alike.
    EXPECT_EQ(crlf({SPOT_6M, SPOT_2M}), TempWorkDir::get("DCOPY/DX_CLUST.TXT"));
    EXPECT_EQ(crlf({SPOT_6M, SPOT_2M}), TempWorkDir::get(CONTEST_FILE));
}

TEST_F(DxCluster, ANewContestStartsWithAnEmptyCopy)
{
    TempWorkDir::put("DCOPY/DX_CLUST.TXT", crlf({SPOT_3CM, SPOT_23}));
    my.info_copy_dir = "DCOPY\\";
    start();
    // With no contest file the copy is emptied, the window stays blank and a search finds nothing.
    EXPECT_EQ("", TempWorkDir::get("DCOPY/DX_CLUST.TXT"));
    EXPECT_EQ(std::string(32, ' '), win_row(dx_info_window(), 9));
    EXPECT_EQ(0, dx_dx_search(""));
    EXPECT_NE(std::string::npos, headless_line(23).find("Didn't find any matching DX spots!"));
}

TEST_F(DxCluster, WithoutSaveToFileThereIsNothingToSearch)
{
    // The fourth argument switches "Save to file" off.
    TempWorkDir::put("INTERNAL/DXCL.SET", dx_settings_file(1, 10, 20, 0));
    ASSERT_EQ(3, dx_init(3));
    ASSERT_EQ(2, dx_information(SPOT_2M.c_str(), 2));
    // The spot is still shown (result 2) but nothing is written to the file.
    EXPECT_EQ("", TempWorkDir::get(CONTEST_FILE));
    EXPECT_EQ(0, dx_file_exist());
    EXPECT_EQ(0, dx_dx_search("OK1"));
    EXPECT_NE(std::string::npos, headless_line(23).find("Save to file is disabled!"));
}

// The screen while the search list waits, and one live spot arriving then.
std::string search_screen;
void look_at_search()
{
    // The snapshot is taken once. The spot injected then checks that a live spot arriving while
    // the list is open is still kept.
    if (screen_has("DX cluster information") && search_screen.empty()) {
        search_screen = headless_screen();
        dx_information(SPOT_70.c_str(), 1);
    }
}

struct DxSearch : DxCluster {
    void SetUp() override
    {
        DxCluster::SetUp();
        std::vector<std::string> lines;
        // Builds 25 spots, OK1ABA to OK1ABY at 144293.0 to 144317.0 kHz. A 23 cm spot follows each
        // of i = 0, 10 and 20, so the file holds 28 lines.
        for (int i = 0; i < 25; ++i) {
            const std::string call = std::string("OK1AB") + static_cast<char>('A' + i);
            lines.push_back(spot_text("DL1XYZ", std::to_string(144293 + i) + ".0", call, "JO70", "1200"));
            if (i % 10 == 0)
                lines.push_back(SPOT_23);
        }
        TempWorkDir::put(CONTEST_FILE, crlf(lines));
        // Filter 0 is used so the search is shown not to depend on the alert filter.
        start(3, 0);  // "No Alert": the search still covers every spot
        search_screen.clear();
        key_s_normal(1, look_at_search);
    }
    void TearDown() override
    {
        // One test sets edit_active; it is cleared before the base teardown so later tests start
        // without it.
        my.edit_active = 0;
        DxCluster::TearDown();
    }
};

TEST_F(DxSearch, OpensOnTheLastPageAndThePickFillsTheEntryLine)
{
    headless_wait(100);
    // The Enter is queued to pick the row highlighted when the list opens.
    headless_key(KEY_ENTER);
    // The trailing blanks of the pattern are ignored; all 25 OK1 spots match.
    ASSERT_EQ(1, dx_dx_search("OK1  "));
    // 25 matches: the last page begins with the 8th.
    EXPECT_NE(std::string::npos,
              search_screen.find(" 1200 OK1ABH          144300.0 JO70                      DL1XYZ"))
        << search_screen;
    // The page holds 18 rows, so the 25 matches start at the 8th, OK1ABH, and the 7th, OK1ABG, is
    // off screen.
    EXPECT_EQ(std::string::npos, search_screen.find("OK1ABG")) << search_screen;
    EXPECT_EQ(std::string::npos, search_screen.find("PA3DEF")) << search_screen;
    EXPECT_EQ("OK1ABH        ", std::string(entry().call));
    // OK1ABH is i = 7, so its frequency is 144293 + 7 = 144300.0 kHz, which the entry line takes
    // as 144.300 MHz.
    EXPECT_DOUBLE_EQ(144.300, entry().freq);
    // The live spot that came while the list was open is kept.
    EXPECT_EQ(SPOT_70.substr(0), cluster_lines().back());
}

TEST_F(DxSearch, APatternMatchesTheBeginningOfTheFrequency)
{
    headless_wait(100);
    headless_key(KEY_ENTER);
    // The pattern matches only the start of the frequency, so only the three 1296200.0 spots
    // match; the 144 MHz spots do not.
    ASSERT_EQ(1, dx_dx_search("1296"));
    EXPECT_NE(std::string::npos,
              search_screen.find(" 2359 PA3DEF/P       1296200.0 JO22 EME                  G4ABC"))
        << search_screen;
    EXPECT_EQ(std::string::npos, search_screen.find("OK1AB")) << search_screen;
    EXPECT_EQ("PA3DEF/P      ", std::string(entry().call));
    EXPECT_DOUBLE_EQ(1296.2, entry().freq);
}

std::string refusal;
void look_for_refusal()
{
    // Keeps the status row as it was while the refusal is on screen, before later output replaces
    // it.
    if (headless_line(23).find("older QSO") != std::string::npos)
        refusal = headless_line(23);
}

TEST_F(DxSearch, ThePickIsRefusedWhileAnOlderQsoIsEdited)
{
    const std::string call = entry().call;
    // Marks an older QSO as being edited, which blocks the pick.
    my.edit_active = 1;
    refusal.clear();
    key_s_normal(1, look_for_refusal);
    headless_wait(100);
    headless_key(KEY_ENTER);
    headless_wait(100);
    // Enter asks for the pick and is refused; Esc then closes the list.
    headless_key(KEY_ESC);
    ASSERT_EQ(1, dx_dx_search("OK1"));
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_EQ(call, std::string(entry().call));
    // The entry line is untouched: same call, and still no frequency.
    EXPECT_EQ(NO_VALUE, entry().freq);
    EXPECT_NE(std::string::npos, refusal.find("Finish the older QSO first, spot not taken!"));
}

TEST_F(DxSearch, CtrlF9SearchesForTheEntryCallAndShiftForAll)
{
    std::strcpy(entry().call, "PA3DEF/P      ");
    // Ctrl+F9 searches for the entry line's call, so only PA3DEF/P rows appear.
    headless_key(key_fn(9, KS_CTRL), KS_CTRL);
    headless_wait(100);
    headless_key(KEY_ESC);
    uint16_t key = 0;
    int shift = 0;
    key_prio(&key, &shift);
    EXPECT_EQ(0, key);
    EXPECT_EQ(std::string::npos, search_screen.find("OK1AB")) << search_screen;
    EXPECT_NE(std::string::npos, search_screen.find("PA3DEF/P")) << search_screen;
    // Cleared so the idle function takes a fresh snapshot for the second search.
    search_screen.clear();
    // With Shift held, the search covers all spots, and the last page reaches OK1ABY, the newest
    // spot.
    headless_key(key_fn(9, KS_CTRL), KS_CTRL | KS_LSHIFT);
    headless_wait(100);
    headless_key(KEY_ESC);
    key_prio(&key, &shift);
    EXPECT_NE(std::string::npos, search_screen.find("OK1ABY")) << search_screen;
}

// ------------------------------------------------------------ the spot dialog

struct DialogCase {
    const char *what;
    int type;
    const char *loc;   // the entry line's locator
    double freq, qtf;  // MHz, degrees (NO_VALUE: not set)
    bool cq;           // Shift: a CQ spot
    std::vector<ScriptKey> keys;
    std::string expected;  // "%KM%" and "%DEG%" from the distance to JO70
};

TEST_F(DxCluster, TheSpotDialogSendsTheContactWithItsDistanceComment)
{
    int16_t km = 0, deg = 0;
    // The expected comment is built from the same get_qrb result, so the case strings carry no
    // fixed distance.
    get_qrb("JO99AA", "JO70", &km, &deg, nullptr);
    const std::string dist = "JO99>JO70 " + std::to_string(km) + "km/";
    char bearing[8];
    // The bearing is zero-padded to three digits, so 7 would read "007".
    std::snprintf(bearing, sizeof bearing, "%03d", deg);
    const ScriptKey enter{KEY_ENTER, 0, 0};
    // "heading" shows that a set QTF of 213.7 replaces the bearing as "QTF213". "band" shows that
    // without a frequency the band's 144000.0 is sent. A locator that is empty, invalid or only
    // three characters gives no comment at all.
    const DialogCase cases[] = {
        {"distance", 3, "JO70", 144.3, NO_VALUE, false, {enter}, "DX 144300.0 OK1ABC " + dist + bearing + "deg"},
        {"prefix", 4, "JO70", 144.3, NO_VALUE, false, {enter}, "*DX 144300.0 OK1ABC " + dist + bearing + "deg"},
        {"heading", 3, "JO70", 144.3, 213.7, false, {enter}, "DX 144300.0 OK1ABC " + dist + "QTF213"},
        {"band", 3, "JO70", NO_VALUE, NO_VALUE, false, {enter}, "DX 144000.0 OK1ABC " + dist + bearing + "deg"},
        {"no locator", 3, "", 144.3, NO_VALUE, false, {enter}, "DX 144300.0 OK1ABC"},
        {"bad locator", 3, "ZZ99", 144.3, NO_VALUE, false, {enter}, "DX 144300.0 OK1ABC"},
        {"half locator", 3, "JO7", 144.3, NO_VALUE, false, {enter}, "DX 144300.0 OK1ABC"},
        {"cq", 3, "JO70", 144.3, NO_VALUE, true, {enter}, "DX 144000.0 SM5ABC CQ fr JO99AA"},
        {"add my cq", 3, "JO70", 144.3, NO_VALUE, false,
         {{key_code_for_char('a'), 0, 0}, {key_code_for_char('s'), 0, 0}}, "DX 144300.0 OK1ABC JO99>JO70, my CQ!"},
        {"edited", 3, "JO70", 144.3, NO_VALUE, false,
         {{key_code_for_char('m'), 0, 0}, {key_code_for_char('h'), 0, 0}, {key_code_for_char('i'), 0, 0},
          enter, {key_code_for_char('s'), 0, 0}},
         "DX 144300.0 OK1ABC hi"},
        {"escape", 3, "JO70", 144.3, NO_VALUE, false, {{KEY_ESC, 0, 0}}, ""},
    };
    for (const DialogCase &c : cases) {
        SCOPED_TRACE(c.what);
        start(c.type);
        sent.clear();
        std::strcpy(entry().call, "OK1ABC        ");
        // The locator field is blank-padded to 6 characters before the case's locator is written
        // in.
        pad(entry().loc, c.loc, 6);
        entry().freq = c.freq;
        entry().qtf = c.qtf;
        // Ctrl+F10 opens the dialog on the entry line's contact, with Shift a CQ spot.
        headless_key(key_fn(10, KS_CTRL), c.cq ? KS_CTRL | KS_RSHIFT : KS_CTRL);
        for (const ScriptKey &k : c.keys)
            headless_key(k.code, k.shift);
        uint16_t key = 0;
        int shift = 0;
        // The queued keys drive the dialog: Enter sends, "a" adds "my CQ", "m" edits the comment
        // and "s" sends, while Esc sends nothing.
        key_prio(&key, &shift);
        EXPECT_EQ(0, headless_keys_left());
        EXPECT_EQ(c.expected.empty() ? std::vector<std::string>() : std::vector<std::string>({c.expected}), sent);
        // Each case stops the part, so the next case starts under its own type.
        dx_init(0);
    }
}

TEST_F(DxCluster, CtrlF12IsTakenAndOtherKeysAreLeft)
{
    start();
    headless_keys({{key_fn(12, KS_CTRL), KS_CTRL}, {key_fn(9, 0), 0}});
    uint16_t key = 0;
    int shift = 0;
    key_prio(&key, &shift);
    // Ctrl+F12 is consumed; the plain F9 after it passes through unchanged.
    EXPECT_EQ(0, key);
    key_prio(&key, &shift);
    EXPECT_EQ(key_fn(9, 0), key);
}

// ------------------------------------------------------------ chat groups

TEST_F(DxCluster, ChatGroupsAreReadAndWrittenBack)
{
    TempWorkDir::put("INTERNAL/CHATGRP.TXT",
                     "*\r\nVHF\r\n* a comment\r\nUHF-EU\r\nTOOLONGNAME\r\nBAD NAME\r\nX;Y\r\n\r\n");
    start();
    EXPECT_EQ(1, dnet_IsChat("VHF"));
    EXPECT_EQ(1, dnet_IsChat("UHF-EU"));
    EXPECT_EQ(0, dnet_IsChat("TOOLONGNAME"));
    EXPECT_EQ(0, dnet_IsChat("BAD NAME"));
    EXPECT_EQ(0, dnet_IsChat("X;Y"));
    // OK1ABC becomes a talk partner in the same call list; writing the groups must leave such
    // calls out.
    ASSERT_EQ(1, dx_information("SM5ABC de OK1ABC: a talk partner", 1));
    EXPECT_EQ(1, dx_chatWrite());
    // Only the "*" header and the valid groups are written back, in the order they were read.
    EXPECT_EQ("*\r\nVHF\r\nUHF-EU\r\n", TempWorkDir::get("INTERNAL/CHATGRP.TXT"));
}

// Lists of the call list built and freed while the editor's menu waits.
void churn_call_lists()
{
    // Builds and frees call list listings while the editor's menu waits, so the menu is shown to
    // survive changes to the list beneath it.
    dnet_ListCall(3, nullptr);
    dnet_ListCall(4, "H");
    dnet_TimeoutCall();
}

TEST_F(DxCluster, TheChatGroupEditorAddsEditsAndDeletesGroups)
{
    start();
    key_s_normal(1, churn_call_lists);
    headless_type("vhf");        // the list is empty: "Add chat group" first
    headless_key(KEY_ENTER);
    headless_wait(100);
    headless_key(KEY_INS);       // menu [VHF]: add
    headless_type("uhf");
    headless_key(KEY_ENTER);
    headless_wait(100);
    headless_key(KEY_ENTER);     // menu [UHF, VHF]: edit UHF
    headless_type("shf");
    headless_key(KEY_ENTER);
    headless_wait(100);
    headless_key(KEY_DOWN);      // menu [SHF, VHF]: delete VHF
    headless_key(KEY_DEL);
    headless_wait(100);
    headless_key(KEY_ESC);
    EXPECT_EQ(1, dx_chatSetup());
    EXPECT_EQ(0, headless_keys_left());
    // Adding VHF and UHF, renaming UHF to SHF and deleting VHF leaves SHF alone in the file.
    EXPECT_EQ("*\r\nSHF\r\n", TempWorkDir::get("INTERNAL/CHATGRP.TXT"));
    EXPECT_EQ(0, dnet_IsChat("VHF"));
    EXPECT_EQ(0, dnet_IsChat("UHF"));
    // The closing reminder stays on status row 23.
    EXPECT_NE(std::string::npos, headless_line(23).find("Remember do JOIN/LEAVE commands!"));
}

TEST_F(DxCluster, TheChatGroupEditorEndsWhenNoGroupIsGiven)
{
    TempWorkDir::put("INTERNAL/CHATGRP.TXT", "*\r\nVHF\r\n");
    // The queued Esc closes the menu of the single group VHF at once, leaving the file unchanged.
    headless_key(KEY_ESC);   // the menu [VHF]
    EXPECT_EQ(1, dx_chatSetup());  // outside a running part it holds the list itself
    EXPECT_EQ("*\r\nVHF\r\n", TempWorkDir::get("INTERNAL/CHATGRP.TXT"));
    // Outside a running part, dx_chatSetup builds its own list and leaves no call list behind.
    EXPECT_EQ(nullptr, dnet_call_list());
    start();
    // The delete must return 0, leaving the running part with no chat group.
    ASSERT_EQ(1, dnet_DeleteCall("VHF", HEARD_CHAT) == 0);
    headless_key(KEY_ESC);   // the "Add chat group" dialog
    EXPECT_EQ(1, dx_chatSetup());
    // With no group left, the editor opens "Add chat group", and Esc there writes only the "*"
    // header.
    EXPECT_EQ("*\r\n", TempWorkDir::get("INTERNAL/CHATGRP.TXT"));
}

// ------------------------------------------------------------ fuzz

TEST_F(DxCluster, FuzzedNodeLinesNeitherCrashNorReachTheScreenRaw)
{
    TempWorkDir::put("INTERNAL/CHATGRP.TXT", "*\r\nVHF\r\n");
    start(5);
    const std::vector<std::string> seeds = {
        SPOT_2M, SPOT_6M, SPOT_23, SPOT_70, SPOT_3CM,
        "SM5ABC de OK1ABC: hello", "VHF de OK1ABC: hi all", "callsign OK1ABC not visible on the cluster",
        "To ALL de OK1ABC: test", "TALK OK1ABC answer", "DX de SP7XYZ: 144300.0 OK1ABC",
    };
    // A fixed seed makes every run replay the same 4000 lines.
    std::mt19937 rng(20240504);
    // Returns 0 to n - 1; every call site passes n of at least 1.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    for (int round = 0; round < 4000; ++round) {
        std::string line;
        // Values 0 and 1 give random bytes and splices; 2 and 3 both mutate a seed, so about half
        // the rounds are mutations.
        switch (rng() % 4) {
        case 0:  // random bytes
            for (std::size_t n = pick(220); n > 0; --n)
                line += static_cast<char>(1 + pick(255));
            break;
        case 1:  // two seeds spliced
            line = seeds[pick(seeds.size())];
            // A prefix of one seed, anywhere from empty to whole, is joined to another seed with
            // up to its first 9 characters cut off.
            line = line.substr(0, pick(line.size() + 1)) + seeds[pick(seeds.size())].substr(pick(10));
            break;
        default:  // a seed with mutations
            line = seeds[pick(seeds.size())];
            for (std::size_t k = 1 + pick(6); k > 0; --k) {
                const std::size_t at = pick(line.size() + 1);
                switch (rng() % 5) {
                case 0:
                    if (at < line.size())
                        line[at] = static_cast<char>(1 + pick(255));
                    break;
                case 1:
                    // Inserts a single control byte from 1 to 31.
                    line.insert(at, 1, static_cast<char>(1 + pick(31)));
                    break;
                case 2:
                    // Erases up to 7 characters; erase clamps at the end of the line.
                    line.erase(at, pick(8));
                    break;
                case 3:
                    // Inserts a run of up to 39 copies of one capital letter, long enough to pass
                    // any word limit.
                    line.insert(at, std::string(pick(40), static_cast<char>('A' + pick(26))));
                    break;
                default:
                    // Duplicates a prefix of up to 89 characters into the line, so lines grow and
                    // repeat their own fields.
                    line.insert(at, line.substr(0, std::min(line.size(), pick(90))));
                    break;
                }
            }
            break;
        }
        // Each line goes through mode 1 or 2 at random.
        dx_information(line.c_str(), 1 + static_cast<int>(pick(2)));
    }
    // Start again: the file written above is read back.
    dx_init(0);
    // The restart replays the file written during the fuzz run into both windows.
    start(5);
    dx_file_read(1, "OK1ABC");
    for (int r = 0; r < KIT_ROWS; ++r) {
        const std::string row = headless_text(r);
        for (unsigned char ch : row)
            EXPECT_TRUE(ch >= 0x20 && ch != 0x7F) << "row " << r << ": " << headless_line(r);
    }
    for (const WinRecord *w : {dx_info_window(), dx_talk_window()})
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 32; ++c)
                EXPECT_TRUE(isprint_sw(kit_cell(w->handle, r, c).ch)) << r << "," << c;
    const std::vector<std::string> kept = cluster_lines();
    EXPECT_FALSE(kept.empty());
    for (const std::string &l : kept) {
        // Each kept line is at most 150 characters long and printable throughout.
        EXPECT_LE(l.size(), 150u);
        for (unsigned char ch : l)
            EXPECT_TRUE(isprint_sw(ch)) << l;
    }
    HeardCall **list = dnet_call_list();
    for (int i = 0; i < CALL_LIST_SLOTS && list[i]; ++i) {
        const std::string call = list[i]->call;
        // Call list entries never exceed 14 characters and contain no blank, ';' or ':'.
        EXPECT_LE(call.size(), 14u);
        EXPECT_EQ(std::string::npos, call.find_first_of(" ;:")) << call;
    }
}

} // namespace
