// The QSO checks: report, number, locator, time and date rules, mode and
// propagation switching, call and square duplicates, and the save-time
// sequence with its "[OK=Enter]" questions on a headless screen.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "geo/datetime.h"
#include "input/keys.h"
#include "log/checks.h"
#include "log/entrycheck.h"
#include "log/logfile.h"
#include "model/qso.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "tests/log/log_fixture.h"
#include "tests/support/headless_screen.h"
#include "ui/window.h"

namespace {

// Converts a date "YYYYMMDD" and a time "HHMMSS" to seconds with getsecsfull, the same routine the
// checks use. Cases can then state their times as text and still compare exactly with
// QsoRecord::when.
int32_t at_time(const char *date, const char *hhmmss) { return getsecsfull(date, hhmmss); }

// The message line as shown while a save-time question waits for its key.
std::string shown_message;
void catch_message() { shown_message = headless_line(23); }

// Every test starts with an empty log and one entry line in slot 0. The headless clock stands at
// 12:00:00 on the log's day, and the band file defines TR, AUR and RS.
struct Checks : LogTest {
    // Mode and propagation numbers read from the switching tables after the band file is loaded.
    // Cases use them instead of fixed indexes. They are -1 until SetUp fills them.
    int cw = -1, ssb = -1, tr = -1, aur = -1, rs = -1;

    void SetUp() override
    {
        // LogTest::SetUp runs first, before the screen and the tables are built on top of it.
        LogTest::SetUp();
        headless_screen_start(at_time("20240504", "120000"));
        setup_win_msg(1);
        loggen_clear();
        // Value 1 checks duplicates on the complete call; ComparableLengthOfCalls shows what 0 and
        // 2 do.
        contest.dup_call_check = 1;
        // 0 is the "Max  999" number form, so a received number of 1000 is bad unless a case sets
        // 1.
        contest.max_qso_number = 0;
        // RS is last in this list, so type_a_t[3] is defined;
        // RainScatterNeedsTheBandFileToDefineIt loads the list without it.
        band_file("TR;AUR;AUE;ES;MS;BS;F2;ION;FAI;TEP;EME;SAT;RS");
        // Read only after band_file, because checks_tables_setup is what fills mode_cw_ssb and
        // type_a_t.
        cw = mode_cw_ssb[1];
        ssb = mode_cw_ssb[2];
        tr = type_a_t[1];
        aur = type_a_t[2];
        rs = type_a_t[3];
        shown_message.clear();
        // A new QSO: the entry line is slot 0 and nothing is being edited, so no earlier QSO
        // counts for duplicates or time order.
        my.qso_count = 0;
        my.qso_current = 0;
        my.edit_active = 0;
        entry_line();
    }

    void TearDown() override
    {
        // Removes the message hook that SaveChecks installs; the call is made for every test.
        key_s_normal(0, catch_message);
        setup_win_msg(0);
        headless_screen_stop();
        loggen_clear();
        LogTest::TearDown();
    }

    // Reads a band file with these propagations and fills the tables.
    static void band_file(const char *props)
    {
        // Five fixed rows describe the bands and modes. The last row is the propagation list
        // passed in, which is where TR, AUR, AUE, RS and the others get their numbers. Each row
        // ends with CR LF as the band file reader expects.
        TempWorkDir::put("INTERNAL/DORVEN.PMB",
                         std::string("50M;144M;432M;1.3G;2.3G;3.4G;5.7G;10G;24G;\r\n"
                                     "50;144;432;1296;2320;3400;5668;10368;24048;\r\n"
                                     "50 MHz;144 MHz;432 MHz;1.3 GHz;2.3 GHz;3.4 GHz;5.7 GHz;10 GHz;24 GHz;\r\n"
                                     "A;C;E;G;H;I;J;K;L;\r\n"
                                     "SSB;CW;FM;AM;RTTY;SSTV;ATV;????\r\n") +
                             props + "\r\n");
        // Clears the tables of an earlier load, so a second band_file in the same test leaves no
        // old propagation behind.
        bmp_clear();
        // Loads the file just written, using the name without extension and a directory with a
        // backslash. An ASSERT in this void helper only leaves the helper, so the test itself goes
        // on.
        ASSERT_EQ(1, bmp_init("DORVEN", "INTERNAL\\"));
        // Rebuilds mode_cw_ssb and type_a_t from the names just loaded. A propagation missing from
        // the file gives -1, as RainScatterNeedsTheBandFileToDefineIt asserts.
        checks_tables_setup();
    }

    // An empty log: only the entry line.
    void empty_log()
    {
        // Used between loop cases so that QSOs logged by an earlier case are neither duplicate
        // partners nor time neighbours of the next one.
        loggen_clear();
        my.qso_count = 0;
        my.qso_current = 0;
        entry_line();
    }

    // Sets the numbering by mode and fills the switching tables again.
    void number_mode(int setting)
    {
        // The switching tables depend on this setting: mode_cw_ssb[0] is 1 under setting 0 and 0
        // under setting 2. They are rebuilt right after it changes.
        contest.qso_number_mode = static_cast<int16_t>(setting);
        checks_tables_setup();
    }

    // Gives a QSO every field in a valid form: a report of 599 both ways, number 001 and a full
    // locator. Callers then spoil or change only the field under test.
    static QsoRecord &fill(QsoRecord &q, const char *qso_call, int32_t when, int band, int mode)
    {
        // "%-14.14s" pads with blanks or cuts to 14 characters, the padded form the call checks
        // see in a logged QSO. An empty call becomes 14 blanks.
        std::snprintf(q.call, sizeof q.call, "%-14.14s", qso_call);
        q.when = when;
        q.band = static_cast<int16_t>(band);
        q.mode = static_cast<int16_t>(mode);
        q.prop = 0;
        q.qMark = ' ';
        std::strcpy(q.txRst, "599");
        std::strcpy(q.rxRst, "599");
        std::strcpy(q.rxNo, "001");
        std::strcpy(q.loc, "JO89XX");
        return q;
    }

    // Appends a logged QSO and moves the entry line after it.
    QsoRecord &logged(const char *qso_call, int32_t when, int band = 1, int mode = -2)
    {
        // Writes the QSO over the current entry slot and then puts a fresh entry line after it. So
        // loggen[qso_count] is always the entry line, and qso_current points at it.
        int slot = my.qso_count;
        loggen[slot] = std::make_unique<QsoRecord>();
        // -2 is the default meaning the fixture's cw. A default argument cannot name the
        // non-static member cw, so the number is substituted here.
        fill(*loggen[slot], qso_call, when, band, mode == -2 ? cw : mode);
        my.qso_count = static_cast<int16_t>(slot + 1);
        my.qso_current = my.qso_count;
        entry_line();
        return *loggen[slot];
    }

