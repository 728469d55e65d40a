// The export program: contests opened without a screen and their files
// written again; see core/exporttool.h.
#include "core/exporttool.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "core/conf.h"
#include "model/config.h"
#include "core/contest.h"
#include "core/dorven.h"
#include "core/mainmenu.h"
#include "model/settings.h"
#include "lists/dxcc.h"
#include "log/logfile.h"
#include "log/checks.h"
#include "model/qso.h"
#include "log/yearqsl.h"
#include "platform/fs.h"
#include "scoring/cabrillo.h"
#include "scoring/edi.h"
#include "scoring/export.h"
#include "scoring/points.h"
#include "scoring/reports.h"
#include "util/text.h"

namespace {

constexpr const char *SET_PATH = "INTERNAL\\DORVEN.SET";
constexpr std::size_t DATA_DIR_MAX = 10;  // -d directory with its backslash, as the program allows

const char *const usage_text =
    "Usage: dorven-export [-d<dir>] [-.] [--cabrillo] [-h] CONTEST_DIR...\n"
    "Writes the files of the contest end again for each contest directory\n"
    "(NAME.LOG/YYYYMMDD.LOG below the working directory): the QSL file, the\n"
    "reports D_LOGG.TXT, D_COMM.TXT and D_STAT.TXT, the EDI files, the contest\n"
    "and year ADIF files and the web pages. DORVEN.LOG is only read; the year\n"
    "log and the year QSL file are left as they are (\"Refresh year files\"\n"
    "in the start menu brings them up to date).\n"
    "  -d<dir>  the data directory of the program's -d option (country file)\n"
    "  -.       no DXCC table, as the program's -. option\n"
    "  --cabrillo  the Cabrillo log (.CBR) too, whatever the contest's\n"
    "           \"Cabrillo log\" choice (with \"Yes\" it is always written)\n"
    "  -h       this text\n"
    "Prints \"wrote <path>\" for every file written and, when all were\n"
    "written, the score of every band; exits with 1 when a directory is no\n"
    "contest or cannot be read (nothing is written for it), a file cannot be\n"
    "written or the country file cannot be read (-. leaves it out), 2 for a\n"
    "wrong command line.\n";

// The module's state for the run in progress.
struct ExportState {
    bool read_dxcc = true;
    bool renumber_asked = false;
    bool cabrillo = false;  // --cabrillo: the Cabrillo log of every contest
    std::vector<std::string> *written = nullptr;
};
ExportState ex;

void note_written(const std::string &host_path)
{
    if (ex.written)
        ex.written->push_back(host_path);
}

// A log whose first QSO does not carry slot 0 would have to be renumbered
// and rewritten: the export never does that.
int refuse_renumbering()
{
    ex.renumber_asked = true;
    return 0;
}

// The contest directory text as the program names it: backslashes, upper
// case (the file layer finds the directory whatever its case), one
// trailing backslash.
std::string contest_dir_text(const std::string &arg)
{
    std::string dir;
    for (char c : arg)
        dir += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    while (!dir.empty() && dir.back() == '\\')
        dir.pop_back();
    return dir + "\\";
}

// Empty when the contest directory holds the file as a plain file, else why not.
std::string has_file(const std::string &dir, const char *name)
{
    FsStat st;
    errno = 0;
    if (fs_stat((dir + name).c_str(), &st) && !st.is_dir)
        return {};
    if (errno == 0 || errno == ENOENT || errno == ENOTDIR)
        return std::string("no ") + name + ": not a contest directory";
    return std::string(name) + " cannot be read: " + std::strerror(errno);
}

// Empty when the country file of the contest is loaded or not needed, else
// why its multipliers would be missing. A country file that exists is
// needed; a missing one only when the contest counts DXCC multipliers.
std::string country_file_check()
{
    const std::string path = std::string(my.info_dir[0] ? my.info_dir : "INFO\\") + dxcc_file_name;
    bool needed = fs_exists(path.c_str());
    for (int b = 0; b < CONF_BANDS; ++b)
        needed = needed || (contest.band[b].in_contest != 0 && contest.band[b].dxcc_multiplier != 0);
    if (!needed || dxcc_entry_count() > 0)
        return {};
    std::string why = "holds no country";
    errno = 0;
    if (FILE *fp = fs_fopen(path.c_str(), "rb"))
        std::fclose(fp);
    else
        why = std::string("cannot be read: ") + std::strerror(errno != 0 ? errno : EIO);
    return "the country file " + path + " " + why + " (the DXCC multipliers would be missing; -. exports without it)";
}

// Everything a contest opened by the export starts is stopped again, and
// the log is writable again for whoever comes next.
struct OpenContest {
    bool log_started = false, points_started = false, dxcc_started = false;
    ~OpenContest()
    {
        if (dxcc_started)
            dxcc_setup(0, nullptr);
        if (points_started)
            points_start_end(0);
        if (log_started)
            log_file_start_end(0);
        bmp_clear();
        loggen_clear();
        log_set_read_only(false);
        log_set_renumber_question(nullptr);
        fs_set_commit_observer(nullptr);
        ex.written = nullptr;
    }
};

// Opens the contest of logfile.contest_dir without a screen and reads its
// log; an empty text when it is ready to be written, else why not.
std::string open_contest(OpenContest &oc)
{
    const std::string dir = logfile.contest_dir;
    if (!fs_is_dir(dir.c_str()))
        return "no such directory";
    if (!fs_dir_readable(dir.c_str()))
        return std::string("the directory cannot be read: ") + std::strerror(errno);
    for (const char *name : {"DORVEN.CFG", "DORVEN.LOG", "DORVEN.USE", "DORVEN.PMB"})
        if (std::string why = has_file(dir, name); !why.empty())
            return why;
    FsStat use;
    if (!fs_stat((dir + "DORVEN.USE").c_str(), &use) || use.size != static_cast<long long>(USE_FILE_SIZE) ||
        !rw_logsetting_file(LOGSET_CONTEST_USE + LOGSET_READ))
        return "DORVEN.USE is damaged or cannot be read";
    // A band file that the configuration's reading would replace by the
    // default one is damaged: nothing may be written before the log is known.
    if (!bmp_file_ok("DORVEN", logfile.contest_dir))
        return "DORVEN.PMB is damaged";
    if (!go_conf_rw(1, "DORVEN", logfile.contest_dir))
        return "DORVEN.CFG is damaged or cannot be read";
    // A damaged line (binary bytes among them) is the log's reading's to
    // judge, as the program's own opening does.
    std::string log;
    if (!fs_read_file(log_file_path().c_str(), &log, false))
        return std::string("DORVEN.LOG cannot be read: ") + std::strerror(errno != 0 ? errno : EIO);

    // Opened without the screen, the log is this contest's own and is only read.
    my.common_dir.clear();
    my.common_file.clear();
    log_set_read_only(true);
    log_set_renumber_question(refuse_renumbering);
    ex.renumber_asked = false;
    // The log's table alone: no window is started.
    oc.log_started = true;
    if (log_file_start_end(1) < 0)
        return "DORVEN.CFG uses no band, mode or propagation";
    checks_tables_setup();
    oc.points_started = points_start_end(11) == 1;
    if (ex.read_dxcc) {
        dxcc_setup(1, dxcc_file_name);
        oc.dxcc_started = true;
        if (std::string why = country_file_check(); !why.empty())
            return why;
    }
    const int read = read_log();
    if (ex.renumber_asked)
        return "the first QSO of DORVEN.LOG does not carry number 000; open the contest in Dorven to renumber the log";
    if (read != 1)
        return "DORVEN.LOG cannot be read";
    if (my.qso_count < 1)
        return "no QSO in DORVEN.LOG, nothing to write";
    return {};
}

// The files of the contest end for the contest directory, in its order;
// an empty text when all were written.
std::string write_files()
{
    setSortNeed(1);
    if (!file_qsl(0, my.qsl_file_type))
        return "the QSL file could not be written";
    do_testlog();  // a contest without a paper log type writes none
    if (!do_com_stat_file(1))
        return "D_COMM.TXT could not be written";
    if (!do_com_stat_file(0))
        return "D_STAT.TXT could not be written";
    if (contest.edi_log && !do_edi_file())
        return "an EDI file could not be written";
    if ((contest.cabrillo_log || ex.cabrillo) && !do_cabrillo_file())
        return "the Cabrillo log could not be written";
    if (!do_adi_file())
        return "the contest ADIF file could not be written";
    if (!cat_adi_file(logfile.log_dir, logfile.contest_date))
        return "the year ADIF file could not be written";
    if (do_html_file(0) < 0 || do_html_file(1) < 0)
        return "a web page could not be written";
    return {};
}

std::vector<ExportBand> band_scores()
{
    std::vector<ExportBand> out;
    if (!point)
        return out;
    for (int b = 0; b < CONF_BANDS; ++b) {
        const BandScore &s = point->bands[b];
        const char *name = bmp_text(BMP_BAND, b);
        if (contest.band[b].in_contest == 0 || s.qsoCount == 0 || !name)
            continue;
        out.push_back({trim_text(name), s.qsoCount, static_cast<long>(s.qsoPoints),
                       s.locCount + s.dxccCount + s.msgCount, static_cast<long>(s.score)});
    }
    return out;
}

// The data paths of the program's -d option (the information files are
// copied there before any contest run) or the "INFO\" ones.
bool set_data_dir(const std::string &dir)
{
    const std::string with_slash = dir + "\\";
    if (dir.empty() || with_slash.size() > DATA_DIR_MAX || !fs_is_dir(dir.c_str()))
        return false;
    dorven_state.cmd.data_dir = with_slash;
    dorven_state.cmd.data_dir_given = true;
    dorven_state.info_copy = InfoCopy::done;
    return true;
}

} // namespace

