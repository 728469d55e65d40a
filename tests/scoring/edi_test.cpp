// EDI contest log: a small contest ended through do_edi_file and every band
// file compared line by line; file names, station texts, mode codes, the ODX
// of a band without one, the remarks, and a file that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "geo/datetime.h"
#include "geo/locator.h"
#include "model/qso.h"
#include "scoring/comment.h"
#include "scoring/edi.h"
#include "scoring/points.h"
#include "tests/scoring/scoring_fixture.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/crlf_lines.h"
#include "tests/support/temp_dir.h"
#include "util/files.h"
#include "util/text.h"

namespace {

namespace fs = std::filesystem;

constexpr int B50 = 0, B144 = 1, B432 = 2, B1296 = 3;  // default band slots
constexpr int SSB = 0, CW = 1;                          // default mode slots

// Station, contest and address that every EDI header line is built from. The bonus and multiplier
// values below show up in the count lines of the 144 and 432 files.
struct EdiTest : ScoringTest {
    void SetUp() override
    {
        ScoringTest::SetUp();
        sample_contest_dir();
        std::strcpy(station.call, "SM5XYZ/P");
        std::strcpy(station.locator, "JO99BM");
        // Unlike in Cabrillo, the EDI file keeps this as "SM5XYZ SM5aY".
        std::strcpy(station.operators, "SM5XYZ SM5\x84Y");  // a with dots
        std::strcpy(station.qth_address1, "Storgatan 1");
        std::strcpy(station.qth_address2, "");
        std::strcpy(station.band_info[B144].text, "IC-275H,100W, 17el");
        // "75 W", with a blank, gives an empty SPowe in the 432 file, while "100W" gives SPowe=100
        // in the 144 file.
        std::strcpy(station.band_info[B432].text, "IC-475H, 75 W, 2x21el");
        std::strcpy(contest.contest_name, "Test Contest");
        std::strcpy(contest.contest_section, "SINGLE");
        // Written as PExch=ABC.
        std::strcpy(contest.message_text, "ABC");
        contest.qso_message = 1;
        contest.valid_locator = 2;      // "JO99AA"
        // Points by locator ring: the 432 QSO at ring 4, times band multiplier 2, gives 8 points.
        contest.point_calculation = 3;  // "Locator Ring"
        contest.dup_call_check = 1;     // "Complete call"
        // 144 has three new locators, so it writes CWWLs=3;500;1 and CWWLB=1500.
        contest.band[B144].loc_bonus = 500;
        // The 432 file writes CQSOs=1;2, CWWLs=1;0;3, CExcs=1;100;1 with CExcB=100, and
        // CDXCs=1;1000;4 with CDXCB=1000.
        contest.band[B432].band_multiplier = 2;
        contest.band[B432].loc_multiplier = 3;
        contest.band[B432].msg_bonus = 100;
        contest.band[B432].dxcc_multiplier = 4;
        contest.band[B432].dxcc_bonus = 1000;
        std::strcpy(address.name, "Sven Svensson");
        std::strcpy(address.call, "SM5XYZ");
        // Written as RCity=Gavle.
        std::strcpy(address.city, "G\x84vle");
        std::strcpy(address.club, "SK5AA");
    }

    // Appends a logged QSO; returns its slot.
    int add(const char *date, const char *time, const char *call, const char *loc, int band, int mode,
            const char *msg, int dxcc, char q_mark = ' ', const char *rx_no = "015 ")
    {
        QsoRecord &q = append_qso(call, loc, band, mode);
        q.when = getsecs(date, time);
        // The exchange is stored in its six-character field; the record line shows it without the
        // fill ("AB").
        pad(q.msg, msg, 6);
        std::strcpy(q.txRst, "59 ");
        std::strcpy(q.rxRst, "57 ");
        std::strcpy(q.rxNo, rx_no);
        // The sent number follows the slot, and the file writes it with four digits, "0001".
        q.txNo = static_cast<int16_t>(q.qsoIndex + 1);
        q.qMark = q_mark;
        // -1 means no country; such QSOs add nothing to CDXCs.
        q.dxcc = static_cast<int16_t>(dxcc);
        return q.qsoIndex;
    }

