// The program frame: command line, start window, contest start and end,
// exit dialog, run hot keys and the low-memory watch.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "core/dorven.h"
#include "model/settings.h"
#include "log/logwin.h"
#include "scoring/points.h"
#include "scoring/stats.h"
#include "input/keys.h"
#include "input/timers.h"
#include "log/logfile.h"
#include "model/qso.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "tests/core/program_fixture.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/headless_screen.h"
#include "tests/support/temp_dir.h"

namespace {

long long fake_free = 1 << 30;
// Returns whatever the current test last stored in fake_free, so checkingFreeMemory can be driven
// step by step.
long long fake_free_memory() { return fake_free; }
int pauses = 0;
// Stands in for a real pause: any pause of another length fails the test, and each call is only
// counted, so ContestStartAndEnd can check one pause per file written.
void count_pause(int ms)
{
    EXPECT_EQ(200, ms);
    ++pauses;
}

// Searches the whole headless screen, not one window or row, so call kit_flush first or pending
// drawing is not seen.
bool screen_has(const std::string &text)
{
    return headless_screen().find(text) != std::string::npos;
}

struct DorvenTest : ::testing::Test {
    TempWorkDir dir;
    void SetUp() override
    {
        // The screen starts at a fixed clock value, so any names or text derived from the time
        // come out the same on every run.
        headless_screen_start(1714800000);
        program_records_fresh();
        // Both hooks are installed before each test, so the code under test reads fake_free and
        // calls count_pause instead of the real memory query and sleep.
        dorven_set_free_memory(fake_free_memory);
        dorven_set_pause(count_pause);
        // fake_free and pauses are shared globals, so they are reset here or one test's values
        // would leak into the next.
        fake_free = 1 << 30;
        pauses = 0;
        // Putting a placeholder file creates the INTERNAL directory, which is the default data
        // directory and where the contest end writes DORVEN.USE and DORVEN.UBU.
        TempWorkDir::put("INTERNAL/.keep", "");
    }
    void TearDown() override { program_records_release(); }
    // Builds an argv the way main receives it: argv[0] is the program name, then each argument.
    // args is taken by value, so the data() pointers stay valid for the whole call. The result is
    // passed on unchanged: 0 for success, and 33 or 100 in DataDirectoryOption.
    static int options(std::vector<std::string> args)
    {
        std::vector<char *> argv;
        // prog is static so its buffer outlives the call and survives being handed out as a
        // non-const char pointer.
        static std::string prog = "dorven";
        argv.push_back(prog.data());
        for (auto &a : args)
            argv.push_back(a.data());
        return dorven_options(static_cast<int>(argv.size()), argv.data());
    }
    // A contest ready to start: the default bands, all used.
    static void contest_ready()
    {
        sample_contest_bands();
        std::strcpy(station.call, "SM5ABC");
        sample_logfile(logfile, "NAC");
        // The contest directory is made up front; ContestDirectoryThatCannotBeMadeMeansNoStart
        // removes it again to make the start fail.
        TempWorkDir::put("SM5ABC.LOG/20240504.LOG/.keep", "");
    }
};

} // namespace

