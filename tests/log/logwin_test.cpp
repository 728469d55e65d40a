// The log entry window: typing, field moves, saving, browsing and editing
// older QSOs, the QSO commands, the full table and the indicators, driven by
// keys on a headless screen with the fake clock.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "lookup/lookwin.h"
#include "scoring/points.h"
#include "input/keys.h"
#include "geo/datetime.h"
#include "log/logfile.h"
#include "log/logwin.h"
#include "model/qso.h"
#include "log/share.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/keydecode.h"
#include "ui/edit.h"
#include "ui/window.h"
#include "tests/log/logwin_fixture.h"
#include "tests/support/headless_screen.h"
#include "tests/support/screen_text.h"

TEST_F(LogWinTest, TypedQsoIsSavedToTheLogAndShown)
{
    start();
    EXPECT_TRUE(on_screen("Time Call           Tx  Tx# Rx  Rx#        Loc    Band Mode Prp QLDM Pnts -->"));
    // The cursor starts in the call field; Space moves on, the message field
    // is skipped (no QSO message in this contest), Enter saves.
    keys("sm5xyz 599 579 012 jo89xx\r");
    ASSERT_EQ(1, my.qso_count);
    EXPECT_EQ(1, my.qso_current);
    const auto lines = log_lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(0u, lines[1].find("000;20240504;052000;SM5XYZ        ;599;0001;579;012;      ;JO89XX;50M;CW ;TR ;JO99AA;"))
        << lines[1];
    EXPECT_EQ("0520 SM5XYZ         599 001 579 012        JO89XX  50M CW   TR      ", log_row(4).substr(0, 68));
    EXPECT_TRUE(on_screen("Saved QSO #1, Unknown DXCC"));
    // The new entry line: empty, next serial number, back in the call field.
    EXPECT_EQ(std::string(14, ' '), field(LF_CALL));
    EXPECT_EQ(2, loggen[1]->txNo);
    EXPECT_EQ(std::string(24, ' ') + "002", log_row(5).substr(0, 27));
    EXPECT_TRUE(on_screen("QSO# 002"));
}

TEST_F(LogWinTest, FieldMovesAndTheDoublePress)
{
    start();
    keys("oh2abc 5");
    EXPECT_EQ("5  ", field(LF_TXRST));
    key(KEY_SPACE, KS_LSHIFT);  // back to the call field
    keys("x");                  // the call field edits where its cursor was
    EXPECT_EQ("OH2ABCX       ", field(LF_CALL));
    key(key_fn(7, 0));  // F7: locator
    keys("kp20");
    EXPECT_EQ("KP20  ", field(LF_LOC));
    key(0xBB00);  // keypad '-': previous field (number received)
    keys("7");
    EXPECT_EQ("7  ", field(LF_RXNO));
    // F2 on a filled call field clears the call only; again on the empty
    // field clears the whole entry line.
    key(key_fn(2, 0));
    key(key_fn(2, 0));
    EXPECT_EQ("KP20  ", field(LF_LOC));
    EXPECT_EQ(std::string(14, ' '), field(LF_CALL));
    key(key_fn(2, 0));
    EXPECT_EQ("      ", field(LF_LOC));
    EXPECT_EQ("   ", field(LF_TXRST));
    // F1 online toggles the time without moving the cursor.
    key(key_fn(1, 0));
    EXPECT_EQ(NOW, loggen[0]->when);
    key(key_fn(1, 0));
    EXPECT_EQ(0, loggen[0]->when);
    keys("g");
    EXPECT_EQ(0u, field(LF_CALL).find("G"));
}