    // The small contest: two bands with counting QSOs, a duplicate, a heard
    // and a try QSO, a band with only a heard QSO, an unknown mode, a QSO
    // without call, and a main comment.
    void fixture_contest()
    {
        // The counting 144 QSOs are countries 5, 7 and 5, so there are two countries and CDXCs=2.
        add("20240906", "1432", "OH1XY", "KO09AA", B144, SSB, "AB", 5);
        add("20240906", "1440", "SM5XY", "JO99XX", B144, CW, "AB", 7, ' ', "016");
        add("20240906", "1500", "OH1XY", "KO29AA", B432, SSB, "CD", 5);
        add("20240906", "1510", "OH1XY", "KO09AA", B144, SSB, "AB", 5);   // duplicate
        // Heard and try QSOs are left out of the QSO records, which hold five lines for 144.
        add("20240906", "1520", "SM6HRD", "JO67AA", B144, SSB, "", -1, 'H');
        add("20240906", "1530", "SM7TRY", "JO65AA", B144, SSB, "", -1, 'T');
        // The only 1296 QSO is heard, so no 1296 file is written.
        add("20240906", "1540", "SM0AAA", "JO99AA", B1296, SSB, "", -1, 'H');
        // An unknown mode is written with mode code 0.
        add("20240906", "1550", "OH2BH", "KO29AA", B144, -1, "EF", 5);
        // No call: written as a record with call ERROR and empty fields.
        add("20240907", "0105", "", "JO99XX", B144, SSB, "", -1, 'B');
        // In the remarks the empty line becomes one blank, the trailing blank line is dropped, and
        // "[sic]" gets a leading blank.
        TempWorkDir::put(SAMPLE_CONTEST_DIR + "COMMENT.SAV",
                         "Good conditions\r\n\r\n[sic] two lines\r\n   \r\n");
        ASSERT_EQ(1, points_start_end(11));
        calc_points(1);
    }

