// Cabrillo log: a small contest written through do_cabrillo_file and
// compared line by line; QSO lines of every band label, mode, grid length and
// serial number; the header categories; the file's name, line ends and
// characters; a round trip through a Cabrillo reader of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "geo/datetime.h"
#include "model/config.h"
#include "model/qso.h"
#include "model/settings.h"
#include "scoring/cabrillo.h"
#include "scoring/points.h"
#include "tests/scoring/scoring_fixture.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/crlf_lines.h"
#include "tests/support/temp_dir.h"
#include "util/files.h"
#include "util/text.h"

namespace {

namespace fs = std::filesystem;

// Default band slots: 50M 144M 432M 1.3G 2.3G 3.4G 5.7G 10G 24G.
constexpr int B50 = 0, B144 = 1, B432 = 2, B1296 = 3, B2320 = 4, B10G = 7, B24G = 8;
// Default mode slots: SSB CW FM AM RTTY SSTV ATV ???? MGM.
constexpr int SSB = 0, CW = 1, FM = 2, AM = 3, RTTY = 4, SSTV = 5;

// Each test starts from this station, contest and address, which the Cabrillo header lines are
// built from. With the call SM5XYZ/P, every file name below begins "XYZP-".
struct CabrilloTest : ScoringTest {
    void SetUp() override
    {
        ScoringTest::SetUp();
        // The tests list and read files in SAMPLE_CONTEST_DIR, so the contest directory is set up
        // before anything is written.
        sample_contest_dir();
        // The /P tail makes the header say CATEGORY-STATION: PORTABLE. The slash is dropped from
        // the file name, which gives "XYZP".
        std::strcpy(station.call, "SM5XYZ/P");
        std::strcpy(station.locator, "JO99BM");
        // Written out upper-cased, with the comma gone and the byte turned into plain A:
        // "OPERATORS: SM5XYZ SM5AY".
        std::strcpy(station.operators, "sm5xyz, SM5\x84Y");  // a with dots
        // Power written as "100W", with no blank, still gives CATEGORY-POWER: LOW in the fixture
        // header.
        std::strcpy(station.band_info[B144].text, "IC-275H,100W, 17el");
        std::strcpy(station.band_info[B432].text, "IC-475H, 50W, 2x21el");
        std::strcpy(contest.contest_name, "Test Contest");
        std::strcpy(contest.contest_section, "SINGLE");
        // With this value the own and received grids are written with six characters (JO99BM). The
        // QSO-line test shows that values 0, 1 and 3 give four.
        contest.valid_locator = 2;  // "JO99AA"
        // Duplicates are found by the complete call. So the second OH1XY on 144 in the fixture is
        // marked 'D', while OH1XY on 432 is not.
        contest.dup_call_check = 1;
        // Comes out as "NAME: Sven Oberg", with the byte turned into plain O.
        std::strcpy(address.name, "Sven \x99" "berg");  // O with dots
        std::strcpy(address.call, "SM5XYZ");
        std::strcpy(address.addr1, "Storgatan 1");
        std::strcpy(address.postal_code, "80310");
        // Expected back as "ADDRESS-CITY: Gavle".
        std::strcpy(address.city, "G\x84vle");
        std::strcpy(address.country, "Sweden");
        std::strcpy(address.club, "SK5AA");
    }

    // Appends a logged QSO; returns its slot.
    static int add(const char *date, const char *time, const char *call, const char *loc, int band, int mode,
                   char q_mark = ' ', const char *rx_no = "015 ")
    {
        // append_qso puts the QSO in the next log slot; the lines below fill in what a Cabrillo
        // line needs.
        QsoRecord &q = append_qso(call, loc, band, mode);
        q.when = getsecs(date, time);
        // CW gets three-digit reports and other modes get two digits with a trailing blank. The
        // QSO line pads the report back to its column width, e.g. "59  001".
        std::strcpy(q.txRst, mode == CW ? "599" : "59 ");
        std::strcpy(q.rxRst, mode == CW ? "579" : "57 ");
        std::strcpy(q.rxNo, rx_no);
        // Sent serials follow the slot: the fourth QSO sends 4, which is written "004" on its
        // X-QSO line.
        q.txNo = static_cast<int16_t>(q.qsoIndex + 1);
        q.qMark = q_mark;
        return q.qsoIndex;
    }

