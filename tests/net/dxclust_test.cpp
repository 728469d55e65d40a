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

#include "core/config.h"
#include "core/settings.h"
#include "geo/locator.h"
#include "input/keys.h"
#include "log/qso.h"
#include "net/dnet.h"
#include "net/dxclust.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "tests/support/crlf_lines.h"
#include "tests/support/headless_screen.h"
#include "tests/support/log_contest.h"
#include "tests/support/temp_dir.h"
#include "ui/edit.h"
#include "ui/window.h"
#include "util/files.h"

namespace {

constexpr time_t NOW = 1714824000;  // 4 May 2024 12:00 UTC
constexpr const char *CONTEST_FILE = "SM5ABC.LOG/20240504.LOG/DX_CLUST.TXT";
constexpr uint16_t CYCLE_KEY = 0x2C1A;

// Real-looking spot lines, every field in the node's column.
const std::string SPOT_2M = "DX de SP7XYZ:   144300.0  OK1ABC       JO70 tnx QSO                   1234Z KO02";
const std::string SPOT_6M = "DX de DL1ABC:    50150.0  EA8XYZ       IL18 Es strong 559             0915Z JO31";
const std::string SPOT_23 = "DX de G4ABC:   1296200.0  PA3DEF/P     JO22 EME                       2359Z IO91";
const std::string SPOT_70 = "DX de OH2XYZ-#: 432174.0  SM5ABC       CW 12 dB 22 WPM CQ             0102Z KP20";
const std::string SPOT_3CM = "DX de SM6DEF: 10368100.0  OZ1ABC       JO55 rainscatter               1530Z";

std::vector<std::string> sent;
int capture(const char *line)
{
    sent.emplace_back(line);
    return 0;
}

// One text row of a window's contents (shown or not).
std::string win_row(const WinRecord *w, int row)
{
    std::string s;
    for (int c = 0; w->handle && c < kit_cols(w->handle); ++c)
        s += static_cast<char>(kit_cell(w->handle, row, c).ch);
    return s;
}

uint8_t win_fg(const WinRecord *w, int row, int col) { return kit_cell(w->handle, row, col).attr & 0x0F; }

std::vector<std::string> cluster_lines() { return lines_of(TempWorkDir::get(CONTEST_FILE)); }

std::string crlf(const std::vector<std::string> &lines)
{
    std::string s;
    for (const std::string &l : lines)
        s += l + "\r\n";
    return s;
}

bool screen_has(const std::string &text)
{
    for (int r = 0; r < KIT_ROWS; ++r)
        if (headless_line(r).find(text) != std::string::npos)
            return true;
    return false;
}

QsoRecord &entry() { return *loggen[my.qso_current]; }

// The DX settings file with the given alert filter and times (beeps on,
// save to file on).
std::string settings_file(int filter, int info_time = 10, int talk_time = 20, int save = 1)
{
    std::string b(DX_SETTINGS_SIZE, '\0');
    const int16_t words[] = {0, 0, static_cast<int16_t>(filter), 1, static_cast<int16_t>(info_time),
                             static_cast<int16_t>(save), 1, static_cast<int16_t>(talk_time)};
    for (int i = 0; i < 8; ++i) {
        b[2 * i] = static_cast<char>(words[i] & 0xFF);
        b[2 * i + 1] = static_cast<char>((words[i] >> 8) & 0xFF);
    }
    return b;
}

struct DxCluster : ::testing::Test {
    std::optional<LogContest> run;
    void SetUp() override
    {
        headless_screen_start(NOW);
        sound_reset();
        run.emplace();
        std::strcpy(station.call, "SM5ABC");
        key_poll_setup(CYCLE_KEY);
        sent.clear();
        dx_set_send(capture);
        entry().band = 1;  // 144 MHz
    }
    void TearDown() override
    {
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
        TempWorkDir::put("INTERNAL/DXCL.SET", settings_file(filter));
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
    const std::string long_word(16, 'A');
    // The spot of 2 m with control bytes put in: without
    // them it is the same line.
    std::string with_controls = SPOT_2M;
    with_controls.insert(13, "\x1b");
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
        const auto before = cluster_lines().size();
        ASSERT_EQ(c.taken, dx_information(c.line.c_str(), 2));
        if (c.taken) {
            EXPECT_EQ(c.first + std::string(32 - c.first.size(), ' '), win_row(dx_info_window(), 8));
            EXPECT_EQ(c.second + std::string(32 - c.second.size(), ' '), win_row(dx_info_window(), 9));
            const std::string kept = cluster_lines().back();
            EXPECT_EQ(0u, kept.find("DX de "));
            EXPECT_EQ(std::string::npos, kept.find_first_of("\x01\x07\x1b"));
        } else {
            EXPECT_EQ(before, cluster_lines().size());
        }
    }
}

TEST_F(DxCluster, SpotRowIsColouredAndTheWindowPopsUpWithNoticeAndBeep)
{
    start();
    ASSERT_EQ(2, dx_information(SPOT_2M.c_str(), 1));
    EXPECT_EQ(2, win_fg(dx_info_window(), 8, 0));
    EXPECT_EQ(2, win_fg(dx_info_window(), 8, 31));
    EXPECT_NE(2, win_fg(dx_info_window(), 9, 0));
    EXPECT_NE(std::string::npos, headless_line(3).find(" DX info "));
    EXPECT_NE(std::string::npos, headless_line(12).find("1234  OK1ABC          144300.0"));
    EXPECT_NE(std::string::npos, headless_line(22).find("DX-INFO"));
    EXPECT_EQ(std::vector<SoundEvent>({{1000, 100}}), sound_recorded());
    EXPECT_EQ(1, dx_settings().infoShown);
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
    dx_settings().infoBeep = 0;
    ASSERT_EQ(2, dx_information(SPOT_2M.c_str(), 1));
    EXPECT_TRUE(sound_recorded().empty());
    EXPECT_NE(std::string::npos, headless_line(22).find("DX-INFO"));
}

TEST_F(DxCluster, AlertFiltersChooseTheSpotsShownAndEverySpotIsKept)
{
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
    contest.band[2].used_in_log = 0;
    contest.band[2].in_contest = 0;
    int kept = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "filter " << c.filter << ": " << *c.line);
        dx_settings().alertFilter = static_cast<int16_t>(c.filter);
        kit_select(dx_info_window()->handle);
        kit_puts("\nmark");
        EXPECT_EQ(c.result, dx_information(c.line->c_str(), 2));
        EXPECT_EQ(c.result == 2, win_row(dx_info_window(), 9).find("mark") == std::string::npos);
        ASSERT_EQ(static_cast<std::size_t>(++kept), cluster_lines().size());
    }
}