// Each case resets the state, parses one command line and checks the fields it should set. The
// cases show -H works with either - or /, -CI needs upper case and a digit:digit form, and -F
// drops a trailing backslash. Words that are not options are ignored.
TEST_F(DorvenTest, CommandLineTable)
{
    struct Case {
        std::vector<std::string> args;
        void (*check)(const DorvenState &);
    };
    const Case cases[] = {
        {{"-H"}, [](const DorvenState &s) { EXPECT_TRUE(s.cmd.no_web); }},
        {{"/h"}, [](const DorvenState &s) { EXPECT_TRUE(s.cmd.no_web); }},
        {{"-ci1:2"}, [](const DorvenState &s) { EXPECT_FALSE(s.cmd.ci_given); }},
        {{"-CI1:2"},
         [](const DorvenState &s) {
             EXPECT_TRUE(s.cmd.ci_given);
             EXPECT_EQ(1, s.cmd.ci_port);
             EXPECT_EQ(2, s.cmd.ci_unit);
             // A sum of zero means none of the three letter flags was set by a bare -CI1:2.
             EXPECT_EQ(0, s.cmd.ci_r + s.cmd.ci_d + s.cmd.ci_w);
         }},
        {{"/CI2:1RW"},
         [](const DorvenState &s) {
             EXPECT_EQ(2, s.cmd.ci_port);
             EXPECT_EQ(1, s.cmd.ci_r);
             EXPECT_EQ(0, s.cmd.ci_d);
             EXPECT_EQ(1, s.cmd.ci_w);
         }},
        {{"-CI2:1DRW"},
         [](const DorvenState &s) {
             EXPECT_EQ(1, s.cmd.ci_d);
             EXPECT_EQ(1, s.cmd.ci_r);
             // From "DRW" the first two letters, D and R, are taken and W is ignored.
             EXPECT_EQ(0, s.cmd.ci_w);  // at most two letters
         }},
        {{"-CI2-1"}, [](const DorvenState &s) { EXPECT_FALSE(s.cmd.ci_given); }},
        {{"-CIx:1"}, [](const DorvenState &s) { EXPECT_FALSE(s.cmd.ci_given); }},
        {{"-."}, [](const DorvenState &s) { EXPECT_EQ(0, s.read_dxcc); }},
        {{"-F"}, [](const DorvenState &s) { EXPECT_EQ("", s.cmd.common_dir); }},
        {{"-FSHARE\\LOGS\\"}, [](const DorvenState &s) { EXPECT_EQ("SHARE\\LOGS", s.cmd.common_dir); }},
        {{"/fshare"}, [](const DorvenState &s) { EXPECT_EQ("share", s.cmd.common_dir); }},
        {{"-L"},
         [](const DorvenState &s) {
             EXPECT_TRUE(s.cmd.login_given);
             EXPECT_EQ("", s.cmd.login_text);
         }},
        {{"-lSM5ABC-2"}, [](const DorvenState &s) { EXPECT_EQ("SM5ABC-2", s.cmd.login_text); }},
        {{"-P", "-t"},
         [](const DorvenState &s) {
             EXPECT_TRUE(s.cmd.no_serial);
             EXPECT_TRUE(s.cmd.term_off);
         }},
        {{"-R"}, [](const DorvenState &s) { EXPECT_TRUE(s.cmd.reverse); }},
        {{"plain", "-Z", "-", "/"},
         [](const DorvenState &s) {
             // After only ignored words, the defaults stand: read_dxcc is 1 and the data directory
             // is INTERNAL\.
             EXPECT_EQ(1, s.read_dxcc);
             EXPECT_FALSE(s.cmd.no_web || s.cmd.no_serial || s.cmd.term_off || s.cmd.reverse);
             EXPECT_EQ("INTERNAL\\", s.cmd.data_dir);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0]);
        // dorven_state is global, so without this reset a flag such as no_web from the -H case
        // would still be set in later cases.
        dorven_reset();
        // Every case returns 0, so a malformed -CI or -F option is skipped rather than refused.
        EXPECT_EQ(0, options(c.args));
        c.check(dorven_state);
    }
}