    // The small contest: four bands, a duplicate, a heard QSO, a QSO without
    // call and one on a band outside the contest.
    static void fixture_contest()
    {
        // Taking 24G out of the contest makes calc_points mark the last QSO '-', so the file
        // leaves it out.
        contest.band[B24G].in_contest = 0;
        add("20240906", "1432", "OH1XY", "KO09AA", B144, SSB);
        add("20240906", "1440", "SM5XY", "JO99XX", B144, CW, ' ', "016");
        add("20240906", "1500", "OH1XY", "KO29AA", B432, FM);
        // Same call on the same band, so calc_points marks it 'D'. The file still writes it, as
        // X-QSO with its own serial 004.
        add("20240906", "1510", "OH1XY", "KO09AA", B144, SSB);  // duplicate
        // Heard only, so it is not written to the file at all.
        add("20240906", "1520", "SM6HRD", "JO67AA", B144, SSB, 'H');
        // A one-digit received number is written as "7", left-aligned in a four-wide column.
        add("20240906", "1530", "SM0AAA", "JO99AA", B1296, RTTY, ' ', "7");
        // No call, so it is left out of the file even though its mark is 'B'.
        add("20240907", "0105", "", "JO99XX", B144, SSB, 'B');
        // Four digits fill the received-number column exactly ("1002 ").
        add("20240907", "0110", "SM7ABC", "JO65AA", B10G, AM, ' ', "1002");
        add("20240907", "0120", "SM7XXX", "JO65AA", B24G, SSB);
        // Scoring must be started (returning 1) before calc_points runs. calc_points sets the
        // marks and the per-band scores in point->bands that the header sums.
        ASSERT_EQ(1, points_start_end(11));
        calc_points(1);
    }

