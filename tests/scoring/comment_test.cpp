// Contest comments: editing by keys into COMMENT.SAV / COMMENT2.SAV, the
// printed lines with their conversions, and the main comment in the EDI
// remarks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "geo/datetime.h"
#include "lists/dxcc.h"
#include "model/qso.h"
#include "platform/headless.h"
#include "scoring/comment.h"
#include "scoring/edi.h"
#include "scoring/points.h"
#include "tests/scoring/scoring_fixture.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/headless_screen.h"
#include "tests/support/temp_dir.h"
#include "ui/edit.h"
#include "util/files.h"

namespace {


// A small country file: Sweden (SM, with the SM0 calls) and Germany.
const char *const kCty =
    "Sweden:                   14:  18:  EU:   58.90:   -15.33:    -1.0:  SM:\n"
    "    SM,7S,8S;\n"
    "Fed. Rep. of Germany:     14:  28:  EU:   51.00:   -10.00:    -1.0:  DL:\n"
    "    DL,DA;\n";

// Loads a small country table, uses DL1ABC as the own call and starts a headless screen, so
// ed_comment can be driven by queued keys. TearDown undoes these in reverse order.
struct CommentTest : ScoringTest {
    void SetUp() override
    {
        ScoringTest::SetUp();
        dxcc_reset();
        TempWorkDir::put("INFO/CTY.DAT", kCty);
        sample_contest_dir();
        std::strcpy(station.call, "DL1ABC");
        headless_screen_start(1725633120);
        edit_reset();
    }

    void TearDown() override
    {
        edit_reset();
        headless_screen_stop();
        dxcc_reset();
        ScoringTest::TearDown();
    }

