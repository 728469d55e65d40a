// ADIF and HTML export: a small contest written as its ADIF file, joined with
// another contest of the year into the year file, its report pages, the
// year-log page and the index page, each compared line by line with the
// written formats; both ADIF files read back by a strict ADIF reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "geo/datetime.h"
#include "model/qso.h"
#include "platform/fs.h"
#include "scoring/edi.h"
#include "scoring/export.h"
#include "tests/scoring/scoring_fixture.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/crlf_lines.h"
#include "tests/support/temp_dir.h"

namespace {

// Band slots as indices into contest.band, station.band_info and a record's band field; SetUp
// marks B50 as outside the contest and gives no station text to it.
constexpr int B50 = 0, B144 = 1, B432 = 2;


// One QSO of the fixture contest.
struct QsoSpec {
    // "HHMM" string, which getsecs turns into the QSO time together with the date passed to
    // log_qsos.
    const char *time;
    const char *call;
    const char *txRst;
    // Sent serial number; it is written as STX only when the contest numbers its QSOs.
    int txNo;
    const char *rxRst;
    // Received number as stored, up to four characters and possibly blank-filled; log_qsos pads it
    // to 4.
    const char *rxNo;
    const char *loc;
    // Indices, with -1 meaning unknown. Mode 0 is written as SSB and 1 as CW; prop 0 as TR, 3 as
    // ES and 4 as MS.
    int band, mode, prop;
    // Mark of the QSO. The fixture uses ' ', 'D', 'H', 'T', '-' and 'C', and each one leads to a
    // different record in the expected ADIF.
    char qMark;
    // Empty string means no remark; otherwise it becomes the record's COMMENT in place of the
    // contest name.
    const char *remark;
};

// ---- A strict ADIF reader: every length must match its data, the header
// ---- ends with one <EOH>, every record with <EOR>, nothing else between tags.
struct AdifFile {
    std::string error;  // empty when the text is sound ADIF
    // Fields read before <EOH>, keyed by the upper-cased tag name.
    std::map<std::string, std::string> header;
    // One map per <EOR>-closed record; a field name may appear only once per record.
    std::vector<std::map<std::string, std::string>> records;
};

// Scans the tags left to right and stops at the first fault, setting error. Fields collected up to
// that point stay in the result, so callers check error before looking at them. Tag names are
// upper-cased, which makes <eoh> and <EOH> the same tag.
AdifFile read_adif(const std::string &text)
{
    AdifFile f;
    std::size_t i = 0;
    // Text that does not open with '<' is free header text; it is skipped up to the first tag.
    if (text.empty() || text[0] != '<') {
        i = text.find('<');  // free header text up to the first tag
        if (i == std::string::npos) {
            f.error = "no tags";
            return f;
        }
    }
    // A header exists only when free text comes first. A file that opens directly with a tag has
    // none, so any <EOH> in it fails as misplaced, and so does every <EOR>.
    bool in_header = text[0] != '<';
    int eoh = 0;
    std::map<std::string, std::string> rec;
    while (i < text.size()) {
        const char c = text[i];
        // Only blanks, CR and LF may sit between tags; a tab or any other character is stray text.
        if (c == ' ' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '<') {
            f.error = "stray text at " + std::to_string(i) + ": " + text.substr(i, 20);
            return f;
        }
        const std::size_t close = text.find('>', i);
        if (close == std::string::npos) {
            f.error = "unclosed tag";
            return f;
        }
        std::string tag = text.substr(i + 1, close - i - 1);
        for (char &t : tag)
            t = static_cast<char>(std::toupper(static_cast<unsigned char>(t)));
        i = close + 1;
        if (tag == "EOH") {
            // The first <EOH> clears in_header, so a second one is caught by the !in_header test.
            if (!in_header || ++eoh > 1) {
                f.error = "misplaced <EOH>";
                return f;
            }
            in_header = false;
            continue;
        }
        if (tag == "EOR") {
            // A record may only close after the header has ended and once it holds at least one
            // field.
            if (in_header || eoh == 0 || rec.empty()) {
                f.error = "misplaced <EOR>";
                return f;
            }
            f.records.push_back(rec);
            rec.clear();
            continue;
        }
        const std::size_t colon = tag.find(':');
        // A field tag needs NAME:LENGTH; a colon at position 0 means the name is empty.
        if (colon == std::string::npos || colon == 0) {
            f.error = "tag without length: " + tag;
            return f;
        }
        const std::string name = tag.substr(0, colon);
        std::string len_text = tag.substr(colon + 1);
        // An optional type after a second colon, as in "QSO_DATE:8:D", is dropped before the
        // length is parsed.
        if (const std::size_t type = len_text.find(':'); type != std::string::npos)
            len_text.resize(type);
        if (len_text.empty() || !std::all_of(len_text.begin(), len_text.end(), ::isdigit)) {
            f.error = "bad length in " + tag;
            return f;
        }
        // The data starts right after '>' and is exactly len characters long; <CALL:0> yields an
        // empty value.
        const std::size_t len = std::stoul(len_text);
        if (i + len > text.size()) {
            f.error = "data of " + name + " runs past the end";
            return f;
        }
        const std::string data = text.substr(i, len);
        // A length that is too long pulls in the next tag or line. For example,
        // "<CALL:5>SM6X<EOR>" takes "SM6X<" and fails here.
        if (data.find('<') != std::string::npos || data.find('\n') != std::string::npos) {
            f.error = "length of " + name + " does not match its data";
            return f;
        }
        // Only printable 7-bit characters (blank through '~') are accepted, so a byte above 0x7E
        // is rejected.
        if (!std::all_of(data.begin(), data.end(), [](char ch) { return ch >= ' ' && ch <= '~'; })) {
            f.error = "data of " + name + " is not 7-bit text";
            return f;
        }
        i += len;
        // After the data, the next character must start a tag or a line. "<CALL:3>SM6X" leaves the
        // "X" behind and fails; a blank there fails too.
        if (i < text.size() && text[i] != '<' && text[i] != '\r' && text[i] != '\n') {
            f.error = "length of " + name + " is shorter than its data";
            return f;
        }
        // Fields before <EOH> go to the header, later ones to the record still open.
        auto &target = in_header ? f.header : rec;
        if (target.count(name)) {
            f.error = "field twice: " + name;
            return f;
        }
        target[name] = data;
    }
    // Exactly one <EOH> is required, and the last record must be closed.
    if (eoh != 1)
        f.error = "no <EOH>";
    else if (!rec.empty())
        f.error = "record without <EOR>";
    return f;
}

// Compares a file written with CR LF line ends with the expected lines (LF).
void expect_file_lines(const std::string &path, const std::string &expected)
{
    // Reads the written file from the temporary work directory; an empty result is taken to mean
    // the file was not written.
    const std::string got = TempWorkDir::get(path);
    ASSERT_FALSE(got.empty()) << path << " missing";
    const auto g = lines_of(got);
    // The expected text is written with LF and converted to CR LF, so both sides are split the
    // same way.
    const auto e = lines_of(fs_to_crlf(expected));
    for (std::size_t k = 0; k < std::max(g.size(), e.size()); ++k)
        EXPECT_EQ(k < e.size() ? e[k] : "<none>", k < g.size() ? g[k] : "<none>")
            << path << " line " << k + 1;
}

// Every expected ADIF file starts with this: one line of free header text, the version field and
// <EOH>.
const char *const ADI_HEADER =
    "Generated with Dorven 1.21L - Dorven contest logger\n"
    "<ADIF_VER:5>3.1.4\n"
    "<EOH>\n";
// Station fields repeated in every record; OWN_GRIDSQ and MY_GRIDSQUARE carry the same locator.
const char *const OWN = "<OPERATOR:6>SM5ABC<OWN_GRIDSQ:6>JO99AA<MY_GRIDSQUARE:6>JO99AA";
// Closing lines shared by every expected HTML page.
const char *const TAIL = "<P>DORVEN ver 1.21L - Dorven contest logger</P>\n</BODY>\n</HTML>\n";

// Sets up one station and a contest that the ADIF and HTML exports read from the shared globals
// (station, contest, logfile, my, loggen).
struct ExportTest : ScoringTest {
    void SetUp() override
    {
        ScoringTest::SetUp();
        // Creates the contest's log directory for 20240504 by putting an empty file into it.
        TempWorkDir::put("SM5ABC.LOG/20240504.LOG/.keep", "");
        sample_logfile(logfile, "TEST");
        std::strcpy(station.call, "SM5ABC");
        std::strcpy(station.locator, "JO99AA");
        std::strcpy(station.log_dir_name, "SM5ABC");
        // The '&' shows up unchanged in the ADIF COMMENT (length 14) and as &amp; in the HTML
        // pages.
        std::strcpy(contest.contest_name, "Test & Contest");
        contest.band[B50].in_contest = 0;
        // This text yields RIG and TX_PWR 100 for 144 MHz records. The 432 text has its power as
        // "50 W", which edi_power does not accept, so those records carry RIG without TX_PWR.
        std::strcpy(station.band_info[B144].text, "IC-275H,100W,17el");
        std::strcpy(station.band_info[B432].text, "FT-736 \x86,50 W,23el");
    }