TEST_F(DxCluster, AnnouncementsToAllAreTakenAndNeverShown)
{
    start(5);
    EXPECT_EQ(1, dx_information("To ALL de OK1ABC: DX de SP7XYZ: 144300.0 OK1ABC", 1));
    EXPECT_TRUE(cluster_lines().empty());
    EXPECT_EQ(std::string::npos, headless_line(3).find(" DX info "));
}

TEST_F(DxCluster, NothingIsTakenWhileThePartIsOff)
{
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
}

TEST_F(DxCluster, SettingsAreReadFromTheDefaultsAndWrittenAtTheStop)
{
    TempWorkDir::put("INTERNAL/DXCL.DEF", settings_file(3, 15, 30));
    ASSERT_EQ(4, dx_init(4));
    EXPECT_EQ(3, dx_settings().alertFilter);
    EXPECT_EQ(15, dx_settings().infoTime);
    EXPECT_EQ(30, dx_settings().talkTime);
    dx_settings().alertFilter = 5;
    dx_init(0);
    const std::string set = TempWorkDir::get("INTERNAL/DXCL.SET");
    ASSERT_EQ(26u, set.size());
    EXPECT_EQ(4, set[0]);   // the type it ran under
    EXPECT_EQ(5, set[4]);   // alert filter
    EXPECT_EQ(15, set[8]);  // info time
    // Values out of range fall back to the defaults.
    TempWorkDir::put("INTERNAL/DXCL.SET", settings_file(9, 500, -3));
    ASSERT_EQ(3, dx_init(3));
    EXPECT_EQ(1, dx_settings().alertFilter);
    EXPECT_EQ(10, dx_settings().infoTime);
    EXPECT_EQ(20, dx_settings().talkTime);
}

// ---------------------------------------------------------- talk and chat