TEST_F(DorvenTest, DataDirectoryOption)
{
    // Names of nine and ten characters: the nine-character one is accepted and the ten-character
    // one is refused with 33.
    std::filesystem::create_directories("D23456789");
    std::filesystem::create_directories("D234567890");
    EXPECT_EQ(0, options({"-dD23456789"}));
    EXPECT_EQ("D23456789\\", dorven_state.cmd.data_dir);
    // An accepted -d only marks the info copy as pending; nothing is copied into the directory
    // yet.
    EXPECT_EQ(InfoCopy::pending, dorven_state.info_copy);
    EXPECT_FALSE(std::filesystem::exists("D23456789/test.dat"));

    dorven_reset();
    EXPECT_EQ(33, options({"-dD234567890"}));
    dorven_reset();
    // A directory that does not exist returns 100 and prints the message to stderr, so stderr is
    // captured to compare it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(100, options({"-dMISSING"}));
    EXPECT_EQ("\nError using directory -d[MISSING]\n", testing::internal::GetCapturedStderr());
    // Options are taken in their order: an option after a bad -d never acts.
    dorven_reset();
    EXPECT_EQ(33, options({"-dD234567890", "-H"}));
    EXPECT_FALSE(dorven_state.cmd.no_web);
}

TEST_F(DorvenTest, OptionsWrittenIntoTheStationRecord)
{
    ASSERT_EQ(0, options({"-CI3:1R", "-FCOMMON", "-H", "-Lhello", "-P", "-T"}));
    // These fields are set to nonzero first, so the checks below prove dorven_apply_options
    // overwrites them. For example, ci_d goes back to 0 because -CI3:1R names only R.
    my.ci_d = 1;
    my.term_port = 2;
    my.reserved40 = 7;
    my.reserved57 = 8;
    dorven_apply_options();
    EXPECT_EQ(3, my.ci_port);
    EXPECT_EQ(1, my.ci_unit);
    EXPECT_EQ(1, my.ci_r);
    EXPECT_EQ(0, my.ci_d);
    EXPECT_EQ(0, my.term_port);
    EXPECT_EQ(0, my.reserved40);
    EXPECT_EQ(0, my.reserved57);
    EXPECT_EQ("COMMON", my.common_dir);
    EXPECT_EQ(0, my.web_export);
    EXPECT_TRUE(my.has_login_text);
    EXPECT_EQ("hello", my.login_text);
    EXPECT_EQ(0, my.serial_allowed);
    EXPECT_EQ("INTERNAL\\", my.data_dir);
    // No info copy has been made, so the beacon, geography and info paths all stay under INFO\.
    dorven_set_data_paths();
    EXPECT_STREQ("INFO\\BEACON.TXT", my.beacon_file);
    EXPECT_STREQ("INFO\\GEOGRA.TXT", my.geogra_file);
    EXPECT_STREQ("INFO\\", my.info_dir);

    dorven_reset();
    // In the second half no options are given: ci_unit and term_port keep their settings values,
    // ci_port becomes 0, and web export and serial use are allowed again.
    settings_reset();
    my.ci_unit = 5;
    my.term_port = 2;
    ASSERT_EQ(0, options({}));
    dorven_apply_options();
    EXPECT_EQ(0, my.ci_port);
    EXPECT_EQ(5, my.ci_unit);  // kept from DORVEN.SET
    EXPECT_EQ(2, my.term_port);
    EXPECT_EQ(1, my.web_export);
    EXPECT_EQ(1, my.serial_allowed);
    EXPECT_FALSE(my.has_login_text);
    EXPECT_EQ("", my.common_dir);
}