    // Returns the sorted names of the .CBR files now in the contest directory. A test uses it to
    // check that exactly one file was written and that older ones are gone.
    static std::vector<std::string> cbr_names()
    {
        std::vector<std::string> out;
        for (const auto &e : fs::directory_iterator(SAMPLE_CONTEST_DIR)) {
            const std::string n = e.path().filename().string();
            // Only the suffix counts; a name of four characters or fewer is skipped.
            if (n.size() > 4 && n.substr(n.size() - 4) == ".CBR")
                out.push_back(n);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

// A Cabrillo log as a reader takes it: header tags with their values, and
// the QSO and X-QSO lines as blank-separated fields.
struct CabrilloLog {
    // A multimap keeps repeated tags, so a test can count how often a tag such as CREATED-BY
    // appears.
    std::multimap<std::string, std::string> head;
    std::vector<std::vector<std::string>> qsos;  // first field "QSO:" or "X-QSO:"
    // Set only by a line that is exactly "END-OF-LOG:".
    bool ended = false;
    // Empty when every line was read without fault; otherwise it holds the first fault found.
    std::string error;
};

// Reads the text strictly. The first line must be "START-OF-LOG: 3.0", and each later line must be
// "TAG: value", a QSO or X-QSO line, or the end line. Nothing may follow the end line. The first
// fault stops reading and is stored in error.
CabrilloLog read_cabrillo(const std::string &text)
{
    CabrilloLog log;
    const std::vector<std::string> lines = lines_of(text);
    if (lines.empty() || lines[0] != "START-OF-LOG: 3.0") {
        log.error = "no START-OF-LOG: 3.0 first";
        return log;
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string &l = lines[i];
        // The end line sets ended, so any line read after it is a fault.
        if (log.ended) {
            log.error = "a line after END-OF-LOG:";
            break;
        }
        const std::size_t colon = l.find(':');
        // A blank before the first colon means the line has no tag; for example, "Good conditions:
        // x" is refused.
        if (colon == std::string::npos || l.find(' ') < colon) {
            log.error = "no tag: " + l;
            break;
        }
        const std::string tag = l.substr(0, colon);
        if (tag == "END-OF-LOG") {
            // "END-OF-LOG: x" leaves ended false, so reading goes on and finishes with "no
            // END-OF-LOG:".
            log.ended = l == "END-OF-LOG:";
        } else if (tag == "QSO" || tag == "X-QSO") {
            // Splitting on blanks collapses the padded columns, so "QSO:   144 PH ..." gives
            // "QSO:", "144", "PH", and so on.
            std::istringstream in(l);
            std::vector<std::string> f;
            for (std::string w; in >> w;)
                f.push_back(w);
            log.qsos.push_back(f);
        } else if (l.size() > colon + 1 && l[colon + 1] == ' ') {
            // The value starts after ": ", so "CLUB: SK5AA" gives tag CLUB and value SK5AA.
            log.head.emplace(tag, l.substr(colon + 2));
        } else {
            log.error = "no blank after the tag: " + l;
            break;
        }
    }
    // A missing end line is reported only when nothing else went wrong first.
    if (log.error.empty() && !log.ended)
        log.error = "no END-OF-LOG:";
    return log;
}

} // namespace

TEST_F(CabrilloTest, FixtureContestLineByLine)
{
    fixture_contest();
    // calc_points marks the second 144 MHz OH1XY as a duplicate, and the file writes it as X-QSO.
    ASSERT_EQ('D', loggen[3]->qMark);
    ASSERT_EQ('-', loggen[8]->qMark) << "24G is not in the contest";
    // The claimed score is the sum of the four bands with counted QSOs. 24G is out of the contest,
    // and no band is in a multiband total.
    const long sum = point->bands[B144].score + point->bands[B432].score + point->bands[B1296].score +
                     point->bands[B10G].score;
    ASSERT_GT(point->bands[B144].score, 0);
    ASSERT_GT(point->bands[B432].score, 0);
    // do_cabrillo_file returns 1 when the file was written.
    ASSERT_EQ(1, do_cabrillo_file());
    EXPECT_EQ((std::vector<std::string>{"XYZP-IF.CBR"}), cbr_names());

    // Only six of the nine QSOs appear: the heard one, the one without a call and the 24G one are
    // left out. The duplicate stays, as X-QSO. RTTY is written as DG, and 1296 and 10G get the
    // labels 1.2G and 10G.
    const std::vector<std::string> want = {
        "START-OF-LOG: 3.0",
        "CALLSIGN: SM5XYZ/P",
        "CONTEST: TEST-CONTEST",
        "CATEGORY-OPERATOR: SINGLE-OP",
        "CATEGORY-BAND: ALL",
        "CATEGORY-MODE: MIXED",
        "CATEGORY-POWER: LOW",
        "CATEGORY-STATION: PORTABLE",
        "CATEGORY-TRANSMITTER: ONE",
        "GRID-LOCATOR: JO99BM",
        "CLAIMED-SCORE: " + std::to_string(sum),  // no band counted in a multiband total
        "CLUB: SK5AA",
        "OPERATORS: SM5XYZ SM5AY",
        "NAME: Sven Oberg",
        "ADDRESS: Storgatan 1",
        "ADDRESS-CITY: Gavle",
        "ADDRESS-POSTALCODE: 80310",
        "ADDRESS-COUNTRY: Sweden",
        "CREATED-BY: Dorven",
        "QSO:   144 PH 2024-09-06 1432 SM5XYZ/P      59  001  JO99BM OH1XY         57  015  KO09AA",
        "QSO:   144 CW 2024-09-06 1440 SM5XYZ/P      599 002  JO99BM SM5XY         579 016  JO99XX",
        "QSO:   432 FM 2024-09-06 1500 SM5XYZ/P      59  003  JO99BM OH1XY         57  015  KO29AA",
        "X-QSO:   144 PH 2024-09-06 1510 SM5XYZ/P      59  004  JO99BM OH1XY         57  015  KO09AA",
        "QSO:  1.2G DG 2024-09-06 1530 SM5XYZ/P      59  006  JO99BM SM0AAA        57  7    JO99AA",
        "QSO:   10G PH 2024-09-07 0110 SM5XYZ/P      59  008  JO99BM SM7ABC        57  1002 JO65AA",
        "END-OF-LOG:",
    };
    // The whole file is compared, so any extra or reordered line fails.
    EXPECT_EQ(want, lines_of(TempWorkDir::get(SAMPLE_CONTEST_DIR + "XYZP-IF.CBR")));
}

TEST_F(CabrilloTest, QsoLinesOfBandsModesGridsAndSerials)
{
    // valid_locator sets how many grid characters are written, numbered adds the report and serial
    // columns, and x writes the X-QSO tag. From the cases: 0, 1 and 3 give four characters, while
    // 2 and 4 give six. "ko09ab" is upper-cased and "123 " is trimmed. Sent 45 becomes "045", but
    // 1234 is kept whole. An empty locator and an empty number are each written "-", and mode -1
    // is written DG.
    struct {
        int band, mode, valid_locator;
        bool numbered, x;
        const char *loc, *rx_no;
        int tx_no;
        const char *line;
    } cases[] = {
        {B50, CW, 1, false, false, "KO09AA", "", 1,
         "QSO:    50 CW 2024-06-08 1812 SM5XYZ/P      JO99 OH1XY         KO09"},
        {B144, SSB, 0, false, false, "KO09", "", 1,
         "QSO:   144 PH 2024-06-08 1812 SM5XYZ/P      JO99 OH1XY         KO09"},
        {B432, FM, 2, false, false, "KO09AB", "", 1,
         "QSO:   432 FM 2024-06-08 1812 SM5XYZ/P      JO99BM OH1XY         KO09AB"},
        {B1296, AM, 4, false, false, "ko09ab", "", 1,
         "QSO:  1.2G PH 2024-06-08 1812 SM5XYZ/P      JO99BM OH1XY         KO09AB"},
        {B2320, RTTY, 3, true, false, "KO09AB", "123 ", 45,
         "QSO:  2.3G DG 2024-06-08 1812 SM5XYZ/P      59  045  JO99 OH1XY         57  123  KO09"},
        {B10G, SSTV, 2, true, false, "KO09", "0009", 1234,
         "QSO:   10G DG 2024-06-08 1812 SM5XYZ/P      59  1234 JO99BM OH1XY         57  0009 KO09"},
        {B24G, -1, 2, true, true, "", "", 7,
         "X-QSO:   24G DG 2024-06-08 1812 SM5XYZ/P      59  007  JO99BM OH1XY         57  -    -"},
    };
    for (const auto &c : cases) {
        // Each case sets its own grid length before its QSO is added.
        contest.valid_locator = static_cast<int16_t>(c.valid_locator);
        // Clearing the log and the count puts each case's QSO in slot 0.
        loggen_clear();
        my.qso_count = 0;
        add("20240608", "1812", "OH1XY", c.loc, c.band, c.mode, ' ', c.rx_no);
        // Fixed reports, so every case, CW included, writes 59 and 57.
        std::strcpy(loggen[0]->txRst, "59 ");
        std::strcpy(loggen[0]->rxRst, "57 ");
        // The sent serial is set after add, which would otherwise give 1.
        loggen[0]->txNo = static_cast<int16_t>(c.tx_no);
        EXPECT_EQ(c.line, cabrillo_qso_line(*loggen[0], c.numbered, c.x)) << c.line;
    }
}

TEST_F(CabrilloTest, BandLabelsOfTheFormat)
{
    // A band file of its own: the bands the default one lacks.
    bmp_clear();
    bmp_reset();
    // This file replaces the default band list, so the labels of bands the default list lacks can
    // be checked. Its first row names the bands in slot order.
    TempWorkDir::put("INTERNAL/DORVEN.PMB",
                     "28M;70M;222M;902M;47G;76G;122G;134G;241G;LGT;3.4G;5.7G;\r\n"
                     "28;70;222;903;47088;76032;122250;134928;241920;474000;3400;5760;\r\n"
                     "28 MHz;70 MHz;222 MHz;902 MHz;47 GHz;76 GHz;122 GHz;134 GHz;241 GHz;474 THz;3,4 GHz;5,7 GHz;\r\n"
                     "Z;B;D;F;M;N;O;P;Q;R;I;J;\r\n"
                     "SSB;CW;\r\n"
                     "TR;\r\n");
    // Loads the file just written; the assertion below confirms that slot 0 now holds 28M.
    bmp_init("DORVEN", "INTERNAL\\");
    ASSERT_STREQ("28M", bmp_text(BMP_BAND, 0));
    // freq is the QSO frequency passed to cabrillo_freq, and NO_VALUE means there is none. For
    // example, 28.345 is written "28345", 76G is labelled 75G and LGT becomes LIGHT. As
    // categories, band 0 gives ALL and 70M gives 4M.
    struct {
        double freq;
        const char *label, *category;
    } want[] = {
        {28.345, "28345", "ALL"}, {NO_VALUE, "70", "4M"},    {NO_VALUE, "222", "222"},
        {NO_VALUE, "902", "902"}, {NO_VALUE, "47G", "47G"},  {NO_VALUE, "75G", "75G"},
        {NO_VALUE, "122G", "122G"}, {NO_VALUE, "134G", "134G"}, {NO_VALUE, "241G", "241G"},
        {NO_VALUE, "LIGHT", "LIGHT"}, {NO_VALUE, "3.4G", "3.4G"}, {NO_VALUE, "5.7G", "5.7G"},
    };
    for (int b = 0; b < static_cast<int>(std::size(want)); ++b) {
        EXPECT_EQ(want[b].label, cabrillo_freq(b, want[b].freq)) << bmp_text(BMP_BAND, b);
        EXPECT_EQ(want[b].category, cabrillo_category_band(b)) << bmp_text(BMP_BAND, b);
    }
    // Slot -1 and slot 18, outside the band list, give an empty label.
    EXPECT_EQ("28000", cabrillo_freq(0, NO_VALUE)) << "an unknown frequency: the band's own";
    EXPECT_EQ("", cabrillo_freq(-1, NO_VALUE));
    EXPECT_EQ("", cabrillo_freq(18, NO_VALUE));
}

TEST_F(CabrilloTest, ModeLetters)
{
    // SSB and AM both become PH; RTTY and every later mode become DG.
    const char *const want[] = {"PH", "CW", "FM", "PH", "DG", "DG", "DG", "DG", "DG"};  // SSB CW FM AM RTTY SSTV ATV ???? MGM
    for (int m = 0; m < 9; ++m)
        EXPECT_STREQ(want[m], cabrillo_mode(m)) << m;
    // A QSO with no mode is written as DG.
    EXPECT_STREQ("DG", cabrillo_mode(-1));
}

TEST_F(CabrilloTest, OneBandAndOneModeNameTheirCategories)
{
    // When every counting QSO is on one band and one mode, CATEGORY-BAND and CATEGORY-MODE name
    // them. AM falls under SSB and RTTY under DIGI.
    struct {
        int band, mode;
        const char *category_band, *category_mode;
    } cases[] = {
        {B50, CW, "6M", "CW"}, {B144, SSB, "2M", "SSB"}, {B432, FM, "432", "FM"},
        {B1296, RTTY, "1.2G", "DIGI"}, {B10G, AM, "10G", "SSB"},
    };
    for (const auto &c : cases) {
        points_start_end(0);
        loggen_clear();
        my.qso_count = 0;
        add("20240906", "1432", "OH1XY", "KO09AA", c.band, c.mode);
        add("20240906", "1440", "SM5XY", "JO99XX", c.band, c.mode);
        add("20240906", "1450", "OH1XY", "KO09AA", c.band, c.mode);                // a duplicate
        // The heard QSO on another band and mode must not widen the categories to ALL or MIXED.
        add("20240906", "1500", "SM6HRD", "JO67AA", c.band == B144 ? B432 : B144, // heard only
            c.mode == CW ? SSB : CW, 'H');
        ASSERT_EQ(1, points_start_end(11));
        calc_points(1);
        ASSERT_EQ('D', loggen[2]->qMark);
        // cabrillo_lines gives the file's lines, in the fixture's header order, without writing
        // the file.
        const std::vector<std::string> lines = cabrillo_lines();
        ASSERT_GT(lines.size(), 5u);
        EXPECT_EQ(std::string("CATEGORY-BAND: ") + c.category_band, lines[4]);
        EXPECT_EQ(std::string("CATEGORY-MODE: ") + c.category_mode, lines[5]);
    }
}

TEST_F(CabrilloTest, CategoriesFromSectionCallOperatorsAndPower)
{
    // A section word decides before the operator count: SINGLE with two operators stays SINGLE-OP,
    // and SO LP with 1000W stays LOW. With no section, two operators give MULTI-OP. A call ending
    // /P, /M or /R gives PORTABLE, MOBILE or ROVER. 100W gives LOW, 5W or 2W gives QRP and 1000W
    // gives HIGH. "10 W", with a blank, and an empty text both give HIGH.
    struct {
        const char *section, *call, *operators, *power144;
        const char *op, *station, *transmitter, *power;
    } cases[] = {
        {"SINGLE", "SM5XYZ", "SM5XYZ SM5ABC", "IC-275H, 100W, 17el", "SINGLE-OP", "FIXED", "ONE", "LOW"},
        {"", "SM5XYZ", "SM5XYZ SM5ABC", "IC-275H, 1000W, 17el", "MULTI-OP", "FIXED", "ONE", "HIGH"},
        {"", "SM5XYZ/P", "SM5XYZ", "FT-817, 5W, dipole", "SINGLE-OP", "PORTABLE", "ONE", "QRP"},
        {"MULTI-OP UNLIMITED", "SM5XYZ/M", "", "", "MULTI-OP", "MOBILE", "UNLIMITED", "HIGH"},
        {"checklog", "W1AW/R", "W1AW", "IC-275H, 10 W, 17el", "CHECKLOG", "ROVER", "ONE", "HIGH"},
        {"SO LP", "SM5XYZ", "SM5XYZ SM5ABC", "IC-275H, 1000W, 17el", "SINGLE-OP", "FIXED", "ONE", "LOW"},
        {"MO QRP ROVER", "SM5XYZ", "", "", "MULTI-OP", "ROVER", "ONE", "QRP"},
        {"SOLO", "SM5MO", "SM5MO", "x,2W,y", "SINGLE-OP", "FIXED", "ONE", "QRP"},
    };
    for (const auto &c : cases) {
        points_start_end(0);
        loggen_clear();
        my.qso_count = 0;
        std::strcpy(contest.contest_section, c.section);
        std::strcpy(station.call, c.call);
        std::strcpy(station.operators, c.operators);
        std::strcpy(station.band_info[B144].text, c.power144);
        // 2000W on 432 must not raise the power category, since every QSO is on 144.
        std::strcpy(station.band_info[B432].text, "IC-475H, 2000W, 2x21el");  // no QSO on 432
        add("20240906", "1432", "OH1XY", "KO09AA", B144, SSB);
        ASSERT_EQ(1, points_start_end(11));
        calc_points(1);
        const std::vector<std::string> lines = cabrillo_lines();
        ASSERT_GT(lines.size(), 9u);
        EXPECT_EQ(std::string("CATEGORY-OPERATOR: ") + c.op, lines[3]) << c.section;
        EXPECT_EQ(std::string("CATEGORY-POWER: ") + c.power, lines[6]) << c.section << " " << c.power144;
        EXPECT_EQ(std::string("CATEGORY-STATION: ") + c.station, lines[7]) << c.section << " " << c.call;
        EXPECT_EQ(std::string("CATEGORY-TRANSMITTER: ") + c.transmitter, lines[8]) << c.section;
        // With no operators given, OPERATORS carries the station call.
        const std::string ops = *c.operators ? c.operators : c.call;
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "OPERATORS: " + ops)) << ops;
    }
}

TEST_F(CabrilloTest, ContestNameFromTheSetupOrTheContestName)
{
    // Built from the contest name: upper-cased, with the blank replaced by a dash.
    EXPECT_EQ("TEST-CONTEST", cabrillo_contest_name());
    std::strcpy(contest.contest_name, "  Sm\x84 VHF  test ");
    // Leading and trailing blanks go, a run of blanks becomes one dash, and the byte becomes A.
    EXPECT_EQ("SMA-VHF-TEST", cabrillo_contest_name());
    std::strcpy(contest.cabrillo_contest, "ARRL-VHF-JUN");
    // A Cabrillo contest name set in the setup is used as it stands, in place of the contest name.
    EXPECT_EQ("ARRL-VHF-JUN", cabrillo_contest_name());
}

TEST_F(CabrilloTest, FileIsAsciiWithCrLfAndReplacesAnEarlierOne)
{
    fixture_contest();
    // Expected in the file as "ADDRESS: Vagen 2 a": the control byte becomes a blank and both
    // letters become plain a.
    std::strcpy(address.addr2, "V\x84gen 2\x01\xe5");  // a control byte and a Windows a with ring
    // A Cabrillo file from an earlier run under another name; writing the new file must remove it.
    TempWorkDir::put(SAMPLE_CONTEST_DIR + "XYZP-HA.CBR", "old\r\n");
    // Files of other kinds in the directory are left as they are.
    TempWorkDir::put(SAMPLE_CONTEST_DIR + "KEEP.TXT", "keep\r\n");
    ASSERT_EQ(1, do_cabrillo_file());
    EXPECT_EQ((std::vector<std::string>{"XYZP-IF.CBR"}), cbr_names());
    EXPECT_EQ("keep\r\n", TempWorkDir::get(SAMPLE_CONTEST_DIR + "KEEP.TXT"));
    const std::string text = TempWorkDir::get(SAMPLE_CONTEST_DIR + "XYZP-IF.CBR");
    ASSERT_FALSE(text.empty());
    // Every LF must follow a CR, and every other byte must be printable ASCII from 32 to 126.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ASSERT_GT(i, 0u);
            EXPECT_EQ('\r', text[i - 1]) << "at " << i;
        } else if (c != '\r') {
            EXPECT_TRUE(c >= 32 && c <= 126) << "byte " << int(c) << " at " << i;
        }
    }
    // The CRLF on both sides makes this match a whole line.
    EXPECT_NE(std::string::npos, text.find("\r\nADDRESS: Vagen 2 a\r\n"));
    // The file ends with END-OF-LOG: and its CRLF, 13 bytes, with nothing after.
    EXPECT_EQ(text.size() - 13, text.rfind("END-OF-LOG:\r\n"));
}