    // Sorted names of the EDI files in the directory.
    static std::vector<std::string> edi_names()
    {
        std::vector<std::string> out;
        for (const auto &e : fs::directory_iterator(SAMPLE_CONTEST_DIR))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        out.erase(std::remove_if(out.begin(), out.end(),
                                 [](const std::string &n) { return n.size() < 4 || n.substr(n.size() - 4) != ".EDI"; }),
                  out.end());
        return out;
    }
    static std::vector<std::string> edi_lines(const std::string &name)
    {
        return lines_of(TempWorkDir::get(SAMPLE_CONTEST_DIR + name));
    }
    // Distance in km from the own locator to loc, as the CODXC line should give it.
    static int qrb(const char *loc)
    {
        std::int16_t km = 0, qte = 0;
        get_qrb("JO99BM", loc, &km, &qte, nullptr);
        return km;
    }
};

TEST_F(EdiTest, FixtureContestWritesOneFilePerBandLineByLine)
{
    fixture_contest();
    ASSERT_EQ(' ', loggen[0]->qMark);
    ASSERT_EQ('D', loggen[3]->qMark);
    EXPECT_EQ(1, do_edi_file());
    // One file per band with counting QSOs: C for 144 and E for 432.
    EXPECT_EQ((std::vector<std::string>{"XYZP-CIF.EDI", "XYZP-EIF.EDI"}), edi_names());

    // OH2BH in KO29AA is the farthest QSO on 144.
    const std::string odx144 = "CODXC=OH2BH;KO29AA;" + std::to_string(qrb("KO29AA"));
    // Each record holds the date as YYMMDD, the time, the call and the mode code, then the reports
    // and numbers, exchange, locator and points. N flags for a new exchange, locator and country
    // follow, then D for a duplicate. A duplicate scores 0, so CQSOP=7 is 2+1+4.
    const std::vector<std::string> want144 = {
        "[REG1TEST;1]",
        "TName=Test Contest",
        "TDate=20240906;20240907",
        "PCall=SM5XYZ/P",
        "PWWLo=JO99BM",
        "PExch=ABC",
        "PAdr1=Storgatan 1",
        "PAdr2=",
        "PSect=SINGLE",
        "PBand=144 MHz",
        "PClub=SK5AA",
        "RName=Sven Svensson",
        "RCall=SM5XYZ",
        "RAdr1=",
        "RAdr2=",
        "RPoCo=",
        "RCity=Gavle",
        "RCoun=",
        "RPhon=",
        "RHBBS=",
        "MOpe1=SM5XYZ SM5aY",
        "MOpe2=",
        "STXEq=IC-275H,100W, 17el",
        "SPowe=100",
        "SRXEq=IC-275H,100W, 17el",
        "SAnte=17el",
        "SAntH=0;0",
        "CQSOs=3;1",
        "CQSOP=7",
        "CWWLs=3;500;1",
        "CWWLB=1500",
        "CExcs=2;0;1",
        "CExcB=0",
        "CDXCs=2;0;1",
        "CDXCB=0",
        "CToSc=" + std::to_string(point->bands[B144].score),
        odx144,
        "[Remarks]",
        "Good conditions",
        " ",
        " [sic] two lines",
        "[QSORecords;5]",
        "240906;1432;OH1XY;1;59;0001;57;015;AB;KO09AA;2;N;N;N;",
        "240906;1440;SM5XY;2;59;0002;57;016;AB;JO99XX;1;;N;N;",
        "240906;1510;OH1XY;1;59;0004;57;015;AB;KO09AA;0;;;;D",
        "240906;1550;OH2BH;0;59;0008;57;015;EF;KO29AA;4;N;N;;",
        "240907;0105;ERROR;;;;;;;;0;;;;",
        "[END;DORVEN 1.21L (Dorven contest logger)]",
    };
    EXPECT_EQ(want144, edi_lines("XYZP-CIF.EDI"));

    const std::vector<std::string> got432 = edi_lines("XYZP-EIF.EDI");
    const std::vector<std::string> want432_part = {
        "PBand=432 MHz",
        "STXEq=IC-475H, 75 W, 2x21el",
        "SPowe=",
        "SAnte=2x21el",
        "CQSOs=1;2",
        "CQSOP=8",
        "CWWLs=1;0;3",
        "CWWLB=0",
        "CExcs=1;100;1",
        "CExcB=100",
        "CDXCs=1;1000;4",
        "CDXCB=1000",
        "CODXC=OH1XY;KO29AA;" + std::to_string(qrb("KO29AA")),
        "[QSORecords;1]",
        "240906;1500;OH1XY;1;59;0003;57;015;CD;KO29AA;8;N;N;N;",  // ring 4, band multiplier 2,
        "[END;DORVEN 1.21L (Dorven contest logger)]",
    };
    // The lines appear in this order, each once.
    std::size_t at = 0;
    // Each wanted line must be found after the one before it, so their order counts and each is
    // matched once.
    for (const std::string &w : want432_part) {
        auto it = std::find(got432.begin() + static_cast<long>(at), got432.end(), w);
        ASSERT_NE(got432.end(), it) << w;
        at = static_cast<std::size_t>(it - got432.begin()) + 1;
    }
    // The last wanted line must be the file's last line.
    EXPECT_EQ(got432.size(), at);
}

TEST_F(EdiTest, HeaderKeysComeInTheirOrder)
{
    fixture_contest();
    ASSERT_EQ(1, do_edi_file());
    // The header keys in their fixed order after [REG1TEST;1], with the remarks right after them.
    // Both band files are checked.
    const char *const keys[] = {"TName", "TDate", "PCall", "PWWLo", "PExch", "PAdr1", "PAdr2", "PSect",
                                "PBand", "PClub", "RName", "RCall", "RAdr1", "RAdr2", "RPoCo", "RCity",
                                "RCoun", "RPhon", "RHBBS", "MOpe1", "MOpe2", "STXEq", "SPowe", "SRXEq",
                                "SAnte", "SAntH", "CQSOs", "CQSOP", "CWWLs", "CWWLB", "CExcs", "CExcB",
                                "CDXCs", "CDXCB", "CToSc", "CODXC"};
    for (const std::string name : {"XYZP-CIF.EDI", "XYZP-EIF.EDI"}) {
        const auto lines = edi_lines(name);
        ASSERT_GT(lines.size(), std::size(keys) + 1) << name;
        EXPECT_EQ("[REG1TEST;1]", lines[0]);
        for (std::size_t k = 0; k < std::size(keys); ++k)
            EXPECT_EQ(std::string(keys[k]) + "=", lines[k + 1].substr(0, 6)) << name;
        EXPECT_EQ("[Remarks]", lines[std::size(keys) + 1]) << name;
    }
}

TEST_F(EdiTest, FileNameTakesTheCallTailMonthAndDay)
{
    struct {
        const char *call;
        const char *date;
        int band;
        const char *name;
    } cases[] = {
        {"XYZ/P", "20240906", B144, "XYZP-CIF"},
        {"SM5XYZ/P", "20241231", B432, "XYZP-EL4"},
        {"OH2BH", "20240101", B50, "H2BH-AAA"},
        {"K1A", "20240315", B1296, "K1A-GCO"},
    };
    for (const auto &c : cases) {
        std::strcpy(station.call, c.call);
        // The call tail, a dash, a band letter (A for 50, C for 144, E for 432, G for 1296), then
        // the month and day letters.
        EXPECT_EQ(c.name, edi_file_name(c.band, getsecs(c.date, "1200"))) << c.call;
    }
}

TEST_F(EdiTest, StationTextFieldsKeepEmptyFields)
{
    // A null want means the field has no value. The text is split on commas into rig, power and
    // antenna, each trimmed. An empty field has no value, and a text without exactly three fields
    // gives none at all. edi_power takes the number only when W follows it directly: "100W" gives
    // 100 and "2.5w" gives 2.5, while "100 W" and "1.5kW" give nothing.
    struct {
        const char *text;
        const char *rig, *power, *antenna, *spowe;
    } cases[] = {
        {"IC-275H, 100 W, 17el", "IC-275H", "100 W", "17el", ""},
        {"IC-275H,100W, 17el", "IC-275H", "100W", "17el", "100"},
        {",100W,17el", nullptr, "100W", "17el", "100"},
        {"FT-736,,9el", "FT-736", nullptr, "9el", ""},
        {"IC-9700, 1.5kW, 4x17el", "IC-9700", "1.5kW", "4x17el", ""},
        {"IC-9700, 2.5w, yagi", "IC-9700", "2.5w", "yagi", "2.5"},
        {"IC-9700, 100W", nullptr, nullptr, nullptr, ""},
        {"a,b,c,d", nullptr, nullptr, nullptr, ""},
        {"", nullptr, nullptr, nullptr, ""},
    };
    for (const auto &c : cases) {
        const char *want[] = {c.rig, c.power, c.antenna};
        for (int f = 1; f <= 3; ++f) {
            const auto got = getStationData(f, c.text);
            if (want[f - 1])
                EXPECT_EQ(want[f - 1], got.value_or("<none>")) << c.text << " field " << f;
            else
                EXPECT_FALSE(got.has_value()) << c.text << " field " << f;
        }
        EXPECT_EQ(c.spowe, edi_power(c.text)) << c.text;
    }
}

TEST_F(EdiTest, ModeCodes)
{
    const int want[] = {1, 2, 6, 5, 7, 8, 9, 0, 0};  // SSB CW FM AM RTTY SSTV ATV ???? MGM
    for (int m = 0; m < 9; ++m)
        EXPECT_EQ(want[m], edi_mode_code(m)) << m;
    // Mode slots outside the list give 0.
    EXPECT_EQ(0, edi_mode_code(-1));
    EXPECT_EQ(0, edi_mode_code(18));
    EXPECT_EQ(0, edi_mode_code(19));
}

TEST_F(EdiTest, BandWithoutOdxQsoWritesBlankCallAndZero)
{
    add("20240906", "1432", "OH1XY", "KO09AA", B144, SSB, "", -1);
    ASSERT_EQ(1, points_start_end(11));
    // Band counts set by hand, with no ODX QSO.
    point->bands[B144].qsoCount = 1;
    point->bands[B144].odxQso = -1;
    ASSERT_EQ(1, do_edi_file());
    const auto lines = edi_lines("XYZP-CIF.EDI");
    // Empty call and locator, and distance 0.
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "CODXC=;;0"));
}

