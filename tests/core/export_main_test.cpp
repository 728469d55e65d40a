// The export program dorven-export: on a sample contest it writes the very
// files the contest end writes for the contest (compared byte for byte with
// the program's own contest end run in-process on a copy), never touches
// DORVEN.LOG or the year files, refuses what is no contest without writing
// anything, takes several directories in one call and prints its summary.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "core/conf.h"
#include "model/config.h"
#include "core/dorven.h"
#include "model/settings.h"
#include "input/keys.h"
#include "input/timers.h"
#include "log/logfile.h"
#include "model/qso.h"
#include "platform/clock.h"
#include "scoring/points.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "util/text.h"
#include "tests/core/program_fixture.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/crlf_lines.h"
#include "tests/support/headless_screen.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char *CONTEST = "SM5ABC.LOG/20240504.LOG";
constexpr const char *LOG_PATH = "SM5ABC.LOG/20240504.LOG/DORVEN.LOG";

using Tree = std::map<std::string, std::string>;  // relative path -> bytes

// Every file below a root with its bytes.
Tree snapshot(const fs::path &root)
{
    Tree t;
    for (const auto &e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            t[fs::relative(e.path(), root).generic_string()] = TempWorkDir::get(e.path().string());
    return t;
}

// The paths whose bytes differ between two snapshots, or that are new.
std::set<std::string> changed(const Tree &before, const Tree &after)
{
    std::set<std::string> out;
    for (const auto &[path, bytes] : after) {
        auto it = before.find(path);
        if (it == before.end() || it->second != bytes)
            out.insert(path);
    }
    return out;
}

// The working directory moved to a data root for a while.
struct InDir {
    fs::path old = fs::current_path();
    explicit InDir(const fs::path &dir)
    {
        fs::create_directories(dir);
        fs::current_path(dir);
    }
    ~InDir() { fs::current_path(old); }
};

struct ExportRun {
    int code = -1;
    std::string out, err;
};

// Runs dorven-export in a data root; its output goes beside the root.
ExportRun run_export(const fs::path &root, const std::string &args, const std::string &as = "")
{
    const fs::path out = root.parent_path() / (root.filename().string() + ".out");
    const fs::path err = root.parent_path() / (root.filename().string() + ".err");
    const std::string cmd = "cd '" + root.string() + "' && " + as + "'" + DORVEN_EXPORT_BINARY + "' " + args + " >'" +
                            out.string() + "' 2>'" + err.string() + "' </dev/null";
    const int status = std::system(cmd.c_str());
    ExportRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = TempWorkDir::get(out.string());
    r.err = TempWorkDir::get(err.string());
    return r;
}

// Runs dorven-export as a user without rights of its own (root passes every
// permission check), so that a directory's mode bits count.
ExportRun run_export_unprivileged(const fs::path &root, const std::string &args)
{
    return run_export(root, args, getuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "");
}

// "wrote <path>" lines of an export's output.
std::set<std::string> wrote_lines(const std::string &out)
{
    std::set<std::string> paths;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 6, "wrote ") == 0)
            paths.insert(line.substr(6));
    return paths;
}

// One QSO line of DORVEN.LOG.
std::string qso_line(int slot, const char *time, const char *call, const char *loc, const char *band, char mark,
                     const char *remark)
{
    char line[256];
    std::snprintf(line, sizeof line,
                  "%03d;20240504;%s;%-14s;599;%04d;579;%03d;      ;%s;%s;SSB;TR ;JO99AA;%c; ; ; ;0000;00000;000;%s;"
                  "-9999.900000;-9999.9; ;\r\n",
                  slot, time, call, slot + 1, 10 + slot, loc, band, mark, remark);
    return line;
}

void no_pause(int) {}

struct ExportMainTest : ::testing::Test {
    TempWorkDir tmp;
    fs::path root = tmp.path();

    void SetUp() override
    {
        headless_screen_start(1714800000);
        program_records_fresh();
        dorven_set_pause(no_pause);
    }
    void TearDown() override
    {
        program_records_release();
    }

