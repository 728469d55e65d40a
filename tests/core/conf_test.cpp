// Contest configuration files: the template parts and DORVEN.CFG byte for
// byte, older and broken files, the DXCC file choice, the station
// information file, the template check and the log directory name.
#include "tests/core/conf_fixture.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/conf.h"
#include "log/checks.h"
#include "scoring/points.h"
#include "scripts/conf_templates.h"

namespace {

using ConfFiles = ConfTest;

constexpr const char *kContestDir = "SM5ABC.LOG\\20240504.LOG\\";
const std::string kContestPath = "SM5ABC.LOG/20240504.LOG/";

std::string template_bytes(const std::string &file) { return TempWorkDir::get("CONFIG/" + file); }

} // namespace

// Writes each template kind from the sample records, then checks the file sizes and reads single
// fields at their offsets. Each part starts with the 2-byte version word 121, so every record
// offset is read at 2 plus the offset.
TEST_F(ConfFiles, TemplatePartsAreVersionWordAndFieldsAtTheirOffsets)
{
    fill_sample();
    // A first argument of 0 writes and 1 reads. The result is 1 on success and 0 on failure, as
    // the later tests show.
    ASSERT_EQ(1, conf_template_rw(0, CONF_CONTEST, "T1"));
    ASSERT_EQ(1, conf_template_rw(0, CONF_STATION, "T1"));
    ASSERT_EQ(1, conf_template_rw(0, CONF_ADDRESS, "T1"));
    const std::string cnf = template_bytes("T1.CNF"), stn = template_bytes("T1.STN"), adr = template_bytes("T1.ADR");
    ASSERT_EQ(CONF_CONTEST_PART, cnf.size());
    ASSERT_EQ(CONF_STATION_PART, stn.size());
    ASSERT_EQ(CONF_ADDRESS_PART, adr.size());
    for (const std::string *b : {&cnf, &stn, &adr})
        EXPECT_EQ(121, word_at(*b, 0));
    namespace o = contest_offset;
    EXPECT_EQ(3, word_at(cnf, 2 + o::point_calculation));
    EXPECT_EQ(3599, word_at(cnf, 2 + o::dup_timeout));
    // edi_log: bit 0, weekday 3 in bits 1-4, week 2 in bits 5-8.
    EXPECT_EQ(1 | (3 << 1) | (2 << 5), word_at(cnf, 2 + o::edi_log));
    EXPECT_EQ(1, word_at(cnf, 2 + o::qso_message));  // CTY.DAT: no letters
    EXPECT_EQ("NAC 144 MHz", std::string(cnf.c_str() + 2 + o::contest_name));
    // Band entries lie CONTEST_BAND_SIZE bytes apart, so a field of band k sits at band plus k
    // times that size plus its place in the entry: here byte 4 of entry 4 and byte 20 of entry 18.
    EXPECT_EQ(104, word_at(cnf, 2 + o::band + 4 * CONTEST_BAND_SIZE + 4));
    EXPECT_EQ(9018, word_at(cnf, 2 + o::band + 18 * CONTEST_BAND_SIZE + 20));
    EXPECT_EQ(2, word_at(cnf, 2 + o::dup_call_check));
    // Mode flags lie 4 bytes apart in the file, one slot each, as the propagation flags below do;
    // this checks mode slot 3.
    EXPECT_EQ(1, word_at(cnf, 2 + o::mode_used + 4 * 3));
    EXPECT_EQ(1, word_at(cnf, 2 + o::qso_number_mode));
    EXPECT_EQ(1, word_at(cnf, 2 + o::prop_used + 4 * 2));
    EXPECT_EQ("ABC123", std::string(cnf.c_str() + 2 + o::message_text));
    EXPECT_EQ("JO99AA", std::string(stn.c_str() + 2 + station_offset::locator));
    EXPECT_EQ("SM5ABC-P", std::string(stn.c_str() + 2 + station_offset::log_dir_name));
    // A station band text starts at byte 2 of its STATION_BAND_SIZE entry; the sample text of band
    // 3 names "Rig 3".
    EXPECT_EQ("Rig 3 100 W, 10 el yagi",
              std::string(stn.c_str() + 2 + station_offset::band_info + 3 * STATION_BAND_SIZE + 2));
    EXPECT_EQ("SK5AA", std::string(adr.c_str() + 2 + address_offset::club));
    // In memory only bit 0 stays.
    EXPECT_EQ(1, contest.edi_log);
    // The DXCC letters are packed into the file word only; the in-memory qso_message keeps just
    // bit 0 after the write.
    EXPECT_EQ(1, contest.qso_message);
    // The band file beside the contest template.
    EXPECT_FALSE(template_bytes("T1.PMB").empty());
}

