// The entry line as operators correct it: fields and the whole line cleared
// and retyped, Right in the call, the time of a new call, the remark of a
// cleared line, normalised fields and the rows below an edited QSO.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "log/checks.h"
#include "platform/clock.h"
#include "tests/log/logwin_fixture.h"

namespace {

constexpr uint16_t PAD_MINUS = 0xBB00;
constexpr uint16_t PAD_STAR = 0xBB01;
// Shift+Space in the key lists below (KEY_SPACE itself is the plain space bar).
constexpr uint16_t SHIFT_SPACE = KEY_SPACE + 1;

// The QSO that every case retypes, and the DORVEN.LOG line it must give
// when typed on a fresh entry line.
const char *const RETYPED = "la1aaa 59 59 007 jp40ab\r";

struct EntryLineTest : LogWinTest {
    void SetUp() override
    {
        LogWinTest::SetUp();
        contest.max_qso_number = MAX_QSO_9999;  // as the shipped templates
    }

    // The one QSO line of a log started fresh, after the keys.
    std::string saved_after(const std::vector<uint16_t> &before)
    {
        std::filesystem::remove(LOG_HOST);
        log_start_end(0);
        start();
        for (uint16_t k : before) {
            if (k == SHIFT_SPACE)
                key(KEY_SPACE, KS_LSHIFT);
            else
                key(k);
        }
        try {
            keys(RETYPED);
        } catch (const HeadlessScriptEnd &) {
            return "<a save-time question was asked>";
        }
        const auto lines = log_lines();
        if (my.qso_count != 1 || lines.size() != 2)
            return "<" + std::to_string(my.qso_count) + " QSOs>";
        return without_id(lines[1]);
    }

    // A log line without the QSO's identity (its last field, unique to each save).
    static std::string without_id(const std::string &line)
    {
        const std::size_t at = line.rfind(";#");
        return at == std::string::npos ? line : line.substr(0, at + 1);
    }