    // A contest of the date with the log given, made as the program makes
    // one (configuration, band file, last-contest copy), in the data root.
    static void make_contest(const fs::path &data_root, const char *date, const std::string &log)
    {
        InDir in(data_root);
        program_records_clear();
        sample_contest_bands();
        sample_logfile(logfile, "NAC");
        std::snprintf(logfile.contest_dir, sizeof logfile.contest_dir, "SM5ABC.LOG\\%s.LOG\\", date);
        std::strcpy(logfile.contest_date, date);
        std::strcpy(station.call, "SM5ABC");
        std::strcpy(station.log_dir_name, "SM5ABC");
        std::strcpy(contest.contest_name, "NAC TEST");
        contest.edi_log = 1;
        contest.log_type = 1;  // "REG 1 type"
        contest.valid_locator = 1;
        for (int b = 0; b < 3; ++b) {
            contest.band[b].in_contest = 2;
            contest.band[b].loc_multiplier = 1;
        }
        const std::string base = std::string("SM5ABC.LOG/") + date + ".LOG/";
        TempWorkDir::put("INTERNAL/.keep", "");
        TempWorkDir::put(base + "DORVEN.LOG", log);
        TempWorkDir::put(base + "COMMENT.SAV", "Good conditions on 432M.\r\n");
        ASSERT_EQ(1, rw_logsetting_file(10));
        ASSERT_EQ(1, go_conf_rw(0, "DORVEN", logfile.contest_dir));
        program_records_clear();
    }

    // The sample log: two bands, a duplicate, a remark and a QSO changed
    // later in the contest (its second line replaces the first).
    static std::string sample_log()
    {
        return "*i121;ADDR;SM5ABC;0;\r\n" + qso_line(0, "140000", "SM5XYZ", "JO89XX", "144M", ' ', " ") +
               qso_line(1, "140500", "OH1AA", "KP20LE", "144M", ' ', " ") +
               qso_line(2, "141000", "DL1ABC", "JO62QM", "432M", ' ', "Weak signal                   ") +
               qso_line(1, "140500", "OH1AB", "KP20LE", "144M", ' ', " ") +
               qso_line(3, "142000", "SM5XYZ", "JO89XX", "144M", 'D', " ") +
               qso_line(4, "143000", "LA9AA", "JP50AA", "432M", ' ', " ");
    }

    // The program's contest end in-process in a data root: the contest is
    // opened as the start menu opens the last contest, run and ended. The
    // band summary lines that the export should print are returned.
    static std::vector<std::string> contest_end(const fs::path &data_root)
    {
        InDir in(data_root);
        program_records_clear();
        dorven_set_pause(no_pause);
        set_dorven(1, "INTERNAL\\DORVEN.SET");
        dorven_apply_options();
        dorven_set_data_paths();
        copy_text(logfile.contest_dir, "SM5ABC.LOG\\20240504.LOG\\");
        EXPECT_EQ(1, rw_logsetting_file(11));
        EXPECT_EQ(1, go_conf_rw(1, "DORVEN", logfile.contest_dir));
        EXPECT_EQ(1, start_dorven());
        std::vector<std::string> summary;
        for (int b = 0; b < CONF_BANDS; ++b) {
            const BandScore &s = point->bands[b];
            if (contest.band[b].in_contest == 0 || s.qsoCount == 0)
                continue;
            char line[160];
            std::snprintf(line, sizeof line, "%s %s: %d QSOs, %ld points, %d multipliers, score %ld", CONTEST,
                          trim_text(bmp_text(BMP_BAND, b)).c_str(), s.qsoCount, static_cast<long>(s.qsoPoints),
                          s.locCount + s.dxccCount + s.msgCount, static_cast<long>(s.score));
            summary.emplace_back(line);
        }
        EXPECT_EQ(1, end_dorven());
        program_records_clear();
        return summary;
    }
};

} // namespace