TEST_F(CabrilloTest, FileNameTakesTheCallTailMonthAndDay)
{
    struct {
        const char *call, *date, *name;
    } cases[] = {
        {"SM5XYZ/P", "20240906", "XYZP-IF.CBR"},
        {"OH2BH", "20241231", "H2BH-L4.CBR"},
        {"K1A", "20240101", "K1A-AA.CBR"},
    };
    for (const auto &c : cases) {
        std::strcpy(station.call, c.call);
        // The call loses its slash and keeps only its last four characters: OH2BH gives H2BH,
        // while K1A stays whole. Month 12 gives L, day 31 gives 4, and month and day 1 each give
        // A.
        EXPECT_EQ(c.name, cabrillo_file_name(getsecs(c.date, "1200"))) << c.call;
    }
}

TEST_F(CabrilloTest, FileThatCannotBeWrittenIsSaid)
{
    fixture_contest();
    // A directory holding the new file's name makes the write fail.
    fs::create_directory(SAMPLE_CONTEST_DIR + "XYZP-IF.CBR");
    TempWorkDir::put(SAMPLE_CONTEST_DIR + "XYZP-HA.CBR", "old\r\n");
    // On failure the function returns 0, and the earlier file is kept.
    EXPECT_EQ(0, do_cabrillo_file());
    EXPECT_EQ("old\r\n", TempWorkDir::get(SAMPLE_CONTEST_DIR + "XYZP-HA.CBR")) << "kept when none was written";
}

