// The lookup window: search texts and matching as tables, the band filter
// and the direction search, typing a call into the real entry line and
// watching the window after every key, taking a station with Shift+letter
// and Alt+digit (also after the table was sorted or an entry deleted), the
// locator displays and the distance tables, on a headless screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "lookup/callfile.h"
#include "lookup/find.h"
#include "input/keys.h"
#include "log/logwin.h"
#include "model/qso.h"
#include "lookup/lookwin.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/keydecode.h"
#include "ui/edit.h"
#include "ui/window.h"
#include "tests/log/log_fixture.h"
#include "tests/support/headless_screen.h"
#include "tests/support/screen_text.h"

namespace {

constexpr time_t NOW = 1714800000;  // 2024-05-04 05:20:00 UTC

// ------------------------------------------------------------ parsing and matching

TEST(LookwinSearchText, SplitsIntoKindHeadAndTail)
{
    struct Case {
        const char *text;
        int kind;
        const char *head;
        const char *tail;
    } cases[] = {
        {" ", 0, "", ""},         {"", 0, "", ""},           {"SM5", 1, "", "SM5"},
        {"SM.5", 2, "SM", "5"},   {"SM 5", 2, "SM", "5"},    {"SM.", 3, "SM", ""},
        {".5", 4, "5", ""},       {"OZ1ABC", 1, "", "OZ1ABC"}, {"JO.6", 2, "JO", "6"},
    };
    for (const Case &c : cases) {
        SearchPattern p;
        EXPECT_EQ(c.kind, get_search(c.text, &p)) << c.text;
        EXPECT_STREQ(c.head, p.head) << c.text;
        EXPECT_STREQ(c.tail, p.tail) << c.text;
        EXPECT_EQ(static_cast<int>(std::strlen(c.head)), p.headLen);
        EXPECT_EQ(static_cast<int>(std::strlen(c.tail)), p.tailLen);
    }
}

TEST(LookwinSearchText, MatchesCallsAndLocatorsByKind)
{
    struct Case {
        const char *text;
        const char *stored;
        bool locator;
        bool match;
    } cases[] = {
        {"M5A", "SM5ABC        ", false, true},   // one word anywhere
        {"M5X", "SM5ABC        ", false, false},
        {"SM.", "SM5ABC        ", false, true},   // begins with
        {"SM.", "OZ1SM         ", false, false},
        {".5", "SM5ABC        ", false, true},    // '.' and a digit: contains it
        {".5", "SM7ABC        ", false, false},
        {"SM.5", "SM5ABC        ", false, true},  // letters, then the digit later
        {"SM.7", "SM5ABC        ", false, false},
        {"SM.S", "SMABC         ", false, false}, // the tail after the head only
        {"SM 5", "SM5ABC        ", false, true},
        {" ", "SM5ABC        ", false, true},     // empty: always
        {".J", "JO99AA", true, false},            // locator: from the second character
        {".O", "JO99AA", true, true},
        {"JO.9", "JO99AA", true, true},
        {"99", "JO99AA", true, true},
    };
    for (const Case &c : cases) {
        SearchPattern p;
        const int kind = get_search(c.text, &p);
        EXPECT_EQ(c.match, match_text(c.stored, c.locator ? 6 : 14, kind, p, c.locator))
            << c.text << " / " << c.stored;
    }
}

// ------------------------------------------------------------ a contest run with a call table

struct Station {
    const char *call;
    const char *loc;
    uint16_t bands;
};

struct LookwinTest : LogTest {
    void SetUp() override
    {
        headless_screen_start(NOW);
        edit_reset();
        LogTest::SetUp();
        setup_win_msg(1);
        lookup_disp = 0;
        cl_search_ok = 0;
        search = SearchState{};
        my.auto_find = 1;
        my.mark_worked = 1;
        my.mark_active = 1;
    }
    void TearDown() override
    {
        find_reset();  // the search-as-you-type indicator goes with the screen
        log_start_end(0);
        lookup_window(0);
        lookup_reset();
        setup_win_msg(0);
        edit_reset();
        LogTest::TearDown();
        headless_screen_stop();
    }

    static CallEntry make(const Station &s)
    {
        CallEntry e;
        std::snprintf(e.call, sizeof e.call, "%-14.14s", s.call);
        std::snprintf(e.loc, sizeof e.loc, "%-6.6s", s.loc);
        e.bands = s.bands;
        return e;
    }