TEST_F(LogWinTest, SemicolonNeverEntersAField)
{
    start();
    for (int f : {LF_CALL, LF_TXRST, LF_RXRST, LF_MSG, LF_LOC}) {
        SCOPED_TRACE(f);
        log_field_key(f, key_code_for_char('A'), 0);
        log_field_key(f, key_code_for_char(';'), 0);
        EXPECT_EQ(std::string::npos, field(f).find(';'));
        EXPECT_EQ('A', field(f)[0]);
    }
    log_new_call_loc("SM;1", "JO;9", 1);
    EXPECT_EQ(std::string::npos, std::string(loggen[0]->call).find(';'));
    EXPECT_EQ(std::string::npos, std::string(loggen[0]->loc).find(';'));
    log_new_call_loc("SM7QQQ", "JO65AB", 0);
    EXPECT_EQ("SM7QQQ        ", std::string(loggen[0]->call));
    EXPECT_EQ("JO65AB", std::string(loggen[0]->loc));
}

TEST_F(LogWinTest, OlderQsoBrowsedChangedAndSaved)
{
    start();
    keys("sm5aaa 599 599 001 jo89aa\r");
    keys("sm5bbb 599 599 002 jo89bb\r");
    keys("sm5c");  // the entry line keeps what is typed while browsing
    // Nothing logged above slot 0; Home goes to the first QSO.
    key(KEY_UP);
    EXPECT_EQ(1, my.qso_current);
    EXPECT_EQ(1, my.edit_active);
    EXPECT_TRUE(on_screen(" EDIT "));
    EXPECT_EQ(0u, log_row(4).find("0520 SM5BBB"));
    key(KEY_HOME);
    EXPECT_EQ(0, my.qso_current);
    key(KEY_UP);
    EXPECT_EQ(0, my.qso_current);
    EXPECT_EQ(0u, log_row(0).find("0520 SM5AAA"));
    // A double F2 on an older QSO clears its fields but never its time.
    key(key_fn(2, 0));
    key(key_fn(2, 0));
    EXPECT_EQ("      ", field(LF_LOC));
    EXPECT_EQ(NOW, loggen[0]->when);
    keys("sm5aaa 599 599 001 jo89aa");
    key(key_fn(2, 0));
    // Change its call; moving away saves it.
    key(key_fn(2, 0));
    keys("dl1xyz");
    EXPECT_GE(my.edit_active, 2);
    key(KEY_DOWN);
    EXPECT_EQ(1, my.qso_current);
    EXPECT_EQ(1, my.edit_active);
    auto lines = log_lines();
    ASSERT_EQ(5u, lines.size());  // slot 0 is appended after a header line
    EXPECT_EQ(0u, lines[4].find("000;20240504;052000;DL1XYZ        ;599;0001;599;001;"));
    key(KEY_END);
    EXPECT_EQ(0, my.edit_active);
    EXPECT_EQ(2, my.qso_current);
    EXPECT_FALSE(on_screen(" EDIT "));
    EXPECT_EQ("SM5C          ", field(LF_CALL));
    ASSERT_EQ(1, reread());
    EXPECT_EQ((std::vector<std::string>{"DL1XYZ", "SM5BBB"}), calls());
}

TEST_F(LogWinTest, GotoReachesEveryMatch)
{
    start();
    for (const char *c : {"sm5aaa", "oh2bbb", "sm5ccc", "dl1ddd"})
        keys(std::string(c) + " 599 599 001 jo89aa\r");
    keys("sm5");
    hot(0x2207);
    EXPECT_EQ(0, my.qso_current);
    hot(0x2207);
    EXPECT_EQ(2, my.qso_current);  // the second match, not the first again
    hot(0x2207);
    EXPECT_EQ(0, my.qso_current);
    key(KEY_END);
    EXPECT_EQ("SM5           ", field(LF_CALL));
    // An empty call field visits every QSO.
    key(key_fn(2, 0));
    hot(0x2207);
    hot(0x2207);
    hot(0x2207);
    EXPECT_EQ(2, my.qso_current);
}

TEST_F(LogWinTest, RemarkKeptOnCancel)
{
    start();
    keys("sm5aaa 599 599 001 jo89aa\r");
    key(KEY_UP);
    headless_type("Good signal");
    headless_key(KEY_ENTER);
    key(key_fn(8, 0));
    EXPECT_EQ(0u, loggen[0]->remark.find("Good signal"));
    EXPECT_TRUE(on_screen(" Good signal"));
    headless_type("xx");
    headless_key(KEY_ESC);
    key(key_fn(8, 0));
    EXPECT_EQ(0u, loggen[0]->remark.find("Good signal"));
    key(KEY_END);  // the changed QSO is saved with its remark
    ASSERT_EQ(1, reread());
    EXPECT_EQ(0u, loggen[0]->remark.find("Good signal"));
}