TEST_F(ExportMainTest, WritesTheFilesOfTheContestEndByteForByte)
{
    const fs::path fix = root / "fix", end = root / "end", exp = root / "exp";
    make_contest(fix, "20240504", sample_log());
    fs::copy(fix, end, fs::copy_options::recursive);
    fs::copy(fix, exp, fs::copy_options::recursive);
    const std::vector<std::string> summary = contest_end(end);
    ASSERT_EQ(2u, summary.size()) << "144M and 432M";

    // The year files as the contest end left them: the export leaves them
    // alone, and the year-log web page is made from the year log.
    for (const char *f : {"SM5ABC.LOG/LOG_2024.TXT", "SM5ABC.LOG/QSL_2024.UQF"})
        fs::copy_file(end / f, exp / f);
    const auto old_time = fs::last_write_time(exp / LOG_PATH) - std::chrono::hours(24 * 200);
    fs::last_write_time(exp / LOG_PATH, old_time);

    const Tree fix_tree = snapshot(fix), end_tree = snapshot(end), before = snapshot(exp);
    const ExportRun r = run_export(exp, CONTEST);
    ASSERT_EQ(0, r.code) << r.err;
    EXPECT_EQ("", r.err);
    const Tree after = snapshot(exp);
    const std::set<std::string> written = changed(before, after);

    // Every file the export wrote is the contest end's file, byte for byte,
    // and it says so, one line per file.
    EXPECT_EQ(written, wrote_lines(r.out));
    for (const std::string &p : written) {
        ASSERT_TRUE(end_tree.count(p)) << p << " is not written by the contest end";
        EXPECT_EQ(end_tree.at(p), after.at(p)) << p;
    }
    // Every file the contest end wrote for the contest is written, except
    // the log itself, the contest settings and the year files.
    const std::set<std::string> not_exported = {LOG_PATH,
                                                "SM5ABC.LOG/20240504.LOG/DORVEN.USE",
                                                "SM5ABC.LOG/20240504.LOG/DORVEN.CFG",
                                                "SM5ABC.LOG/20240504.LOG/DORVEN.PMB",
                                                "SM5ABC.LOG/LOG_2024.TXT",
                                                "SM5ABC.LOG/QSL_2024.UQF"};
    for (const std::string &p : changed(fix_tree, end_tree)) {
        if (p.compare(0, 9, "INTERNAL/") != 0 && !not_exported.count(p)) {
            EXPECT_TRUE(written.count(p)) << p << " is written by the contest end, not by the export";
        }
    }
    for (const char *p : {"SM5ABC.LOG/20240504.LOG/D_LOGG.TXT", "SM5ABC.LOG/20240504.LOG/D_COMM.TXT",
                          "SM5ABC.LOG/20240504.LOG/D_STAT.TXT", "SM5ABC.LOG/20240504.LOG/QSL.UQF",
                          "SM5ABC.LOG/ADI-FILE/20240504.ADI", "SM5ABC.LOG/ADI-FILE/ADI_2024.ADI",
                          "SM5ABC.htm/20240504/D_LOGG.HTM", "SM5ABC.htm/LOG_2024.HTM", "SM5ABC.htm/index.HTM"})
        EXPECT_TRUE(written.count(p)) << p;
    int edi = 0;
    for (const std::string &p : written)
        edi += p.size() > 4 && p.compare(p.size() - 4, 4, ".EDI") == 0;
    EXPECT_EQ(2, edi) << "one EDI file per band with QSOs";

    // DORVEN.LOG and the year files keep their bytes; the log its time stamp.
    EXPECT_EQ(fix_tree.at(LOG_PATH), after.at(LOG_PATH));
    EXPECT_EQ(old_time, fs::last_write_time(exp / LOG_PATH));
    EXPECT_FALSE(written.count("SM5ABC.LOG/LOG_2024.TXT"));
    EXPECT_FALSE(written.count("SM5ABC.LOG/QSL_2024.UQF"));

    // The summary: one line per band with its QSOs, points, multipliers and score.
    for (const std::string &line : summary)
        EXPECT_NE(std::string::npos, r.out.find(line + "\n")) << line << "\n" << r.out;

    // A second export changes no byte: nothing is added twice.
    const ExportRun again = run_export(exp, CONTEST);
    ASSERT_EQ(0, again.code) << again.err;
    EXPECT_EQ(after, snapshot(exp));
    EXPECT_EQ(old_time, fs::last_write_time(exp / LOG_PATH));
}