    // The table in the given (sorted) order.
    static void table(const std::vector<Station> &stations)
    {
        lookup.clear();
        for (const Station &s : stations)
            lookup.push_back(make(s));
        lookup_touch();  // changed from outside the call file module
    }

    void start()
    {
        ASSERT_EQ(1, log_start_end(1));
        read_log();
        ASSERT_EQ(1, lookup_window(1));
        check_log(0, 0);
    }

    static void type(const std::string &text)
    {
        for (char c : text)
            check_log(key_code_for_char(static_cast<uint8_t>(c)), 0);
    }
    // Row r (0..13) of the lookup window.
    static std::string look_row(int r)
    {
        kit_flush();
        return scr(1 + r, 1, 45);
    }
    // Empties the call field and puts its cursor at the start.
    static void clear_call()
    {
        EditField *f = log_field(LF_CALL);
        std::memset(f->text, ' ', 14);
        f->cursor = 0;
        check_log(0, 0);
    }
    static std::string entry_call() { return std::string(loggen[my.qso_current]->call, 14); }
    static std::string entry_loc() { return std::string(loggen[my.qso_current]->loc, 6); }
    static std::string msg()
    {
        kit_flush();
        return scr(23, 12, 56);
    }
};

const std::vector<Station> STATIONS = {
    {"DL1ABC", "JO50AA", 0x1}, {"OZ1XYZ", "JO65AB", 0x3}, {"SM5ABC", "JO89XX", 0x1},
    {"SM5DEF", "JO99BB", 0x2}, {"SM6GHI", "JO57CC", 0x1}, {"SM7JKL", "JO65DD", 0x4},
};

TEST_F(LookwinTest, TypingACallNarrowsTheListAfterEveryKey)
{
    table(STATIONS);
    start();
    type("S");
    EXPECT_EQ(4, cl_search_ok);
    // Fewer than 7 results: a station line, then its name line.
    EXPECT_EQ("A SM5ABC     JO89XX :", look_row(0).substr(0, 21)) << headless_screen();
    EXPECT_EQ("  -", look_row(1).substr(0, 3));
    EXPECT_EQ("B SM5DEF     JO99BB :", look_row(2).substr(0, 21));
    EXPECT_EQ("D SM7JKL     JO65DD :", look_row(6).substr(0, 21));
    type("M5");
    EXPECT_EQ(2, cl_search_ok);
    EXPECT_EQ("A SM5ABC", look_row(0).substr(0, 8));
    EXPECT_EQ("B SM5DEF", look_row(2).substr(0, 8));
    EXPECT_EQ(std::string(45, ' '), look_row(4));
    type("D");
    EXPECT_EQ(1, cl_search_ok);
    EXPECT_EQ("A SM5DEF", look_row(0).substr(0, 8));
    // The distance and bearings are filled in from the own locator JO99AA.
    EXPECT_NE(std::string::npos, look_row(0).find(" km, ->"));
    check_log(KEY_BACKSPACE, 0);
    EXPECT_EQ(2, cl_search_ok);
}

TEST_F(LookwinTest, StationsAddedOrChangedAreFoundByTheNextKey)
{
    lookup_start_end(10);
    table(STATIONS);
    start();
    type("G4");
    EXPECT_EQ(0, cl_search_ok);
    // Saved with a QSO: found by the next key, wherever the sort put it.
    ASSERT_EQ(1, add_lookup(LK_QSO, "G4ABC", "IO91WM", 1, "20240504"));
    type("A");
    EXPECT_EQ(1, cl_search_ok);
    EXPECT_EQ("A G4ABC", look_row(0).substr(0, 7)) << headless_screen();
    // Its call changed in place (as the call entry editor does).
    const auto g = std::find_if(lookup.begin(), lookup.end(),
                                [](const CallEntry &e) { return std::memcmp(e.call, "G4ABC ", 6) == 0; });
    ASSERT_NE(lookup.end(), g);
    std::memcpy(g->call, "G4XYZ", 5);
    lookup_touch();
    check_log(KEY_BACKSPACE, 0);
    type("X");
    EXPECT_EQ(1, cl_search_ok);
    EXPECT_EQ("A G4XYZ", look_row(0).substr(0, 7)) << headless_screen();
}

TEST_F(LookwinTest, ShiftLetterAndAltDigitTakeTheListedStation)
{
    table(STATIONS);
    start();
    type("SM");
    ASSERT_EQ(4, cl_search_ok);
    check_log(key_code_for_char('B'), KS_LSHIFT);
    EXPECT_EQ("SM5DEF        ", entry_call());
    EXPECT_EQ("JO99BB", entry_loc());
    // Alt+3 (the third station), as every terminal sends it (ESC 3).
    clear_call();
    type("SM");
    ASSERT_EQ(4, cl_search_ok);
    // Through the key wait of the run loop: no hot key takes Alt+3 first.
    headless_key(0x7A00, KS_ALT);
    uint16_t key = 0;
    int shift = 0;
    key_prio(&key, &shift);
    ASSERT_EQ(0x7A00, key);
    check_log(key, shift);
    EXPECT_EQ("SM6GHI        ", entry_call());
    EXPECT_EQ("JO57CC", entry_loc());
}

TEST_F(LookwinTest, PickKeysTable)
{
    struct Case {
        uint16_t key;
        int shift;
        int index;
    } cases[] = {
        {0x1E41, KS_LSHIFT, 0}, {0x2C5A, KS_RSHIFT, 25}, {0x1E41, 0, -1},      // 'A' without Shift: a capital
        {0x1E61, KS_LSHIFT, -1}, {0x7800, KS_ALT, 0},   {0x8000, KS_ALT, 8},
        {0x8100, KS_ALT, 9},     {0x7800, 0, -1},       {0x1E41, KS_LSHIFT | KS_CTRL, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.index, lookup_pick_index(c.key, c.shift)) << std::hex << c.key << " " << c.shift;
}

TEST_F(LookwinTest, CapitalsWithoutShiftAreTypedNeverPicked)
{
    table(STATIONS);
    start();
    type("SM");
    ASSERT_EQ(4, cl_search_ok);
    // Caps Lock: 'A', 'B', 'C' arrive with shift 0 while results are listed.
    type("5ABC");
    EXPECT_EQ("SM5ABC        ", entry_call());
    EXPECT_EQ("      ", entry_loc());
    EXPECT_EQ(1, cl_search_ok);
}

TEST_F(LookwinTest, ThePickFollowsTheEntryShownAfterSortAndDelete)
{
    table(STATIONS);
    start();
    type("SM");
    ASSERT_EQ(4, cl_search_ok);
    ASSERT_EQ("A SM5ABC", look_row(0).substr(0, 8));
    // The background sort moves the entries to other slots.
    std::reverse(lookup.begin(), lookup.end());
    ASSERT_EQ(3, find_list_slot(0));  // SM5ABC now in slot 3
    check_log(key_code_for_char('A'), KS_LSHIFT);
    EXPECT_EQ("SM5ABC        ", entry_call()) << "letter A showed SM5ABC";
    EXPECT_EQ("JO89XX", entry_loc());

    // An entry taken out of the table is not picked any more.
    std::reverse(lookup.begin(), lookup.end());
    clear_call();
    type("SM");
    ASSERT_EQ(4, cl_search_ok);
    const int second = find_list_slot(1);
    ASSERT_LE(0, second);
    ASSERT_EQ(std::string("SM5DEF        "), lookup[second].call);
    lookup.erase(lookup.begin() + second);
    check_log(0x7900, KS_ALT);  // Alt+2: the deleted SM5DEF
    EXPECT_EQ("SM            ", entry_call());
    EXPECT_NE(std::string::npos, msg().find("No call/locator found !")) << headless_screen();
    check_log(0x7A00, KS_ALT);  // Alt+3 still takes what the window showed third
    EXPECT_EQ("SM6GHI        ", entry_call());
}

// Terminals without extended key reports (the VTE family) send Shift+K as
// a capital K and Shift+Ctrl+letter as Ctrl+letter: Alt+T and Alt+E, then
// the station's letter, reach every listed station, beyond the ten of the
// Alt+digits too.
TEST_F(LookwinTest, AltTAndAltEReachEveryListedStation)
{
    std::vector<Station> twelve;
    std::vector<std::string> calls;
    for (int n = 0; n < 12; ++n)
        calls.push_back("SM1A" + std::string(1, static_cast<char>('A' + n)));
    for (int n = 0; n < 12; ++n)
        twelve.push_back({calls[n].c_str(), n % 2 ? "JO65AB" : "JO89XX", 0x1});
    table(twelve);
    start();
    type("SM1");
    ASSERT_EQ(12, cl_search_ok);
    // Alt+T or Alt+E (ESC t, ESC e) through the run loop's key wait, the
    // keys after it read by the question for the letter.
    const auto run_key = [](const char *alt, std::initializer_list<ScriptKey> then) {
        DecodedKey d;
        ASSERT_EQ(2u, key_decode(reinterpret_cast<const uint8_t *>(alt), 2, true, &d));
        headless_key(d.code, d.shift);
        for (const ScriptKey &k : then)
            headless_key(k.code, k.shift);
        uint16_t key = 0;
        int sh = 0;
        key_prio(&key, &sh);
        check_log(key, sh);
    };
    const auto ch = [](char c) { return ScriptKey{key_code_for_char(static_cast<uint8_t>(c)), 0, 0}; };
    struct Case {
        char answer;      // the key after Alt+T
        const char *call; // the entry line's call afterwards
        const char *loc;  // its locator, or null when nothing was found
    } cases[] = {
        {'k', "SM1AK         ", "JO89XX"},  // the eleventh: no Alt+digit reaches it
        {'L', "SM1AL         ", "JO65AB"},
        {'m', "SM1           ", nullptr},
    };
    for (const Case &c : cases) {
        clear_call();
        type("SM1");
        run_key("\033t", {ch(c.answer)});
        EXPECT_EQ(0, headless_keys_left());
        EXPECT_EQ(c.call, entry_call()) << c.answer;
        if (c.loc)
            EXPECT_EQ(c.loc, entry_loc());
        else
            EXPECT_NE(std::string::npos, msg().find("No call/locator found !")) << headless_screen();
    }
    // Esc after Alt+T takes nothing and types nothing.
    clear_call();
    type("SM1");
    run_key("\033t", {{KEY_ESC, 0, 0}});
    EXPECT_EQ("SM1           ", entry_call());
    EXPECT_EQ(12, cl_search_ok);

    // Alt+E, L: the call entry editor on the twelfth station; its "No of qso"
    // set to 7 lands in that station alone.
    run_key("\033e", {ch('l'), ch('q'), ch('7'), {KEY_ENTER, 0, 0}, {KEY_ESC, 0, 0}});
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_EQ(7, lookup[11].qsoCount);
    EXPECT_EQ(0, lookup[10].qsoCount);
    EXPECT_EQ("SM1           ", entry_call());  // nothing typed into the call
    // Alt+E, Space: the add dialog (the script ends with it open).
    EXPECT_THROW(run_key("\033e", {{KEY_SPACE, 0, 0}}), HeadlessScriptEnd);
    kit_flush();
    EXPECT_NE(std::string::npos, headless_screen().find(" Callist add ")) << headless_screen();
}

TEST_F(LookwinTest, ALetterBeyondTheListSaysSo)
{
    table(STATIONS);
    start();
    type("SM5");
    ASSERT_EQ(2, cl_search_ok);
    EXPECT_EQ(0, cl_get_call_loc('C'));
    EXPECT_NE(std::string::npos, msg().find("No call/locator found !"));
    EXPECT_EQ("SM5           ", entry_call());
}

TEST_F(LookwinTest, LayoutsOfOneTwoAndFourColumns)
{
    std::vector<std::string> calls;
    std::vector<Station> st;
    for (int i = 0; i < 40; ++i)
        calls.push_back("SM" + std::to_string(100 + i));
    for (const std::string &c : calls)
        st.push_back({c.c_str(), "JO89XX", 0});
    table(st);
    start();
    struct Case {
        const char *text;
        int count;
        int row;
        int col;
        const char *shown;
    } cases[] = {
        {"SM10", 10, 9, 0, "J SM109      JO89XX :"},  // 7 to 14: one line each
        {"SM1", 40, 11, 22, "SM139     "},           // 29 to 56: 4 columns, no letters
        {"SM12", 10, 0, 0, "A SM120      JO89XX :"},
    };
    for (const Case &c : cases) {
        clear_call();
        type(c.text);
        EXPECT_EQ(c.count, cl_search_ok) << c.text;
        EXPECT_EQ(c.shown, look_row(c.row).substr(c.col, std::strlen(c.shown))) << c.text << "\n"
                                                                                << headless_screen();
    }
    // 15 to 28: two columns of 22, letters continuing in the second column.
    table(std::vector<Station>(st.begin(), st.begin() + 20));
    clear_call();
    type("SM1");
    ASSERT_EQ(20, cl_search_ok);
    EXPECT_EQ("A SM100      JO89XX", look_row(0).substr(0, 19));
    EXPECT_EQ("O SM114      JO89XX", look_row(0).substr(22, 19));
    // Letters reach only the first 26 in the 4-column layout too.
    table(st);
    type("0");
    clear_call();
    type("SM1");
    ASSERT_EQ(40, cl_search_ok);
    check_log(key_code_for_char('Z'), KS_LSHIFT);
    EXPECT_EQ("SM125         ", entry_call());
}

TEST_F(LookwinTest, BandFilterOfTheSearchAsYouType)
{
    table(STATIONS);
    contest.band[2].used_in_log = 0;
    contest.band[2].in_contest = 0;
    contest.band[1].in_contest = 0;
    start();
    loggen[my.qso_current]->band = 0;
    struct Case {
        int kind;
        uint16_t mask;
        int found;  // of the 4 "SM" stations (bands 0x1, 0x2, 0x1, 0x4)
    } cases[] = {
        {1, 0, 4},
        {2, static_cast<uint16_t>(0x1FF & ~0x4), 3},
        {3, static_cast<uint16_t>(0x1FF & ~0x6), 2},
        {4, 0x1, 2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.mask, getBandCode(c.kind)) << c.kind;
        my.auto_find = static_cast<int16_t>(c.kind);
        clear_call();
        type("SM");
        EXPECT_EQ(c.found, cl_search_ok) << c.kind;
    }
}

TEST_F(LookwinTest, CtrlASearchesWithTheNextBandFilter)
{
    table(STATIONS);
    start();
    loggen[my.qso_current]->band = 0;
    type("SM");
    ASSERT_EQ(4, cl_search_ok);
    // From no filter (1) down to the entry line's band (4): a different list.
    toggleAutoSearch();
    EXPECT_EQ(4, search.autoKind);
    EXPECT_EQ(2, cl_search_ok);
    EXPECT_EQ("A SM5ABC", look_row(0).substr(0, 8));
    EXPECT_EQ("B SM6GHI", look_row(2).substr(0, 8));
}

TEST_F(LookwinTest, DirectionSearchWrapsThroughNorthAndComputesFirst)
{
    table(STATIONS);
    start();
    // Bearings set by hand (back bearings apart: computed), one left uncomputed.
    const int qte[] = {355, 5, 15, 330, 100, 0};
    for (int i = 0; i < 5; ++i) {
        lookup[i].qte = static_cast<int16_t>(qte[i]);
        lookup[i].qteBack = static_cast<int16_t>(qte[i] + 180);
        lookup[i].qrb = static_cast<uint16_t>(100 * (i + 1));
        lookup[i].qrbKnown = true;
    }
    std::snprintf(loggen[my.qso_current]->call, 15, "%-14.14s", "350 20");
    EXPECT_EQ(3, do_lookup(6));  // 355, 5 and 330: the window 330 .. 10 through north
    // An entry east of JO99AA whose bearing is not computed yet (0 and 0)
    // is computed before it is counted.
    CallEntry &fresh = lookup[5];
    std::memcpy(fresh.loc, "KO09AA", 6);
    fresh.qrb = 0;
    fresh.qte = fresh.qteBack = 0;
    fresh.qrbKnown = false;
    std::snprintf(loggen[my.qso_current]->call, 15, "%-14.14s", "90 20");
    EXPECT_EQ(2, do_lookup(6));
    EXPECT_EQ(std::string("SM7JKL        "), find_list[1].call);
    EXPECT_TRUE(fresh.qrbKnown);
    EXPECT_NEAR(88, fresh.qte, 5);
    std::snprintf(loggen[my.qso_current]->call, 15, "%-14.14s", ".350");
    const int far = do_lookup(6);
    int expect = 0;
    for (const CallEntry &e : lookup)
        expect += e.qrb > 350;
    EXPECT_EQ(expect, far);
    std::snprintf(loggen[my.qso_current]->call, 15, "%-14.14s", "361");
    EXPECT_EQ(0, do_lookup(6));
}

TEST_F(LookwinTest, NoContestBandShowsNoBandMarks)
{
    table(STATIONS);
    for (int b = 0; b < BMP_SLOTS; ++b)
        contest.band[b].in_contest = 0;
    start();
    type("SM5");
    ASSERT_EQ(2, cl_search_ok);
    EXPECT_EQ("A SM5ABC", look_row(0).substr(0, 8));
    for (int c = 2; c < 12; ++c)
        EXPECT_EQ(headless_attr(1, 1 + 0), headless_attr(1, 1 + c)) << c;
}

TEST_F(LookwinTest, DuplicateMarksColourTheBandSegments)
{
    table(STATIONS);
    for (int b = 2; b < BMP_SLOTS; ++b)
        contest.band[b].in_contest = 0;  // two contest bands: 5 columns each
    start();
    loggen[my.qso_current]->band = 1;
    type("SM5DEF");  // bands 0x2: listed on band 1, the entry line's band
    ASSERT_EQ(1, cl_search_ok);
    kit_flush();
    const uint8_t plain = headless_attr(1, 1);
    EXPECT_EQ(plain, headless_attr(1, 3));           // band 0: nothing
    EXPECT_NE(plain, headless_attr(1, 3 + 5));       // band 1: active mark
    EXPECT_EQ(headless_attr(1, 3 + 5), headless_attr(1, 3 + 9));
}

TEST_F(LookwinTest, CallAndLocatorModesAndTheCtrlXSearch)
{
    table(STATIONS);
    start();
    QsoRecord &q = *loggen[my.qso_current];
    struct Case {
        const char *call;
        const char *loc;
        int mode;
        int found;
    } cases[] = {
        {"SM", "JO65", 3, 1},  // both given: both must match (SM7JKL JO65DD)
        {"SM", "", 3, 4},      // only the call
        {"", "JO65", 3, 2},    // only the locator
        {"", "", 3, 0},        // neither: nothing
        {"", "JO.5", 2, 4},    // JO50AA JO65AB JO57CC JO65DD
        {"OZ", "JO99", 1, 1},  // a call search ignores the locator
    };
    for (const Case &c : cases) {
        std::snprintf(q.call, sizeof q.call, "%-14.14s", c.call);
        std::snprintf(q.loc, sizeof q.loc, "%-6.6s", c.loc);
        EXPECT_EQ(c.found, do_lookup(c.mode)) << c.call << "/" << c.loc << " mode " << c.mode;
    }
    // Ctrl+X after a call search: the call field's text among the locators.
    std::snprintf(q.call, sizeof q.call, "%-14.14s", "JO65");
    std::snprintf(q.loc, sizeof q.loc, "%-6.6s", "");
    EXPECT_EQ(2, do_lookup(-88));
    EXPECT_EQ("A OZ1XYZ     JO65AB", look_row(0).substr(0, 19));
    // and after that locator search, a call search again.
    std::snprintf(q.call, sizeof q.call, "%-14.14s", "OZ");
    EXPECT_EQ(1, do_lookup(-88));
    // Without the window nothing is searched.
    lookup_window(0);
    EXPECT_EQ(1, do_lookup(1));
}

TEST_F(LookwinTest, SearchDisplayReturnsToTheLocatorMapAfterItsTime)
{
    table(STATIONS);
    my.prev_disp_select = 2;
    my.prev_disp_time = 3;
    start();
    type("SM");
    ASSERT_EQ(LOOK_SEARCH, lookup_disp);
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(LOOK_SEARCH, lookup_disp) << s;
        clock_test_advance_ms(1000);
        lookupUpdateDisplay();
        lookupUpdateDisplay();  // once per second only
    }
    EXPECT_EQ(LOOK_MAP, lookup_disp);
    EXPECT_EQ(">JO99<", look_row(6).substr(20, 6));
    // Another display stops the countdown.
    type("5");
    loc_search();
    for (int s = 0; s < 5; ++s) {
        clock_test_advance_ms(1000);
        lookupUpdateDisplay();
    }
    EXPECT_EQ(LOOK_SQUARES, lookup_disp);
}

TEST_F(LookwinTest, DupListAndEndOfDupTime)
{
    contest.dup_timeout = 10;
    table(STATIONS);
    start();
    ASSERT_NE(nullptr, dup_win.handle);
    // Two QSOs before the entry line: one 5 minutes ago, one leaving the
    // 10-minute window one second from now; a third outside it.
    const char *calls[] = {"SM5AAA", "SM5BBB", "SM5CCC"};
    const int ago[] = {300, 599, 700};
    for (int s = 0; s < 3; ++s) {
        auto q = std::make_unique<QsoRecord>(*loggen[my.qso_current]);
        std::snprintf(q->call, sizeof q->call, "%-14.14s", calls[s]);
        q->when = static_cast<int32_t>(NOW - ago[s]);
        q->band = 0;
        q->points = 10;
        q->qMark = ' ';
        loggen[10 + s] = std::move(q);
    }
    const int16_t count = my.qso_count, current = my.qso_current;
    my.qso_count = 13;
    std::swap(loggen[0], loggen[10]);
    std::swap(loggen[1], loggen[11]);
    std::swap(loggen[2], loggen[12]);
    EXPECT_EQ(2, s_dup_call(nullptr, 0, 1));
    EXPECT_EQ(LOOK_DUPS, lookup_disp);
    EXPECT_EQ("SM5AAA     5", look_row(0).substr(0, 12)) << headless_screen();
    EXPECT_EQ("SM5BBB     1", look_row(1).substr(0, 12));
    EXPECT_EQ(1, s_dup_call("BBB", 0, 1));
    EXPECT_EQ(0, s_dup_call(nullptr, 1, 1));  // the first second only starts counting
    clock_test_advance_ms(1000);
    EXPECT_EQ(1, s_dup_call(nullptr, 1, 1));  // SM5BBB leaves the window now
    kit_flush();
    EXPECT_NE(std::string::npos, headless_screen().find("0520 : SM5BBB")) << headless_screen();
    std::swap(loggen[0], loggen[10]);
    std::swap(loggen[1], loggen[11]);
    std::swap(loggen[2], loggen[12]);
    for (int s = 10; s < 13; ++s)
        loggen[s].reset();
    my.qso_count = count;
    my.qso_current = current;
}

TEST_F(LookwinTest, CallInformationFromTheInfoFile)
{
    TempWorkDir::put("INFO/CALLINFO.TXT",
                     "* remark\r\nXM5ABC;too short\r\nXM5;Olle;Nacka;Yagi 17 el\r\nXZ1;Other;Place\r\n");
    start();
    ASSERT_EQ(1, call_info("SM5ABC"));
    EXPECT_EQ("         Information about SM5ABC", look_row(0).substr(0, 33));
    EXPECT_EQ(" ------------------------------------------", look_row(1).substr(0, 43));
    EXPECT_EQ("         Olle", look_row(2).substr(0, 13));
    EXPECT_EQ("         Yagi 17 el", look_row(4).substr(0, 19));
    EXPECT_EQ(0, call_info("DL1ABC"));
    EXPECT_NE(std::string::npos, msg().find("Callsign have no information in file !"));
}

// ------------------------------------------------------------ locator displays

TEST_F(LookwinTest, SquareListFitsTheWindow)
{
    table(STATIONS);
    start();
    std::vector<std::string> squares;
    for (int i = 0; i < 130; ++i) {
        char sq[5];
        std::snprintf(sq, sizeof sq, "J%c%d%d", 'A' + i / 100, (i / 10) % 10, i % 10);
        squares.push_back(sq);
    }
    locup.clear();
    for (const std::string &sq : squares)
        locup.push_back({sq[0], sq[1], sq[2], sq[3], '\0'});
    EXPECT_EQ(1, loc_search());
    EXPECT_EQ(LOOK_SQUARES, lookup_disp);
    // 126 squares: 14 full rows of 9, the last one ends at the window's edge.
    EXPECT_EQ(" JA00 JA01 JA02 JA03 JA04 JA05 JA06 JA07 JA08", look_row(0));
    EXPECT_EQ(" JA99 JB00 JB01 JB02 JB03 JB04 JB05 JB06 JB07", look_row(11));
    EXPECT_EQ(" JB17 JB18 JB19 JB20 JB21 JB22 JB23 JB24 JB25", look_row(13));
    EXPECT_EQ(std::string::npos, headless_screen().find("JB26"));
}

TEST_F(LookwinTest, LocatorMapQuartersPlaceTheOwnSquare)
{
    table(STATIONS);
    start();
    ASSERT_EQ(1, locmap_quarter(0));
    EXPECT_EQ(LOOK_MAP, lookup_disp);
    // Quarter 0: JO99 in row 6, the fifth square, framed.
    EXPECT_EQ(">JO99<", look_row(6).substr(20, 6)) << headless_screen();
    EXPECT_EQ(" JO59 JO69 JO79 JO89", look_row(6).substr(0, 20));
    EXPECT_EQ("KO09 KO19 KO29 KO39", look_row(6).substr(26, 19));  // digits roll into letters
    EXPECT_EQ(" JP95", look_row(0).substr(20, 5));
    EXPECT_EQ(" JO92", look_row(13).substr(20, 5));
    struct Case {
        int row;
        int col;
        const char *shown;
    } cases[] = {
        {13, 0, " JO99<"},   // 1: lower left
        {0, 0, " JO99<"},    // 2: upper left
        {0, 40, ">JO99"},    // 3: upper right
        {13, 40, ">JO99"},   // 4: lower right
    };
    for (const Case &c : cases) {
        ASSERT_EQ(1, locmap_quarter(0));
        EXPECT_EQ(c.shown, look_row(c.row).substr(c.col, std::strlen(c.shown))) << quarter << "\n"
                                                                                 << headless_screen();
    }
    ASSERT_EQ(1, locmap_quarter(0));
    EXPECT_EQ(0, quarter);
}

TEST_F(LookwinTest, SquareMapCountsStationsOfAField)
{
    table({{"SM5A", "JO89AA", 1}, {"SM5B", "JO89BB", 1}, {"SM5C", "JO65AA", 1}, {"SM5D", "JO5XAA", 1}});
    start();
    ASSERT_EQ(1, square_map("JO"));
    EXPECT_EQ(" --0123456789--", look_row(0).substr(0, 15));
    EXPECT_EQ(" 9-........2.-9", look_row(1).substr(0, 15)) << headless_screen();
    EXPECT_EQ(" 5-......1...-5", look_row(5).substr(0, 15));
    EXPECT_EQ(" 0-..........-0", look_row(10).substr(0, 15));
    EXPECT_EQ(" --0123456789--", look_row(11).substr(0, 15));
    EXPECT_NE(std::string::npos, look_row(1).find("Status for sq-field"));
    EXPECT_NE(std::string::npos, look_row(2).find("JO"));
    EXPECT_EQ("  2", look_row(5).substr(18, 3));
    EXPECT_EQ("  0", look_row(8).substr(18, 3));
}

TEST_F(LookwinTest, ShowQrbScreens)
{
    start();
    EXPECT_EQ(0, show_qrb(1, "JO99", "JO65AA", ""));        // own locator not whole
    EXPECT_EQ(0, show_qrb(1, "JO99AA", "SM5ABC", "      "));  // nothing to show
    ASSERT_EQ(1, show_qrb(1, "JO99AA", "SM5ABC", "JO65AA"));
    EXPECT_EQ(" JO99AA to JO65AA is", look_row(5).substr(0, 20)) << headless_screen();
    EXPECT_EQ(" JO65AA to JO99AA is", look_row(7).substr(0, 20));
    ASSERT_EQ(1, show_qrb(1, "JO99AA", "JO65", "      "));
    EXPECT_EQ(" From : JO99AA; QRB km, >To/<From ", look_row(0).substr(0, 34));
    EXPECT_EQ(" JO65AX", look_row(2).substr(0, 7));  // north row first, west first
    EXPECT_EQ("JO65XA", look_row(10).substr(31, 6));
    EXPECT_NE(std::string::npos, look_row(3).find(" km"));
    EXPECT_EQ('>', look_row(4)[1]);
    ASSERT_EQ(1, show_qrb(1, "JO99AA", "JO", "      "));
    EXPECT_EQ(" JO09", look_row(2).substr(0, 5));
    EXPECT_EQ("JO90", look_row(10).substr(31, 4));
    // On the message line.
    ASSERT_EQ(1, show_qrb(2, "JO99AA", "", "JO65AA"));
    EXPECT_EQ(" JO65AA:", msg().substr(0, 8));
    EXPECT_NE(std::string::npos, msg().find(" deg, <--"));
}

}  // namespace