ExportResult export_contest(const std::string &arg, bool cabrillo)
{
    ExportResult r;
    ex.cabrillo = cabrillo;
    const std::string dir = contest_dir_text(arg);
    if (!dirset_path_ok(dir)) {
        r.error = "not a contest directory (NAME.LOG/YYYYMMDD.LOG below the working directory)";
        return r;
    }
    config_records_reset();
    logfile = LogfileRecord{};
    copy_text(logfile.contest_dir, dir);

    OpenContest oc;
    ex.written = &r.written;
    fs_set_commit_observer(note_written);
    try {
        r.error = open_contest(oc);
        if (r.error.empty())
            r.error = write_files();
        // The scores go with the files: none when they were not all written.
        if (r.error.empty())
            r.bands = band_scores();
    } catch (const std::exception &e) {
        // The contest wanted an answer from the operator (a question box).
        r.error = std::string("the contest cannot be opened without the operator: ") + e.what();
    }
    r.ok = r.error.empty();
    return r;
}

int export_main(int argc, char **argv)
{
    ex = ExportState{};
    std::vector<std::string> dirs;
    std::string data_dir;
    bool data_dir_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i] ? argv[i] : "";
        if (a.empty() || a[0] != '-') {
            dirs.push_back(a);
        } else if (a == "-h" || a == "--help") {
            std::fputs(usage_text, stdout);
            return 0;
        } else if (a == "--cabrillo") {
            ex.cabrillo = true;
        } else if (a == "-.") {
            ex.read_dxcc = false;
        } else if (a.compare(0, 2, "-d") == 0) {
            if (a.size() > 2) {
                data_dir = a.substr(2);
            } else if (i + 1 < argc) {
                data_dir = argv[++i];
            }
            data_dir_given = true;
        } else {
            std::fprintf(stderr, "dorven-export: unknown option %s\n%s", a.c_str(), usage_text);
            return 2;
        }
    }
    if (dirs.empty()) {
        std::fprintf(stderr, "dorven-export: no contest directory given\n%s", usage_text);
        return 2;
    }

    settings_reset();
    dorven_reset();
    if (data_dir_given && !set_data_dir(data_dir)) {
        std::fprintf(stderr, "dorven-export: -d%s is not a data directory of at most %zu characters\n",
                     data_dir.c_str(), DATA_DIR_MAX - 1);
        return 2;
    }
    dorven_state.read_dxcc = ex.read_dxcc ? 1 : 0;
    // The station settings as the program reads them before a contest run.
    set_dorven(1, SET_PATH);
    dorven_apply_options();
    dorven_set_data_paths();
    settimetype();

    int code = 0;
    for (const std::string &d : dirs) {
        const ExportResult r = export_contest(d, ex.cabrillo);
        for (const std::string &path : r.written)
            std::printf("wrote %s\n", path.c_str());
        for (const ExportBand &b : r.bands)
            std::printf("%s %s: %d QSOs, %ld points, %d multipliers, score %ld\n", d.c_str(), b.band.c_str(),
                        b.qsos, b.points, b.multipliers, b.score);
        if (!r.ok) {
            std::fprintf(stderr, "dorven-export: %s: %s\n", d.c_str(), r.error.c_str());
            code = 1;
        }
    }
    std::fflush(stdout);
    return code;
}