TEST_F(ExportMainTest, WhatIsNoContestFailsAndWritesNothing)
{
    const fs::path fix = root / "fix";
    make_contest(fix, "20240504", sample_log());
    const std::string qso = qso_line(0, "140000", "SM5XYZ", "JO89XX", "144M", ' ', " ");
    struct Case {
        const char *name;
        std::string arg;
        void (*damage)(const fs::path &contest);
        const char *message;
    };
    const Case cases[] = {
        {"no configuration", CONTEST, [](const fs::path &c) { fs::remove(c / "DORVEN.CFG"); }, "no DORVEN.CFG"},
        {"no log", CONTEST, [](const fs::path &c) { fs::remove(c / "DORVEN.LOG"); }, "no DORVEN.LOG"},
        {"log is a directory", CONTEST,
         [](const fs::path &c) {
             fs::remove(c / "DORVEN.LOG");
             fs::create_directory(c / "DORVEN.LOG");
         },
         "no DORVEN.LOG"},
        {"no last-contest copy", CONTEST, [](const fs::path &c) { fs::remove(c / "DORVEN.USE"); }, "no DORVEN.USE"},
        {"short configuration", CONTEST, [](const fs::path &c) { fs::resize_file(c / "DORVEN.CFG", 10); },
         "DORVEN.CFG is damaged"},
        {"no band file", CONTEST, [](const fs::path &c) { fs::remove(c / "DORVEN.PMB"); }, "no DORVEN.PMB"},
        {"band file cut short", CONTEST,
         [](const fs::path &c) { TempWorkDir::put((c / "DORVEN.PMB").string(), "50M,144M\r\n"); },
         "DORVEN.PMB is damaged"},
        {"binary log", CONTEST,
         [](const fs::path &c) { TempWorkDir::put((c / "DORVEN.LOG").string(), std::string("*i121;\r\n\0\0\0\0", 12)); },
         "no QSO in DORVEN.LOG"},
        {"log to renumber", CONTEST,
         [](const fs::path &c) {
             TempWorkDir::put((c / "DORVEN.LOG").string(),
                              "*i121;ADDR;SM5ABC;0;\r\n" +
                                  qso_line(3, "140000", "SM5XYZ", "JO89XX", "144M", ' ', " "));
         },
         "renumber"},
        {"log without QSO", CONTEST,
         [](const fs::path &c) { TempWorkDir::put((c / "DORVEN.LOG").string(), "*i121;ADDR;SM5ABC;0;\r\n"); },
         "no QSO in DORVEN.LOG"},
        {"station directory", "SM5ABC.LOG", [](const fs::path &) {}, "not a contest directory"},
        {"climbing out", "../fix/SM5ABC.LOG/20240504.LOG", [](const fs::path &) {}, "not a contest directory"},
        {"missing date", "SM5ABC.LOG/20240505.LOG", [](const fs::path &) {}, "no such directory"},
    };
    int n = 0;
    for (const Case &c : cases) {
        const fs::path data = root / ("case" + std::to_string(n++));
        fs::copy(fix, data, fs::copy_options::recursive);
        c.damage(data / CONTEST);
        const Tree before = snapshot(data);
        const ExportRun r = run_export(data, c.arg);
        EXPECT_EQ(1, r.code) << c.name;
        EXPECT_NE(std::string::npos, r.err.find(c.arg + ": ")) << c.name << ": " << r.err;
        EXPECT_NE(std::string::npos, r.err.find(c.message)) << c.name << ": " << r.err;
        EXPECT_EQ("", r.out) << c.name;
        EXPECT_EQ(before, snapshot(data)) << c.name << " wrote something";
    }
    // The log with a first QSO numbered 3 is not touched: no copy, no rewrite.
    EXPECT_FALSE(fs::exists(root / "case8" / CONTEST / "DORVEN.BAK"));
}