TEST_F(DorvenTest, DataPathsAfterTheCopies)
{
    std::filesystem::create_directories("DATA");
    TempWorkDir::put("INFO/BEACON.TXT", "beacons");
    TempWorkDir::put("INFO/CTY_SM.DAT", "countries");
    // This name makes the country file one of the files dorven_copy_info looks for in INFO.
    std::strcpy(dxcc_file_name, "CTY_SM.DAT");
    ASSERT_EQ(0, options({"-dDATA"}));
    dorven_set_data_paths();  // before the copies: only data_dir
    EXPECT_EQ("DATA\\", my.data_dir);
    EXPECT_EQ("", my.info_copy_dir);
    // Each listed INFO file that exists is copied into the data directory. The absent GEOGRA.TXT
    // is skipped without failing.
    dorven_copy_info();
    EXPECT_EQ("beacons", TempWorkDir::get("DATA/BEACON.TXT"));
    EXPECT_EQ("countries", TempWorkDir::get("DATA/CTY_SM.DAT"));
    EXPECT_FALSE(std::filesystem::exists("DATA/GEOGRA.TXT"));  // a missing file is no error
    // Only once per run.
    TempWorkDir::put("INFO/BEACON.TXT", "newer");
    dorven_copy_info();
    EXPECT_EQ("beacons", TempWorkDir::get("DATA/BEACON.TXT"));
    // After the copy, every path points into the data directory, even GEOGRA.TXT, which was never
    // copied.
    dorven_set_data_paths();
    EXPECT_EQ("DATA\\", my.data_dir);
    EXPECT_EQ("DATA\\", my.info_copy_dir);
    EXPECT_STREQ("DATA\\BEACON.TXT", my.beacon_file);
    EXPECT_STREQ("DATA\\GEOGRA.TXT", my.geogra_file);
    EXPECT_STREQ("DATA\\", my.info_dir);
}

TEST_F(DorvenTest, StartWindow)
{
    // A non-null text opens a start window of 5 rows by 45 columns. A null text closes it and
    // clears the handle, and after a flush the text is gone from the screen.
    ASSERT_EQ(1, start_text("first line"));
    ASSERT_TRUE(dorven_state.start_win.handle);
    EXPECT_EQ(5, kit_rows(dorven_state.start_win.handle));
    EXPECT_EQ(45, kit_cols(dorven_state.start_win.handle));
    kit_flush();
    EXPECT_TRUE(screen_has("first line"));
    ASSERT_EQ(1, start_text(nullptr));
    EXPECT_FALSE(dorven_state.start_win.handle);
    kit_flush();
    EXPECT_FALSE(screen_has("first line"));
}

TEST_F(DorvenTest, StartMenuWithoutAContestEnds)
{
    // No template: the template configuration opens; Esc there ends the start menu.
    headless_key(KEY_ESC);
    EXPECT_EQ(0, start_menu());
    // No keys are left, so the menu read the one Esc.
    EXPECT_EQ(0, headless_keys_left());
    // This closes any start window the first call left open, so the second part starts from a
    // clean screen.
    start_text(nullptr);
    // With the templates there, Esc in " Open contest " ends it as well.
    for (const char *t : {"CONFIG/A.CNF", "CONFIG/A.STN", "CONFIG/A.ADR"})
        TempWorkDir::put(t, "");
    headless_key(KEY_ESC);
    EXPECT_EQ(0, start_menu());
    EXPECT_TRUE(std::filesystem::is_directory("CONFIG"));
    EXPECT_FALSE(dorven_state.start_win.handle);
    EXPECT_FALSE(msg_win.handle);
}

TEST_F(DorvenTest, LowMemoryWatch)
{
    struct Step {
        long long free_bytes;
        bool shown;
    } steps[] = {{8000, false}, {5000, false}, {4999, true}, {6999, true}, {5000, true}, {7000, false}, {4000, true}};
    for (const auto &s : steps) {
        fake_free = s.free_bytes;
        checkingFreeMemory();
        kit_flush();
        // Both the indicator pointer and row 24 of the screen are checked, so the state and what
        // is shown must agree.
        EXPECT_EQ(s.shown, dorven_state.low_memory_ind != nullptr) << s.free_bytes;
        EXPECT_EQ(s.shown, headless_line(24).find("LOW MEMORY") != std::string::npos) << s.free_bytes;
    }
    EXPECT_EQ(69u, headless_text(24).find("LOW MEMORY"));  // " LOW MEMORY " from column 68
    EXPECT_EQ(0x40, headless_attr(24, 70) & 0xF0);  // red, not the usual green
}