// Writes T1, reads it into cleared records, writes T2 and requires all five files to be equal. The
// .PMB comes with the contest template and the .SIN with the station template, so a field lost on
// either pass would show as a differing byte.
TEST_F(ConfFiles, TemplatesRoundTripByteForByte)
{
    fill_sample();
    for (int kind : {CONF_CONTEST, CONF_STATION, CONF_ADDRESS})
        ASSERT_EQ(1, conf_template_rw(0, kind, "T1"));
    // Clears the records so that every value checked below comes from the files.
    config_records_reset();
    for (int kind : {CONF_CONTEST, CONF_STATION, CONF_ADDRESS})
        ASSERT_EQ(1, conf_template_rw(1, kind, "T1"));
    // The packed edi_log word unpacks into the weekday and week globals, 3 and 2 here, while
    // contest.edi_log keeps bit 0 only.
    EXPECT_EQ(3, contestDay);
    EXPECT_EQ(2, contestWeek);
    EXPECT_EQ(1, contest.edi_log);
    EXPECT_STREQ("SM5ABC/P", station.call);
    EXPECT_STREQ("Rig 8 100 W, 10 el yagi", station.band_info[8].text);
    EXPECT_STREQ("sm5abc@example.org", address.email);
    for (int kind : {CONF_CONTEST, CONF_STATION, CONF_ADDRESS})
        ASSERT_EQ(1, conf_template_rw(0, kind, "T2"));
    for (const char *ext : {".CNF", ".STN", ".ADR", ".PMB", ".SIN"})
        EXPECT_EQ(template_bytes(std::string("T1") + ext), template_bytes(std::string("T2") + ext)) << ext;
}

// DORVEN.CFG is the contest, station and address parts laid end to end, CONF_CFG_SIZE bytes in
// all, each part with its own version word. The test checks those words and the first field of the
// station and address parts, then reads the file back and writes it to another directory.
TEST_F(ConfFiles, ContestFileIsTheThreePartsAndRoundTrips)
{
    // Writing .keep makes the contest directory; go_conf_rw writes only into an existing
    // directory, as the failing write to NOWHERE in a later test shows.
    TempWorkDir::put(kContestPath + ".keep", "");
    fill_sample();
    ASSERT_EQ(1, go_conf_rw(0, "DORVEN", kContestDir));
    const std::string cfg = TempWorkDir::get(kContestPath + "DORVEN.CFG");
    ASSERT_EQ(CONF_CFG_SIZE, cfg.size());
    EXPECT_EQ(121, word_at(cfg, 0));
    EXPECT_EQ(121, word_at(cfg, CONF_CONTEST_PART));
    EXPECT_EQ(121, word_at(cfg, CONF_CONTEST_PART + CONF_STATION_PART));
    // The call is the first field of the station part, right after its version word; the name is
    // the first field of the address part.
    EXPECT_EQ("SM5ABC/P", std::string(cfg.c_str() + CONF_CONTEST_PART + 2));
    EXPECT_EQ("Sven Svensson", std::string(cfg.c_str() + CONF_CONTEST_PART + CONF_STATION_PART + 2));
    EXPECT_FALSE(TempWorkDir::get(kContestPath + "DORVEN.PMB").empty());
    // No temporary file is left beside it.
    int files = 0;
    for (const auto &e : std::filesystem::directory_iterator(kContestPath))
        files += e.path().filename() != ".keep";
    EXPECT_EQ(2, files);

    config_records_reset();
    ASSERT_EQ(1, go_conf_rw(1, "DORVEN", kContestDir));
    EXPECT_STREQ("NAC 144 MHz", contest.contest_name);
    EXPECT_STREQ("JO99AA", station.locator);
    EXPECT_STREQ("SK5AA", address.club);
    // Records that were read back and then written to a fresh directory give the same bytes, so
    // reading and writing lose nothing between them.
    TempWorkDir::put("COPY/.keep", "");
    ASSERT_EQ(1, go_conf_rw(0, "DORVEN", "COPY\\"));
    EXPECT_EQ(cfg, TempWorkDir::get("COPY/DORVEN.CFG"));
}