    // Puts a new record at slot qso_count and frees whatever the slot held. The call is blank, the
    // time is 0, and the locator is six blanks so it gives no distance or square.
    QsoRecord &entry_line()
    {
        int slot = my.qso_count;
        loggen[slot] = std::make_unique<QsoRecord>();
        QsoRecord &q = fill(*loggen[slot], "", 0, 1, cw);
        std::strcpy(q.loc, "      ");
        return q;
    }

    // The QSO at qso_current. This is the entry line unless a test moves qso_current back to edit
    // an older QSO, as TimeOrderInNumberedLogs does.
    static QsoRecord &entry() { return *loggen[my.qso_current]; }
};

// ---------------------------------------------------------------- reports

struct RstCase {
    // 1 judges the received report rxRst, 0 the sent report txRst; the other field is not touched
    // by the case.
    int which;
    int number_mode;  // "QSO number mode"
    const char *mode, *prop;
    const char *typed;
    // The field text after bad_rst, which may rewrite it in place.
    const char *after;
    int bad;
    // The qMark expected afterwards; the letter reports set H, < or T.
    char mark;
};

// Worked examples from the table follow. "9  " on CW/TR becomes 599, on CW/AUR 59A, and on SSB "59
// ". "7" becomes 579. The received letters H, B and Y are expanded to HRD, BCN and TRY and set a
// mark. As sent reports they are bad and stay as typed.
TEST_F(Checks, ReportsAreRewrittenAndJudged)
{
    const RstCase cases[] = {
        {1, 1, "CW", "TR", "9  ", "599", 0, ' '},
        {1, 1, "CW", "AUR", "9  ", "59A", 0, ' '},
        {1, 1, "SSB", "TR", "9  ", "59 ", 0, ' '},
        {1, 1, "CW", "TR", "7", "579", 0, ' '},
        {1, 1, "CW", "TR", "H  ", "HRD", 0, 'H'},
        {1, 1, "CW", "TR", "B  ", "BCN", 0, '<'},
        {1, 1, "CW", "TR", "Y  ", "TRY", 0, 'T'},
        {0, 1, "CW", "TR", "H  ", "H  ", 1, ' '},
        {0, 1, "CW", "TR", "B  ", "B  ", 1, ' '},
        {0, 1, "CW", "TR", "Y  ", "Y  ", 1, ' '},
        {1, 1, "CW", "TR", "M  ", "M  ", 0, ' '},
        {0, 1, "CW", "TR", "O  ", "O  ", 0, ' '},
        {1, 1, "CW", "TR", "R  ", "R  ", 0, ' '},
        {1, 1, "CW", "TR", "T  ", "T  ", 0, ' '},
        {1, 1, "CW", "TR", "X  ", "X  ", 1, ' '},
        {1, 1, "CW", "TR", "RO ", "RO ", 0, ' '},
        {1, 1, "SSB", "TR", "57 ", "57 ", 0, ' '},
        {1, 1, "CW", "TR", "57 ", "57 ", 1, ' '},  // numbered by mode: CW cannot switch
        {1, 0, "CW", "TR", "57 ", "57 ", 0, ' '},  // no number: switches to SSB
        {1, 0, "SSB", "TR", "67 ", "67 ", 1, ' '},
        {1, 0, "SSB", "TR", "5A ", "5A ", 1, ' '},
        {1, 1, "CW", "TR", "R26", "R26", 0, ' '},
        {1, 1, "CW", "TR", "RA6", "RA6", 1, ' '},
        {1, 1, "CW", "TR", "HRD", "HRD", 0, 'H'},
        {1, 1, "CW", "TR", "BCN", "BCN", 0, '<'},
        {1, 1, "CW", "TR", "TRY", "TRY", 0, 'T'},
        {0, 1, "CW", "TR", "HRD", "HRD", 1, ' '},
        {1, 1, "SSB", "AUR", "55A", "55A", 0, ' '},
        {1, 1, "SSB", "TR", "55S", "55S", 0, ' '},
        {1, 1, "SSB", "TR", "55M", "55M", 0, ' '},
        {1, 1, "SSB", "TR", "55R", "55R", 0, ' '},
        {1, 1, "SSB", "TR", "599", "599", 1, ' '},  // three digits need CW or switching
        {1, 0, "SSB", "TR", "599", "599", 0, ' '},
        {1, 1, "CW", "TR", "599", "599", 0, ' '},
        {1, 1, "CW", "TR", "55X", "55X", 1, ' '},
        {1, 1, "CW", "TR", "659", "659", 1, ' '},
        {1, 1, "CW", "TR", "5X9", "5X9", 1, ' '},
    };
    for (const RstCase &c : cases) {
        SCOPED_TRACE(std::string(c.which ? "rx " : "tx ") + c.typed + " " + c.mode + "/" + c.prop);
        // Resets the numbering and the switching tables on each case, since they decide whether CW
        // may switch to SSB.
        number_mode(c.number_mode);
        QsoRecord &q = entry();
        // An earlier letter case may have left a mark.
        q.qMark = ' ';
        q.mode = static_cast<int16_t>(bmp_number(BMP_MODE, c.mode));
        q.prop = static_cast<int16_t>(bmp_number(BMP_PROP, c.prop));
        // rxRst is reset to 599 on each case. Otherwise a sent-report case would be judged after a
        // TRY left by a received case, and SentReportIsBadOnATry shows that alone makes the sent
        // report bad.
        std::strcpy(q.rxRst, "599");
        // A pointer into the record itself, so the rewrite lands in the QSO and the mark is set on
        // the same QSO.
        char *field = c.which ? q.rxRst : q.txRst;
        std::strcpy(field, c.typed);
        EXPECT_EQ(c.bad, bad_rst(my.qso_current, c.which, field));
        EXPECT_STREQ(c.after, field);
        EXPECT_EQ(c.mark, q.qMark);
    }
}

// The received report decides here: TRY or its short form T makes even a sent 599 bad. With a
// received 599 the same sent report passes.
TEST_F(Checks, SentReportIsBadOnATry)
{
    QsoRecord &q = entry();
    std::strcpy(q.rxRst, "TRY");
    std::strcpy(q.txRst, "599");
    EXPECT_EQ(1, bad_rst(my.qso_current, 0, q.txRst));
    std::strcpy(q.rxRst, "T  ");
    EXPECT_EQ(1, bad_rst(my.qso_current, 0, q.txRst));
    std::strcpy(q.rxRst, "599");
    EXPECT_EQ(0, bad_rst(my.qso_current, 0, q.txRst));
}

// ---------------------------------------------------- mode and propagation

struct SwitchCase {
    int number_mode;
    const char *mode, *prop;
    const char *report;
    // Values of my.aurora_mode and my.scatter_mode. With an A report, aurora 0 gave CW, 1 gave
    // SSB, and 2 kept SSB. With an S report, scatter 1 gave SSB and 2 kept CW.
    int aurora, scatter;
    const char *mode_after, *prop_after;
};

TEST_F(Checks, ReportSwitchesModeAndPropagation)
{
    // A report may change both the mode and the propagation. For example, 59A on SSB/TR with
    // aurora 0 ends as CW/AUR. 599 on SSB/AUR returns to CW/TR. Forms such as "RO ", R26, " 99"
    // and 55M change nothing.
    const SwitchCase cases[] = {
        {0, "CW", "TR", "57 ", 2, 2, "SSB", "TR"},
        {0, "CW", "AUR", "57 ", 2, 2, "SSB", "TR"},
        {1, "CW", "AUR", "57 ", 2, 2, "CW", "TR"},  // no mode switching with numbers by mode
        {0, "SSB", "TR", "59A", 0, 2, "CW", "AUR"},
        {0, "CW", "TR", "59A", 1, 2, "SSB", "AUR"},
        {0, "SSB", "TR", "59A", 2, 0, "SSB", "AUR"},
        {0, "CW", "TR", "55S", 2, 1, "SSB", "RS"},
        {0, "CW", "TR", "55S", 2, 2, "CW", "RS"},
        {0, "SSB", "AUR", "599", 2, 2, "CW", "TR"},
        {0, "SSB", "RS", "599", 2, 2, "CW", "TR"},
        {0, "CW", "TR", "RO ", 2, 2, "CW", "TR"},
        {0, "SSB", "AUR", "R26", 0, 0, "SSB", "AUR"},
        {0, "CW", "AUR", " 99", 1, 1, "CW", "AUR"},
        {0, "CW", "AUR", "55M", 1, 1, "CW", "AUR"},
    };
    for (const SwitchCase &c : cases) {
        SCOPED_TRACE(std::string(c.report) + " " + c.mode + "/" + c.prop);
        number_mode(c.number_mode);
        // These are global settings, so each case sets both before switching.
        my.aurora_mode = static_cast<int16_t>(c.aurora);
        my.scatter_mode = static_cast<int16_t>(c.scatter);
        QsoRecord &q = entry();
        q.mode = static_cast<int16_t>(bmp_number(BMP_MODE, c.mode));
        q.prop = static_cast<int16_t>(bmp_number(BMP_PROP, c.prop));
        // switch_mode takes only the report text. The change is read back from the entry line, so
        // it acts on the QSO at qso_current.
        switch_mode(c.report);
        EXPECT_STREQ(c.mode_after, bmp_text(BMP_MODE, q.mode));
        EXPECT_STREQ(c.prop_after, bmp_text(BMP_PROP, q.prop));
    }
}

TEST_F(Checks, RainScatterNeedsTheBandFileToDefineIt)
{
    // Proves that the default band file defined RS, so the -1 below comes from the shorter file
    // alone.
    ASSERT_GE(rs, 0);
    band_file("TR;AUR;AUE;ES;MS;BS;F2;ION;FAI;TEP;EME;SAT");
    ASSERT_EQ(-1, type_a_t[3]);
    QsoRecord &q = entry();
    q.prop = static_cast<int16_t>(tr);
    // With no RS number to switch to, a 55S report leaves the propagation at TR instead of setting
    // -1.
    switch_mode("55S");
    EXPECT_EQ(tr, q.prop);
}

TEST_F(Checks, TablesComeFromContestAndModeNames)
{
    number_mode(0);
    // Under numbering setting 0 the first entry is 1. Entries 1 and 2 hold the CW and SSB mode
    // numbers, and type_a_t holds TR, AUR and RS after its own first entry.
    EXPECT_EQ(1, mode_cw_ssb[0]);
    EXPECT_STREQ("CW", bmp_text(BMP_MODE, mode_cw_ssb[1]));
    EXPECT_STREQ("SSB", bmp_text(BMP_MODE, mode_cw_ssb[2]));
    EXPECT_EQ(1, type_a_t[0]);
    EXPECT_STREQ("TR", bmp_text(BMP_PROP, type_a_t[1]));
    EXPECT_STREQ("AUR", bmp_text(BMP_PROP, type_a_t[2]));
    EXPECT_STREQ("RS", bmp_text(BMP_PROP, type_a_t[3]));
    number_mode(2);
    EXPECT_EQ(0, mode_cw_ssb[0]);
}

// Leaving the report fields: the received report takes the time of a new
// QSO; a heard, try or beacon report switches by the sent report.
TEST_F(Checks, LeavingReportFields)
{
    number_mode(0);
    QsoRecord &q = entry();
    q.mode = static_cast<int16_t>(ssb);
    std::strcpy(q.txRst, "599");
    std::strcpy(q.rxRst, "H  ");
    // The result is -1, not 0 or 1: the heard report was rewritten to HRD with mark H, and the
    // mode switched to CW because the sent report is 599.
    EXPECT_EQ(-1, log_check(3));
    EXPECT_STREQ("HRD", q.rxRst);
    EXPECT_EQ('H', q.qMark);
    EXPECT_EQ(cw, q.mode);  // by the sent 599

    q.qMark = ' ';
    std::strcpy(q.rxRst, "57 ");
    // From here the entry counts as being edited; a received 57 still switches it back to SSB.
    my.edit_active = 1;
    EXPECT_EQ(0, log_check(3));
    EXPECT_EQ(ssb, q.mode);

    std::strcpy(q.rxRst, "X  ");
    EXPECT_EQ(1, log_check(3));
    EXPECT_NE(std::string::npos, headless_line(23).find("Bad rx rst !"));

    // The sent report switches only on a heard, try or beacon QSO.
    std::strcpy(q.txRst, "599");
    // The mark is blank, so a sent 599 leaves the mode at SSB.
    EXPECT_EQ(0, log_check(2));
    EXPECT_EQ(ssb, q.mode);
    // With mark T and a received 599 (so the sent report itself is not bad), the sent 599 switches
    // the mode to CW.
    q.qMark = 'T';
    std::strcpy(q.rxRst, "599");
    EXPECT_EQ(0, log_check(2));
    EXPECT_EQ(cw, q.mode);
    std::strcpy(q.txRst, "H  ");
    // Letter forms belong only to the received report; "H  " as a sent report is bad.
    EXPECT_EQ(1, log_check(2));
    EXPECT_NE(std::string::npos, headless_line(23).find("Bad tx rst !"));
}

// ---------------------------------------------------------------- numbers

struct RxnCase {
    int max;  // 0 "Max  999", 1 "Max 9999"
    // HRD, BCN and TRY let a zero or blank number pass as 000.
    const char *rx_rst;
    const char *typed;
    const char *after;
    int bad;
};

// Numbers are padded with zeros to the width of the max form. Under "Max  999", "7  " becomes 007
// and 1000 is bad. Under "Max 9999", "7   " becomes " 007" and 1000 passes. Zero, blanks and
// letters are bad on an ordinary report.
TEST_F(Checks, ReceivedNumberForms)
{
    const RxnCase cases[] = {
        {0, "599", "7  ", "007", 0},
        {0, "599", "42", "042", 0},
        {0, "599", "999", "999", 0},
        {0, "599", "1000", "1000", 1},
        {0, "599", "0  ", "0  ", 1},
        {0, "599", "   ", "   ", 1},
        {0, "HRD", "0  ", "000", 0},
        {0, "BCN", "   ", "000", 0},
        {0, "TRY", "0  ", "000", 0},
        {1, "599", "7   ", " 007", 0},
        {1, "599", "1000", "1000", 0},
        {1, "599", "9999", "9999", 0},
        {1, "599", "0   ", "0   ", 1},
        {0, "599", "1A ", "1A ", 1},
    };
    for (const RxnCase &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " max " + std::to_string(c.max));
        contest.max_qso_number = static_cast<int16_t>(c.max);
        QsoRecord &q = entry();
        std::strcpy(q.rxRst, c.rx_rst);
        std::strcpy(q.rxNo, c.typed);
        // bad_rxn rewrites the number field in place, so the padded text is read from the record.
        EXPECT_EQ(c.bad, bad_rxn(my.qso_current, q.rxNo));
        EXPECT_STREQ(c.after, q.rxNo);
    }
}