TEST_F(DorvenTest, RunHotKeys)
{
    struct Case {
        uint16_t key;
        int shift;
        int handled;
    } cases[] = {
        {0x1011, 0, 1}, {0x1011, 4, 1}, {0x1117, 4, 1}, {0x2004, 4, 1}, {0x2106, 4, 1},
        {0x260C, 4, 1}, {0x2F16, 4, 1}, {0x310E, 4, 1}, {0x1000, 8, 0}, {0x1011, 5, 0},
        {0x1011, 8, 0}, {0x1E01, 4, 0}, {0x1C0D, 0, 0},
    };
    for (const auto &c : cases) {
        if (c.key == 0x2F16 && c.shift == 4)
            headless_key(0x011B);  // Ctrl-V asks for the note's title: left with Esc
        EXPECT_EQ(c.handled, dorven_hotkey(c.key, c.shift)) << std::hex << c.key << " shift " << c.shift;
    }
    // No queued key is left, so only the one case that needs a key read one.
    EXPECT_EQ(0, headless_keys_left());
}

TEST_F(DorvenTest, ExitDialog)
{
    struct Case {
        uint16_t key;
        int prog_loop, prog_restart, result;
    } cases[] = {
        {0x011B, 1, 0, 1},                    // Esc
        {key_code_for_char('c'), 1, 0, 1},    // Cancel exit
        {key_code_for_char('b'), 0, 1, 0},    // Back to start menu
        {key_code_for_char('x'), 0, 0, 0},    // Exit DORVEN
    };
    for (const auto &c : cases) {
        // Both flags are set again before every case, because only some answers change them.
        dorven_state.prog_loop = 1;
        dorven_state.prog_restart = 0;
        headless_key(c.key);
        // dorven_end returns 1 when the run goes on. Only "b" sets prog_restart, and only "b" and
        // "x" clear prog_loop.
        EXPECT_EQ(c.result, dorven_end());
        EXPECT_EQ(c.prog_loop, dorven_state.prog_loop);
        EXPECT_EQ(c.prog_restart, dorven_state.prog_restart);
        EXPECT_EQ(0, headless_keys_left());
    }
    // The comment items open their editors (left unchanged with Esc) and
    // show the menu again.
    dorven_state.prog_loop = 1;
    // Each editor takes one Esc, and the final "x" leaves the menu. If an editor did not show the
    // menu again, keys would be left over or the result would differ.
    headless_keys({{key_code_for_char('m')}, {0x011B}, {key_code_for_char('s')}, {0x011B}, {key_code_for_char('x')}});
    EXPECT_EQ(0, dorven_end());
}