// A part whose version word is below 121 (50 in the template, 99 in the station part of
// DORVEN.CFG) is not read, and its record keeps what it held. The read still reports success, and
// the other parts of DORVEN.CFG are read.
TEST_F(ConfFiles, OlderPartKeepsItsRecord)
{
    TempWorkDir::put(kContestPath + ".keep", "");
    fill_sample();
    ASSERT_EQ(1, conf_template_rw(0, CONF_CONTEST, "OLD"));
    ASSERT_EQ(1, go_conf_rw(0, "DORVEN", kContestDir));
    std::string cnf = template_bytes("OLD.CNF");
    set_word(cnf, 0, 50);
    TempWorkDir::put("CONFIG/OLD.CNF", cnf);
    std::string cfg = TempWorkDir::get(kContestPath + "DORVEN.CFG");
    // Only the station part's version word changes; that part starts at CONF_CONTEST_PART.
    set_word(cfg, CONF_CONTEST_PART, 99);
    TempWorkDir::put(kContestPath + "DORVEN.CFG", cfg);

    config_records_reset();
    // Markers set after the reset: a read that touched these records would overwrite them.
    copy_text(contest.contest_name, "KEEP");
    copy_text(station.call, "KEEP");
    EXPECT_EQ(1, conf_template_rw(1, CONF_CONTEST, "OLD"));
    EXPECT_STREQ("KEEP", contest.contest_name);
    // Stays at its reset value rather than the 3 in the file, so no field of the older part was
    // taken.
    EXPECT_EQ(0, contest.point_calculation);
    // In DORVEN.CFG the old station part keeps the station, the others are read.
    EXPECT_EQ(1, go_conf_rw(1, "DORVEN", kContestDir));
    EXPECT_STREQ("KEEP", station.call);
    EXPECT_STREQ("NAC 144 MHz", contest.contest_name);
    EXPECT_STREQ("Sven Svensson", address.name);
}

// Each file loses its last byte, leaving it one short of its full size. Reading any of them fails
// with 0 and leaves the records as they were, so nothing is taken from a short file. A missing
// template and a missing directory fail the same way.
TEST_F(ConfFiles, ShortOrMissingFileFailsAndKeepsTheRecords)
{
    TempWorkDir::put(kContestPath + ".keep", "");
    fill_sample();
    ASSERT_EQ(1, conf_template_rw(0, CONF_CONTEST, "CUT"));
    ASSERT_EQ(1, conf_template_rw(0, CONF_STATION, "CUT"));
    ASSERT_EQ(1, conf_template_rw(0, CONF_ADDRESS, "CUT"));
    ASSERT_EQ(1, go_conf_rw(0, "DORVEN", kContestDir));
    struct Case {
        std::string path;
        std::size_t size;
    } cases[] = {{"CONFIG/CUT.CNF", CONF_CONTEST_PART},
                 {"CONFIG/CUT.STN", CONF_STATION_PART},
                 {"CONFIG/CUT.ADR", CONF_ADDRESS_PART},
                 {kContestPath + "DORVEN.CFG", CONF_CFG_SIZE}};
    for (const Case &c : cases)
        TempWorkDir::put(c.path, TempWorkDir::get(c.path).substr(0, c.size - 1));

    config_records_reset();
    copy_text(contest.contest_name, "KEEP");
    copy_text(station.call, "KEEP");
    copy_text(address.name, "KEEP");
    EXPECT_EQ(0, conf_template_rw(1, CONF_CONTEST, "CUT"));
    EXPECT_EQ(0, conf_template_rw(1, CONF_STATION, "CUT"));
    EXPECT_EQ(0, conf_template_rw(1, CONF_ADDRESS, "CUT"));
    EXPECT_EQ(0, go_conf_rw(1, "DORVEN", kContestDir));
    EXPECT_EQ(0, conf_template_rw(1, CONF_CONTEST, "NONE"));
    EXPECT_EQ(0, go_conf_rw(1, "DORVEN", "NOWHERE\\"));
    EXPECT_STREQ("KEEP", contest.contest_name);
    EXPECT_STREQ("KEEP", station.call);
    EXPECT_STREQ("KEEP", address.name);
    // Stays zero although the file holds band values, so the failed contest read filled in no band
    // data either.
    EXPECT_EQ(0, contest.band[4].min_points);
    // A missing template leaves no band file behind either.
    EXPECT_FALSE(std::filesystem::exists("CONFIG/NONE.PMB"));
}