// ---------------------------------------------------------------- locators

TEST_F(Checks, LocatorRules)
{
    // valid is what bad_text_loc returns: 6 for a full locator, 4 for a square, 2 for a field only
    // and 0 for anything else. Lower case, a second letter beyond R and a sub-square letter beyond
    // X all give 0.
    struct Case {
        const char *loc;
        int valid;
        // Setting 0 passes every text and 1 refuses only a 0. Settings 2 and 4 need all six
        // characters, and 3 passes a square or a full locator.
        int by_setting[6];  // bad_loc for "Valid locator" 0..5
    };
    const Case cases[] = {
        {"JO99AA", 6, {0, 0, 0, 0, 0, 1}},
        {"JO99  ", 4, {0, 0, 1, 0, 1, 1}},
        {"JO99", 4, {0, 0, 1, 0, 1, 1}},
        {"RR00XX", 6, {0, 0, 0, 0, 0, 1}},
        {"JO    ", 2, {0, 1, 1, 1, 1, 1}},
        {"jo99aa", 0, {0, 1, 1, 1, 1, 1}},
        {"JO99aa", 0, {0, 1, 1, 1, 1, 1}},
        {"JS99AA", 0, {0, 1, 1, 1, 1, 1}},
        {"JO99AY", 0, {0, 1, 1, 1, 1, 1}},
        {"JO9A  ", 0, {0, 1, 1, 1, 1, 1}},
        {"JO99A ", 0, {0, 1, 1, 1, 1, 1}},
        {"      ", 0, {0, 1, 1, 1, 1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.loc);
        EXPECT_EQ(c.valid, bad_text_loc(c.loc));
        for (int s = 0; s < 6; ++s) {
            // A global setting; it is left at 5 after the loop until it is set again below.
            contest.valid_locator = static_cast<int16_t>(s);
            EXPECT_EQ(c.by_setting[s], bad_loc(c.loc)) << "setting " << s;
        }
    }
    // Under setting 2 a square-only locator is bad, so leaving the locator field fails with its
    // message.
    contest.valid_locator = 2;
    std::strcpy(entry().loc, "JO99  ");
    EXPECT_EQ(1, log_check(6));
    EXPECT_NE(std::string::npos, headless_line(23).find("Bad locator !"));
}

// ---------------------------------------------------------------- calls

TEST_F(Checks, CallForms)
{
    // A call passes padded or unpadded. It fails with a blank inside, a leading blank, no digit,
    // or only two letters.
    EXPECT_EQ(0, bad_call("SM5ABC        "));
    EXPECT_EQ(0, bad_call("G4A"));
    EXPECT_EQ(1, bad_call("SM ABC        "));
    EXPECT_EQ(1, bad_call("SM"));
    EXPECT_EQ(1, bad_call(" SM5ABC       "));
    EXPECT_EQ(1, bad_call("SMABC         "));
}

TEST_F(Checks, ComparableLengthOfCalls)
{
    // The length used to compare calls under dup_call_check 1, 2 and 0. With 1 it is the whole
    // call up to the padding, so SM5ABC/P is 8. With 2 a one- or two-letter suffix after the slash
    // is dropped, so /P and /MM give 6; /AAA and a prefix such as OH/ are kept. With 0 it is 0.
    struct Case {
        const char *call;
        int complete, slash, none;
    };
    const Case cases[] = {
        {"SM5ABC        ", 6, 6, 0},
        {"SM5ABC/P      ", 8, 6, 0},
        {"SM5ABC/MM     ", 9, 6, 0},
        {"SM5ABC/", 7, 6, 0},
        {"SM5ABC/AAA    ", 10, 10, 0},
        {"OH/SM5ABC     ", 9, 9, 0},
        {"OH/SM5ABC/P   ", 11, 9, 0},
        {"", 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        contest.dup_call_check = 1;
        EXPECT_EQ(c.complete, validLenCall(c.call));
        contest.dup_call_check = 2;
        EXPECT_EQ(c.slash, validLenCall(c.call));
        contest.dup_call_check = 0;
        EXPECT_EQ(c.none, validLenCall(c.call));
    }
}

TEST_F(Checks, TailOfCall)
{
    // Takes the last n characters after slashes and padding are dropped. SM5ABC/P becomes SM5ABCP,
    // so its tail of 4 is ABCP; a call shorter than n comes back whole.
    EXPECT_STREQ("5ABC", tailOfCall(4, "SM5ABC"));
    EXPECT_STREQ("ABCP", tailOfCall(4, "SM5ABC/P"));
    EXPECT_STREQ("G4A", tailOfCall(4, "G4A"));
    EXPECT_STREQ("G4AP", tailOfCall(4, "G4A/P"));
    EXPECT_STREQ("5ABC", tailOfCall(4, "SM5ABC        "));  // padded call
    EXPECT_STREQ("OHSM5ABCP", tailOfCall(14, "OH/SM5ABC/P"));
    // A 15-character call gives null instead of a tail.
    EXPECT_EQ(nullptr, tailOfCall(4, "SM5ABCDEFGHIJKL"));
    // The returned pointer is shared, so a caller comparing two tails has to copy the first before
    // asking for the second.
    const char *a = tailOfCall(3, "SM5ABC");
    tailOfCall(3, "DL1AAA");
    EXPECT_STREQ("AAA", a);  // one buffer, overwritten by the next call
}

// ---------------------------------------------------------------- duplicates

TEST_F(Checks, DuplicateTimeWindow)
{
    // The clock start, so the entry and a QSO with no time of its own are both measured from the
    // same moment.
    const int32_t now = at_time("20240504", "120000");
    struct Case {
        int timeout;
        int minutes_before;
        int dup;
    };
    // With a timeout of 30, a QSO 30 minutes back is still a duplicate and one 31 minutes back is
    // not. A timeout of 0 found a QSO 600 minutes back, and a timeout of 60 found one 31 minutes
    // back.
    const Case cases[] = {
        {30, 30, 1}, {30, 31, 0}, {0, 600, 1}, {60, 31, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.timeout) + "/" + std::to_string(c.minutes_before));
        empty_log();
        contest.dup_timeout = static_cast<int16_t>(c.timeout);
        logged("SM5XYZ", now - c.minutes_before * 60);
        QsoRecord &q = fill(entry(), "SM5XYZ", now, 1, cw);
        EXPECT_EQ(c.dup, dup_call(q.call, 1, my.qso_current));
        // Without a time of its own the QSO is measured from the clock.
        q.when = 0;
        // Giving the same answer as above shows the clock is used when when is 0.
        EXPECT_EQ(c.dup, dup_call(q.call, 1, my.qso_current));
    }
}

TEST_F(Checks, DuplicateCallRules)
{
    // Slot 0 is D-marked, slot 1 is DL1AAA, slot 2 is on band 2, slot 3 is SM5XYZ/P, and slot 4 is
    // worked on SSB.
    const int32_t t = at_time("20240504", "110000");
    logged("SM5XYZ", t).qMark = 'D';  // a duplicate already: never a partner
    logged("DL1AAA", t + 60);
    logged("SM5XYZ", t + 120, 2);  // other band
    logged("SM5XYZ/P", t + 180);
    logged("OH2ABC", t + 240, 1, ssb);

    struct Case {
        int check;
        int number_mode;
        const char *call;
        int band;
        int dup;
    };
    // dup_call returns the partner's slot plus one, or 0 for none. DL1AAA in slot 1 gives 2, and
    // SM5XYZ/P in slot 3 gives 4. Band -1 searches any band and skips the D-marked slot 0,
    // reaching slot 2 for 3. A shorter call such as DL1AA matches nothing.
    const Case cases[] = {
        {1, 1, "SM5XYZ", 1, 0},     // complete call: /P is another call
        {2, 1, "SM5XYZ", 1, 4},     // slash call: /P is the same station
        {2, 1, "SM5XYZ/M", 1, 4},
        {1, 1, "SM5XYZ/P", 1, 4},
        {1, 1, "SM5XYZ", 2, 3},
        {1, 1, "SM5XYZ", -1, 3},    // any band
        {1, 1, "DL1AAA", 1, 2},
        {1, 1, "DL1AA", 1, 0},
        {1, 1, "DL1AAA", 3, 0},
        {0, 1, "DL1AAA", 1, 0},     // no dupe check
        {1, 1, "OH2ABC", 1, 0},     // numbered by mode: CW is not SSB
        {1, 0, "OH2ABC", 1, 5},
        {1, 1, "", 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.call) + " band " + std::to_string(c.band));
        contest.dup_call_check = static_cast<int16_t>(c.check);
        contest.qso_number_mode = static_cast<int16_t>(c.number_mode);
        // The entry gets the case's call and band, ten minutes after the first logged QSO.
        QsoRecord &q = fill(entry(), c.call, t + 600, c.band, cw);
        EXPECT_EQ(c.dup, dup_call(q.call, c.band, my.qso_current));
    }

    // Only earlier QSOs count: the /P QSO edited finds nothing after it.
    contest.dup_call_check = 2;
    // The last argument limits the search to slots below it. With 1 only slot 0, the D-marked one,
    // is searched, so loggen[1]'s call finds nothing.
    EXPECT_EQ(0, dup_call(loggen[1]->call, 1, 1));
    // With the limit at 3, slots 0 to 2 are searched, and loggen[1] matches itself, giving 2.
    EXPECT_EQ(2, dup_call(loggen[1]->call, 1, 2 + 1));
}