TEST_F(CabrilloTest, WithoutRunningPointsTheScoreIsCountedHere)
{
    add("20240906", "1432", "OH1XY", "KO09AA", B144, SSB);
    add("20240906", "1433", "OH1XY", "KO09AA", B144, SSB);
    // No scoring has been started.
    ASSERT_EQ(nullptr, point);
    // do_cabrillo_file counts the score itself and leaves point null afterwards.
    ASSERT_EQ(1, do_cabrillo_file());
    EXPECT_EQ(nullptr, point);
    const CabrilloLog log = read_cabrillo(TempWorkDir::get(SAMPLE_CONTEST_DIR + "XYZP-IF.CBR"));
    ASSERT_EQ("", log.error);
    ASSERT_EQ(2u, log.qsos.size());
    EXPECT_EQ("QSO:", log.qsos[0][0]);
    EXPECT_EQ("X-QSO:", log.qsos[1][0]) << "the duplicate found by the score counted here";
    // The claimed score comes from that count, so it is not zero.
    EXPECT_NE("0", log.head.find("CLAIMED-SCORE")->second);
}

TEST_F(CabrilloTest, ClaimedScoreIsTheMultibandTotalWhenBandsCountInIt)
{
    // Value 2 puts a band into a multiband total. 144 and 432 are summed, while 1296 keeps its
    // default, scores on its own and is left out of CLAIMED-SCORE.
    contest.band[B144].in_contest = 2;
    contest.band[B432].in_contest = 2;
    add("20240906", "1432", "OH1XY", "KO09AA", B144, SSB);
    add("20240906", "1433", "OH1XY", "KO29AA", B432, SSB);
    add("20240906", "1434", "SM0AAA", "JO99AA", B1296, SSB);  // a band of its own
    ASSERT_EQ(1, points_start_end(11));
    calc_points(1);
    ASSERT_GT(point->bands[B1296].score, 0);
    const std::vector<std::string> lines = cabrillo_lines();
    ASSERT_GT(tot.score, 0);
    ASSERT_EQ(tot.score, point->bands[B144].score + point->bands[B432].score);
    // CLAIMED-SCORE is the header's eleventh line.
    EXPECT_EQ("CLAIMED-SCORE: " + std::to_string(tot.score), lines[10]);
}