TEST_F(LogWinTest, FailedAppendKeepsTheQsoInTheEntryLine)
{
    start();
    // A directory where the log file should be: no line can be appended.
    std::filesystem::create_directories(LOG_HOST);
    keys("sm5xyz 599 599 001 jo89xx");
    EXPECT_EQ(0, do_log_save());
    keys("\r");
    EXPECT_TRUE(on_screen("QSO is NOT saved !!!"));
    EXPECT_FALSE(on_screen("Saved QSO"));
    EXPECT_EQ(0, my.qso_count);
    EXPECT_EQ("SM5XYZ        ", std::string(loggen[0]->call));
    // Typing goes on in the same QSO (the save went to the call field).
    keys("\b");
    EXPECT_EQ("SM5XY         ", std::string(loggen[0]->call));
    // The message goes with the next key.
    msg_keypress();
    EXPECT_FALSE(on_screen("QSO is NOT saved !!!"));
}

TEST_F(LogWinTest, MarkedQsoSavedWithItsMark)
{
    start();
    keys("sm5xyz 599 599 001 jo89xx");
    key(KEY_CTRL_ENTER);  // not complete: saved without checks
    EXPECT_EQ(1, my.qso_count);
    EXPECT_EQ('C', loggen[0]->qMark);
    EXPECT_TRUE(on_screen("Saved QSO #1, Unknown DXCC (C)"));
    EXPECT_NE(std::string::npos, log_lines()[1].find(";C;"));
    // Ctrl+O on the older QSO asks and makes it complete again.
    key(KEY_UP);
    headless_key(key_code_for_char('y'));
    hot(0x180F);
    EXPECT_EQ(' ', loggen[0]->qMark);
    EXPECT_TRUE(on_screen("Saved QSO #1, Unknown DXCC"));
}

TEST_F(LogWinTest, IndicatorsAndRefusedChanges)
{
    contest.qso_number_band = NUMBER_SEPARATE;
    start();
    keys("sm5aaa 599 599 001 jo89aa\r");
    key(KEY_UP);
    EXPECT_TRUE(on_screen(" EDIT "));
    const int band = loggen[0]->band;
    key(key_fn(10, 0));
    EXPECT_EQ(band, loggen[0]->band);
    EXPECT_TRUE(on_screen("No edit of band when using separate qso # !"));
    key(key_fn(11, 0));
    EXPECT_EQ(2, my.edit_active);  // the mode has no separate numbering: changed
    key(KEY_END);
    EXPECT_FALSE(on_screen(" EDIT "));
    // The entry line changes band freely and takes that band's number.
    key(key_fn(10, 0));
    EXPECT_NE(band, loggen[1]->band);
    EXPECT_EQ(1, loggen[1]->txNo);
    on_offline(1);
    EXPECT_TRUE(on_screen(" OFFLINE "));
    EXPECT_EQ(loggen[0]->when, loggen[1]->when);
    on_offline(0);
    EXPECT_FALSE(on_screen(" OFFLINE "));
    EXPECT_EQ(0, loggen[1]->when);
}