TEST_F(DxCluster, TalkFromTheNodeIsShownKeptAndItsSenderListed)
{
    start();
    ASSERT_TRUE(dnet_call_list());
    ASSERT_EQ(1, dx_information("SM5ABC de OK1ABC: hello from Prague", 1));
    EXPECT_EQ("Talk OK1ABC hello from Prague   ", win_row(dx_talk_window(), 9));
    for (int c = 0; c < 11; ++c)
        EXPECT_EQ(2, win_fg(dx_talk_window(), 9, c)) << c;
    EXPECT_NE(2, win_fg(dx_talk_window(), 9, 11));
    EXPECT_NE(std::string::npos, headless_line(3).find(" DX talk "));
    EXPECT_NE(std::string::npos, headless_line(22).find("DX-TALK"));
    EXPECT_EQ(std::vector<SoundEvent>({{2000, 100}}), sound_recorded());
    EXPECT_EQ(std::vector<std::string>({"SM5ABC de OK1ABC: hello from Prague"}), cluster_lines());
    HeardCall **list = dnet_call_list();
    ASSERT_TRUE(list[0]);
    EXPECT_STREQ("OK1ABC", list[0]->call);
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
    EXPECT_TRUE(cluster_lines().empty());
    EXPECT_FALSE(dnet_call_list()[0]);
}

TEST_F(DxCluster, GroupChatIsShownWithItsGroupColouredWithinTheWindow)
{
    TempWorkDir::put("INTERNAL/CHATGRP.TXT", "*\r\nVHF\r\n");
    start();
    ASSERT_EQ(1, dnet_IsChat("VHF"));
    ASSERT_EQ(1, dx_information("VHF de OK1ABC: QRV on 2m?", 1));
    EXPECT_EQ("VHF de OK1ABC QRV on 2m?        ", win_row(dx_talk_window(), 9));
    for (int c = 0; c < 13; ++c)
        EXPECT_EQ(3, win_fg(dx_talk_window(), 9, c)) << c;
    EXPECT_NE(3, win_fg(dx_talk_window(), 9, 13));
    // The longest group and sender colour exactly the window's width.
    ASSERT_EQ(1, dnet_AddCall("GROUPNAMEABCDE", nullptr, HEARD_CHAT));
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
        dx_init(0);
    }
    // Own talks are kept as the talk command without prefix; chats are not.
    EXPECT_EQ(std::vector<std::string>({"TALK OK1ABC hello", "TALK OK1ABC hello", "TALK OK1ABC hello"}),
              cluster_lines());
    // A long text is cut to the command buffer.
    start(3);
    sent.clear();
    dx_talk_dx(0, "OK1ABC", std::string(200, 'x').c_str());
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(90u, sent[0].size());
}

TEST_F(DxCluster, NotVisibleLinesAreKept)
{
    start();
    EXPECT_EQ(1, dx_information("callsign OK1ABC not visible on the cluster", 1));
    EXPECT_EQ(0, dx_information("callsign OK1ABC not visible on the cluster today", 1));
    EXPECT_EQ(0, dx_information("callsign NOCALL not visible on the cluster", 1));
    EXPECT_EQ(std::vector<std::string>({"callsign OK1ABC not visible on the cluster"}), cluster_lines());
}

// The screen while the chat dialog waits for keys, taken by an idle function.
std::string dialog_screen;
void look_at_dialog()
{
    if (screen_has("Talk with "))
        dialog_screen = headless_screen();
}

TEST_F(DxCluster, TheTalkDialogShowsOldTalkAndSendsNewTalk)
{
    TempWorkDir::put(CONTEST_FILE, crlf({
                                       "SM5ABC de OK1ABC: first call",
                                       "TALK OK1ABC answer",
                                       "SM5ABC de DL1XYZ: someone else",
                                       "callsign OK1ABC not visible on the cluster",
                                   }));
    start();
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
    EXPECT_EQ(0, key);
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_EQ(std::vector<std::string>({"TALK OK1ABC see you"}), sent);
    EXPECT_NE(std::string::npos, dialog_screen.find(" IN : first call")) << dialog_screen;
    EXPECT_NE(std::string::npos, dialog_screen.find(" OUT: answer")) << dialog_screen;
    EXPECT_NE(std::string::npos, dialog_screen.find(" IN : callsign OK1ABC not visible on the cluster"));
    EXPECT_NE(std::string::npos, dialog_screen.find(" OUT: see you")) << dialog_screen;
    EXPECT_EQ(std::string::npos, dialog_screen.find("someone else"));
    EXPECT_EQ("TALK OK1ABC see you", cluster_lines().back());
    EXPECT_EQ(5u, cluster_lines().size());
}

} // namespace