    // Replaces the log with one record per spec at slots 0..n-1, each field padded to its stored
    // width. An empty record goes in slot n, and qso_count and qso_current are both set to n, so
    // no older QSO is selected.
    void log_qsos(const char *date, const std::vector<QsoSpec> &qsos)
    {
        loggen_clear();
        int s = 0;
        for (const QsoSpec &q : qsos) {
            auto r = std::make_unique<QsoRecord>();
            r->qsoIndex = static_cast<int16_t>(s);
            r->when = getsecs(date, q.time);
            pad(r->call, q.call, 14);
            pad(r->txRst, q.txRst, 3);
            r->txNo = static_cast<int16_t>(q.txNo);
            pad(r->rxRst, q.rxRst, 3);
            pad(r->rxNo, q.rxNo, 4);
            // The message field is left all blank.
            pad(r->msg, "", 6);
            pad(r->loc, q.loc, 6);
            r->band = static_cast<int16_t>(q.band);
            r->mode = static_cast<int16_t>(q.mode);
            r->prop = static_cast<int16_t>(q.prop);
            r->qMark = q.qMark;
            r->lMark = r->dMark = r->mMark = ' ';
            r->dxcc = -1;
            // A remark is stored padded to 30 blanks only when the spec gives one; an empty spec
            // keeps the record's default.
            if (q.remark[0]) {
                r->remark = q.remark;
                r->remark.resize(30, ' ');
            }
            // With no logged frequency or heading, FREQ falls back to the band's nominal MHz and
            // no ANT_AZ is written; single tests overwrite these afterwards.
            r->freq = r->qtf = NO_VALUE;
            loggen[s++] = std::move(r);
        }
        // The entry line is left empty and is not counted in qso_count.
        loggen[s] = std::make_unique<QsoRecord>();  // the entry line
        my.qso_count = static_cast<int16_t>(qsos.size());
        my.qso_current = my.qso_count;
    }