TEST_F(EdiTest, OnlyDuplicatesOrNoCountingQsoGiveNoFile)
{
    // Heard and try are the only QSOs, so do_edi_file still returns 1 but writes no file.
    add("20240906", "1432", "OH1XY", "KO09AA", B144, SSB, "", -1, 'H');
    add("20240906", "1433", "OH1XY", "KO09AA", B432, SSB, "", -1, 'T');
    ASSERT_EQ(1, points_start_end(11));
    calc_points(1);
    EXPECT_EQ(1, do_edi_file());
    EXPECT_TRUE(edi_names().empty());
}

TEST_F(EdiTest, WithoutRunningPointsTheScoreIsCountedHere)
{
    add("20240906", "1432", "OH1XY", "KO09AA", B144, SSB, "", -1);
    ASSERT_EQ(nullptr, point);
    // Counts the score itself, and point stays null.
    EXPECT_EQ(1, do_edi_file());
    EXPECT_EQ(nullptr, point);
    const auto lines = edi_lines("XYZP-CIF.EDI");
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "CQSOs=1;1"));
    // The one QSO gives two points.
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "CQSOP=2"));
}

TEST_F(EdiTest, OldFilesGoOnlyWhenEveryBandWasWritten)
{
    fixture_contest();
    // An EDI file of another name is removed once every band was written.
    TempWorkDir::put(SAMPLE_CONTEST_DIR + "OLD-CAA.EDI", "old\r\n");
    ASSERT_EQ(1, do_edi_file());
    EXPECT_EQ((std::vector<std::string>{"XYZP-CIF.EDI", "XYZP-EIF.EDI"}), edi_names());

    // The 144 MHz file cannot be replaced: a directory holds its name.
    const std::string old432 = TempWorkDir::get(SAMPLE_CONTEST_DIR + "XYZP-EIF.EDI");
    // Replacing the file with a directory makes the 144 write fail.
    fs::remove(SAMPLE_CONTEST_DIR + "XYZP-CIF.EDI");
    fs::create_directory(SAMPLE_CONTEST_DIR + "XYZP-CIF.EDI");
    TempWorkDir::put(SAMPLE_CONTEST_DIR + "OLD-CAA.EDI", "old\r\n");
    // If the 432 file were rewritten, this changed score would show in it.
    loggen[2]->points = 99;  // would change the 432 MHz file
    // A failed band returns 0 and changes nothing: the old file stays, the 432 file is as before,
    // and no temporary file is left.
    EXPECT_EQ(0, do_edi_file());
    EXPECT_EQ("old\r\n", TempWorkDir::get(SAMPLE_CONTEST_DIR + "OLD-CAA.EDI"));
    EXPECT_EQ(old432, TempWorkDir::get(SAMPLE_CONTEST_DIR + "XYZP-EIF.EDI"));
    for (const auto &e : fs::directory_iterator(SAMPLE_CONTEST_DIR))
        EXPECT_EQ(std::string::npos, e.path().filename().string().find(".tmp")) << e.path();
}