TEST_F(ExportMainTest, ADirectoryThatCannotBeReadOrWrittenIsSaidSo)
{
    const fs::path data = root / "data";
    make_contest(data, "20240504", sample_log());
    const fs::path contest = data / CONTEST;
    // Not readable: said with the reason, not taken for a directory of no contest.
    fs::permissions(contest, fs::perms::none);
    ExportRun r = run_export_unprivileged(data, CONTEST);
    fs::permissions(contest, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(1, r.code);
    EXPECT_NE(std::string::npos, r.err.find("cannot be read: Permission denied")) << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("not a contest directory")) << r.err;
    EXPECT_EQ("", r.out);

    // Readable but not writable: the failure, and no band scores.
    const Tree before = snapshot(data);
    r = run_export_unprivileged(data, CONTEST);
    EXPECT_EQ(1, r.code);
    EXPECT_NE(std::string::npos, r.err.find("could not be written")) << r.err;
    EXPECT_EQ(std::string::npos, r.out.find("QSOs,")) << r.out;
    EXPECT_EQ(before, snapshot(data));
}

TEST_F(ExportMainTest, ACountryFileThatCannotBeReadFailsUnlessLeftOut)
{
    const fs::path data = root / "data";
    make_contest(data, "20240504", sample_log());
    fs::create_directories(data / "INFO" / "CTY.DAT");  // there, but no file to read
    const Tree before = snapshot(data);
    ExportRun r = run_export(data, CONTEST);
    EXPECT_EQ(1, r.code);
    EXPECT_NE(std::string::npos, r.err.find("country file INFO\\CTY.DAT cannot be read")) << r.err;
    EXPECT_EQ("", r.out);
    EXPECT_EQ(before, snapshot(data));
    // -. exports without the table.
    r = run_export(data, std::string("-. ") + CONTEST);
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_NE(std::string::npos, r.out.find("QSOs,")) << r.out;
    // A country file that is missing fails only a contest counting DXCC multipliers.
    fs::remove(data / "INFO" / "CTY.DAT");
    r = run_export(data, CONTEST);
    EXPECT_EQ(0, r.code) << r.err;
    const fs::path dxcc = root / "dxcc";
    {
        InDir in(root);
        make_contest(dxcc, "20240504", sample_log());
    }
    {
        InDir in(dxcc);
        program_records_clear();
        copy_text(logfile.contest_dir, "SM5ABC.LOG\\20240504.LOG\\");
        ASSERT_EQ(1, go_conf_rw(1, "DORVEN", logfile.contest_dir));
        contest.band[1].dxcc_multiplier = 1;
        ASSERT_EQ(1, go_conf_rw(0, "DORVEN", logfile.contest_dir));
        program_records_clear();
    }
    r = run_export(dxcc, CONTEST);
    EXPECT_EQ(1, r.code);
    EXPECT_NE(std::string::npos, r.err.find("CTY.DAT cannot be read: No such file or directory")) << r.err;
}

TEST_F(ExportMainTest, ABinaryLineIsTakenAsTheProgramTakesIt)
{
    const fs::path data = root / "data";
    std::string log = sample_log();
    log.insert(log.find("\r\n") + 2, std::string("\x01\x02\0\0garbage\xff\r\n", 14));
    make_contest(data, "20240504", log);
    const ExportRun r = run_export(data, CONTEST);
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_NE(std::string::npos, r.out.find(std::string(CONTEST) + " 432M: 2 QSOs,")) << r.out;
    EXPECT_TRUE(fs::exists(data / CONTEST / "D_LOGG.TXT"));
}