TEST_F(Checks, BandInContestCountsWhenNonZero)
{
    const int32_t t = at_time("20240504", "110000");
    logged("SM5XYZ", t);
    std::strcpy(loggen[0]->loc, "JO89XX");
    QsoRecord &q = fill(entry(), "SM5XYZ", t + 60, 1, cw);
    // in_contest 0 on band 1 hides the earlier QSO from both the call and the square check; 1 and
    // 2 count alike.
    for (int in_contest : {0, 1, 2}) {
        SCOPED_TRACE(in_contest);
        contest.band[1].in_contest = static_cast<int16_t>(in_contest);
        int expect = in_contest ? 1 : 0;
        EXPECT_EQ(expect, dup_call(q.call, 1, my.qso_current));
        // JO89AA shares the square JO89 with slot 0's JO89XX, so dup_loc returns slot 0 plus one.
        EXPECT_EQ(expect, dup_loc("JO89AA", 1, -1));
    }
}

TEST_F(Checks, WorkedSquares)
{
    const int32_t t = at_time("20240504", "110000");
    std::strcpy(logged("SM5XYZ", t).loc, "JO89XX");
    loggen[0]->qMark = 'B';
    std::strcpy(logged("SM6XYZ", t + 60, 2).loc, "JO89AB");
    std::strcpy(logged("SM7XYZ", t + 120).loc, "JO89CD");
    std::strcpy(logged("SM7XYZ", t + 180).loc, "JO66CD");

    // dup_loc also returns the slot plus one and compares only the square. Slot 0 is B-marked and
    // skipped, so band 1 finds slot 2 for 3. Band 2 finds slot 1 for 2, and band -1 with just JO89
    // also finds slot 1 first.
    EXPECT_EQ(3, dup_loc("JO89AA", 1, -1));
    EXPECT_EQ(2, dup_loc("JO89AA", 2, -1));
    EXPECT_EQ(2, dup_loc("JO89", -1, -1));
    EXPECT_EQ(0, dup_loc("JO89AA", 1, 2));  // only slots below 2
    EXPECT_EQ(4, dup_loc("JO66", 1, 4));
    EXPECT_EQ(0, dup_loc("JO67AA", 1, -1));
    // A QSO without a locator has worked no square, nor does a blank locator.
    std::strcpy(logged("SM0XYZ", t + 240).loc, "      ");
    // A blank locator is not matched against the blank one just logged, and a field-only text like
    // JO matches nothing, although JO89 squares exist.
    EXPECT_EQ(0, dup_loc("      ", 1, -1));
    EXPECT_EQ(0, dup_loc("JO", 1, -1));
}