// A text field filled to its full width has no terminator, and the read keeps one byte fewer. So
// 31 bytes of contest_name give 30 letters, 7 of message_text give 6, 15 of the call give 14, and
// 9 of log_dir_name give 8.
TEST_F(ConfFiles, TextsWithoutTerminatorEndInsideTheirField)
{
    fill_sample();
    ASSERT_EQ(1, conf_template_rw(0, CONF_CONTEST, "FULL"));
    ASSERT_EQ(1, conf_template_rw(0, CONF_STATION, "FULL"));
    std::string cnf = template_bytes("FULL.CNF");
    cnf.replace(2 + contest_offset::contest_name, 31, std::string(31, 'A'));
    cnf.replace(2 + contest_offset::message_text, 7, std::string(7, 'M'));
    TempWorkDir::put("CONFIG/FULL.CNF", cnf);
    std::string stn = template_bytes("FULL.STN");
    stn.replace(2 + station_offset::call, 15, std::string(15, 'B'));
    stn.replace(2 + station_offset::log_dir_name, 9, std::string(9, 'D'));
    TempWorkDir::put("CONFIG/FULL.STN", stn);
    ASSERT_EQ(1, conf_template_rw(1, CONF_CONTEST, "FULL"));
    ASSERT_EQ(1, conf_template_rw(1, CONF_STATION, "FULL"));
    EXPECT_EQ(std::string(30, 'A'), contest.contest_name);
    EXPECT_EQ(std::string(6, 'M'), contest.message_text);
    EXPECT_EQ(std::string(14, 'B'), station.call);
    EXPECT_EQ(std::string(8, 'D'), station.log_dir_name);
}

TEST_F(ConfFiles, FailedWriteIsReported)
{
    fill_sample();
    // The band file cannot be written (a directory stands in its place).
    std::filesystem::create_directories("CONFIG/BAD.PMB/x");
    // A band file that cannot be written fails the whole contest write, .CNF included.
    EXPECT_EQ(0, conf_template_rw(0, CONF_CONTEST, "BAD"));
    EXPECT_FALSE(std::filesystem::exists("CONFIG/BAD.CNF"));
    // Nor can the station information file.
    std::filesystem::create_directories("CONFIG/BAD.SIN/x");
    EXPECT_EQ(0, conf_template_rw(0, CONF_STATION, "BAD"));
    // No .TMP is left beside the station template after the failed write either.
    EXPECT_FALSE(std::filesystem::exists("CONFIG/BAD.TMP"));
    // No contest directory: DORVEN.CFG is not written.
    EXPECT_EQ(0, go_conf_rw(0, "DORVEN", "NOWHERE\\"));
}

// The qso_message word keeps bit 0 and packs the two letters after CTY_ into bits 1-10, each as
// its letter minus 64: the first shifted by 6, the second by 1. For CTY_SM.DAT, S gives 19 and M
// gives 13, so the word is 1 | 19 << 6 | 13 << 1 = 1243. On reading, the letters choose their file
// only if it is in INFO; otherwise CTY.DAT is chosen.
TEST_F(ConfFiles, DxccFileChoice)
{
    // Creates the candidate files; CTY_1A.DAT exists yet is still not chosen, since 1 is not a
    // letter.
    for (const char *f : {"INFO/CTY_SM.DAT", "INFO/CTY_OH.DAT", "INFO/CTY_1A.DAT", "INFO/CTY_S1.DAT"})
        TempWorkDir::put(f, "x");
    struct Case {
        const char *stored;   // dxcc_file_name when written
        int bits;             // bits 1-10 of the stored word
        const char *present;  // a file removed before reading (or null)
        const char *chosen;   // dxcc_file_name after reading
    } cases[] = {
        {"CTY.DAT", 0, nullptr, "CTY.DAT"},
        {"CTY_SM.DAT", (('S' - 64) << 6) | (('M' - 64) << 1), nullptr, "CTY_SM.DAT"},
        {"CTY_OH.DAT", (('O' - 64) << 6) | (('H' - 64) << 1), nullptr, "CTY_OH.DAT"},
        // The stored letters name a file that is not in INFO\.
        {"CTY_OH.DAT", (('O' - 64) << 6) | (('H' - 64) << 1), "INFO/CTY_OH.DAT", "CTY.DAT"},
        // Not a letter name: nothing stored, CTY.DAT read.
        {"CTY_1A.DAT", 0, nullptr, "CTY.DAT"},
    };
    for (const Case &c : cases) {
        config_records_reset();
        contest.qso_message = 1;
        copy_text(dxcc_file_name, c.stored);
        ASSERT_EQ(1, conf_template_rw(0, CONF_CONTEST, "DX"));
        EXPECT_EQ(1 | c.bits, word_at(template_bytes("DX.CNF"), 2 + contest_offset::qso_message)) << c.stored;
        if (c.present)
            std::filesystem::remove(c.present);
        // A value no case expects, so the name checked after the read must come from the read.
        copy_text(dxcc_file_name, "X");
        ASSERT_EQ(1, conf_template_rw(1, CONF_CONTEST, "DX"));
        EXPECT_STREQ(c.chosen, dxcc_file_name) << c.stored;
        EXPECT_EQ(1, contest.qso_message);
        // Puts the removed file back for the cases after it.
        if (c.present)
            TempWorkDir::put(c.present, "x");
    }
}