TEST_F(DorvenTest, ContestStartAndEnd)
{
    contest_ready();
    // Web export and the EDI log are switched on, so the contest end also writes the HTML pages
    // and the EDI file counted in the pauses.
    my.web_export = 1;
    contest.edi_log = 1;
    contest.log_type = 1;  // "REG 1 type"
    ASSERT_EQ(1, start_dorven());
    kit_flush();
    EXPECT_TRUE(screen_has("Welcome to Dorven. Good Luck !"));
    EXPECT_TRUE(screen_has("SM5ABC"));
    EXPECT_TRUE(screen_has("JO99AA"));
    EXPECT_EQ(0, my.qso_count);
    // start_dorven allocates the QSO records; end_dorven frees them again, as checked below.
    ASSERT_TRUE(loggen[0]);

    // Two QSOs are logged; the end rewrites the log and the last-contest files.
    for (const char *c : {"OH2ABC", "DL1AAA"}) {
        // The call is padded with spaces to 14 characters, the fixed width of the log field; with
        // the terminating nul this fits the 15 bytes given.
        std::snprintf(loggen[my.qso_count]->call, 15, "%-14s", c);
        std::strcpy(loggen[my.qso_count]->loc, "JO89XX");
        loggen[my.qso_count]->when = 1714800000 + my.qso_count;
        // Each QSO is written at the current slot, and next_qso then moves my.qso_count on, so the
        // two QSOs land in slots 000 and 001.
        ASSERT_EQ(1, save_of_log(my.qso_count, 1));
        next_qso();
    }
    // Points are worked out before the end, so the reports and the EDI file carry the scored
    // values.
    calc_points(1);
    ASSERT_EQ(1, end_dorven());
    EXPECT_EQ(9, pauses);  // paper log, comments, statistics, EDI, ADIF 1 and 2, HTML 1 and 2, DORVEN.LOG
    // Every file of the contest end is there.
    for (const char *f : {"SM5ABC.LOG/20240504.LOG/D_COMM.TXT", "SM5ABC.LOG/20240504.LOG/D_STAT.TXT"})
        EXPECT_NE(std::string::npos, TempWorkDir::get(f).find("JO99AA")) << f;  // the own locator
    for (const char *f : {"SM5ABC.LOG/20240504.LOG/D_LOGG.TXT", "SM5ABC.LOG/20240504.LOG/QSL.UQF",
                          "SM5ABC.LOG/LOG_2024.TXT", "SM5ABC.LOG/QSL_2024.UQF", "SM5ABC.LOG/ADI-FILE/ADI_2024.ADI"})
        EXPECT_NE(std::string::npos, TempWorkDir::get(f).find("DL1AAA")) << f;
    int edi_files = 0;
    // Exactly one EDI file is expected in the contest directory, and its line for DL1AAA is
    // written with ; on both sides.
    for (auto &e : std::filesystem::directory_iterator("SM5ABC.LOG/20240504.LOG"))
        if (e.path().extension() == ".EDI") {
            ++edi_files;
            EXPECT_NE(std::string::npos, TempWorkDir::get(e.path().string()).find(";DL1AAA;")) << e.path();
        }
    EXPECT_EQ(1, edi_files);
    // The web pages are made from the real reports and year log.
    int pages = 0;
    // The pages are searched for in the whole tree, so the test depends only on their content and
    // not on where they are placed.
    for (auto &e : std::filesystem::recursive_directory_iterator("."))
        if (e.path().extension() == ".HTM" && TempWorkDir::get(e.path().string()).find("DL1AAA") != std::string::npos)
            ++pages;
    EXPECT_GE(pages, 2) << "D_LOGG.HTM and the year log page";
    std::string log = TempWorkDir::get("SM5ABC.LOG/20240504.LOG/DORVEN.LOG");
    // The log file starts with its header line, followed at once by slot 000. Lines end with \r\n.
    EXPECT_EQ(0, log.find("*i121;ADDR;SM5ABC;0;\r\n000;"));
    EXPECT_NE(std::string::npos, log.find("\r\n001;"));
    // The settings record is written as 126 bytes to INTERNAL, to its .UBU copy, and into the
    // contest directory.
    EXPECT_EQ(126u, TempWorkDir::get("INTERNAL/DORVEN.USE").size());
    EXPECT_EQ(126u, TempWorkDir::get("INTERNAL/DORVEN.UBU").size());
    EXPECT_EQ(126u, TempWorkDir::get("SM5ABC.LOG/20240504.LOG/DORVEN.USE").size());
    EXPECT_NE(std::string::npos, TempWorkDir::get("SM5ABC.LOG/ADI-FILE/20240504.ADI").find("<CALL:6>DL1AAA"));
    EXPECT_FALSE(loggen[0]);
    EXPECT_FALSE(msg_win.handle);
    kit_flush();
    EXPECT_FALSE(screen_has("SM5ABC"));  // the indicators are gone
}

TEST_F(DorvenTest, EmptyContestDirectoryRemovedOnNo)
{
    contest_ready();
    ASSERT_EQ(1, start_dorven());
    // Answering "n" to the end question removes the empty contest directory. No file is written,
    // so no pause is made.
    headless_key(key_code_for_char('n'));
    ASSERT_EQ(1, end_dorven());
    EXPECT_FALSE(std::filesystem::exists("SM5ABC.LOG/20240504.LOG"));
    EXPECT_EQ(126u, TempWorkDir::get("INTERNAL/DORVEN.USE").size());
    EXPECT_EQ(0, pauses);
}