TEST_F(ExportMainTest, SeveralDirectoriesInOneCall)
{
    const fs::path data = root / "data";
    make_contest(data, "20240504", sample_log());
    std::string june = "*i121;ADDR;SM5ABC;0;\r\n" + qso_line(0, "090000", "SM2CCC", "KP03AA", "432M", ' ', " ");
    for (std::size_t p; (p = june.find("20240504")) != std::string::npos;)
        june.replace(p, 8, "20240601");
    make_contest(data, "20240601", june);
    make_contest(data, "20240702", "*i121;ADDR;SM5ABC;0;\r\n");  // nothing logged

    const Tree empty_before = snapshot(data / "SM5ABC.LOG/20240702.LOG");
    const ExportRun r = run_export(data, "SM5ABC.LOG/20240504.LOG SM5ABC.LOG/20240702.LOG SM5ABC.LOG/20240601.LOG/");
    EXPECT_EQ(1, r.code);
    EXPECT_NE(std::string::npos, r.err.find("SM5ABC.LOG/20240702.LOG: no QSO in DORVEN.LOG")) << r.err;
    const std::set<std::string> wrote = wrote_lines(r.out);
    for (const char *p : {"SM5ABC.LOG/20240504.LOG/D_LOGG.TXT", "SM5ABC.LOG/20240601.LOG/D_LOGG.TXT",
                          "SM5ABC.LOG/ADI-FILE/20240504.ADI", "SM5ABC.LOG/ADI-FILE/20240601.ADI",
                          "SM5ABC.htm/20240601/D_STAT.HTM"}) {
        EXPECT_TRUE(wrote.count(p)) << p;
        EXPECT_TRUE(fs::exists(data / p)) << p;
    }
    for (const std::string &p : wrote)
        EXPECT_EQ(std::string::npos, p.find("20240702")) << p;
    EXPECT_EQ(empty_before, snapshot(data / "SM5ABC.LOG/20240702.LOG"));
    // The year ADIF file joins both contests; each has its own summary.
    const std::string year = TempWorkDir::get((data / "SM5ABC.LOG/ADI-FILE/ADI_2024.ADI").string());
    EXPECT_NE(std::string::npos, year.find("<CALL:6>DL1ABC"));
    EXPECT_NE(std::string::npos, year.find("<CALL:6>SM2CCC"));
    EXPECT_NE(std::string::npos, r.out.find("SM5ABC.LOG/20240504.LOG 432M: 2 QSOs,")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("SM5ABC.LOG/20240601.LOG/ 432M: 1 QSOs,")) << r.out;
}

TEST_F(ExportMainTest, CommandLine)
{
    const fs::path data = root / "data";
    make_contest(data, "20240504", sample_log());
    const Tree before = snapshot(data);
    struct Case {
        const char *args;
        int code;
        const char *out, *err;
        bool usage_on_err;
    };
    const Case cases[] = {
        {"-h", 0, "Usage: dorven-export", "", false},
        {"-x SM5ABC.LOG/20240504.LOG", 2, "", "unknown option -x", true},
        {"-H SM5ABC.LOG/20240504.LOG", 2, "", "unknown option -H", true},
        {"", 2, "", "no contest directory given", true},
        {"-dNOSUCHDIR SM5ABC.LOG/20240504.LOG", 2, "", "-dNOSUCHDIR is not a data directory", false},
    };
    for (const Case &c : cases) {
        const ExportRun r = run_export(data, c.args);
        EXPECT_EQ(c.code, r.code) << c.args;
        EXPECT_NE(std::string::npos, r.out.find(c.out)) << c.args << ": " << r.out;
        EXPECT_NE(std::string::npos, r.err.find(c.err)) << c.args << ": " << r.err;
        EXPECT_EQ(c.usage_on_err, r.err.find("Usage: dorven-export") != std::string::npos) << c.args;
        EXPECT_EQ(before, snapshot(data)) << c.args << " wrote something";
    }
    // With -d the country file is looked for in that directory; the contest
    // is exported as without it when neither has one.
    fs::create_directory(data / "MYDATA");
    const ExportRun r = run_export(data, "-dMYDATA -. SM5ABC.LOG/20240504.LOG");
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_TRUE(fs::exists(data / "SM5ABC.LOG/20240504.LOG/D_LOGG.TXT"));
}