// The .SIN file holds one line per band, "band;text;" ending in CR LF, under a "*" header line.
// Reading matches lines by band label, takes the text up to the semicolon and cuts it to 45
// characters; a band without a line reads empty. Rewriting starts with the header and drops the
// other "*" line. It keeps the file's band lines in their order and an unknown label such as 33CM
// as it was, then appends each band not yet in the file.
TEST_F(ConfFiles, StationInformationFileRewrite)
{
    fill_sample();
    ASSERT_EQ(1, conf_template_rw(0, CONF_STATION, "S1"));
    const std::string first = template_bytes("S1.SIN");
    // The first write lists the bands from 50M on, each with its sample text.
    EXPECT_EQ(0u, first.find("* Station info file\r\n50M;Rig 0 100 W, 10 el yagi;\r\n144M;Rig 1"));

    const std::string long_text(60, 'L');
    TempWorkDir::put("CONFIG/S1.SIN", "* Station info file\r\n"
                                      "* my own note\r\n"
                                      "144M;IC-910 100W;\r\n"
                                      "33CM;old rig;\r\n"
                                      "432M;" + long_text + ";\r\n");
    ASSERT_EQ(1, conf_template_rw(1, CONF_STATION, "S1"));
    // 50M has no line in the rewritten file, so its text reads empty.
    EXPECT_STREQ("", station.band_info[0].text);
    EXPECT_STREQ("IC-910 100W", station.band_info[1].text);
    EXPECT_EQ(std::string(45, 'L'), station.band_info[2].text);   // cut to the field
    EXPECT_STREQ("", station.band_info[3].text);

    // A semicolon would end the field, so the write turns it into a comma, and the text reads back
    // with the comma.
    copy_text(station.band_info[1].text, "FT;736 50W");
    ASSERT_EQ(1, conf_template_rw(0, CONF_STATION, "S1"));
    const std::string sin = template_bytes("S1.SIN");
    EXPECT_EQ("* Station info file\r\n"
              "144M;FT,736 50W;\r\n"
              "33CM;old rig;\r\n"
              "432M;" + std::string(45, 'L') + ";\r\n"
              "50M;;\r\n1.3G;;\r\n2.3G;;\r\n3.4G;;\r\n5.7G;;\r\n10G;;\r\n24G;;\r\n",
              sin);
    EXPECT_FALSE(std::filesystem::exists("CONFIG/S1.TMP"));
    ASSERT_EQ(1, conf_template_rw(1, CONF_STATION, "S1"));
    EXPECT_STREQ("FT,736 50W", station.band_info[1].text);
}

TEST_F(ConfFiles, TemplateCheck)
{
    std::filesystem::remove("CONFIG/.keep");
    EXPECT_EQ(1, go_conf_exist());
    TempWorkDir::put("CONFIG/A.CNF", "x");
    EXPECT_EQ(2, go_conf_exist());
    TempWorkDir::put("CONFIG/A.STN", "x");
    EXPECT_EQ(3, go_conf_exist());
    TempWorkDir::put("CONFIG/A.ADR", "x");
    EXPECT_EQ(0, go_conf_exist());
    std::filesystem::remove("CONFIG/A.STN");
    EXPECT_EQ(2, go_conf_exist());
    std::filesystem::remove("CONFIG/A.CNF");
    EXPECT_EQ(1, go_conf_exist());
}