    // Prints one comment through pr_comment into a temporary file and returns what was written;
    // which 1 prints COMMENT.SAV and 0 prints COMMENT2.SAV. It also checks that pr_comment's
    // return value equals the number of lines printed.
    static std::string printed(int which, int edi)
    {
        FILE *fp = std::tmpfile();
        EXPECT_NE(nullptr, fp);
        const int n = pr_comment(fp, which, edi);
        std::rewind(fp);
        std::string out;
        for (int c; (c = std::fgetc(fp)) != EOF;)
            out += static_cast<char>(c);
        std::fclose(fp);
        EXPECT_EQ(static_cast<long>(n), std::count(out.begin(), out.end(), '\n'));
        return out;
    }
};

TEST_F(CommentTest, EditByKeysWritesFifteenPaddedLinesAndTheEdiRemarks)
{
    // Keys are queued before ed_comment runs, and it takes them in order.
    headless_type("Good conditions");
    headless_keys({{KEY_DOWN}, {KEY_DOWN}});
    headless_type("QRV 24G");
    // ESC leaves the editor, and 'y' answers that the text is saved.
    headless_key(KEY_ESC);
    headless_key('y');
    EXPECT_EQ(1, ed_comment(1));
    const std::string saved = TempWorkDir::get(SAMPLE_CONTEST_DIR + "COMMENT.SAV");
    // Fifteen lines of 70 characters plus CRLF, 72 bytes each, 1080 in all.
    ASSERT_EQ(15u * 72u, saved.size());
    EXPECT_EQ(std::string("Good conditions") + std::string(55, ' ') + "\r\n", saved.substr(0, 72));
    EXPECT_EQ(std::string(70, ' ') + "\r\n", saved.substr(72, 72));
    // The cursor keeps its column when it moves down.
    EXPECT_EQ(std::string(15, ' ') + "QRV 24G" + std::string(48, ' ') + "\r\n", saved.substr(144, 72));

    // These keys are taken by the next call, ed_comment(0), which edits COMMENT2.SAV.
    headless_type("second");
    headless_key(KEY_ESC);
    headless_key('y');
    EXPECT_EQ(1, ed_comment(0));
    EXPECT_EQ(std::string("second") + std::string(64, ' ') + "\r\n",
              TempWorkDir::get(SAMPLE_CONTEST_DIR + "COMMENT2.SAV").substr(0, 72));

    // The main comment, not the second, goes into the EDI remarks.
    loggen[0] = std::make_unique<QsoRecord>();
    QsoRecord &q = *loggen[0];
    q.when = getsecs("20240906", "1432");
    std::strcpy(q.call, "OH1XY         ");
    std::strcpy(q.loc, "KO09AA");
    q.band = 1;  // 144M
    q.qMark = q.lMark = q.dMark = q.mMark = ' ';
    my.qso_count = 1;
    ASSERT_EQ(1, do_edi_file());
    // DL1ABC gives the tail 1ABC, and C is the 144 MHz band letter.
    const std::string edi = TempWorkDir::get(SAMPLE_CONTEST_DIR + "1ABC-CIF.EDI");
    // The blank second line is written as one blank, and the padding and trailing blank lines are
    // dropped. COMMENT2.SAV is not included.
    EXPECT_NE(std::string::npos, edi.find("\r\n[Remarks]\r\nGood conditions\r\n \r\n               QRV 24G\r\n[QSORecords;1]\r\n"))
        << edi;
}

TEST_F(CommentTest, DeclinedEditWritesNothing)
{
    headless_type("x");
    headless_key(KEY_ESC);
    headless_key('n');
    // Declining returns 0, and no file is created.
    EXPECT_EQ(0, ed_comment(1));
    EXPECT_FALSE(file_exist((std::string(logfile.contest_dir) + "COMMENT.SAV").c_str(), nullptr, nullptr));
}

TEST_F(CommentTest, PrintedLines)
{
    // Each case writes COMMENT.SAV and expects the same print for both edi values. Trailing blank
    // lines are dropped and a blank line inside is printed as one blank. LF alone also ends a
    // line, a file that is all blank prints nothing, and lines are cut at 70.
    struct {
        const char *name;
        std::string file;
        std::string want;
    } cases[] = {
        {"last ten blank", "1\r\n2\r\n3\r\n4\r\n5\r\n" + std::string(10, ' ') + "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n",
         "1\n2\n3\n4\n5\n"},
        {"blank between", "one\r\n\r\n   \r\ntwo   \r\n", "one\n \n \ntwo\n"},
        {"short hand-written lines", "a\nbb\nccc\n", "a\nbb\nccc\n"},
        {"all blank", "   \r\n\r\n", ""},
        {"longer than 70 cut", std::string(75, 'x') + "\r\n", std::string(70, 'x') + "\n"},
    };
    for (const auto &c : cases) {
        TempWorkDir::put(SAMPLE_CONTEST_DIR + "COMMENT.SAV", c.file);
        EXPECT_EQ(c.want, printed(1, 1)) << c.name;
        EXPECT_EQ(c.want, printed(1, 0)) << c.name;
    }
    EXPECT_EQ("", printed(0, 1));  // no COMMENT2.SAV
    TempWorkDir::put(SAMPLE_CONTEST_DIR + "COMMENT2.SAV", "second\r\n");
    EXPECT_EQ("second\n", printed(0, 0));
    // With no file to print to, it prints nothing and returns 0.
    EXPECT_EQ(0, pr_comment(nullptr, 1, 1));
}

TEST_F(CommentTest, NationalLettersByOwnCountry)
{
    // Loads the test's own country table. SM0AAA must resolve, so the own calls below can be
    // placed by country.
    dxcc_setup(1, "CTY.DAT");
    ASSERT_NE(-1, dxcc_number("SM0AAA"));
    TempWorkDir::put(SAMPLE_CONTEST_DIR + "COMMENT.SAV", "G\x84vle\r\n\x8Elvdalen\r\n[x]\r\n");
    // With edi 1, a Swedish own call turns the bytes into { and [, while other calls get plain a
    // and A. In EDI output a line starting with '[' gets a leading blank, and this also holds
    // after conversion, as " [lvdalen" shows. With edi 0 the output is the same for both calls.
    struct {
        const char *call;
        int edi;
        const char *want;
    } cases[] = {
        {"DL1ABC", 1, "Gavle\nAlvdalen\n [x]\n"},
        {"SM5ABC", 1, "G{vle\n [lvdalen\n [x]\n"},
        {"SM5ABC", 0, "G\xE4vle\n\xC4lvdalen\n[x]\n"},
        {"DL1ABC", 0, "G\xE4vle\n\xC4lvdalen\n[x]\n"},
    };
    for (const auto &c : cases) {
        std::strcpy(station.call, c.call);
        EXPECT_EQ(c.want, printed(1, c.edi)) << c.call << " " << c.edi;
    }
    // Without a country table no call is taken for Swedish.
    dxcc_reset();
    std::strcpy(station.call, "SM5ABC");
    EXPECT_EQ("Gavle\nAlvdalen\n [x]\n", printed(1, 1));
}

TEST_F(CommentTest, MissingContestDirectoryMakesTheSaveFail)
{
    // A contest directory that does not exist.
    std::strcpy(logfile.contest_dir, "NOWHERE\\20240504.LOG\\");
    headless_type("text");
    headless_key(KEY_ESC);
    headless_key('y');
    // The save fails and returns 0; nothing was written, so nothing is printed.
    EXPECT_EQ(0, ed_comment(1));
    EXPECT_EQ("", printed(1, 1));
}

} // namespace