    // The fixture contest: two bands, common numbering, a duplicate, a heard,
    // a try, a band outside the contest, an incomplete QSO without mode and
    // propagation, and a remark with a Swedish letter.
    void log_fixture_contest()
    {
        // Seven QSOs give six ADIF records because the try QSO is dropped. The duplicate is still
        // written, and 'C' with unknown mode and propagation is written as not complete.
        log_qsos("20240504", {
            {"1000", "SM6XYZ", "599", 1, "599", "005", "JO67AB", B144, 0, 0, ' ', ""},
            {"1012", "OH1AA", "599", 2, "579", "012", "KP20LE", B432, 1, 0, ' ', "Stark signal \x84"},
            {"1020", "SM6XYZ", "599", 3, "599", "006", "JO67AB", B144, 0, 0, 'D', ""},
            {"1030", "LA1K", "599", 4, "HRD", "", "", B144, 0, 0, 'H', ""},
            {"1040", "DL1ABC", "599", 5, "TRY", "", "JO50AA", B144, 0, 0, 'T', ""},
            {"1050", "SM7AAA", "59", 6, "59", "001", "JO65AA", B50, 0, 4, '-', ""},
            {"1100", "SM3BBB", "599", 7, "599", "013", "JP92AA", B144, -1, -1, 'C', ""},
        });
    }
};

// Expected records of the fixture contest in log order. The 50 MHz record has no RIG line because
// that band has no station text, and its prop 4 is written as MS. The heard record carries no
// received report or numbers. The remark replaces the contest name in COMMENT, and its 8-bit byte
// appears as a plain letter.
const char *const CONTEST_ADI_RECORDS =
    "<QSO_DATE:8>20240504<TIME_ON:4>1000\n"
    "<CALL:6>SM6XYZ<GRIDSQUARE:6>JO67AB\n"
    "<RST_SENT:3>599<STX:1>1<RST_RCVD:3>599<SRX:3>005<QSO_COMPL:3>YES<QSO_COMPLETE:1>Y<SWL:1>N\n"
    "<FREQ:3>144<FREQ_RX:3>144<MODE:3>SSB<PROP_MODE:2>TR\n"
    "<OPERATOR:6>SM5ABC<OWN_GRIDSQ:6>JO99AA<MY_GRIDSQUARE:6>JO99AA<COMMENT:14>Test & Contest\n"
    "<RIG:17>IC-275H,100W,17el<TX_PWR:3>100\n"
    "<EOR>\n"
    "<QSO_DATE:8>20240504<TIME_ON:4>1012\n"
    "<CALL:5>OH1AA<GRIDSQUARE:6>KP20LE\n"
    "<RST_SENT:3>599<STX:1>2<RST_RCVD:3>579<SRX:3>012<QSO_COMPL:3>YES<QSO_COMPLETE:1>Y<SWL:1>N\n"
    "<FREQ:3>432<FREQ_RX:3>432<MODE:2>CW<PROP_MODE:2>TR\n"
    "<OPERATOR:6>SM5ABC<OWN_GRIDSQ:6>JO99AA<MY_GRIDSQUARE:6>JO99AA<COMMENT:14>Stark signal a\n"
    "<RIG:18>FT-736 a,50 W,23el\n"
    "<EOR>\n"
    "<QSO_DATE:8>20240504<TIME_ON:4>1020\n"
    "<CALL:6>SM6XYZ<GRIDSQUARE:6>JO67AB\n"
    "<RST_SENT:3>599<STX:1>3<RST_RCVD:3>599<SRX:3>006<QSO_COMPL:3>YES<QSO_COMPLETE:1>Y<SWL:1>N\n"
    "<FREQ:3>144<FREQ_RX:3>144<MODE:3>SSB<PROP_MODE:2>TR\n"
    "<OPERATOR:6>SM5ABC<OWN_GRIDSQ:6>JO99AA<MY_GRIDSQUARE:6>JO99AA<COMMENT:14>Test & Contest\n"
    "<RIG:17>IC-275H,100W,17el<TX_PWR:3>100\n"
    "<EOR>\n"
    "<QSO_DATE:8>20240504<TIME_ON:4>1030\n"
    "<CALL:4>LA1K\n"
    "<RST_SENT:3>599<QSO_COMPL:2>NO<QSO_COMPLETE:1>N<SWL:1>Y\n"
    "<FREQ:3>144<FREQ_RX:3>144<MODE:3>SSB<PROP_MODE:2>TR\n"
    "<OPERATOR:6>SM5ABC<OWN_GRIDSQ:6>JO99AA<MY_GRIDSQUARE:6>JO99AA<COMMENT:14>Test & Contest\n"
    "<RIG:17>IC-275H,100W,17el<TX_PWR:3>100\n"
    "<EOR>\n"
    "<QSO_DATE:8>20240504<TIME_ON:4>1050\n"
    "<CALL:6>SM7AAA<GRIDSQUARE:6>JO65AA\n"
    "<RST_SENT:2>59<STX:1>6<RST_RCVD:2>59<SRX:3>001<QSO_COMPL:3>YES<QSO_COMPLETE:1>Y<SWL:1>N\n"
    "<FREQ:2>50<FREQ_RX:2>50<MODE:3>SSB<PROP_MODE:2>MS\n"
    "<OPERATOR:6>SM5ABC<OWN_GRIDSQ:6>JO99AA<MY_GRIDSQUARE:6>JO99AA<COMMENT:14>Test & Contest\n"
    "<EOR>\n"
    "<QSO_DATE:8>20240504<TIME_ON:4>1100\n"
    "<CALL:6>SM3BBB<GRIDSQUARE:6>JP92AA\n"
    "<RST_SENT:3>599<STX:1>7<RST_RCVD:3>599<SRX:3>013<QSO_COMPL:2>NO<QSO_COMPLETE:1>N<SWL:1>N\n"
    "<FREQ:3>144<FREQ_RX:3>144<MODE:0><PROP_MODE:0>\n"
    "<OPERATOR:6>SM5ABC<OWN_GRIDSQ:6>JO99AA<MY_GRIDSQUARE:6>JO99AA<COMMENT:14>Test & Contest\n"
    "<RIG:17>IC-275H,100W,17el<TX_PWR:3>100\n"
    "<EOR>\n";

TEST_F(ExportTest, ContestAdifFileMatchesTheFormatAndReadsAsStrictAdif)
{
    log_fixture_contest();
    // do_adi_file returns 1 when the file was written and 0 when it was not.
    ASSERT_EQ(1, do_adi_file());
    const char *path = "SM5ABC.LOG/ADI-FILE/20240504.ADI";
    expect_file_lines(path, std::string(ADI_HEADER) + CONTEST_ADI_RECORDS);

    const AdifFile f = read_adif(TempWorkDir::get(path));
    ASSERT_EQ("", f.error);
    EXPECT_EQ("3.1.4", f.header.at("ADIF_VER"));
    // Record order follows the log with the try removed: 0 and 2 are the duplicate pair, 3 is the
    // heard station, 4 is the 50 MHz QSO and 5 is the incomplete one.
    ASSERT_EQ(6u, f.records.size());  // the try QSO is left out
    // The heard station: not complete, SWL, no STX, RST_RCVD or SRX.
    const auto &heard = f.records[3];
    EXPECT_EQ("LA1K", heard.at("CALL"));
    EXPECT_EQ("N", heard.at("QSO_COMPLETE"));
    EXPECT_EQ("Y", heard.at("SWL"));
    EXPECT_EQ(0u, heard.count("STX") + heard.count("RST_RCVD") + heard.count("SRX"));
    // The band outside the contest counts as complete.
    EXPECT_EQ("Y", f.records[4].at("QSO_COMPLETE"));
    for (const auto &r : f.records)
        EXPECT_EQ(r.at("OWN_GRIDSQ"), r.at("MY_GRIDSQUARE"));
}

TEST_F(ExportTest, AdifFieldsFollowTheContestAndStationSettings)
{
    // No numbering: no STX or SRX; an ADIF operator of its own; no station text.
    contest.qso_number_band = NUMBER_NONE;
    // With NUMBER_NONE for both band and mode numbering, STX and SRX are left out even though txNo
    // is 1.
    contest.qso_number_mode = NUMBER_NONE;
    // OPERATOR takes this call instead of the station call, while the grid fields still use the
    // station locator.
    std::strcpy(my.adif_operator, "SM5ZZ");
    // An empty station text for the band drops the RIG and TX_PWR line entirely.
    station.band_info[B144].text[0] = '\0';
    // A four-character locator is written as it stands, as GRIDSQUARE:4.
    log_qsos("20240504", {{"0905", "OZ1X", "59", 1, "57", "", "JO45", B144, 1, 0, ' ', ""}});
    ASSERT_EQ(1, do_adi_file());
    expect_file_lines("SM5ABC.LOG/ADI-FILE/20240504.ADI",
                      std::string(ADI_HEADER) +
                          "<QSO_DATE:8>20240504<TIME_ON:4>0905\n"
                          "<CALL:4>OZ1X<GRIDSQUARE:4>JO45\n"
                          "<RST_SENT:2>59<RST_RCVD:2>57<QSO_COMPL:3>YES<QSO_COMPLETE:1>Y<SWL:1>N\n"
                          "<FREQ:3>144<FREQ_RX:3>144<MODE:2>CW<PROP_MODE:2>TR\n"
                          "<OPERATOR:5>SM5ZZ<OWN_GRIDSQ:6>JO99AA<MY_GRIDSQUARE:6>JO99AA<COMMENT:14>Test & Contest\n"
                          "<EOR>\n");
}

// The received number of a "Max 9999" contest is stored blank-filled
// (" 007", "1234"): SRX carries the number alone.
TEST_F(ExportTest, SrxIsTheReceivedNumberWithoutItsBlanks)
{
    const struct {
        const char *rx_no, *srx;
    } cases[] = {{" 007", "<SRX:3>007"}, {"1234", "<SRX:4>1234"}, {"012 ", "<SRX:3>012"}, {"    ", nullptr}};
    for (const auto &c : cases) {
        log_qsos("20240504", {{"0905", "OZ1X", "59", 1, "57", c.rx_no, "JO45", B144, 1, 0, ' ', ""}});
        ASSERT_EQ(1, do_adi_file());
        const std::string text = TempWorkDir::get("SM5ABC.LOG/ADI-FILE/20240504.ADI");
        if (c.srx)
            EXPECT_NE(std::string::npos, text.find(c.srx)) << c.rx_no << "\n" << text;
        else
            EXPECT_EQ(std::string::npos, text.find("<SRX:")) << text;
        // Every case must also read back as strict ADIF.
        EXPECT_TRUE(read_adif(text).error.empty()) << c.rx_no;
    }
}

TEST_F(ExportTest, UnknownBandModeAndPropagationAreWrittenEmpty)
{
    // Each case pairs band, mode and propagation with the exact field line expected in the record.
    struct Case { int band, mode, prop; const char *line; };
    const Case cases[] = {
        {-1, -1, -1, "<FREQ:0><FREQ_RX:0><MODE:0><PROP_MODE:0>"},
        {B432, -1, 3, "<FREQ:3>432<FREQ_RX:3>432<MODE:0><PROP_MODE:2>ES"},
        {B144, 1, -1, "<FREQ:3>144<FREQ_RX:3>144<MODE:2>CW<PROP_MODE:0>"},
    };
    for (const Case &c : cases) {
        log_qsos("20240504", {{"0905", "OZ1X", "599", 1, "599", "001", "JO45AA", c.band, c.mode, c.prop, 'C', ""}});
        ASSERT_EQ(1, do_adi_file());
        const std::string text = TempWorkDir::get("SM5ABC.LOG/ADI-FILE/20240504.ADI");
        // Matching with the CR LF appended makes sure the line ends right after PROP_MODE, with no
        // ANT_AZ or other field following it.
        EXPECT_NE(std::string::npos, text.find(std::string(c.line) + "\r\n")) << c.line;
        const AdifFile f = read_adif(text);
        EXPECT_EQ("", f.error) << c.line;
        // An unknown band has no station text, so its record has no RIG; known bands keep RIG even
        // when mode or propagation is unknown.
        EXPECT_EQ(c.band < 0 ? 0u : 1u, f.records.at(0).count("RIG")) << c.line;
    }
}

TEST_F(ExportTest, FreqIsTheLoggedFrequencyWhenItLiesOnTheQsoBand)
{
    // Each case sets a logged frequency and gives the expected start of the FREQ line.
    struct Case { int band; double freq; const char *line; };
    // A logged frequency is used only when it lies on the QSO band, and it is written without
    // trailing zeros, so 144.0 gives "144". Anything off the band, missing or absurd falls back to
    // the band's nominal MHz, and an unknown band gives empty fields whatever was logged.
    const Case cases[] = {
        {B144, 144.3, "<FREQ:5>144.3<FREQ_RX:5>144.3<MODE"},
        {B144, 144.0, "<FREQ:3>144<FREQ_RX:3>144<MODE"},
        {B432, 432.174, "<FREQ:7>432.174<FREQ_RX:7>432.174<MODE"},
        {B144, 144.0000004, "<FREQ:3>144<FREQ_RX:3>144<MODE"},  // below a Hz
        {B144, 432.1, "<FREQ:3>144<FREQ_RX:3>144<MODE"},      // another band: the nominal MHz
        {B144, 14.074, "<FREQ:3>144<FREQ_RX:3>144<MODE"},     // no band at all
        {B144, NO_VALUE, "<FREQ:3>144<FREQ_RX:3>144<MODE"},
        {B144, 1e300, "<FREQ:3>144<FREQ_RX:3>144<MODE"},
        {-1, 144.3, "<FREQ:0><FREQ_RX:0><MODE"},
    };
    for (const Case &c : cases) {
        log_qsos("20240504", {{"0905", "OZ1X", "599", 1, "599", "001", "JO45AA", c.band, 1, 0, ' ', ""}});
        // Set after log_qsos, which resets freq to NO_VALUE.
        loggen[0]->freq = c.freq;
        ASSERT_EQ(1, do_adi_file());
        const std::string text = TempWorkDir::get("SM5ABC.LOG/ADI-FILE/20240504.ADI");
        EXPECT_NE(std::string::npos, text.find(c.line)) << c.line << "\n" << text;
        EXPECT_EQ("", read_adif(text).error) << c.line;
    }
}

TEST_F(ExportTest, AntAzIsTheLoggedAntennaHeading)
{
    // Each case sets a logged heading and gives the expected text, or null when ANT_AZ must be
    // absent.
    struct Case { double qtf; const char *field; };  // field null: none written
    // ANT_AZ follows PROP_MODE and is written without trailing zeros (90.0 gives "90", length 2).
    // Negative, missing and huge headings give no field.
    const Case cases[] = {
        {123.5, "<PROP_MODE:2>TR<ANT_AZ:5>123.5"},
        {90.0, "<PROP_MODE:2>TR<ANT_AZ:2>90"},
        {0.0, "<PROP_MODE:2>TR<ANT_AZ:1>0"},
        {359.9, "<PROP_MODE:2>TR<ANT_AZ:5>359.9"},
        {NO_VALUE, nullptr},  // no heading logged
        {-12.0, nullptr},
        {1e300, nullptr},
    };
    for (const Case &c : cases) {
        log_qsos("20240504", {{"0905", "OZ1X", "599", 1, "599", "001", "JO45AA", B144, 1, 0, ' ', ""}});
        loggen[0]->qtf = c.qtf;
        ASSERT_EQ(1, do_adi_file());
        const std::string text = TempWorkDir::get("SM5ABC.LOG/ADI-FILE/20240504.ADI");
        if (c.field)
            EXPECT_NE(std::string::npos, text.find(c.field)) << c.field << "\n" << text;
        else
            EXPECT_EQ(std::string::npos, text.find("ANT_AZ")) << c.qtf << "\n" << text;
        EXPECT_EQ("", read_adif(text).error) << c.qtf;
    }
}

TEST_F(ExportTest, PowerNumberOfTheStationText)
{
    // TX_PWR holds only the number of the power field, as SPowe does.
    const struct {
        const char *text;
        const char *want;
    } powers[] = {
        {"IC-275H,100W,17el", "100"}, {"IC-275H, 1.5w,17el", "1.5"}, {"IC-275H,100,17el", "100"},
        {"IC-275H,50 W,17el", ""},    {"IC-275H,1kW,17el", ""},      {"IC-275H 100W 17el", ""},
    };
    // edi_power takes the second comma-separated field and keeps its number only when W, w or
    // nothing follows it directly. A leading blank is accepted, as " 1.5w" shows; "50 W", "1kW"
    // and a text without commas give "".
    for (const auto &c : powers)
        EXPECT_EQ(c.want, edi_power(c.text)) << c.text;
}

TEST_F(ExportTest, YearFileJoinsTheYearsContestsUnderOneHeader)
{
    log_qsos("20240601", {{"1000", "SM6XYZ", "599", 1, "599", "005", "JO67AB", B144, 0, 0, ' ', ""}});
    // do_adi_file names its output after logfile.contest_date, so the date is set before each
    // write.
    std::strcpy(logfile.contest_date, "20240601");
    ASSERT_EQ(1, do_adi_file());
    log_qsos("20240907", {{"0800", "OH1AA", "599", 1, "579", "012", "KP20LE", B432, 1, 0, 'H', ""}});
    std::strcpy(logfile.contest_date, "20240907");
    ASSERT_EQ(1, do_adi_file());
    // Another year's file and an old year file are not joined.
    TempWorkDir::put("SM5ABC.LOG/ADI-FILE/20230610.ADI", "x\r\n<EOH>\r\n<CALL:3>OLD<EOR>\r\n");
    // A year file that already exists is overwritten, not appended to.
    TempWorkDir::put("SM5ABC.LOG/ADI-FILE/ADI_2024.ADI", "stale\r\n");

    // Joins the year's contest files, taking the year from the date, into ADI_2024.ADI under one
    // header, in date order.
    ASSERT_EQ(1, cat_adi_file("SM5ABC.LOG\\", "20240907"));
    const std::string first =
        "<QSO_DATE:8>20240601<TIME_ON:4>1000\n"
        "<CALL:6>SM6XYZ<GRIDSQUARE:6>JO67AB\n"
        "<RST_SENT:3>599<STX:1>1<RST_RCVD:3>599<SRX:3>005<QSO_COMPL:3>YES<QSO_COMPLETE:1>Y<SWL:1>N\n"
        "<FREQ:3>144<FREQ_RX:3>144<MODE:3>SSB<PROP_MODE:2>TR\n" +
        std::string(OWN) + "<COMMENT:14>Test & Contest\n" +
        "<RIG:17>IC-275H,100W,17el<TX_PWR:3>100\n"
        "<EOR>\n";
    // The second contest's QSO is marked 'H', so it joins as a heard record without received
    // fields.
    const std::string second =
        "<QSO_DATE:8>20240907<TIME_ON:4>0800\n"
        "<CALL:5>OH1AA<GRIDSQUARE:6>KP20LE\n"
        "<RST_SENT:3>599<QSO_COMPL:2>NO<QSO_COMPLETE:1>N<SWL:1>Y\n"
        "<FREQ:3>432<FREQ_RX:3>432<MODE:2>CW<PROP_MODE:2>TR\n" +
        std::string(OWN) + "<COMMENT:14>Test & Contest\n" +
        "<RIG:18>FT-736 a,50 W,23el\n"
        "<EOR>\n";
    const char *path = "SM5ABC.LOG/ADI-FILE/ADI_2024.ADI";
    expect_file_lines(path, std::string(ADI_HEADER) + first + second);

    const AdifFile f = read_adif(TempWorkDir::get(path));
    ASSERT_EQ("", f.error);
    ASSERT_EQ(2u, f.records.size());
    EXPECT_EQ("20240601", f.records[0].at("QSO_DATE"));
    EXPECT_EQ("20240907", f.records[1].at("QSO_DATE"));

    // Run again: the same file, not growing.
    const std::string once = TempWorkDir::get(path);
    ASSERT_EQ(1, cat_adi_file("SM5ABC.LOG\\", "20240907"));
    EXPECT_EQ(once, TempWorkDir::get(path));
}

TEST_F(ExportTest, StrictReaderRejectsBrokenAdif)
{
    // Each text breaks one rule of read_adif, and the trailing comment names the rule.
    const char *broken[] = {
        "h\n<EOH>\n<CALL:5>SM6X<EOR>\n",         // length longer than the data
        "h\n<EOH>\n<CALL:3>SM6X<EOR>\n",         // shorter: stray text follows
        "h\n<EOH>\n<CALL:4>SM6X\n",              // record without <EOR>
        "h\n<EOH>\n<CALL:4>SM6X<EOR>\nh\n<EOH>\n<CALL:2>LA<EOR>\n",  // second header
        "h\n<CALL:4>SM6X<EOR>\n",                // no <EOH>
        "h\n<EOH>\n<CALL>SM6X<EOR>\n",           // no length
        "h\n<EOH>\n<CALL:4>SM\x84" "6<EOR>\n",    // an 8-bit letter
    };
    for (const char *text : broken)
        EXPECT_NE("", read_adif(text).error) << text;
    // The well-formed version of the same record reads without error.
    EXPECT_EQ("", read_adif("h\n<EOH>\n<CALL:4>SM6X<EOR>\n").error);
}

TEST_F(ExportTest, AdifWriteFailureIsReportedAndKeepsTheOldFile)
{
    log_fixture_contest();
    // The target name taken by a directory: the file cannot be replaced.
    TempWorkDir::put("SM5ABC.LOG/ADI-FILE/20240504.ADI/keep", "old");
    // The failure is reported as 0, and the directory and its file are left untouched.
    EXPECT_EQ(0, do_adi_file());
    EXPECT_EQ("old", TempWorkDir::get("SM5ABC.LOG/ADI-FILE/20240504.ADI/keep"));
}

// ---- HTML pages ----

const char *const REPORT_HEAD =
    "<HTML>\n<HEAD>\n<TITLE>Test &amp; Contest --- 20240504 --- SM5ABC</TITLE>\n"
    "<meta name=\"robots\" content=\"noindex,nofollow\">\n</HEAD>\n<BODY>\n<PRE>\n";

// Adds report text files for the contest and a year log in the semicolon format, both holding
// characters that must be escaped in HTML.
struct HtmlTest : ExportTest {
    void SetUp() override
    {
        ExportTest::SetUp();
        log_fixture_contest();
        // The bracketed line is expected to be left off the page, and each form feed becomes a
        // horizontal rule.
        TempWorkDir::put("SM5ABC.LOG/20240504.LOG/D_LOGG.TXT",
                         "Page 1 <SM5ABC> & \"friends\"\r\n"
                         "[internal]\r\n"
                         "CL line kept on a report page\r\n"
                         "\f\r\n"
                         "Page 2\r\n"
                         "\f\r\n");
        TempWorkDir::put("SM5ABC.LOG/20240504.LOG/D_COMM.TXT", "Comment: QRM <50%> & rain\r\n");
        TempWorkDir::put("SM5ABC.LOG/20240504.LOG/D_STAT.TXT", "Stat\r\n");
        // The header and the "*L" note line do not appear as data rows on the page. The first row
        // has more fields than the page shows, and the second is cut short.
        TempWorkDir::put("SM5ABC.LOG/LOG_2024.TXT",
                         "DATE    ;TIME;CALL\r\n"
                         "*L a note line\r\n"
                         "20240504;1000;SM6XYZ        ;599;0001;599;0005;JO67AB;144M;SSB ;TR  ;Nice;x;y\r\n"
                         "20240504;1012;OH1A&<B>;599\r\n");
    }
};

TEST_F(HtmlTest, ReportPagesMatchTheFormat)
{
    // do_html_file(0) writes the report pages and the year-log page; do_html_file(1) writes the
    // index.
    ASSERT_EQ(1, do_html_file(0));
    // <, >, & and " are escaped. After each form feed the rule is written, and the text that
    // follows starts with an empty paragraph.
    expect_file_lines("SM5ABC.htm/20240504/D_LOGG.HTM",
                      std::string(REPORT_HEAD) +
                          "Page 1 &lt;SM5ABC&gt; &amp; &quot;friends&quot;\n"
                          "CL line kept on a report page\n"
                          "<P></P><HR ALIGN=center Width=100%>\n"
                          "<P></P>Page 2\n"
                          "<P></P><HR ALIGN=center Width=100%>\n"
                          "<P></P></PRE>\n" + TAIL);
    // Without a form feed the rule comes before the closing paragraph.
    expect_file_lines("SM5ABC.htm/20240504/D_COMM.HTM",
                      std::string(REPORT_HEAD) + "Comment: QRM &lt;50%&gt; &amp; rain\n</PRE>\n"
                          "<HR ALIGN=center Width=100%>\n" + TAIL);
    expect_file_lines("SM5ABC.htm/20240504/D_STAT.HTM",
                      std::string(REPORT_HEAD) + "Stat\n</PRE>\n<HR ALIGN=center Width=100%>\n" + TAIL);
}

TEST_F(HtmlTest, YearLogPageMatchesTheFormat)
{
    ASSERT_EQ(1, do_html_file(0));
    // The source header is replaced by a fixed column heading and each ';' becomes a blank. Fields
    // keep their stored widths, so the unpadded call "OH1A&<B>" stays short. Fields after Prp
    // (Nice;x;y) are dropped.
    expect_file_lines("SM5ABC.htm/LOG_2024.HTM",
                      "<HTML>\n<HEAD>\n<TITLE>Year log for SM5ABC</TITLE>\n"
                      "<meta name=\"robots\" content=\"noindex,nofollow\">\n</HEAD>\n<BODY>\n<PRE>\n"
                      "Date     Time Call           Tx  Txno Rx  Rxno Loc    Band Mode Prp\n"
                      "20240504 1000 SM6XYZ         599 0001 599 0005 JO67AB 144M SSB  TR  \n"
                      "20240504 1012 OH1A&amp;&lt;B&gt; 599\n"
                      "</PRE>\n<HR ALIGN=center Width=100%>\n" +
                          std::string(TAIL));
}

TEST_F(HtmlTest, PagesAreWrittenWhileAnOlderQsoIsEditedAndNotForAnEmptyLog)
{
    // Slot 0 is selected instead of the entry line; the pages are still written.
    my.qso_current = 0;  // slot 0 shown for editing
    EXPECT_EQ(1, do_html_file(0));
    EXPECT_TRUE(fs_exists("SM5ABC.htm\\20240504\\D_LOGG.HTM"));
    EXPECT_EQ(1, do_html_file(1));
    EXPECT_TRUE(fs_exists("SM5ABC.htm\\index.HTM"));

    TempWorkDir::put("OTHER/.keep", "");
    std::strcpy(station.log_dir_name, "OTHER");
    // An empty log under another log directory gives 0 from both calls and no page directory at
    // all.
    my.qso_count = 0;
    my.qso_current = 0;
    EXPECT_EQ(0, do_html_file(0));
    EXPECT_EQ(0, do_html_file(1));
    EXPECT_FALSE(fs_exists("OTHER.htm"));
}

TEST_F(HtmlTest, IndexPageListsTheContestsByYear)
{
    // The index takes each contest's name from the title of its D_COMM page.
    TempWorkDir::put("SM5ABC.htm/20230610/D_COMM.HTM",
                     "<HTML>\r\n<HEAD>\r\n<TITLE>Old &amp; Cup --- 20230610 --- SM5ABC</TITLE>\r\n");
    // A contest directory without a comment page is not listed.
    TempWorkDir::put("SM5ABC.htm/20240601/D_STAT.HTM", "no comment page: skipped\r\n");
    // adistat and images are not contest directories; adistat is linked once in the welcome line.
    TempWorkDir::put("SM5ABC.htm/adistat/index.htm", "stats\r\n");
    TempWorkDir::put("SM5ABC.htm/images/.keep", "");
    ASSERT_EQ(1, do_html_file(0));
    ASSERT_EQ(1, do_html_file(1));
    // The name is padded to 30 characters counted before escaping: "Old & Cup" has 9 and gets 21
    // blanks, and "Test & Contest" has 14 and gets 16.
    const std::string row_2023 =
        "<PRE>2023-06-10\t<A HREF=\"20230610/D_LOGG.HTM\">Old &amp; Cup</A>" + std::string(21, ' ') +
        "\t<A HREF=\"20230610/D_COMM.HTM\">Comment</A>\t<A HREF=\"20230610/D_STAT.HTM\">Statistics</A></PRE>\n";
    const std::string row_2024 =
        "<PRE>2024-05-04\t<A HREF=\"20240504/D_LOGG.HTM\">Test &amp; Contest</A>" + std::string(16, ' ') +
        "\t<A HREF=\"20240504/D_COMM.HTM\">Comment</A>\t<A HREF=\"20240504/D_STAT.HTM\">Statistics</A></PRE>\n";
    expect_file_lines("SM5ABC.htm/index.HTM",
                      "<HTML>\n<HEAD>\n<TITLE>Contest summary SM5ABC</TITLE>\n"
                      "<meta name=\"robots\" content=\"index,nofollow\">\n</HEAD>\n<BODY>\n"
                      "Welcome to SM5ABC contest log summary (<A HREF=\"adistat/index.htm\">statistics</A>).\n"
                      "<HR ALIGN=center Width=100%><P>Complete logs for year <A HREF=\"LOG_2023.HTM\">2023</A></P>\n" +
                          row_2023 +
                          "<HR ALIGN=center Width=100%><P>Complete logs for year <A HREF=\"LOG_2024.HTM\">2024</A></P>\n" +
                          row_2024 + TAIL);
    // The links name files that exist as written.
    EXPECT_TRUE(fs_exists("SM5ABC.htm\\20240504\\D_LOGG.HTM"));
    EXPECT_TRUE(fs_exists("SM5ABC.htm\\LOG_2024.HTM"));
}

TEST_F(HtmlTest, LongContestNameIsCutAndEscapedOnTheIndex)
{
    // The name is 34 characters long, holding <, > and &.
    std::strcpy(contest.contest_name, "A<B> Nordic & Baltic VHF Activity");
    ASSERT_EQ(1, do_html_file(0));
    ASSERT_EQ(1, do_html_file(1));
    const std::string index = TempWorkDir::get("SM5ABC.htm/index.HTM");
    // 30 characters of the name, escaped after cutting: no broken entity.
    EXPECT_NE(std::string::npos,
              index.find(">A&lt;B&gt; Nordic &amp; Baltic VHF Activ</A>\t<A HREF=\"20240504/D_COMM.HTM\">"));
    // No doubled percent signs may appear in the page.
    EXPECT_EQ(std::string::npos, index.find("%%"));
}

TEST_F(HtmlTest, PageWriteFailureIsReported)
{
    // A directory under the index name makes the index write fail; page write failures are
    // reported as -1, unlike the 0 of an empty log.
    TempWorkDir::put("SM5ABC.htm/index.HTM/keep", "");
    ASSERT_EQ(1, do_html_file(0));
    EXPECT_EQ(-1, do_html_file(1));
    // The page from the first call is removed so that a directory can take its name.
    ASSERT_TRUE(fs_remove("SM5ABC.htm\\20240504\\D_STAT.HTM"));
    TempWorkDir::put("SM5ABC.htm/20240504/D_STAT.HTM/keep", "");
    EXPECT_EQ(-1, do_html_file(0));
    // No text file named NONE was put in the log directory, and the call returns 0.
    EXPECT_EQ(0, convTextToHtml(0, "NONE", "SM5ABC.htm\\", "SM5ABC.LOG\\"));
}

} // namespace