// The log directory name turns '/' into '-', drops '.', '?', '\\', ':' and '*', stops at the first
// space and keeps at most 8 characters. So "DL/SM5ABCD/P" gives "DL-SM5AB", and a leading space
// gives an empty name.
TEST(ConfLogDir, NameFromTheCall)
{
    struct Case {
        const char *call, *dir;
    } cases[] = {
        {"SM5ABC/P", "SM5ABC-P"}, {"DL/SM5ABCD/P", "DL-SM5AB"}, {"SM5ABC  ", "SM5ABC"}, {"SM5 ABC", "SM5"},
        {"SM5.AB?C", "SM5ABC"},   {"OH0/SM5ABC.", "OH0-SM5A"},  {"", ""},              {" SM5ABC", ""},
        {"SM5\\AB:C*", "SM5ABC"},
    };
    for (const Case &c : cases) {
        char out[9];
        // Fills the buffer with 'x' so that a missing terminator would show in the compare.
        std::memset(out, 'x', sizeof out);
        conf_log_dir_name(c.call, out);
        EXPECT_STREQ(c.dir, out) << c.call;
    }
}

// bad_call returns 1 for a bad call. SMABC has no digit, SM and the empty call are short, and the
// three calls holding a space are all bad.
TEST(ConfBadCall, WrittenRule)
{
    struct Case {
        const char *call;
        int bad;
    } cases[] = {{"SM5ABC", 0}, {"SM5ABC/P", 0}, {"G4A", 0}, {"SM", 1}, {"SM ABC5", 1},
                 {" SM5AB", 1}, {"SMABC", 1},    {"", 1},    {"S5 ", 1}};
    for (const Case &c : cases)
        EXPECT_EQ(c.bad, bad_call(c.call)) << c.call;
}

// Copies three shipped templates with their band files from the source tree and reads each one.
// The point calculation, the used bands and their locator multiplier differ per file, while the
// EDI log, modes 0-2 and propagation 0 are on in all three.
TEST_F(ConfFiles, ShippedTemplates)
{
    const std::filesystem::path shipped_dir = std::filesystem::path(DORVEN_SOURCE_DIR) / "data" / "CONFIG";
    for (const char *f : {"KM144", "ACTIVITY", "SMOH"})
        for (const char *ext : {".CNF", ".PMB"})
            std::filesystem::copy_file(shipped_dir / (std::string(f) + ext), std::string("CONFIG/") + f + ext);
    struct Case {
        const char *file;
        int points;
        int first_band;   // bands from here to 24G are used
        int loc_multiplier;
    } cases[] = {{"KM144", 0, 1, 0}, {"ACTIVITY", 0, 1, 1}, {"SMOH", 2, 0, 0}};
    for (const Case &c : cases) {
        config_records_reset();
        ASSERT_EQ(1, conf_template_rw(1, CONF_CONTEST, c.file)) << c.file;
        EXPECT_EQ(c.points, contest.point_calculation) << c.file;
        EXPECT_EQ(1, contest.edi_log) << c.file;
        // Band slot 1 is 144M in the band file just read.
        EXPECT_STREQ("144M", bmp_text(BMP_BAND, 1));
        // Nine band slots, 0 to 8; bands below first_band are unused and have no multiplier.
        for (int k = 0; k < 9; ++k) {
            EXPECT_EQ(k >= c.first_band, contest.band[k].used_in_log != 0) << c.file << " band " << k;
            EXPECT_EQ(k >= c.first_band ? c.loc_multiplier : 0, contest.band[k].loc_multiplier) << c.file;
        }
        EXPECT_TRUE(contest.mode_used[0] && contest.mode_used[1] && contest.mode_used[2]) << c.file;
        EXPECT_TRUE(contest.prop_used[0]) << c.file;
        // "MGM" behind the older list, whose modes keep their slots.
        EXPECT_STREQ("????", bmp_text(BMP_MODE, 7)) << c.file;
        EXPECT_STREQ("MGM", bmp_text(BMP_MODE, 8)) << c.file;
    }
    // Reads KM144 once more, for its name and the in_contest value 2 of band 1.
    ASSERT_EQ(1, conf_template_rw(1, CONF_CONTEST, "KM144"));
    EXPECT_STREQ("VHF/UHF 1 point/km", contest.contest_name);
    EXPECT_EQ(2, contest.band[1].in_contest);
}