TEST_F(CabrilloTest, NoLogWritesNothing)
{
    // An empty log still returns 1 but writes no file.
    EXPECT_EQ(1, do_cabrillo_file());
    EXPECT_TRUE(cbr_names().empty());
}

TEST_F(CabrilloTest, RoundTripThroughAReader)
{
    fixture_contest();
    ASSERT_EQ(1, do_cabrillo_file());
    const CabrilloLog log = read_cabrillo(TempWorkDir::get(SAMPLE_CONTEST_DIR + "XYZP-IF.CBR"));
    ASSERT_EQ("", log.error);
    EXPECT_EQ("SM5XYZ/P", log.head.find("CALLSIGN")->second);
    EXPECT_EQ("JO99BM", log.head.find("GRID-LOCATOR")->second);
    // CREATED-BY appears exactly once.
    EXPECT_EQ(1u, log.head.count("CREATED-BY"));

    // Every QSO made in the contest comes back with its fields, in log order.
    const char *const label[] = {"50", "144", "432", "1.2G", "2.3G", "3.4G", "5.7G", "10G", "24G"};
    std::size_t n = 0;
    for (int s = 0; s < my.qso_count; ++s) {
        const QsoRecord &q = *loggen[s];
        // The same rule the file follows: a call, a band in the contest, and a mark that is blank,
        // D, B or C. In the fixture this keeps six of the nine QSOs.
        const bool made = q.call[0] != ' ' && contest.band[q.band].in_contest &&
                          (q.qMark == ' ' || q.qMark == 'D' || q.qMark == 'B' || q.qMark == 'C');
        if (!made)
            continue;
        ASSERT_LT(n, log.qsos.size());
        const std::vector<std::string> &f = log.qsos[n++];
        ASSERT_EQ(13u, f.size()) << "tag, freq, mode, date, time, call rst nr grid sent and received";
        // Only a QSO with a blank mark gets QSO:; every other QSO kept gets X-QSO:.
        EXPECT_EQ(q.qMark == ' ' ? "QSO:" : "X-QSO:", f[0]);
        EXPECT_EQ(label[q.band], f[1]);
        EXPECT_EQ(cabrillo_mode(q.mode), f[2]);
        const std::string date = str_datetime(1, q.when, nullptr);
        // The logged date, split into year, month and day with dashes between them.
        EXPECT_EQ(date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2), f[3]);
        EXPECT_EQ(str_datetime(2, q.when, nullptr), f[4]);
        EXPECT_EQ("SM5XYZ/P", f[5]);
        EXPECT_EQ(trim_text(q.txRst), f[6]);
        // Compared as a number, since the file pads serials to three digits ("001").
        EXPECT_EQ(q.txNo, std::stoi(f[7]));
        EXPECT_EQ("JO99BM", f[8]);
        EXPECT_EQ(trim_text(q.call), f[9]);
        EXPECT_EQ(trim_text(q.rxRst), f[10]);
        EXPECT_EQ(trim_text(q.rxNo), f[11]);
        EXPECT_EQ(trim_text(q.loc), f[12]);
    }
    // No QSO lines beyond those counted.
    EXPECT_EQ(n, log.qsos.size());
    EXPECT_EQ(6u, n);
}