TEST_F(Checks, BlankCallIsNoDuplicate)
{
    // A blank earlier call and a blank entry give 0 under both dup_call_check 1 and 2.
    logged("", at_time("20240504", "110000"));
    fill(entry(), "", at_time("20240504", "110500"), 1, cw);
    for (int check : {1, 2}) {
        contest.dup_call_check = static_cast<int16_t>(check);
        EXPECT_EQ(0, dup_call(entry().call, 1, my.qso_current));
    }
}

TEST_F(Checks, LeavingTheCallField)
{
    logged("SM5XYZ", at_time("20240504", "110000"));
    fill(entry(), "SM5XYZ", 0, 1, cw);
    // The partner is slot 0, so the message names QSO #1, the slot plus one.
    EXPECT_EQ(1, log_check(1));
    EXPECT_NE(std::string::npos, headless_line(23).find("Dup with qso #1 !"));
    fill(entry(), "SMXYZ", 0, 1, cw);
    EXPECT_EQ(1, log_check(1));
    EXPECT_NE(std::string::npos, headless_line(23).find("Bad call !"));
    fill(entry(), "SM6XYZ", 0, 1, cw);
    // A new call that is valid and has not been worked passes both checks.
    EXPECT_EQ(0, log_check(1));
    EXPECT_EQ(0, log_check(5));
}