TEST_F(DorvenTest, EmptyContestDirectoryKeptOnYes)
{
    contest_ready();
    ASSERT_EQ(1, start_dorven());
    headless_key(key_code_for_char('y'));
    ASSERT_EQ(1, end_dorven());
    EXPECT_TRUE(std::filesystem::exists("SM5ABC.LOG/20240504.LOG"));
}

TEST_F(DorvenTest, DirectoryWithUnreadQsosIsNeverRemoved)
{
    // The operator declined to renumber a log that does not start at slot 0:
    // the run has no QSO, but the file still has them.
    contest_ready();
    TempWorkDir::put("SM5ABC.LOG/20240504.LOG/DORVEN.LOG",
                     "*i121;ADDR;SM5ABC;0;\r\n"
                     "003;20240504;100000;SM5XYZ        ;599;0001;599;001;      ;JO89XX;144M;SSB;TR ;JO99AA; ; ; ; ;0000;00000;000; ;-9999.900000;-9999.9; ;\r\n");
    // Two "n" answers are queued; the first declines the renumbering described above.
    headless_keys({{key_code_for_char('n')}, {key_code_for_char('n')}});
    ASSERT_EQ(1, start_dorven());
    EXPECT_EQ(0, my.qso_count);
    ASSERT_EQ(1, end_dorven());
    // The QSO in slot 003 is still in the file, so neither the end nor a removal dropped a log the
    // run never read.
    EXPECT_NE(std::string::npos, TempWorkDir::get("SM5ABC.LOG/20240504.LOG/DORVEN.LOG").find("SM5XYZ"));
}

TEST_F(DorvenTest, NoBandMeansNoStart)
{
    contest_ready();
    for (auto &b : contest.band)
        b.used_in_log = 0;
    // With no band used in the log, the start is refused without asking anything.
    EXPECT_EQ(0, start_dorven());
}

TEST_F(DorvenTest, ContestDirectoryThatCannotBeMadeMeansNoStart)
{
    contest_ready();
    std::filesystem::remove_all("SM5ABC.LOG");
    // A plain file where the directory belongs stops the directory from being made. One Enter
    // closes the message, and no settings are saved.
    TempWorkDir::put("SM5ABC.LOG", "a file where the log directory belongs");
    headless_key(KEY_ENTER);  // the operator has read the box
    EXPECT_EQ(0, start_dorven());
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_FALSE(std::filesystem::exists("INTERNAL/DORVEN.USE"));
    EXPECT_FALSE(loggen[0]);  // the log was never started
}