// The Cabrillo log: with --cabrillo for a contest that does not ask for it,
// and without the option for one that does, byte for byte as its own
// contest end writes it.
TEST_F(ExportMainTest, CabrilloLogByTheOptionOrByTheContestsChoice)
{
    const fs::path data = root / "data";
    const std::string cbr = "SM5ABC.LOG/20240504.LOG/5ABC-ED.CBR";
    // The sample contest with "Complete call" dupe check, Cabrillo log as given.
    auto contest_with = [](const fs::path &at, char cabrillo) {
        make_contest(at, "20240504", sample_log());
        const std::string path = (at / "SM5ABC.LOG/20240504.LOG/DORVEN.CFG").string();
        std::string cfg = TempWorkDir::get(path);
        cfg[2 + contest_offset::dup_call_check] = 1;
        cfg[2 + contest_offset::cabrillo_log] = cabrillo;
        TempWorkDir::put(path, cfg);
    };
    contest_with(data, 0);

    const ExportRun plain = run_export(data, CONTEST);
    ASSERT_EQ(0, plain.code) << plain.err;
    EXPECT_FALSE(fs::exists(data / cbr)) << "the contest does not ask for it";
    EXPECT_FALSE(wrote_lines(plain.out).count(cbr));

    const ExportRun r = run_export(data, std::string("--cabrillo ") + CONTEST);
    ASSERT_EQ(0, r.code) << r.err;
    EXPECT_TRUE(wrote_lines(r.out).count(cbr)) << r.out;
    const std::vector<std::string> lines = lines_of(TempWorkDir::get((data / cbr).string()));
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ("START-OF-LOG: 3.0", lines.front());
    EXPECT_EQ("END-OF-LOG:", lines.back());
    auto has = [&lines](const std::string &l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    EXPECT_TRUE(has("CALLSIGN: SM5ABC"));
    EXPECT_TRUE(has("CONTEST: NAC-TEST"));
    EXPECT_TRUE(has("CATEGORY-BAND: ALL"));
    EXPECT_TRUE(has("GRID-LOCATOR: JO99"));
    // The QSO changed later in the contest is written as changed; the duplicate as X-QSO.
    EXPECT_TRUE(has("QSO:   144 PH 2024-05-04 1400 SM5ABC        599 001  JO99 SM5XYZ        579 010  JO89"));
    EXPECT_TRUE(has("QSO:   144 PH 2024-05-04 1405 SM5ABC        599 002  JO99 OH1AB         579 011  KP20"));
    EXPECT_TRUE(has("QSO:   432 PH 2024-05-04 1410 SM5ABC        599 003  JO99 DL1ABC        579 012  JO62"));
    EXPECT_TRUE(has("X-QSO:   144 PH 2024-05-04 1420 SM5ABC        599 004  JO99 SM5XYZ        579 013  JO89"));
    EXPECT_TRUE(has("QSO:   432 PH 2024-05-04 1430 SM5ABC        599 005  JO99 LA9AA         579 014  JP50"));
    int qso_lines = 0;
    for (const std::string &l : lines)
        qso_lines += l.compare(0, 4, "QSO:") == 0 || l.compare(0, 6, "X-QSO:") == 0;
    EXPECT_EQ(5, qso_lines);

    // The contest's own choice: its contest end writes the log, and the
    // export without the option writes the same bytes.
    const fs::path on = root / "on", end = root / "end";
    contest_with(on, 1);
    fs::copy(on, end, fs::copy_options::recursive);
    contest_end(end);
    const std::string at_end = TempWorkDir::get((end / cbr).string());
    ASSERT_FALSE(at_end.empty()) << "the contest end writes the Cabrillo log";
    const ExportRun own = run_export(on, CONTEST);
    ASSERT_EQ(0, own.code) << own.err;
    EXPECT_TRUE(wrote_lines(own.out).count(cbr)) << own.out;
    EXPECT_EQ(at_end, TempWorkDir::get((on / cbr).string()));
    EXPECT_EQ(TempWorkDir::get((data / cbr).string()), at_end);
}
