// Band, mode and propagation tables: the band file, BANDINFO.TXT, look-ups,
// the frequency rule and stepping.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "model/qso.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// These are the exact bytes bmp_init writes when the band file is missing or refused, with CRLF
// line ends. The six lines are band names, MHz values, EDI texts, EDI codes, modes and
// propagations. The four band lines end with ';' and the mode and propagation lines do not.
const char *const kDefaultFile =
    "50M;144M;432M;1.3G;2.3G;3.4G;5.7G;10G;24G;\r\n"
    "50;144;432;1296;2320;3400;5668;10368;24048;\r\n"
    "50 MHz;144 MHz;432 MHz;1,3 GHz;2,3 GHz;3,4 GHz;5,7 GHz;10 GHz;24 GHz;\r\n"
    "A;C;E;G;H;I;J;K;L;\r\n"
    "SSB;CW;FM;AM;RTTY;SSTV;ATV;????;MGM\r\n"
    "TR;AUR;AUE;ES;MS;BS;F2;ION;FAI;TEP;EME;SAT\r\n";

// Each test gets a fresh temporary directory holding INTERNAL and CONFIG, made current. The band
// tables, settings, configuration records and the log are cleared both before and after the test,
// so no global state carries over between tests.
class Bands : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_ = fs::current_path();
        dir_ = unique_temp_dir("dorven_bands");
        fs::create_directories(dir_ / "INTERNAL");
        fs::create_directories(dir_ / "CONFIG");
        fs::current_path(dir_);
        bmp_reset();
        settings_reset();
        config_records_reset();
        loggen_clear();
    }
    void TearDown() override
    {
        bmp_reset();
        loggen_clear();
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    // The file is written in binary and truncated, so its line ends are exactly the ones given;
    // get reads the whole file back byte for byte.
    void put(const fs::path &p, const std::string &text)
    {
        std::ofstream out(dir_ / p, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::string get(const fs::path &p)
    {
        std::ifstream in(dir_ / p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The shipped band information file.
    void install_bandinfo()
    {
        // Copies the shipped BANDINFO.TXT from the source tree; overwriting lets a test replace a
        // file it wrote itself earlier.
        fs::copy_file(std::string(DORVEN_SOURCE_DIR) + "/data/INTERNAL/BANDINFO.TXT",
                      dir_ / "INTERNAL" / "BANDINFO.TXT", fs::copy_options::overwrite_existing);
    }
    // Counts the entries of a table by raising the index until bmp_text returns null. This relies
    // on bmp_text giving null past the end, which the first test checks for indexes 9 and 19.
    static int count(int kind)
    {
        int n = 0;
        while (bmp_text(kind, n))
            ++n;
        return n;
    }
    fs::path old_, dir_;
};

TEST_F(Bands, MissingBandFileIsWrittenWithTheDefaults)
{
    // With no file present, the defaults are written to the directory given, under the name
    // DORVEN.PMB when the configuration name is empty. An index past the table or a negative one
    // gives null text and 0 MHz.
    EXPECT_EQ(1, bmp_init("", "INTERNAL\\"));
    EXPECT_EQ(kDefaultFile, get("INTERNAL/DORVEN.PMB"));
    EXPECT_EQ(9, count(BMP_BAND));
    EXPECT_EQ(9, count(BMP_MODE));
    EXPECT_EQ(12, count(BMP_PROP));
    EXPECT_STREQ("144M", bmp_text(BMP_BAND, 1));
    EXPECT_STREQ("????", bmp_text(BMP_MODE, 7));
    EXPECT_STREQ("MGM", bmp_text(BMP_MODE, 8));
    EXPECT_STREQ("SAT", bmp_text(BMP_PROP, 11));
    EXPECT_EQ(5668, mhz_of_band(6));
    EXPECT_STREQ("1,3 GHz", edi_band_text[3]);
    EXPECT_EQ('L', edi_band_code[8]);
    EXPECT_EQ(nullptr, bmp_text(BMP_BAND, 9));
    EXPECT_EQ(nullptr, bmp_text(BMP_BAND, 19));
    EXPECT_EQ(0, mhz_of_band(19));
    EXPECT_EQ(0, mhz_of_band(-1));
}

TEST_F(Bands, ConfigurationDirectoryUsesTheConfigurationName)
{
    // A non-empty configuration name names the band file, and no DORVEN.PMB is made beside it.
    bmp_init("TEST", "CONFIG\\");
    EXPECT_TRUE(fs::exists(dir_ / "CONFIG" / "TEST.PMB"));
    EXPECT_FALSE(fs::exists(dir_ / "CONFIG" / "DORVEN.PMB"));
}

TEST_F(Bands, SeventhDataLineReplacesTheFileByTheDefaults)
{
    // A seventh data line makes the whole file unusable: bmp_init replaces it with the defaults
    // rather than reading its first six lines.
    put("INTERNAL/DORVEN.PMB", "144M;\n144;\n144 MHz;\nC;\nCW;\nTR;\nEXTRA;\n");
    bmp_init("", "INTERNAL\\");
    EXPECT_EQ(kDefaultFile, get("INTERNAL/DORVEN.PMB"));
    EXPECT_EQ(9, count(BMP_BAND));
}

TEST_F(Bands, BandFileOkOnlyWhenInitTakesItAsItIs)
{
    struct Case {
        const char *text;  // null: no file
        bool ok;
    };
    // A file is good only with exactly six data lines, which may be preceded by '*' comment lines.
    // Five lines, seven lines or no file at all are refused.
    const Case cases[] = {
        {nullptr, false},
        {"144M;\n144;\n144 MHz;\nC;\nCW;\nTR;\n", true},
        {"* comment\n144M;\n144;\n144 MHz;\nC;\nCW;\nTR;\n", true},
        {"144M;\n144;\n144 MHz;\nC;\nCW;\n", false},
        {"144M;\n144;\n144 MHz;\nC;\nCW;\nTR;\nEXTRA;\n", false},
    };
    for (const Case &c : cases) {
        fs::remove(dir_ / "INTERNAL" / "DORVEN.PMB");
        if (c.text)
            put("INTERNAL/DORVEN.PMB", c.text);
        EXPECT_EQ(c.ok, bmp_file_ok("", "INTERNAL\\")) << (c.text ? c.text : "no file");
        // bmp_file_ok says whether bmp_init leaves the file as it is.
        const std::string before = get("INTERNAL/DORVEN.PMB");
        bmp_init("", "INTERNAL\\");
        // The && c.text makes the no-file case count as changed even if bmp_init leaves the new
        // default file untouched afterwards.
        EXPECT_EQ(c.ok, before == get("INTERNAL/DORVEN.PMB") && c.text) << (c.text ? c.text : "no file");
    }
}

TEST_F(Bands, CommentLinesFirstAreReadAndKept)
{
    // The '*' lines before the data are skipped and the file is left byte for byte, including its
    // LF line ends. Each column of the six lines describes one band, mode or propagation slot.
    const std::string text = "* my bands\n* second comment\n144M;432M;\n144;432;\n144 MHz;432 MHz;\nC;E;\nCW;SSB;\nTR;MS;\n";
    put("INTERNAL/DORVEN.PMB", text);
    bmp_init("", "INTERNAL\\");
    EXPECT_EQ(text, get("INTERNAL/DORVEN.PMB"));  // not rewritten
    EXPECT_EQ(2, count(BMP_BAND));
    EXPECT_STREQ("432M", bmp_text(BMP_BAND, 1));
    EXPECT_EQ(432, mhz_of_band(1));
    EXPECT_STREQ("432 MHz", edi_band_text[1]);
    EXPECT_EQ('E', edi_band_code[1]);
    EXPECT_STREQ("SSB", bmp_text(BMP_MODE, 1));
    EXPECT_STREQ("MS", bmp_text(BMP_PROP, 1));
}

TEST_F(Bands, ListRuleSkipsRepeatsCutsNamesAndTranslatesOldPropagations)
{
    // "SSTV1" is cut to four characters, which makes it a repeat of "SSTV", and the repeated "SSB"
    // is dropped too, so the mode list is SSB, CW, SSTV. The old propagation names T, A and AE are
    // stored as TR, AUR and AUE.
    put("INTERNAL/DORVEN.PMB", "144M;\n144;\n144 MHz;\nC;\nSSB;CW;SSB;SSTV;SSTV1;\nT;A;AE;\n");
    bmp_init("", "INTERNAL\\");
    EXPECT_EQ(3, count(BMP_MODE));
    EXPECT_STREQ("SSTV", bmp_text(BMP_MODE, 2));
    EXPECT_EQ(3, count(BMP_PROP));
    EXPECT_STREQ("TR", bmp_text(BMP_PROP, 0));
    EXPECT_STREQ("AUR", bmp_text(BMP_PROP, 1));
    EXPECT_STREQ("AUE", bmp_text(BMP_PROP, 2));
}

TEST_F(Bands, ChangeProp)
{
    // Only the old short names are mapped to new ones; a name that is already current, or any
    // other name, comes back unchanged.
    EXPECT_STREQ("AUR", change_prop("A"));
    EXPECT_STREQ("AUE", change_prop("AE"));
    EXPECT_STREQ("TR", change_prop("T"));
    EXPECT_STREQ("MS", change_prop("MS"));
    EXPECT_STREQ("AUR", change_prop("AUR"));
}

TEST_F(Bands, NameLookup)
{
    bmp_init("", "INTERNAL\\");
    // Trailing spaces are ignored. A leading space is refused for a mode but accepted for a band.
    // Names are cut to four characters and compared case-sensitively, so "SSTV1" finds SSTV at
    // slot 5. A null name or a kind other than the three tables gives -1.
    EXPECT_EQ(1, bmp_number(BMP_MODE, "CW "));
    EXPECT_EQ(1, bmp_number(BMP_MODE, "CW"));
    EXPECT_EQ(-1, bmp_number(BMP_MODE, " CW"));
    EXPECT_EQ(1, bmp_number(BMP_BAND, " 144M"));
    EXPECT_EQ(1, bmp_number(BMP_BAND, "144MHZ"));  // cut to 4 characters
    EXPECT_EQ(-1, bmp_number(BMP_BAND, "144m"));   // case matters
    EXPECT_EQ(5, bmp_number(BMP_MODE, "SSTV1"));
    EXPECT_EQ(0, bmp_number(BMP_PROP, "TR  "));
    EXPECT_EQ(-1, bmp_number(BMP_PROP, "RS"));
    EXPECT_EQ(-1, bmp_number(BMP_MODE, nullptr));
    EXPECT_EQ(-1, bmp_number(3, "CW"));
}

TEST_F(Bands, BandOfFrequency)
{
    bmp_init("", "INTERNAL\\");
    // With the first argument 1, the result is the slot whose MHz value, plus or minus a tenth in
    // integer division, covers the frequency, or -1 if none does. For 144, 144 / 10 = 14 gives a
    // range of 130 to 158, so 159 misses. For 432 the range is 389 to 475.
    EXPECT_EQ(1, band_of_fq(1, 145));
    EXPECT_EQ(1, band_of_fq(1, 130));
    EXPECT_EQ(1, band_of_fq(1, 158));
    EXPECT_EQ(-1, band_of_fq(1, 159));
    EXPECT_EQ(2, band_of_fq(1, 389));
    EXPECT_EQ(2, band_of_fq(1, 475));
    EXPECT_EQ(3, band_of_fq(1, 1300));
    EXPECT_EQ(-1, band_of_fq(1, 28));
    EXPECT_EQ(7, band_of_fq(1, 10000));
    EXPECT_EQ(0, band_of_fq(0, 28));
}

TEST_F(Bands, BandOfFrequencyAtTheLimitsOfTheMhzValues)
{
    // The tenth added to or taken from the largest and smallest MHz values
    // must not overflow (the sanitizer build stops on it).
    put("INTERNAL/DORVEN.PMB", "LOW;HIGH;\n-2147483648;2147483647;\nlow;high;\nA;B;\nCW;\nTR;\n");
    bmp_init("", "INTERNAL\\");
    // For the largest value, 2147483647 / 10 = 214748364, so the lower edge is 1932735283 and one
    // less misses. The upper edge itself is still covered, so adding the tenth must not be allowed
    // to overflow.
    EXPECT_EQ(-2147483647 - 1, mhz_of_band(0));
    EXPECT_EQ(2147483647, mhz_of_band(1));
    EXPECT_EQ(1, band_of_fq(1, 2147483647));
    EXPECT_EQ(1, band_of_fq(1, 1932735283));   // 2147483647 - 214748364
    EXPECT_EQ(-1, band_of_fq(1, 1932735282));
    EXPECT_EQ(-1, band_of_fq(1, -2147483647 - 1));  // a negative band covers nothing
    EXPECT_EQ(-1, band_of_fq(1, 0));
}

TEST_F(Bands, BandOfFrequencyFlags)
{
    bmp_init("", "INTERNAL\\");
    // With the first argument 0 the result is a set of flags for the band covering the frequency.
    // The expected values fit 1 for used in the log, 2 for in the contest and 4 for the band of
    // the current QSO. A band that is none of these gives 0.
    EXPECT_EQ(0, band_of_fq(0, 145));
    contest.band[1].used_in_log = 1;
    EXPECT_EQ(1, band_of_fq(0, 145));
    contest.band[1].in_contest = 2;
    EXPECT_EQ(3, band_of_fq(0, 145));
    // Makes record 0 the current QSO so that its band counts as the current one.
    loggen[0] = std::make_unique<QsoRecord>();
    loggen[0]->band = 1;
    my.qso_current = 0;
    EXPECT_EQ(7, band_of_fq(0, 145));
    loggen[0]->band = 2;
    EXPECT_EQ(3, band_of_fq(0, 145));
    EXPECT_EQ(4, band_of_fq(0, 432));
}

TEST_F(Bands, NextEnabledSlot)
{
    // With the second argument 1, the result is the next enabled slot after the given one,
    // wrapping from the last back to the first. Starting from -1 begins the search at slot 0, and
    // a disabled start slot is stepped past like any other. When only one band is enabled it
    // returns itself, and a slot beyond the table gives -1.
    bmp_init("", "INTERNAL\\");
    contest.band[1].used_in_log = 1;
    contest.band[3].used_in_log = 1;
    contest.band[7].used_in_log = 1;
    EXPECT_EQ(3, bmp_select(BMP_BAND, 1, 1));
    EXPECT_EQ(7, bmp_select(BMP_BAND, 1, 3));
    EXPECT_EQ(1, bmp_select(BMP_BAND, 1, 7));   // from the last back to the first
    EXPECT_EQ(1, bmp_select(BMP_BAND, 1, -1));  // from before slot 0
    EXPECT_EQ(3, bmp_select(BMP_BAND, 1, 2));   // from a slot that is not enabled
    contest.band[3].used_in_log = 0;
    contest.band[7].used_in_log = 0;
    EXPECT_EQ(1, bmp_select(BMP_BAND, 1, 1));   // the only enabled band
    EXPECT_EQ(-1, bmp_select(BMP_BAND, 1, 19));
    contest.mode_used[0] = 1;
    contest.mode_used[1] = 1;
    contest.mode_used[10] = 1;                  // beyond the mode table: never offered
    // Mode slot 10 lies past the nine modes, so stepping from slot 1 wraps to slot 0 instead of
    // reaching slot 10.
    EXPECT_EQ(0, bmp_select(BMP_MODE, 1, 1));
    contest.prop_used[4] = 1;
    EXPECT_EQ(4, bmp_select(BMP_PROP, 1, 0));
}

TEST_F(Bands, NoEnabledSlotGivesNoChange)
{
    bmp_init("", "INTERNAL\\");
    // With no band enabled, a start of -1 gives -1 and a real slot is returned unchanged.
    EXPECT_EQ(-1, bmp_select(BMP_BAND, 1, -1));
    EXPECT_EQ(2, bmp_select(BMP_BAND, 1, 2));
    // The menu needs at least two enabled slots.
    contest.band[1].used_in_log = 1;
    EXPECT_EQ(-1, bmp_select(BMP_BAND, 0, 1));
}

TEST_F(Bands, WrittenFileReadsBack)
{
    // The mode and propagation lines here lack the trailing ';'. bmp_set_file returns 0 when the
    // target directory is missing. Otherwise it writes the current tables with CRLF ends and a ';'
    // after every entry. bmp_clear empties the tables, and reading the written file back restores
    // them.
    put("INTERNAL/DORVEN.PMB", "144M;432M;\n144;432;\n144 MHz;432 MHz;\nC;E;\nCW;SSB\nTR;MS\n");
    bmp_init("", "INTERNAL\\");
    EXPECT_EQ(0, bmp_set_file("", "NOWHERE\\"));  // the directory does not exist
    fs::create_directories(dir_ / "C1");
    EXPECT_EQ(1, bmp_set_file("", "C1\\"));
    EXPECT_EQ("144M;432M;\r\n144;432;\r\n144 MHz;432 MHz;\r\nC;E;\r\nCW;SSB;\r\nTR;MS;\r\n", get("C1/DORVEN.PMB"));
    bmp_clear();
    EXPECT_EQ(nullptr, bmp_text(BMP_BAND, 0));
    bmp_init("", "C1\\");
    EXPECT_STREQ("432M", bmp_text(BMP_BAND, 1));
    EXPECT_STREQ("SSB", bmp_text(BMP_MODE, 1));
}

TEST_F(Bands, NineteenBandsWithLongEdiTextsStayReadable)
{
    install_bandinfo();
    // 15 bands from BANDINFO.TXT and 4 more: the EDI text line is longer
    // than 149 characters.
    std::string names, mhz, texts, codes;
    // There are 19 bands in all, four more than BANDINFO.TXT lists, and their EDI text line
    // exceeds 149 characters. The names, texts and codes must survive both the first reading and a
    // write followed by a second reading.
    const char *const n[19] = {"50M", "70M", "144M", "432M", "1.3G", "2.3G", "3.4G", "5.7G", "10G", "24G",
                               "47G", "76G", "122G", "134G", "241G", "X1", "X2", "X3", "X4"};
    for (int i = 0; i < 19; ++i) {
        names += std::string(n[i]) + ";";
        mhz += std::to_string(100 + i) + ";";
        texts += std::string("Band ") + n[i] + " text;";
        codes += std::string(1, static_cast<char>('A' + i)) + ";";
    }
    ASSERT_GT(texts.size(), 149u);
    put("INTERNAL/DORVEN.PMB", names + "\n" + mhz + "\n" + texts + "\n" + codes + "\nCW;\nTR;\n");
    bmp_init("", "INTERNAL\\");
    EXPECT_EQ(19, count(BMP_BAND));
    EXPECT_STREQ("Band X4 text", edi_band_text[18]);
    fs::create_directories(dir_ / "C2");
    bmp_set_file("", "C2\\");
    bmp_init("", "C2\\");
    EXPECT_EQ(19, count(BMP_BAND));
    EXPECT_STREQ("Band X4 text", edi_band_text[18]);
}

TEST_F(Bands, EdiDataFromBandInformationWhenTheLinesAreShort)
{
    install_bandinfo();
    // The EDI text line holds one entry for three bands. The expected texts and codes are then
    // those BANDINFO.TXT gives for 144M and 47G. The unknown band X gets an empty text, and the
    // two-letter code CC, which alone is fatal, does not stop the reading.
    put("INTERNAL/DORVEN.PMB", "144M;47G;X;\n144;47088;1;\n144 MHz;\nCC;E;F;\nCW;\nTR;\n");
    bmp_init("", "INTERNAL\\");
    EXPECT_STREQ("144 MHz", edi_band_text[0]);
    EXPECT_STREQ("47 GHz", edi_band_text[1]);
    EXPECT_STREQ("", edi_band_text[2]);  // a band the list does not know
    EXPECT_EQ('C', edi_band_code[0]);
    EXPECT_EQ('M', edi_band_code[1]);
}

TEST_F(Bands, BandInformationList)
{
    // cbc_read alternates between two results. A call with nothing loaded reads the file and
    // returns the list, or null when there is no file. The call after a successful load releases
    // the list and returns null.
    EXPECT_EQ(nullptr, cbc_read());  // no file
    install_bandinfo();
    const BandInfoList *list = cbc_read();
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(15u, list->name.size());
    EXPECT_EQ("50M", list->name.front());
    EXPECT_EQ("241G", list->name.back());
    EXPECT_EQ("241920", list->mhz.back());
    EXPECT_EQ("241 GHz", list->edi_text.back());
    EXPECT_EQ('Q', list->edi_code.back());
    EXPECT_EQ(nullptr, cbc_read());  // released
    EXPECT_NE(nullptr, cbc_read());  // loaded again
    // This last call releases the list loaded just before, so nothing stays loaded into the next
    // test.
    cbc_read();
}

TEST_F(Bands, BandInformationLinesWithFewFieldsAreSkippedAndOnlyHundredKept)
{
    // Lines with fewer than four fields, '*' comments and MODE= lines are not bands. Of the 120
    // good lines that follow, only the first 100 are kept. "432M" comes first because the
    // three-field 144M line was dropped.
    std::string text = "* comment\n144M;144;144 MHz\n432M;432;432 MHz;E\nMODE=CW;\n";
    for (int i = 0; i < 120; ++i)
        text += std::to_string(i) + "X;1;t;Z;\n";
    put("INTERNAL/BANDINFO.TXT", text);
    const BandInfoList *list = cbc_read();
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(100u, list->name.size());
    EXPECT_EQ("432M", list->name[0]);
    EXPECT_EQ('E', list->edi_code[0]);
    // Releases the list before the next read; a file without any band line then gives null.
    cbc_read();
    put("INTERNAL/BANDINFO.TXT", "* only comments\nMODE=CW;\n");
    EXPECT_EQ(nullptr, cbc_read());
}

TEST_F(Bands, ModeAndPropagationListsFromBandInformation)
{
    // new_mode_prop gives 0 without a file. The results fit the number of lists it replaced: 2
    // with the shipped file, whose propagation list adds RS as slot 12, and 1 when only MODE= is
    // given. An empty PROP= list fails and keeps the 13 propagations.
    bmp_init("", "INTERNAL\\");
    EXPECT_EQ(0, new_mode_prop());  // no file
    install_bandinfo();
    EXPECT_EQ(2, new_mode_prop());
    EXPECT_STREQ("MGM", bmp_text(BMP_MODE, 7));
    EXPECT_STREQ("RS", bmp_text(BMP_PROP, 12));
    put("INTERNAL/BANDINFO.TXT", "MODE=CW;SSB;\n");
    EXPECT_EQ(1, new_mode_prop());
    EXPECT_EQ(2, count(BMP_MODE));
    EXPECT_EQ(13, count(BMP_PROP));
    // A list that fails leaves the table as it was.
    put("INTERNAL/BANDINFO.TXT", "PROP=;\n");
    EXPECT_EQ(0, new_mode_prop());
    EXPECT_EQ(13, count(BMP_PROP));
}

// Counts the hook's calls by their argument, index 1 for nonzero and index 0 for zero. conf_ok
// returns 0, which bmp_init accepts; conf_fails returns -1, which ends the program.
int conf_calls[2];
int conf_ok(int on)
{
    ++conf_calls[on ? 1 : 0];
    return 0;
}
int conf_fails(int) { return -1; }

TEST_F(Bands, ConfigurationMenusFollowTheTables)
{
    conf_calls[0] = conf_calls[1] = 0;
    // bmp_conf_setup is called once with a nonzero argument by bmp_init and once with zero by
    // bmp_clear.
    bmp_conf_setup = conf_ok;
    bmp_init("", "INTERNAL\\");
    EXPECT_EQ(1, conf_calls[1]);
    bmp_clear();
    EXPECT_EQ(1, conf_calls[0]);
}

using BandsDeath = Bands;

TEST_F(BandsDeath, BrokenListsEndTheProgram)
{
    struct Case {
        const char *file, *message;
    };
    std::string twenty;
    for (int i = 0; i < 20; ++i)
        twenty += "B" + std::to_string(i) + ";";
    // Each broken file ends the program with exit code 99 and a message naming the list at fault.
    // The faults are an empty band entry, an empty mode or propagation list, fewer MHz or EDI
    // texts than bands, and a two-letter EDI code.
    const Case cases[] = {
        {";;\n1;\nT;\nC;\nCW;\nTR;\n", "Error Init band info in D_BMPSEL at"},
        {"144M;\n144;\nT;\nC;\n;\nTR;\n", "Error Init mode info in D_BMPSEL at"},
        {"144M;\n144;\nT;\nC;\nCW;\n;\n", "Error Init prop info in D_BMPSEL at"},
        {"144M;432M;\n144;\nT;U;\nC;E;\nCW;\nTR;\n", "Error Init MHz info in D_BMPSEL at"},
        {"144M;432M;\n144;432;\nT;\nC;E;\nCW;\nTR;\n", "Error Init EDI text info in D_BMPSEL at"},
        {"144M;\n144;\nT;\nCC;\nCW;\nTR;\n", "Error Init EDI code info in D_BMPSEL at"},
    };
    for (const Case &c : cases) {
        put("INTERNAL/DORVEN.PMB", c.file);
        EXPECT_EXIT(bmp_init("", "INTERNAL\\"), ::testing::ExitedWithCode(99), c.message) << c.file;
    }
    // Twenty bands are one more than the nineteen the earlier test reads without trouble.
    put("INTERNAL/DORVEN.PMB", twenty + "\n1;\nT;\nC;\nCW;\nTR;\n");
    EXPECT_EXIT(bmp_init("", "INTERNAL\\"), ::testing::ExitedWithCode(99), "Error Init band info in D_BMPSEL");
    put("INTERNAL/DORVEN.PMB", "144M;\n144;\nT;\nC;\nCW;\nTR;\n");
    bmp_conf_setup = conf_fails;
    EXPECT_EXIT(bmp_init("", "INTERNAL\\"), ::testing::ExitedWithCode(99), "Error Init conf info in D_BMPSEL");
}

// The shipped band information and contest band files name the bands as
// REG1TEST writes them in PBand: with a decimal comma ("1,3 GHz").
TEST(ShippedBandFiles, EdiBandTextsUseTheDecimalComma)
{
    // Checks data/INTERNAL/BANDINFO.TXT and every .PMB file in data/CONFIG, which must number at
    // least four. Each file must contain the comma forms and none of the dotted ones.
    const fs::path data = fs::path(DORVEN_SOURCE_DIR) / "data";
    std::vector<fs::path> files = {data / "INTERNAL" / "BANDINFO.TXT"};
    for (const auto &e : fs::directory_iterator(data / "CONFIG"))
        if (e.path().extension() == ".PMB")
            files.push_back(e.path());
    ASSERT_GE(files.size(), 4u);
    for (const auto &f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (const char *band : {"1,3 GHz", "2,3 GHz", "3,4 GHz", "5,7 GHz"})
            EXPECT_NE(std::string::npos, s.find(band)) << f << " " << band;
        for (const char *band : {"1.3 GHz", "2.3 GHz", "3.4 GHz", "5.7 GHz"})
            EXPECT_EQ(std::string::npos, s.find(band)) << f << " " << band;
    }
}

} // namespace