TEST_F(LogWinTest, OfflineTimesAndTheSortNeeded)
{
    contest.qso_number_band = NUMBER_NONE;
    start();
    on_offline(1);
    EXPECT_TRUE(on_screen(" OFFLINE "));
    // Offline the cursor starts in the time field; the typed time is the QSO's.
    keys("1200 sm5aaa 59 59 jo89aa\r");
    ASSERT_EQ(1, my.qso_count);
    EXPECT_EQ(getsecs("20240504", "1200"), loggen[0]->when);
    EXPECT_EQ(loggen[0]->when, loggen[1]->when);  // the next line takes its time
    keys("1300 sm5bbb 59 59 jo89bb\r");
    EXPECT_FALSE(on_screen(" SORT NEEDED "));
    keys("1100 sm5ccc 59 59 jo89cc\r");
    ASSERT_EQ(3, my.qso_count);
    EXPECT_TRUE(on_screen(" SORT NEEDED "));
    on_offline(0);  // going online sorts
    EXPECT_FALSE(on_screen(" SORT NEEDED "));
    EXPECT_FALSE(on_screen(" OFFLINE "));
    EXPECT_EQ((std::vector<std::string>{"SM5CCC", "SM5AAA", "SM5BBB"}), calls());
    EXPECT_EQ(0, loggen[3]->when);  // online: the entry line has no time
}

namespace {

struct SavedQso {
    std::string call, loc, remark;
    int band, mode, when, points;
    char q, l;
    bool operator==(const SavedQso &) const = default;
};

std::vector<SavedQso> table()
{
    std::vector<SavedQso> out;
    for (int s = 0; s < my.qso_count; ++s) {
        const QsoRecord &q = *loggen[s];
        out.push_back({q.call, q.loc, q.remark, q.band, q.mode, q.when, q.points, q.qMark, q.lMark});
    }
    return out;
}

} // namespace

TEST_F(LogWinPointsTest, OlderQsoMovedToAnotherBandRecountsTheLog)
{
    start_with_points();
    keys("sm5aaa 59 59 001 jo89aa\r");
    keys("sm5aaa 59 59 002 jo89aa\r");
    ASSERT_EQ('D', loggen[1]->qMark);
    EXPECT_EQ(1, point->bands[0].qsoCount);
    // The first QSO was on the other band: the second one is no duplicate.
    key(KEY_HOME);
    key(key_fn(10, 0));
    ASSERT_EQ(1, loggen[0]->band);
    key(KEY_END);
    EXPECT_EQ(' ', loggen[1]->qMark);
    EXPECT_EQ(1, point->bands[0].qsoCount);
    EXPECT_EQ(1, point->bands[1].qsoCount);
    EXPECT_EQ(loggen[0]->points, loggen[1]->points);
    EXPECT_GT(loggen[1]->points, 0);
    EXPECT_EQ(std::string::npos, log_row(4).find(" D "));  // the redrawn line lost its mark
}