// The contest ends while an older QSO has a change that was never saved:
// the operator saves it with its checks, drops it, or stays in the contest.
TEST_F(DorvenTest, UnsavedEditOfAnOlderQsoIsSettledBeforeTheEnd)
{
    struct Case {
        const char *name;
        const char *typed_loc;              // typed over the locator of the older QSO
        std::vector<ScriptKey> answers;     // the exit menu, the question, a refused check
        int end_result;                     // dorven_end: 0 leaves the contest
        const char *edi_loc;                // the locator in the files (null: still in the contest)
    } cases[] = {
        {"drop the change", "AA", {{key_code_for_char('x')}, {key_code_for_char('d')}}, 0, "KP20LE"},
        {"save it", "AA", {{key_code_for_char('x')}, {key_code_for_char('s')}}, 0, "KP20AA"},
        {"back to the start menu, dropped", "AA", {{key_code_for_char('b')}, {key_code_for_char('d')}}, 0, "KP20LE"},
        {"Esc stays in the contest", "AA", {{key_code_for_char('x')}, {KEY_ESC}}, 1, nullptr},
        {"a refused save stays", "", {{key_code_for_char('x')}, {key_code_for_char('s')}, {KEY_ESC}}, 1, nullptr},
    };
    // Every case clears the records and the log directory, so no case sees the QSO of an earlier
    // one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        program_records_clear();
        std::filesystem::remove_all("SM5ABC.LOG");
        contest_ready();
        contest.edi_log = 1;
        contest.log_type = 1;
        contest.valid_locator = 2;
        ASSERT_EQ(1, start_dorven());
        // Feeds each character to check_log as a keystroke; \r becomes Enter and \b a key code of
        // its own.
        const auto type = [](const std::string &text) {
            for (char ch : text)
                check_log(ch == '\r' ? KEY_ENTER : key_code_for_char(static_cast<uint8_t>(ch)), 0);
        };
        type("oh2abc 59 59 1 kp20le\r");
        ASSERT_EQ(1, my.qso_count);
        // Kept so the test can tell whether the older QSO was scored again.
        const int old_points = loggen[0]->points;
        // The locator mended the way operators do it, without Enter.
        check_log(KEY_UP, 0);
        check_log(key_fn(7, 0), 0);
        for (int i = 0; i < 4; ++i)
            check_log(KEY_RIGHT, 0);
        check_log(KEY_DEL, 0);
        check_log(KEY_DEL, 0);
        if (*c.typed_loc)
            type(c.typed_loc);
        else
            type("\b");
        // The exit is reached while the older QSO still has an unsaved change.
        ASSERT_GE(my.edit_active, 2);
        dorven_state.prog_loop = 1;
        for (const ScriptKey &k : c.answers)
            headless_keys({k});
        EXPECT_EQ(c.end_result, dorven_end());
        EXPECT_EQ(0, headless_keys_left());
        // In the cases that stay, the locator is typed back as kp20le and End leaves the edit, so
        // the points must equal the old ones.
        if (!c.edi_loc) {
            EXPECT_GE(my.edit_active, 1);  // still at the older QSO
            EXPECT_EQ(1, dorven_state.prog_loop);
            check_log(key_fn(7, 0), 0);  // the locator field is the active one: cleared
            type("kp20le");
            check_log(KEY_END, 0);
        }
        const int points = loggen[0]->points;
        EXPECT_EQ(0, my.edit_active);
        // Only the saved change is scored again; dropping it or typing the old locator back keeps
        // the old points.
        if (c.edi_loc && std::string(c.edi_loc) == "KP20AA")
            EXPECT_NE(old_points, points);  // scored anew with its new locator
        else
            EXPECT_EQ(old_points, points);
        ASSERT_EQ(1, end_dorven());
        const std::string log = TempWorkDir::get("SM5ABC.LOG/20240504.LOG/DORVEN.LOG");
        const std::string loc = c.edi_loc ? c.edi_loc : "KP20LE";
        // One header and one line for the one QSO.
        EXPECT_EQ(0u, log.find("*i121;"));
        EXPECT_EQ(std::string::npos, log.find("*i121;", 1)) << log;
        // Slot 000 occurs once, so settling the edit did not add a second line for the QSO.
        EXPECT_EQ(std::string::npos, log.find("\r\n000;", log.find("\r\n000;") + 1)) << log;
        EXPECT_NE(std::string::npos, log.find(";" + loc + ";")) << log;
        std::string edi;
        for (auto &e : std::filesystem::directory_iterator("SM5ABC.LOG/20240504.LOG"))
            if (e.path().extension() == ".EDI")
                edi = TempWorkDir::get(e.path().string());
        // In the EDI line the locator is followed by the points, so the file must carry the points
        // the record has after the edit was settled.
        EXPECT_NE(std::string::npos, edi.find(";" + loc + ";" + std::to_string(points) + ";")) << edi;
        EXPECT_NE(std::string::npos, TempWorkDir::get("SM5ABC.LOG/20240504.LOG/D_LOGG.TXT").find(loc));
    }
}