// ---------------------------------------------------------------- time

TEST_F(Checks, TypedTimes)
{
    struct Case {
        const char *prev;  // previous QSO "HHMMSS" on 20240504, or null for slot 0
        const char *own;   // entry QSO's own date and time
        const char *typed;
        int bad;
        const char *date_after, *time_after;  // when bad: unchanged
    };
    // No numbering, so the typed time is not held to the order of the log; TimeOrderInNumberedLogs
    // covers that.
    contest.qso_number_band = NUMBER_NONE;
    // A two-digit text replaces the minutes of the previous QSO and keeps its hour and seconds.
    // After 12:10:30, "15" gives 12:15:30. "09" is earlier than the previous minute, so it moves
    // to the next hour for 13:09:30. After 23:58:30, "05" gives 00:05:30 on the next day. Four
    // digits give HH:MM:00 on the QSO's own date. With no previous QSO, the two-digit form is
    // refused.
    const Case cases[] = {
        {"235830", "20240504 000000", "05  ", 0, "20240505", "000530"},
        {"121030", "20240504 000000", "15  ", 0, "20240504", "121530"},
        {"121030", "20240504 000000", "10  ", 0, "20240504", "121030"},
        {"121030", "20240504 000000", "09  ", 0, "20240504", "130930"},
        {"121030", "20240504 000000", "60  ", 1, "20240504", "000000"},
        {"121030", "20240504 000000", "1A  ", 1, "20240504", "000000"},
        {"121030", "20240506 000000", "1345", 0, "20240506", "134500"},
        {"121030", "", "1345", 0, "20240504", "134500"},  // no time yet: the previous QSO's date
        {nullptr, "20240506 101010", "2359", 0, "20240506", "235900"},
        {nullptr, "20240506 101010", "2400", 1, "20240506", "101010"},
        {nullptr, "20240506 101010", "1260", 1, "20240506", "101010"},
        {nullptr, "20240506 101010", "05  ", 1, "20240506", "101010"},
        {nullptr, "20240506 101010", "    ", 1, "20240506", "101010"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " after " + (c.prev ? c.prev : "-"));
        // Each case rebuilds the log, so the previous QSO is the one this case names, or none.
        empty_log();
        if (c.prev)
            logged("SM5XYZ", at_time("20240504", c.prev));
        std::string own(c.own);
        // The own text is "YYYYMMDD HHMMSS": eight date characters, a blank, then the time from
        // position 9. An empty text gives a QSO with no time.
        entry().when = own.empty() ? 0 : at_time(own.substr(0, 8).c_str(), own.substr(9).c_str());
        EXPECT_EQ(c.bad, bad_time(my.qso_current, c.typed));
        // On a bad time, when is unchanged; on a good one it holds the new time.
        EXPECT_EQ(at_time(c.date_after, c.time_after), entry().when);
    }
}