// A small contest typed by keys: new QSOs, a duplicate, a bad locator
// accepted with Enter, a report that switches the mode, an older QSO
// browsed, changed and saved, and a remark.
TEST_F(LogWinPointsTest, SmallContestByKeys)
{
    start_with_points();
    keys("sm5aaa 59 59 001 jo89aa\r");
    keys("oh2bbb 59 57 002 kp20aa\r");
    keys("sm5aaa 59 59 003 jo89aa\r");  // duplicate: saved with its mark
    EXPECT_TRUE(on_screen("Saved QSO #3, Unknown DXCC (D)"));
    headless_key(KEY_ENTER);             // accepts the bad locator
    keys("dl1ccc 59 59 004 jo5\r");
    EXPECT_EQ('B', loggen[3]->qMark);
    keys("la1ddd 599 599 005 jp50aa");  // CW reports switch the mode
    EXPECT_EQ(4, my.qso_count);
    headless_type("portable");
    headless_key(KEY_ENTER);
    key(key_fn(8, 0));
    keys("\r");
    ASSERT_EQ(5, my.qso_count);
    EXPECT_EQ(bmp_number(BMP_MODE, "CW"), loggen[4]->mode);
    EXPECT_EQ(bmp_number(BMP_MODE, "SSB"), loggen[3]->mode);
    // The bad locator mended on the older QSO: it counts again.
    key(KEY_UP);
    key(KEY_UP);
    key(key_fn(7, 0));
    key(key_fn(7, 0));
    keys("jo50aa");
    key(KEY_END);
    EXPECT_EQ(' ', loggen[3]->qMark);
    EXPECT_EQ(0, my.edit_active);

    // The screen: the last five QSOs above the entry line, the points.
    const char *calls5[] = {"SM5AAA", "OH2BBB", "SM5AAA", "DL1CCC", "LA1DDD"};
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(0u, log_row(r).find(std::string("0520 ") + calls5[r])) << log_row(r);
    EXPECT_EQ("JO89AA  50M SSB  TR  D", log_row(2).substr(43, 22));
    EXPECT_EQ("JO50AA  50M SSB  TR   L", log_row(3).substr(43, 23));
    EXPECT_EQ("JP50AA  50M CW   TR   L", log_row(4).substr(43, 23));
    EXPECT_EQ(4, point->bands[0].qsoCount);
    EXPECT_EQ(4, point->bands[0].locCount);
    int sum = 0;
    for (int s = 0; s < 5; ++s)
        sum += loggen[s]->qMark == ' ' ? loggen[s]->points : 0;
    EXPECT_EQ(sum, point->bands[0].qsoPoints);
    char band_line[40];
    std::snprintf(band_line, sizeof band_line, " 50M %6d   4   4", static_cast<int>(point->bands[0].score));
    EXPECT_EQ(band_line, points_row(0).substr(0, std::strlen(band_line)));

    // DORVEN.LOG: the header, five new QSOs, then the mended one again.
    const auto lines = log_lines();
    ASSERT_EQ(7u, lines.size());
    EXPECT_EQ("*i121;ADDR;SM5ABC;0;", lines[0]);
    const char *starts[] = {"000;20240504;052000;SM5AAA        ;59 ;0001;59 ;",
                            "001;20240504;052000;OH2BBB        ;59 ;0002;57 ;",
                            "002;20240504;052000;SM5AAA        ;59 ;0003;59 ;",
                            "003;20240504;052000;DL1CCC        ;59 ;0004;59 ;",
                            "004;20240504;052000;LA1DDD        ;599;0005;599;",
                            "003;20240504;052000;DL1CCC        ;59 ;0004;59 ;"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(0u, lines[i + 1].find(starts[i])) << lines[i + 1];
    EXPECT_NE(std::string::npos, lines[3].find(";JO89AA;50M;SSB;TR ;JO99AA;D;")) << lines[3];
    EXPECT_NE(std::string::npos, lines[4].find(";JO5   ;50M;SSB;TR ;JO99AA;B;")) << lines[4];
    EXPECT_NE(std::string::npos, lines[5].find(";JP50AA;50M;CW ;TR ;JO99AA; ;L;")) << lines[5];
    EXPECT_NE(std::string::npos, lines[5].find("portable")) << lines[5];
    EXPECT_NE(std::string::npos, lines[6].find(";JO50AA;50M;SSB;TR ;JO99AA; ;L;")) << lines[6];

    // Read back, the log gives the same table.
    const auto before = table();
    log_start_end(0);
    ASSERT_EQ(1, log_start_end(1));
    ASSERT_EQ(1, read_log());
    EXPECT_EQ(before, table());
}

TEST_F(LogWinPointsTest, FullTableKeepsTheLastQsoAndTakesNoMore)
{
    TempWorkDir::put(LOG_HOST, full_log_text());
    start_with_points();
    ASSERT_EQ(QSO_SLOTS - 1, my.qso_count);
    keys("last1 599 599 001 jo89xx\r");
    EXPECT_EQ(QSO_SLOTS, my.qso_count);
    EXPECT_EQ(QSO_SLOTS, point->bands[1].qsoCount);  // the last QSO counts in the score
    EXPECT_TRUE(on_screen("No more space for QSO !!!"));
    EXPECT_EQ(0u, log_lines().back().find("999;20240504;052000;LAST1"));
    const size_t file_size = log_text().size();
    // Nothing typed reaches a saved QSO; Enter saves nothing.
    keys("zzz 599\r");
    key(KEY_CTRL_ENTER);
    EXPECT_EQ("LAST1         ", std::string(loggen[999]->call));
    EXPECT_EQ(file_size, log_text().size());
    // Older QSOs can still be browsed and edited.
    key(KEY_UP);
    EXPECT_EQ(999, my.qso_current);
    key(key_fn(2, 0));  // to the call field, then clear it
    key(key_fn(2, 0));
    keys("last2");
    key(KEY_END);
    EXPECT_EQ(0u, log_lines().back().find("999;20240504;052000;LAST2"));
    EXPECT_EQ(QSO_SLOTS, my.qso_count);
    // The end-of-contest rewrite keeps all 1000.
    ASSERT_EQ(1, save_of_log(-1, 0));
    log_start_end(0);
    ASSERT_EQ(1, log_start_end(1));
    ASSERT_EQ(1, read_log());
    EXPECT_EQ(QSO_SLOTS, my.qso_count);
    EXPECT_EQ("LAST2", call(999));
}

TEST_F(LogWinTest, QsoFromTheCommonFileLeavesTheTypingAlone)
{
    TempWorkDir::put("COMMON/.keep", "");
    my.common_dir = "COMMON";
    start();
    keys("sm5 59");  // call typed, the cursor in the sent report
    ShareFile other{};
    openFileShare("COMMON\\20240504.LOG", "COMMON\\20240504.LOG", 0, 0, 0, &other);
    const std::string l = "000;20240504;051000;OH1ZZZ        ;59 ;0001;59 ;001;      ;KP20AA;50M;SSB;TR ;JO99ZZ; ; ; ; ;"
                          "0000;00000;000; ;-9999.900000;-9999.9; ;\n";
    ASSERT_EQ(0, writeFileShare(l.c_str(), static_cast<int>(l.size()), &other));
    timer_read_log(1);
    timer_read_log(1);
    closeFileShare(&other);
    ASSERT_EQ(1, my.qso_count);
    EXPECT_EQ(0u, log_row(4).find("0510 OH1ZZZ"));
    EXPECT_EQ(0u, log_row(5).find("     SM5            59 "));
    keys("9");  // the sent report goes on where it was
    EXPECT_EQ("599", field(LF_TXRST));
    EXPECT_EQ("SM5           ", field(LF_CALL));
    EXPECT_EQ(2, loggen[1]->txNo);
    my.common_dir.clear();
}

TEST_F(LogWinTest, ShiftCtrlSpaceOpensTheCallEntryAddDialog)
{
    start();
    headless_key(KEY_ESC);  // read by the add dialog
    key(KEY_SPACE, KS_CTRL | KS_LSHIFT);
    EXPECT_EQ(0, headless_keys_left());
    // Shift+Ctrl+B without search results opens nothing.
    headless_key(KEY_ESC);
    key(0x3002, KS_CTRL | KS_LSHIFT);
    EXPECT_EQ(1, headless_keys_left());
}

// A VTE terminal (the GNOME Terminal family) sends Ctrl+Enter as Enter and
// Shift+Space as Space and keeps F11 for itself: Ctrl+J, keypad '-' and
// Alt+F11, as its bytes arrive through the run loop's key wait, do what
// those keys do.
TEST_F(LogWinTest, KeysThatAVteTerminalSendsReachTheEntryLineActions)
{
    start();
    const auto vte = [](const std::string &bytes) {
        DecodedKey d;
        ASSERT_EQ(bytes.size(), key_decode(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), true, &d));
        headless_key(d.code, d.shift);
        uint16_t key = 0;
        int shift = 0;
        key_prio(&key, &shift);
        check_log(key, shift);
    };
    keys("oh2abc 5");
    vte("\033Om");  // keypad '-' in the application keypad: previous field
    keys("x");
    EXPECT_EQ("OH2ABCX       ", field(LF_CALL));
    const int mode = loggen[0]->mode;
    vte("\033[23;3~");  // Alt+F11: the next mode
    EXPECT_NE(mode, loggen[0]->mode);
    vte("\n");  // Ctrl+J: not complete, saved without checks
    ASSERT_EQ(1, my.qso_count);
    EXPECT_EQ('C', loggen[0]->qMark);
    EXPECT_EQ("OH2ABCX", call(0));
    EXPECT_EQ(0, headless_keys_left());
}