TEST_F(EdiTest, NoLogWritesNothing)
{
    // With an empty log the old EDI file is removed and none is written, yet the call returns 1.
    TempWorkDir::put(SAMPLE_CONTEST_DIR + "OLD-CAA.EDI", "old\r\n");
    EXPECT_EQ(1, do_edi_file());
    EXPECT_TRUE(edi_names().empty());
}

// QSO lines with the score set as the points left it: the numbered example
// of a new locator, and a contest without numbers or exchange whose stored
// fields carry filling blanks.
TEST_F(EdiTest, QsoLinesAsWritten)
{
    // number_band and qso_message decide which number and exchange fields appear, and marks L, M
    // and D give the N flags for locator, exchange and country. NUMBER_NONE leaves both numbers
    // empty, and with qso_message 0 the exchange is empty too, though XY was logged. "JO50  " is
    // trimmed, and mode -1 gives code 0.
    struct {
        int16_t number_band, qso_message;
        const char *loc, *rx_no, *msg;
        int mode;
        char l_mark, m_mark, d_mark;
        const char *line;
    } cases[] = {
        {NUMBER_COMMON, 0, "JO50XW", "015 ", "", SSB, 'L', ' ', ' ',
         "240906;1432;DL1AA;1;59;0012;59;015;;JO50XW;512;;N;;"},
        {NUMBER_NONE, 0, "JO50", "7  ", "XY", CW, ' ', ' ', ' ', "240906;1432;DL1AA;2;59;;59;;;JO50;512;;;;"},
        {NUMBER_SEPARATE, 1, "JO50  ", "0007", "XY", -1, ' ', 'M', 'D',
         "240906;1432;DL1AA;0;59;0012;59;0007;XY;JO50;512;N;;N;"},
        // "Max 9999" stores the number blank-filled: the EDI field is digits alone.
        {NUMBER_COMMON, 0, "JO50XW", " 007", "", SSB, ' ', ' ', ' ',
         "240906;1432;DL1AA;1;59;0012;59;007;;JO50XW;512;;;;"},
    };
    for (const auto &c : cases) {
        loggen_clear();
        my.qso_count = 0;
        contest.qso_number_band = c.number_band;
        contest.qso_message = c.qso_message;
        const int s = add("20240906", "1432", "DL1AA", c.loc, B144, c.mode, c.msg, -1, ' ', c.rx_no);
        QsoRecord &q = *loggen[s];
        // Received report set, so every line shows 59 twice.
        std::strcpy(q.rxRst, "59 ");
        // Where numbers are written, 12 appears as "0012".
        q.txNo = 12;
        // Points set here are copied into the record as 512, since calc_points is not run.
        q.points = 512;
        q.lMark = c.l_mark;
        q.mMark = c.m_mark;
        q.dMark = c.d_mark;
        ASSERT_EQ(1, points_start_end(11));
        // Band counts set by hand make QSO 0 the ODX, so the file is written without calc_points.
        point->bands[B144].qsoCount = 1;
        point->bands[B144].odxQso = 0;
        ASSERT_EQ(1, do_edi_file());
        const auto lines = edi_lines("XYZP-CIF.EDI");
        ASSERT_GE(lines.size(), 3u);
        // The record line sits between the count line and the END line.
        EXPECT_EQ("[QSORecords;1]", lines[lines.size() - 3]) << c.line;
        EXPECT_EQ(c.line, lines[lines.size() - 2]);
        // In CODXC the locator is trimmed, as it is in the record.
        EXPECT_EQ("CODXC=DL1AA;" + trim_right_text(c.loc) + ";0",
                  *std::find_if(lines.begin(), lines.end(), [](const std::string &l) { return l.rfind("CODXC=", 0) == 0; }));
    }
}

} // namespace