// The mode flags of DORVEN.CFG count by the slots of the band file: a
// contest written before "MGM" was in the default list reads back with the
// same modes, with its own band file and with the default one written anew
// when its band file is gone ("MGM" only behind the older slots, not used).
TEST_F(ConfFiles, AnOlderContestKeepsItsModesWithMgmInTheDefaultList)
{
    TempWorkDir::put(kContestPath + ".keep", "");
    fill_sample();
    std::fill(std::begin(contest.mode_used), std::end(contest.mode_used), int16_t{0});
    contest.mode_used[1] = 1;  // CW
    contest.mode_used[7] = 1;  // ????
    ASSERT_EQ(1, go_conf_rw(0, "DORVEN", kContestDir));
    const std::string older_pmb = "50M;144M;432M;1.3G;2.3G;3.4G;5.7G;10G;24G;\r\n"
                                  "50;144;432;1296;2320;3400;5668;10368;24048;\r\n"
                                  "50 MHz;144 MHz;432 MHz;1,3 GHz;2,3 GHz;3,4 GHz;5,7 GHz;10 GHz;24 GHz;\r\n"
                                  "A;C;E;G;H;I;J;K;L;\r\n"
                                  "SSB;CW;FM;AM;RTTY;SSTV;ATV;????;\r\n"
                                  "TR;AUR;AUE;ES;MS;BS;F2;ION;FAI;TEP;EME;SAT;\r\n";
    for (bool own_band_file : {true, false}) {
        if (own_band_file)
            TempWorkDir::put(kContestPath + "DORVEN.PMB", older_pmb);
        else
            std::filesystem::remove(kContestPath + "DORVEN.PMB");
        config_records_reset();
        ASSERT_EQ(1, go_conf_rw(1, "DORVEN", kContestDir)) << own_band_file;
        std::vector<std::string> used;
        // Names each used mode slot from the band data now loaded; a null name shows as the
        // placeholder.
        for (int m = 0; m < CONF_MODES; ++m)
            if (contest.mode_used[m])
                used.push_back(bmp_text(BMP_MODE, m) ? bmp_text(BMP_MODE, m) : "<empty slot>");
        EXPECT_EQ((std::vector<std::string>{"CW", "????"}), used) << own_band_file;
        if (own_band_file) {
            // The older band file has no MGM slot and is left unchanged; without it, the default
            // list puts MGM at slot 8, behind the older slots.
            EXPECT_EQ(-1, bmp_number(BMP_MODE, "MGM"));
            EXPECT_EQ(older_pmb, TempWorkDir::get(kContestPath + "DORVEN.PMB"));  // left as it is
        } else {
            EXPECT_EQ(8, bmp_number(BMP_MODE, "MGM"));
        }
    }
}

// Runs the generator into CONFIG and requires its .CNF and .PMB for each shipped template to equal
// the files in data/CONFIG byte for byte.
TEST_F(ConfFiles, ShippedTemplatesAreWhatTheGeneratorWrites)
{
    std::filesystem::remove("CONFIG/.keep");
    ASSERT_TRUE(shipped::write_templates());
    const std::filesystem::path shipped_dir = std::filesystem::path(DORVEN_SOURCE_DIR) / "data" / "CONFIG";
    for (const auto &t : shipped::kTemplates)
        for (const char *ext : {".CNF", ".PMB"}) {
            const std::string name = std::string(t.file) + ext;
            EXPECT_EQ(TempWorkDir::get((shipped_dir / name).string()), TempWorkDir::get("CONFIG/" + name)) << name;
        }
}