TEST_F(Checks, TimeOrderInNumberedLogs)
{
    // Three QSOs an hour apart at 10:00, 11:00 and 12:00, with the entry line after them.
    const int32_t t = at_time("20240504", "100000");
    logged("SM5AAA", t);
    logged("SM5BBB", t + 3600);
    logged("SM5CCC", t + 7200);
    entry().when = 0;

    // A new QSO may not be earlier than the last one.
    contest.qso_number_band = NUMBER_COMMON;
    // With common numbering, 11:59 is earlier than the last QSO at 12:00 and refused, while 12:00
    // itself passes.
    EXPECT_EQ(1, bad_time(my.qso_current, "1159"));
    EXPECT_EQ(0, bad_time(my.qso_current, "1200"));
    contest.qso_number_band = NUMBER_NONE;
    EXPECT_EQ(0, bad_time(my.qso_current, "0900"));

    // An older QSO stays between its neighbours.
    contest.qso_number_band = NUMBER_SEPARATE;
    // Slot 1 is edited as an old QSO: 10:30 lies between 10:00 and 12:00, but 12:01 and 09:59 fall
    // outside its neighbours.
    my.qso_current = 1;
    my.edit_active = 1;
    EXPECT_EQ(0, bad_time(my.qso_current, "1030"));
    EXPECT_EQ(1, bad_time(my.qso_current, "1201"));
    EXPECT_EQ(1, bad_time(my.qso_current, "0959"));
    // The last logged QSO is held only by its predecessor.
    my.qso_current = 2;
    // Slot 2 has only its predecessor as a bound, so 23:00 passes. That QSO now holds 23:00, and
    // qsotime_limits finds no fault in it.
    EXPECT_EQ(0, bad_time(my.qso_current, "2300"));
    EXPECT_EQ(0, qsotime_limits(my.qso_current));

    // Leaving the time field: without a typed field the QSO's own time is checked.
    EXPECT_EQ(0, log_check(0));
    // Moved to 08:00, earlier than slot 1, so leaving the time field now fails.
    loggen[2]->when = t - 7200;
    EXPECT_EQ(1, log_check(0));
    EXPECT_NE(std::string::npos, headless_line(23).find("Check QSO time !"));
}

TEST_F(Checks, DatesOfAnEnteredQso)
{
    // The previous QSO is at 23:50; each case puts the entry at 00:15 on the next day.
    const int32_t prev = at_time("20240504", "235000");
    logged("SM5AAA", prev);
    QsoRecord &q = entry();
    contest.qso_number_band = NUMBER_COMMON;

    struct Case {
        const char *typed;
        int ok;
        const char *date_after;  // the QSO's date afterwards
    };
    // A full date, MMDD or DD is accepted; the short forms replace only the month and day, or the
    // day. Day 31 in a 30-day month, 29 February outside a leap year, month 00 or 13, day 00,
    // letters, and a date before the previous QSO are all refused.
    const Case cases[] = {
        {"20240506", 1, "20240506"},
        {"06      ", 1, "20240506"},
        {"0601    ", 1, "20240601"},
        {"20240229", 1, "20240229"},  // a leap year... but earlier than the last QSO:
        {"20220431", 0, nullptr},     // no 31 April
        {"20230229", 0, nullptr},
        {"20240001", 0, nullptr},
        {"20241301", 0, nullptr},
        {"19691231", 0, nullptr},
        {"20240500", 0, nullptr},
        {"32      ", 0, nullptr},
        {"1301    ", 0, nullptr},
        {"2024AB01", 0, nullptr},
        {"20240503", 0, nullptr},  // before the previous QSO
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Restored before each case, so a refused date can be checked against the unchanged time.
        const int32_t before = at_time("20240505", "001500");
        q.when = before;
        char text[16];
        std::strcpy(text, c.typed);
        // The leap day is valid but earlier than the previous QSO, so it is checked without
        // numbering and then under common numbering again.
        if (std::strcmp(c.typed, "20240229") == 0) {
            // In a log without numbers the time order does not matter.
            contest.qso_number_band = NUMBER_NONE;
            EXPECT_EQ(1, qso_date_check(my.qso_current, text));
            contest.qso_number_band = NUMBER_COMMON;
            EXPECT_EQ(at_time("20240229", "001500"), q.when);
            continue;
        }
        EXPECT_EQ(c.ok, qso_date_check(my.qso_current, text));
        if (c.ok) {
            EXPECT_EQ(at_time(c.date_after, "001500"), q.when);  // its own time of day stays
        } else {
            EXPECT_EQ(before, q.when);
            // Every refused case shows the same format message, including the one refused for time
            // order.
            EXPECT_NE(std::string::npos, headless_line(23).find("Bad time  YYYYMMDD, MMDD or DD !"));
        }
    }
}

TEST_F(Checks, DateOfTheFirstQso)
{
    QsoRecord &q = entry();
    q.when = at_time("20240504", "101500");
    char text[] = "20240503";
    // With no earlier QSO, a full date before the clock's day is taken, and the time of day 10:15
    // stays.
    EXPECT_EQ(1, qso_date_check(my.qso_current, text));
    EXPECT_EQ(at_time("20240503", "101500"), q.when);
    char day[] = "05      ";  // only the whole date means something for the first QSO
    // A DD form is refused here, and the date set above is kept.
    EXPECT_EQ(0, qso_date_check(my.qso_current, day));
    EXPECT_EQ(at_time("20240503", "101500"), q.when);
}

// ---------------------------------------------------------------- saving

struct SaveChecks : Checks {
    void SetUp() override
    {
        // Checks::SetUp builds its own entry line; it is cleared so the log file is started and
        // read afresh.
        Checks::SetUp();
        loggen_clear();
        start_and_read();
        // After reading, the log holds no QSO and slot 0 is ready as the entry line.
        ASSERT_EQ(0, my.qso_count);
        ASSERT_TRUE(loggen[0]);
        // Slot 0 becomes a complete QSO on TR, one minute before the clock, which
        // GoodQsoIsSavedWithoutQuestions saves without a question.
        fill(*loggen[0], "SM5XYZ", at_time("20240504", "115900"), 1, cw);
        loggen[0]->prop = static_cast<int16_t>(tr);
        // From here each question's message line is caught in shown_message; TearDown removes the
        // hook.
        key_s_normal(1, catch_message);
    }

    // QSO lines in the log file (the header lines left out).
    static int qso_lines()
    {
        // Counts only the lines holding the two calls these tests save, so other lines in the log
        // file do not count.
        int n = 0;
        for (const std::string &line : log_lines())
            if (line.find(";SM5XYZ") != std::string::npos || line.find(";SMXYZ") != std::string::npos)
                ++n;
        return n;
    }

    // The entry line moves on after a save, as the log window does.
    static void next_entry(int saved_slot)
    {
        // next_qso runs only while qso_count still equals the saved slot. The next case then finds
        // its slot through qso_current instead of writing over the saved QSO.
        if (my.qso_count == saved_slot)
            next_qso();
    }

    // The key that answers the next question, after a short wait during
    // which the question is on the message line.
    static void answer(uint16_t key)
    {
        // The key is queued before log_save, which reads it when it asks.
        headless_wait(50);
        headless_key(key);
    }
};