    static std::vector<uint16_t> typed(const std::string &text)
    {
        std::vector<uint16_t> out;
        for (char c : text)
            out.push_back(key_code_for_char(static_cast<uint8_t>(c)));
        return out;
    }
    static std::vector<uint16_t> join(std::vector<std::vector<uint16_t>> parts)
    {
        std::vector<uint16_t> out;
        for (auto &p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    }
};

// The log window with the points, for the rows that an edit changes.
struct EditedRowsTest : LogWinPointsTest {};

} // namespace

TEST_F(EntryLineTest, ClearedLineRetypedSavesWhatWasTyped)
{
    const std::string fresh = saved_after({});
    ASSERT_EQ(0u, fresh.find("000;20240504;052000;LA1AAA        ;59 ;0001;59 ; 007;      ;JP40AB;")) << fresh;
    struct Case {
        const char *name;
        std::vector<uint16_t> keys;
    } cases[] = {
        {"F2 three times", join({typed("la1aaa 59 59 007 jp"), {key_fn(2, 0), key_fn(2, 0), key_fn(2, 0)}})},
        {"keypad *", join({typed("la1aaa 59 59 007 jp"), {PAD_STAR}})},
        {"F3 twice, then F2", join({typed("sm5abc 59"), {key_fn(3, 0), key_fn(3, 0), key_fn(2, 0)}})},
        {"F7 twice on a half locator", join({typed("la1aaa 59 59 007 jp4"), {key_fn(7, 0), key_fn(7, 0)}})},
        {"call cleared after going back", join({typed("oh2xyz 5"), {SHIFT_SPACE, key_fn(2, 0), key_fn(2, 0)}})},
        {"number field cleared twice", join({typed("la1aaa 59 59 12"), {key_fn(5, 0), key_fn(5, 0)}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto keys_then_clear = c.keys;
        keys_then_clear.push_back(PAD_STAR);
        EXPECT_EQ(fresh, saved_after(keys_then_clear));
    }
}

// Any keys typed, moved and cleared on the entry line, then the whole line
// cleared: the QSO typed next is saved exactly as on a fresh line.
TEST_F(EntryLineTest, RandomKeysThenClearSaveTheSameLine)
{
    const std::string fresh = saved_after({});
    const std::vector<uint16_t> pool = {
        key_code_for_char('a'), key_code_for_char('s'), key_code_for_char('m'), key_code_for_char('j'),
        key_code_for_char('o'), key_code_for_char('1'), key_code_for_char('5'), key_code_for_char('9'),
        key_code_for_char('0'), key_code_for_char('/'), KEY_SPACE, SHIFT_SPACE, PAD_MINUS, KEY_LEFT,
        KEY_RIGHT, KEY_HOME, KEY_END, KEY_DEL, KEY_BACKSPACE, key_fn(2, 0), key_fn(3, 0), key_fn(4, 0),
        key_fn(5, 0), key_fn(6, 0), key_fn(7, 0), PAD_STAR};
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        std::vector<uint16_t> ks;
        const int n = 5 + static_cast<int>(rng() % 40);
        for (int i = 0; i < n; ++i) {
            const uint16_t k = pool[rng() % pool.size()];
            // F-keys once, twice or three times in a row.
            const int times = (k >> 8) >= 0x3B && (k >> 8) <= 0x44 ? 1 + static_cast<int>(rng() % 3) : 1;
            for (int t = 0; t < times; ++t)
                ks.push_back(k);
        }
        ks.push_back(PAD_STAR);
        const std::string got = saved_after(ks);
        ASSERT_EQ(fresh, got) << "seed " << seed;
    }
}

TEST_F(EntryLineTest, SaveAndNotCompleteLeaveAFreshLine)
{
    start();
    keys("sm5abc 59 59 1 jo8");
    key(KEY_LEFT);
    key(KEY_CTRL_ENTER);  // not complete, the line is new
    ASSERT_EQ(1, my.qso_count);
    keys("sm5ab");
    key(KEY_BACKSPACE);
    keys("bc 59 59 2 jo89");
    key(key_fn(7, 0));  // the locator field, again: cleared
    keys("jo89xi\r");
    ASSERT_EQ(2, my.qso_count);
    keys(RETYPED);
    ASSERT_EQ(3, my.qso_count);
    const auto lines = log_lines();
    ASSERT_EQ(4u, lines.size());
    EXPECT_NE(std::string::npos, lines[2].find(";SM5ABC        ;59 ;")) << lines[2];
    EXPECT_NE(std::string::npos, lines[2].find(";59 ; 002;      ;JO89XI;")) << lines[2];
    EXPECT_NE(std::string::npos, lines[3].find(";LA1AAA        ;59 ;")) << lines[3];
    EXPECT_NE(std::string::npos, lines[3].find(";59 ; 007;      ;JP40AB;")) << lines[3];
}

// A pick from the lookup fills call and locator; the line cleared after it
// is typed as a fresh one.
TEST_F(EntryLineTest, TakenStationThenClearedLine)
{
    const std::string fresh = saved_after({});
    std::filesystem::remove(LOG_HOST);
    log_start_end(0);
    start();
    keys("oh");
    log_new_call_loc("OH2XYZ", "KP20LE", 0);
    EXPECT_EQ("OH2XYZ        ", field(LF_CALL));
    keys("/p");  // typing after a take replaces the call, as in a new line
    EXPECT_EQ("/P            ", field(LF_CALL));
    log_new_call_loc("OH2XYZ", "KP20LE", 0);
    key(KEY_BACKSPACE);
    keys("A");
    EXPECT_EQ("OH2XYA        ", field(LF_CALL));
    key(PAD_STAR);
    keys(RETYPED);
    const auto lines = log_lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(fresh, without_id(lines[1]));
}

TEST_F(EntryLineTest, RightStopsBehindTheCallAndABlankInsideIsRefused)
{
    start();
    keys("sm5abc");
    key(KEY_RIGHT);
    key(KEY_RIGHT);
    keys("/p");
    EXPECT_EQ("SM5ABC/P      ", field(LF_CALL));
    // Right still moves inside the call.
    key(KEY_LEFT);
    key(KEY_LEFT);
    key(KEY_RIGHT);
    keys("x");
    EXPECT_EQ("SM5ABC/XP     ", field(LF_CALL));
    struct Case {
        const char *call;
        int bad;
    } cases[] = {
        {"SM5ABC        ", 0}, {"SM5ABC/P      ", 0}, {"SM5ABC  /P    ", 1},
        {"SM5 ABC       ", 1}, {" SM5ABC       ", 1}, {"SM5ABC", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.bad, bad_call(c.call)) << c.call;
}

TEST_F(EntryLineTest, NewCallTakesANewTime)
{
    start();
    keys("dl1abc 59 59 ");
    EXPECT_EQ(NOW, loggen[0]->when);
    clock_test_advance_ms(75000);
    key(key_fn(2, 0));
    key(key_fn(2, 0));  // the call emptied: the time goes with it
    EXPECT_EQ(0, loggen[0]->when);
    EXPECT_EQ("    ", log_row(5).substr(0, 4));  // the row's time column is empty
    keys("ok1xyz 59 59 1 jo70aa\r");
    ASSERT_EQ(1, my.qso_count);
    EXPECT_EQ(NOW + 75, loggen[0]->when);
    // The same when the call is deleted key by key.
    keys("dl2abc 59 59 ");
    EXPECT_EQ(NOW + 75, loggen[1]->when);
    clock_test_advance_ms(60000);
    key(key_fn(2, 0));
    for (int i = 0; i < 6; ++i)
        key(KEY_BACKSPACE);
    EXPECT_EQ(0, loggen[1]->when);
    keys("ok2xyz 59 59 2 jo70aa\r");
    EXPECT_EQ(NOW + 135, loggen[1]->when);
    // An older QSO keeps its time whatever happens to its call.
    key(KEY_UP);
    ASSERT_EQ(1, my.qso_current);
    key(key_fn(2, 0));
    EXPECT_EQ(std::string(14, ' '), field(LF_CALL));
    EXPECT_EQ(NOW + 135, loggen[1]->when);
}

TEST_F(EntryLineTest, ClearedLineDropsThePendingRemark)
{
    start();
    keys("sm5abc 59");
    headless_type("rem two");
    headless_key(KEY_ENTER);
    key(key_fn(8, 0));
    EXPECT_EQ(0u, loggen[0]->remark.find("rem two"));
    key(PAD_STAR);
    EXPECT_TRUE(loggen[0]->remark.empty());
    EXPECT_FALSE(on_screen("rem two"));
    keys(RETYPED);
    ASSERT_EQ(1, my.qso_count);
    EXPECT_EQ(std::string::npos, log_text().find("rem two"));
}

TEST_F(EntryLineTest, FieldLeftShowsItsNormalisedText)
{
    start();
    keys("la1aaa 9 7 5 ");
    // The entry row: call, sent report, number sent, report and number received.
    const std::string row = log_row(5);
    EXPECT_EQ("59 ", row.substr(20, 3)) << row;
    EXPECT_EQ("57 ", row.substr(28, 3)) << row;
    EXPECT_EQ(" 005", row.substr(31, 4)) << row;
}

TEST_F(EditedRowsTest, RowsBelowAnEditedQsoShowTheirNewMarks)
{
    start_with_points();
    keys("sm5aaa 59 59 001 jo89aa\r");
    keys("sm5bbb 59 59 002 jo89aa\r");
    keys("sm5aaa 59 59 003 jo89aa\r");
    ASSERT_EQ('D', loggen[2]->qMark);
    EXPECT_EQ("D", log_row(4).substr(64, 1));  // the Q mark column
    key(KEY_UP);
    key(KEY_UP);
    key(KEY_UP);
    key(key_fn(2, 0));
    keys("sm5ccc\r");
    ASSERT_EQ(' ', loggen[2]->qMark);
    ASSERT_GT(loggen[2]->points, 0);
    // The third QSO's row, below the edited one, without its old mark and with its points.
    std::string third;
    for (int r = 0; r < 6; ++r)
        if (log_row(r).find("0520 SM5AAA") == 0)
            third = log_row(r);
    ASSERT_FALSE(third.empty());
    EXPECT_EQ(" ", third.substr(64, 1)) << third;
    char pts[8];
    std::snprintf(pts, sizeof pts, "%5d", loggen[2]->points);
    EXPECT_NE(std::string::npos, third.find(pts)) << third;
}