// The Cabrillo choice lies in bytes of the contest record that files written
// before it left unused: such a file (the shipped templates, a DORVEN.CFG
// with zeros there, or one with any other bytes there) reads as "No" with no
// Cabrillo contest name.
TEST_F(ConfFiles, CabrilloChoiceOfAnExistingFileReadsAsNo)
{
    TempWorkDir::put(kContestPath + ".keep", "");
    fill_sample();
    ASSERT_EQ(1, go_conf_rw(0, "DORVEN", kContestDir));
    const std::string zeros = TempWorkDir::get(kContestPath + "DORVEN.CFG");
    // A file written with the choice off holds 26 zero bytes here: the choice word and the name
    // field after it.
    ASSERT_EQ(std::string(26, '\0'), zeros.substr(2 + contest_offset::cabrillo_log, 26));
    // Each case puts these bytes in place and reads the file. The choice word reads as No for 0,
    // 0xFFFF, 2 and 256 (low byte first). A control byte or 0xFF bytes leave the name empty, while
    // 24 letters without a terminator give 23.
    struct {
        const char *what;
        std::string bytes;  // bytes 648 to 673 of the contest record
        std::string name;   // the Cabrillo contest name read
    } cases[] = {
        {"zeros", std::string(26, '\0'), ""},
        {"all bits", std::string(26, '\xFF'), ""},
        {"2 and a name with a control byte", std::string("\x02\x00" "ARRL\x01VHF", 11) + std::string(15, '\0'), ""},
        {"256 and a name without end", std::string("\x00\x01", 2) + std::string(24, 'A'), std::string(23, 'A')},
    };
    for (const auto &c : cases) {
        std::string cfg = zeros;
        cfg.replace(2 + contest_offset::cabrillo_log, 26, c.bytes);
        TempWorkDir::put(kContestPath + "DORVEN.CFG", cfg);
        config_records_reset();
        contest.cabrillo_log = 1;
        ASSERT_EQ(1, go_conf_rw(1, "DORVEN", kContestDir)) << c.what;
        EXPECT_EQ(0, contest.cabrillo_log) << c.what;
        EXPECT_EQ(c.name, contest.cabrillo_contest) << c.what;
        // The rest of the contest part is still read, so odd bytes in these fields do not fail the
        // read.
        EXPECT_STREQ("NAC 144 MHz", contest.contest_name) << c.what;
        EXPECT_EQ(2, contest.dup_call_check) << c.what;
    }

    const std::filesystem::path shipped_dir = std::filesystem::path(DORVEN_SOURCE_DIR) / "data" / "CONFIG";
    // The shipped templates also read as No, with no name.
    for (const char *f : {"KM144", "ACTIVITY", "SMOH"}) {
        for (const char *ext : {".CNF", ".PMB"})
            std::filesystem::copy_file(shipped_dir / (std::string(f) + ext), std::string("CONFIG/") + f + ext);
        config_records_reset();
        contest.cabrillo_log = 1;
        ASSERT_EQ(1, conf_template_rw(1, CONF_CONTEST, f)) << f;
        EXPECT_EQ(0, contest.cabrillo_log) << f;
        EXPECT_STREQ("", contest.cabrillo_contest) << f;
    }
}

// Set, the choice and the name round-trip through DORVEN.CFG and a template;
// only their own bytes differ from a file without them.
TEST_F(ConfFiles, CabrilloChoiceRoundTrips)
{
    TempWorkDir::put(kContestPath + ".keep", "");
    fill_sample();
    ASSERT_EQ(1, go_conf_rw(0, "DORVEN", kContestDir));
    // The file with the choice off, kept to compare against.
    const std::string off = TempWorkDir::get(kContestPath + "DORVEN.CFG");
    contest.cabrillo_log = 1;
    copy_text(contest.cabrillo_contest, "ARRL-VHF-JUN");
    ASSERT_EQ(1, go_conf_rw(0, "DORVEN", kContestDir));
    ASSERT_EQ(1, conf_template_rw(0, CONF_CONTEST, "CBR"));
    const std::string on = TempWorkDir::get(kContestPath + "DORVEN.CFG");
    ASSERT_EQ(CONF_CFG_SIZE, on.size());
    EXPECT_EQ(1, word_at(on, 2 + contest_offset::cabrillo_log));
    EXPECT_EQ("ARRL-VHF-JUN", std::string(on.c_str() + 2 + contest_offset::cabrillo_contest));
    // Every byte before cabrillo_log and from spare674 on must match the file without the choice,
    // so turning it on touches only its own 26 bytes.
    for (std::size_t i = 0; i < on.size(); ++i) {
        if (i < 2 + contest_offset::cabrillo_log || i >= 2 + contest_offset::spare674) {
            ASSERT_EQ(off[i], on[i]) << "byte " << i << " of a field of its own";
        }
    }
    // The contest template holds the same bytes as the contest part of DORVEN.CFG.
    EXPECT_EQ(on.substr(0, CONF_CONTEST_PART), template_bytes("CBR.CNF"));

    config_records_reset();
    ASSERT_EQ(1, go_conf_rw(1, "DORVEN", kContestDir));
    EXPECT_EQ(1, contest.cabrillo_log);
    EXPECT_STREQ("ARRL-VHF-JUN", contest.cabrillo_contest);
    EXPECT_EQ(1, contest.edi_log);
    config_records_reset();
    ASSERT_EQ(1, conf_template_rw(1, CONF_CONTEST, "CBR"));
    EXPECT_EQ(1, contest.cabrillo_log);
    EXPECT_STREQ("ARRL-VHF-JUN", contest.cabrillo_contest);
}