TEST_F(SaveChecks, GoodQsoIsSavedWithoutQuestions)
{
    // No question was asked, so the hook never fired and shown_message stays empty.
    EXPECT_EQ(1, log_save());
    EXPECT_EQ(' ', loggen[0]->qMark);
    EXPECT_EQ(1, qso_lines());
    EXPECT_EQ("", shown_message);
}

TEST_F(SaveChecks, EachProblemAskedWithOkEnter)
{
    struct Case {
        void (*spoil)(QsoRecord &);
        const char *question;
    };
    // Each case spoils one field of an otherwise good QSO and expects exactly that question.
    const Case cases[] = {
        {[](QsoRecord &q) { std::strcpy(q.call, "SMXYZ         "); }, "Bad call !     [OK=Enter]"},
        {[](QsoRecord &q) { std::strcpy(q.rxRst, "X  "); }, "Bad rx rst !   [OK=Enter]"},
        {[](QsoRecord &q) { std::strcpy(q.txRst, "X  "); }, "Bad tx rst !   [OK=Enter]"},
        {[](QsoRecord &q) { std::strcpy(q.loc, "JO99  "); }, "Bad locator !  [OK=Enter]"},
        {[](QsoRecord &q) { std::strcpy(q.rxNo, "0  "); }, "Bad number !   [OK=Enter]"},
    };
    // Setting 2 makes the square-only locator of the fourth case bad.
    contest.valid_locator = 2;
    int saved = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.question);
        const int slot = my.qso_current;
        QsoRecord &q = *loggen[slot];
        // Each case is one minute later than the last saved QSO, so it stays in time order in the
        // numbered log.
        fill(q, "SM5XYZ", at_time("20240504", "120000") + saved * 60, 1, cw);
        q.prop = static_cast<int16_t>(tr);
        c.spoil(q);

        // Another key sends the operator back; nothing is saved.
        shown_message.clear();
        // Any key other than Enter refuses: nothing is written and no mark is set.
        answer('x');
        EXPECT_EQ(0, log_save());
        EXPECT_EQ(saved, qso_lines());
        EXPECT_EQ(' ', q.qMark);
        size_t at = shown_message.find(c.question);
        ASSERT_NE(std::string::npos, at) << shown_message;
        // Every question text is padded so "[OK=Enter]" starts 15 characters after it begins.
        EXPECT_EQ(15u, shown_message.find("[OK=Enter]") - at);  // one column for all

        // Enter accepts it: saved and marked bad.
        answer(KEY_ENTER);
        // Enter accepts the fault: the QSO is written with mark B.
        EXPECT_EQ(1, log_save());
        ++saved;
        EXPECT_EQ(saved, qso_lines());
        EXPECT_EQ('B', loggen[slot]->qMark);
        // No key is left, so exactly one question was asked for the one fault.
        EXPECT_EQ(0, headless_keys_left());
        next_entry(slot);
    }
}

TEST_F(SaveChecks, HeardQsoSkipsLocatorAndNumber)
{
    // Setting 2 would refuse the blank locator, but a heard QSO is saved without the locator and
    // number checks and without any question.
    contest.valid_locator = 2;
    QsoRecord &q = *loggen[0];
    std::strcpy(q.rxRst, "H  ");
    std::strcpy(q.loc, "      ");
    std::strcpy(q.rxNo, "   ");
    EXPECT_EQ(1, log_save());
    EXPECT_EQ('H', loggen[0]->qMark);
    EXPECT_STREQ("HRD", loggen[0]->rxRst);
    EXPECT_EQ("", shown_message);
    next_entry(0);

    // Two problems on a try: the sent report is not looked at; the bad call
    // accepted does not hide the try.
    QsoRecord &t = *loggen[my.qso_current];
    // A try with a bad call: the call question is answered with Enter, and the QSO keeps mark T
    // instead of B.
    fill(t, "SMXYZ", at_time("20240504", "120500"), 1, cw);
    std::strcpy(t.rxRst, "Y  ");
    std::strcpy(t.txRst, "599");
    answer(KEY_ENTER);
    EXPECT_EQ(1, log_save());
    EXPECT_EQ('T', t.qMark);
    EXPECT_NE(std::string::npos, shown_message.find("Bad call !"));
}

TEST_F(SaveChecks, NotCompleteQsoIsSavedUnchecked)
{
    // Mark C saves the QSO as it is: no question for the bad call, and the mark is kept.
    QsoRecord &q = *loggen[0];
    std::strcpy(q.call, "X             ");
    q.qMark = 'C';
    EXPECT_EQ(1, log_save());
    EXPECT_EQ('C', loggen[0]->qMark);
    EXPECT_EQ("", shown_message);
}

TEST_F(SaveChecks, BadOfflineTimeCannotBeAccepted)
{
    // In a numbered log, the entry at 11:50 is earlier than the QSO at 12:00.
    logged("SM5AAA", at_time("20240504", "120000"));  // the log is numbered and later
    fill(entry(), "SM5XYZ", at_time("20240504", "115000"), 1, cw);
    my.offline = 1;
    answer(KEY_ENTER);
    // When offline, the time fault is asked, but Enter does not accept it: the save returns 0.
    EXPECT_EQ(0, log_save());
    EXPECT_NE(std::string::npos, shown_message.find("Check QSO time !"));
    // The Enter was read, so the question was asked and refused anyway.
    EXPECT_EQ(0, headless_keys_left());
    // my is shared between tests, so the offline setting is put back.
    my.offline = 0;
}

// A QSO that cannot be written is not reported as saved.
TEST_F(SaveChecks, UnwritableLogIsNotSaved)
{
    // A plain file takes the place of the contest directory, so writing the QSO fails.
    std::filesystem::remove_all("SM5ABC.LOG/20240504.LOG");
    TempWorkDir::put("SM5ABC.LOG/20240504.LOG", "");  // a file where the contest directory was
    EXPECT_EQ(0, log_save());
}

TEST_F(SaveChecks, NumberUncheckedWithoutNumbers)
{
    // With numbering off both by band and by mode, a blank received number passes and no mark is
    // set.
    contest.qso_number_band = NUMBER_NONE;
    contest.qso_number_mode = NUMBER_NONE;
    std::strcpy(loggen[0]->rxNo, "   ");
    EXPECT_EQ(1, log_save());
    EXPECT_EQ(' ', loggen[0]->qMark);
}

}  // namespace
