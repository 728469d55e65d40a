// The program frame: command line, outer loop, key loop, contest start and
// end, exit dialog, run hot keys, low-memory watch and start window.
#include "core/dorven.h"
#include "core/listen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "core/conf.h"
#include "core/contest.h"
#include "core/mainmenu.h"
#include "lists/reflists.h"
#include "lookup/lookwin.h"
#include "log/logwin.h"
#include "log/yearqsl.h"
#include "lookup/callfile.h"
#include "lookup/find.h"
#include "scoring/comment.h"
#include "scoring/cabrillo.h"
#include "scoring/edi.h"
#include "scoring/export.h"
#include "scoring/points.h"
#include "scoring/reports.h"
#include "scoring/stats.h"
#include "net/bcast.h"
#include "net/kst.h"
#include "net/sked.h"
#include "serial/rig.h"
#include "serial/rotator.h"
#include "net/wsjtx.h"
#include "serial/term.h"
#include "model/version.h"
#include "geo/datetime.h"
#include "input/beep.h"
#include "input/keys.h"
#include "input/timers.h"
#include "lists/dxcc.h"
#include "log/logfile.h"
#include "model/qso.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/screen.h"
#include "platform/sysmem.h"
#include "platform/terminal.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "util/files.h"
#include "util/text.h"

DorvenState dorven_state;

namespace {

DorvenState &st = dorven_state;

constexpr const char *SET_PATH = "INTERNAL\\DORVEN.SET";
// The -d text plus its backslash may have at most 10 characters: "-dDATA" gives "DATA\" (5) and is
// taken, while a 10-letter name gives 11 and ends the program with EXIT_DATA_DIR_TOO_LONG.
constexpr int DATA_DIR_MAX = 10;        // -d directory with its backslash
// With ENOUGH_MEMORY this forms a band: the indicator appears below 5000 free bytes and, once
// shown, stays until at least 7000 are free, so 6000 keeps it on.
constexpr long long LOW_MEMORY = 5000;  // below: "LOW MEMORY" shown
constexpr long long ENOUGH_MEMORY = 7000;
constexpr int PAUSE_MS = 200;

long long default_free_memory()
{
    return sys_free_memory();
}

// Hooks that tests replace.
struct Hooks {
    // dorven_set_free_memory and dorven_set_pause put these back to the defaults when given null.
    FreeMemoryFn free_memory = default_free_memory;
    PauseFn pause = clock_sleep_ms;
};
Hooks hooks;

// Runs after each file written at the contest end; tests replace the 200 ms wait through
// dorven_set_pause.
void end_pause()
{
    hooks.pause(PAUSE_MS);
}

void message(const char *text)
{
    msg_update(2, text);
}

} // namespace

void welcome_line()
{
    char line[80];
    // snprintf cuts the line at 79 characters if the version text is long.
    std::snprintf(line, sizeof line, "   DORVEN %s  -  Dorven contest logger", dorven_version);
    start_text(line);
}

namespace {

// Null-terminated line lists, as msg_yes_no and msg_box read them.
const char *const easyStartMsg[] = {
    "      Welcome to DORVEN",
    "---------------------------------------",
    "Help to do simple configuration ?",
    "Hj\x84lp att g\x94ra en enkel konfiguration ?",
    nullptr,
};

const char *const easyInfoMsg[] = {
    "Select line by ENTER key.",
    "Enter the information and end with ENTER.",
    "Enter all data and exit with ESC",
    "---------------------------------------------",
    "V\x84lj rad f\x94r inmatning med ENTER.",
    "Skriv in informationen och avsluta med ENTER.",
    "Skriv in all data och avsluta med ESC.",
    "---------------------------------------------",
    "  --  Hit a key --  |  -- Tryck en knapp -- ",
    nullptr,
};

const char *const save_config_msg[] = {
    "     No QSO in log !",
    "------------------------",
    "Do you want to save this",
    "contest configuration ?",
    "(Keep contest directory)",
    nullptr,
};

// True when the contest's log file holds at least one QSO line.
bool log_has_qso_lines()
{
    std::string data;
    // A log file that cannot be read counts as holding no QSO.
    if (!fs_read_file(log_file_path().c_str(), &data, true))
        return false;
    std::size_t pos = 0;
    // Only line starts are looked at: a line whose first character is a digit counts as a QSO, so
    // "001 ..." counts and " 001 ..." does not.
    while (pos < data.size()) {
        if (data[pos] >= '0' && data[pos] <= '9')
            return true;
        pos = data.find('\n', pos);
        if (pos == std::string::npos)
            break;
        ++pos;
    }
    return false;
}

// A status-line indicator of the contest run, shown when its text does not
// begin with a blank; taking it off is nothing when it is not on the line.
void run_indicator(Indicator &ind, const char *text, bool on)
{
    // Only switching on is skipped for an empty or blank-led text; switching off always reaches
    // sp_set.
    if (on && (text[0] == '\0' || text[0] == ' '))
        return;
    sp_set(&ind, text, on);
}

void run_indicators(bool on)
{
    run_indicator(st.call_ind, station.call, on);
    run_indicator(st.loc_ind, station.locator, on);
    run_indicator(st.smfg_ind, station.smfg, on);
    // The message indicator is put up only when the contest has qso_message set, but it is always
    // taken down.
    if (contest.qso_message || !on)
        run_indicator(st.msg_ind, contest.message_text, on);
}

// The data directory test: "TEST" is written to test.dat there and deleted.
bool data_dir_writable(const std::string &dir)
{
    std::string path = dir + "test.dat";
    FILE *fp = fs_fopen(path.c_str(), "wb");
    if (!fp)
        return false;
    // fclose is called before ok is tested, so the file is closed even when fputs failed; the test
    // file is removed whatever the outcome.
    bool ok = std::fputs("TEST", fp) >= 0;
    ok = std::fclose(fp) == 0 && ok;
    fs_remove(path.c_str());
    return ok;
}

// Copies the information files into the -d directory (errors ignored).
void copy_info_files()
{
    const char *dir = st.cmd.data_dir.c_str();
    fileCopy("BEACON.TXT", "BEACON.TXT", "INFO\\", dir);
    fileCopy("GEOGRA.TXT", "GEOGRA.TXT", "INFO\\", dir);
    if (dxcc_file_name[0])
        fileCopy(dxcc_file_name, dxcc_file_name, "INFO\\", dir);
}

void free_low_memory_ind()
{
    // A null low_memory_ind means the indicator is not shown; it is taken off the status line
    // before it is deleted.
    if (st.low_memory_ind) {
        sp_indicator(st.low_memory_ind, 0);
        delete st.low_memory_ind;
        st.low_memory_ind = nullptr;
    }
}

void show_low_memory_ind()
{
    // Row 24, column 68 is the bottom screen line; color 4 is run over the whole indicator width.
    st.low_memory_ind = new Indicator{};
    st.low_memory_ind->text = "LOW MEMORY";
    st.low_memory_ind->row = 24;
    st.low_memory_ind->col = 68;
    sp_indicator(st.low_memory_ind, 1);
    KitWindow *w = st.low_memory_ind->handle;
    if (w)
        kit_color_run(w, 0, 0, kit_cols(w), 0, 4);
}

} // namespace

void dorven_set_free_memory(FreeMemoryFn fn)
{
    hooks.free_memory = fn ? fn : default_free_memory;
}

void dorven_set_pause(PauseFn fn)
{
    hooks.pause = fn ? fn : clock_sleep_ms;
}

void dorven_reset()
{
    // The indicator and the start window are released first, because replacing st with a fresh
    // record would drop their pointer and handle.
    free_low_memory_ind();
    if (st.start_win.handle)
        del_win(&st.start_win);
    st = DorvenState{};
    hooks = Hooks{};
}

int dorven_options(int argc, char **argv)
{
    CommandLine &c = st.cmd;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        // Arguments not led by '-' or '/', and a bare "-" or "/", are skipped.
        if (!a || (a[0] != '-' && a[0] != '/') || a[1] == '\0')
            continue;
        // "CI" is tested before the one-letter switch: "-CI2:1RW" gives port 2, unit 1, ci_r 1,
        // ci_w 1, ci_d 0. Only positions 6 and 7 are read, and a -CI without digit ':' digit is
        // ignored.
        if (a[1] == 'C' && a[2] == 'I') {
            // -CI<port>:<unit>[R|D|W][R|D|W]
            if (a[3] >= '0' && a[3] <= '9' && a[4] == ':' && a[5] >= '0' && a[5] <= '9') {
                c.ci_given = true;
                c.ci_port = static_cast<int16_t>(a[3] - '0');
                c.ci_unit = static_cast<uint8_t>(a[5] - '0');
                c.ci_r = c.ci_d = c.ci_w = 0;
                for (int k = 6; k < 8 && a[k]; ++k) {
                    if (a[k] == 'R')
                        c.ci_r = 1;
                    else if (a[k] == 'D')
                        c.ci_d = 1;
                    else if (a[k] == 'W')
                        c.ci_w = 1;
                }
            }
            continue;
        }
        switch (a[1]) {
        case '.':
            st.read_dxcc = 0;
            break;
        case 'd':
        case 'D': {
            // Length is checked before the writing test, so a too-long directory is never touched.
            std::string dir = std::string(a + 2) + "\\";
            if (dir.size() > DATA_DIR_MAX)
                return EXIT_DATA_DIR_TOO_LONG;
            if (!data_dir_writable(dir)) {
                std::fprintf(stderr, "\nError using directory -d[%s]\n", a + 2);
                return EXIT_DATA_DIR_UNUSABLE;
            }
            c.data_dir = dir;
            c.data_dir_given = true;
            // The copy waits for dorven_copy_info, which runs after the first start menu that
            // opens a contest.
            st.info_copy = InfoCopy::pending;
            break;
        }
        case 'f':
        case 'F': {
            std::string path = a + 2;
            // One trailing backslash is dropped; an empty -F leaves any earlier common_dir.
            if (!path.empty() && path.back() == '\\')
                path.pop_back();
            if (!path.empty())
                c.common_dir = path;
            break;
        }
        case 'h':
        case 'H':
            c.no_web = true;
            break;
        case 'l':
        case 'L':
            c.login_given = true;
            c.login_text = a + 2;
            break;
        case 'p':
        case 'P':
            c.no_serial = true;
            break;
        case 'r':
        case 'R':
            c.reverse = true;
            // -R recolours windows and menus as it is read, after dorven_main's default colour_win
            // call, so the reverse colours win.
            color_win(0, 7, 0, 0);
            color_menu(0, 7, 4, 2);
            break;
        case 't':
        case 'T':
            c.term_off = true;
            break;
        default:
            break;
        }
    }
    return 0;
}

void dorven_apply_options()
{
    const CommandLine &c = st.cmd;
    // Runs after set_dorven read DORVEN.SET on each pass, so the command line overrides the file;
    // without -CI the port is always 0.
    if (c.ci_given) {
        my.ci_port = c.ci_port;
        my.ci_unit = c.ci_unit;
        my.ci_r = c.ci_r;
        my.ci_d = c.ci_d;
        my.ci_w = c.ci_w;
    } else {
        my.ci_port = 0;
    }
    my.reserved40 = 0;
    my.reserved57 = 0;
    // term_off is updated at the end of each run, so -T clears term_port only while no terminal
    // was set up.
    if (c.term_off && my.term_port)
        my.term_port = 0;
    my.common_dir = c.common_dir;
    my.web_export = c.no_web ? 0 : 1;
    my.has_login_text = c.login_given;
    my.login_text = c.login_given ? c.login_text : std::string();
    my.serial_allowed = c.no_serial ? 0 : 1;
    my.data_dir = c.data_dir;
}

void dorven_copy_info()
{
    // pending becomes done only here, so the files are copied at most once per program run.
    if (st.info_copy != InfoCopy::pending)
        return;
    copy_info_files();
    st.info_copy = InfoCopy::done;
}

void dorven_set_data_paths()
{
    my.data_dir = st.cmd.data_dir;
    // The three cases: copied, so the -d paths are used; no -d, so the "INFO\" names are used; -d
    // given but not yet copied, so the paths are left as they are.
    if (st.info_copy == InfoCopy::done) {
        my.info_copy_dir = st.cmd.data_dir;
        copy_text(my.beacon_file, st.cmd.data_dir + "BEACON.TXT");
        copy_text(my.geogra_file, st.cmd.data_dir + "GEOGRA.TXT");
        copy_text(my.info_dir, st.cmd.data_dir);
    } else if (!st.cmd.data_dir_given) {
        copy_text(my.beacon_file, "INFO\\BEACON.TXT");
        copy_text(my.geogra_file, "INFO\\GEOGRA.TXT");
        copy_text(my.info_dir, "INFO\\");
    }
}

int start_text(const char *text)
{
    if (!text) {
        if (st.start_win.handle)
            del_win(&st.start_win);
        return 1;
    }
    // The window is created on the first text after the program starts or after a null removed it.
    if (!st.start_win.handle && !do_win(&st.start_win))
        return 0;
    kit_select(st.start_win.handle);
    kit_printf("%s\n", text);
    return 1;
}

int start_menu()
{
    if (!start_text("\n\n\n\n\n"))
        return 0;
    welcome_line();
    fs_mkdir("CONFIG");
    for (;;) {
        // go_conf_exist names a missing template (1 contest, 2 station, 3 address). The loop asks
        // until none is missing or go_conf_main returning 0 clears conf_loop.
        st.conf_loop = 1;
        setup_win_msg(1);
        main_menu(conf_startmenu);
        int missing;
        while ((missing = go_conf_exist()) != 0 && st.conf_loop == 1) {
            if (missing == 1)
                start_text("No template file for contest setup !");
            else if (missing == 3)
                start_text("No template file for address setup !");
            else if (missing == 2) {
                start_text("No template file for station setup !");
                // Only the station template offers easy setup; after it, continue re-checks the
                // templates without opening go_conf_main.
                if (msg_yes_no(easyStartMsg) == 1) {
                    MsgBox info;
                    info.lines = easyInfoMsg;
                    msg_box(info);
                    goEasySetup();
                    start_text("\n\n\n\n\n");
                    start_text("   Configuration done.");
                    welcome_line();
                    continue;
                }
            }
            if (go_conf_main(1, 1) == 0)
                st.conf_loop = 0;
        }
        main_menu(nullptr);
        setup_win_msg(0);
        if (st.conf_loop == 0)
            return 0;

        // my.timeOffset is recomputed from the settings just confirmed, before log_select opens a
        // contest.
        settimetype();
        setup_win_msg(1);
        main_menu(main_startmenu);
        if (!log_select()) {
            setup_win_msg(0);
            main_menu(nullptr);
            start_text(nullptr);
            return 0;
        }
        setup_win_msg(0);
        main_menu(nullptr);
        // A contest without a band sends the loop back to the template check and the start menu.
        if (go_conf_bandcheck(1)) {
            start_text(nullptr);
            return 1;
        }
        start_text("\nCan't start contest, no band selected!\n");
    }
}

int start_dorven()
{
    message("Open Contest dir !");
    if (!save_new_contest()) {
        // Without its directory no QSO could be saved: the run does not start.
        const char *lines[] = {"Can't save the contest in", logfile.contest_dir, nullptr};
        MsgBox box;
        box.type = MB_OK;
        box.lines = lines;
        msg_box(box);
        return 0;
    }
    // The band file is tied to the new contest directory before any part of the run reads it.
    bmp_set_file("DORVEN", logfile.contest_dir);
    message("Start DORVEN !");
    key_poll_setup(key_ctrl('Z'));  // the cycling key of the temporary displays
    setup_win_msg(1);
    settimetype();
    setup_win_time(1);
    run_indicators(true);
    if (my.auto_find)
        find_autocall(1);
    wire_ports();
    message("Read callfile, wait !");
    lookup_start_end(1);
    points_start_end(1);
    // A log that cannot be started ends the start here with 0, and dorven_main then leaves its
    // outer loop.
    if (log_start_end(1) == -1)
        return 0;
    run_listeners(true);
    if (st.read_dxcc) {
        message("Read DXCC, wait !");
        dxcc_setup(1, dxcc_file_name);
    }
    message("Read sked data !");
    sked_init(1);
    rig_init(1);
    rot_init(1);
    bcast_init(1);
    kst_init(1);
    wsjtx_init(1);
    if (my.serial_allowed && my.term_port) {
        message("Setup serial terminal !");
        // term_port takes term_init's result, which end_dorven and the check after the key loop
        // then test.
        my.term_port = static_cast<int16_t>(term_init(1));
    }
    initCwVoiceKeyer(1, 1);
    message("Reduction of beacon list !");
    bcn_reduction(station.locator, my.beacon_range);
    message("Reading qso from logfile !");
    read_log();
    // The run hot keys join the key chain only after the log has been read.
    key_s_prio(1, dorven_hotkey);
    on_offline(my.offline);
    run_menu(1);
    // A first pass with no key.
    check_log(0, 0);
    message("Welcome to Dorven. Good Luck !");
    return 1;
}

int end_dorven()
{
    // Offline logging is switched off before anything is written.
    my.offline = 0;
    on_offline(0);
    // With QSOs, the settings and every end file are written in this fixed order, each followed by
    // the pause.
    if (my.qso_count) {
        setSortNeed(1);
        message("Save log setting !");
        rw_logsetting_file(LOGSET_USE + LOGSET_WRITE);
        rw_logsetting_file(LOGSET_CONTEST_USE + LOGSET_WRITE);
        rw_logsetting_file(LOGSET_BACKUP + LOGSET_WRITE);
        message("Write QSL 1 file");
        file_qsl(0, my.qsl_file_type);
        message("Write QSL 2 file");
        file_qsl(1, my.qsl_file_type);
        message("Write Year file");
        file_year();
        message("Write D_LOGG.TXT");
        do_testlog();
        end_pause();
        message("Write D_COMM.TXT");
        do_com_stat_file(1);
        end_pause();
        message("Write D_STAT.TXT");
        do_com_stat_file(0);
        end_pause();
        if (contest.edi_log) {
            message("Write EDI");
            do_edi_file();
            end_pause();
        }
        if (contest.cabrillo_log) {
            message("Write Cabrillo");
            do_cabrillo_file();
            end_pause();
        }
        if (my.web_export) {
            message("Write ADI 1");
            do_adi_file();
            end_pause();
            message("Write ADI 2");
            cat_adi_file(logfile.log_dir, logfile.contest_date);
            end_pause();
            message("Write HTML 1");
            do_html_file(0);
            end_pause();
            message("Write HTML 2");
            do_html_file(1);
            end_pause();
        }
        message("Write DORVEN.LOG");
        save_of_log(-1, 1);
        end_pause();
    } else {
        // Without QSOs, anything but "yes" removes the contest directory, unless its log still has
        // QSO lines, and rereads the backup settings. DORVEN.USE is written either way.
        if (msg_yes_no(save_config_msg) != 1) {
            // A contest directory whose log still holds QSOs (a log that
            // could not be read into this run) is never taken away.
            if (!log_has_qso_lines()) {
                message("Take away directory !");
                file_rmdir(logfile.contest_dir);
                rw_logsetting_file(LOGSET_BACKUP + LOGSET_READ);
            }
        }
        rw_logsetting_file(LOGSET_USE + LOGSET_WRITE);
    }
    message("Ending DORVEN !");
    msg_line_removeall(0);
    message("End edit !");
    // An open edit is closed with KEY_END before the key chain is taken down.
    if (my.edit_active)
        check_log(KEY_END, 0);
    // The parts are stopped roughly in the reverse of the order start_dorven started them.
    key_s_prio(0, dorven_hotkey);
    initCwVoiceKeyer(0, 1);
    if (my.serial_allowed && my.term_port) {
        message("End serial terminal !");
        term_init(0);
    }
    if (st.read_dxcc) {
        message("Exit DXCC !");
        dxcc_setup(0, nullptr);
    }
    message("Write new callist !");
    lookup_start_end(0);
    points_start_end(0);
    run_listeners(false);
    log_start_end(0);
    bmp_clear();
    message("End sked !");
    sked_init(0);
    rig_init(0);
    rot_init(0);
    bcast_init(0);
    kst_init(0);
    wsjtx_init(0);
    run_indicators(false);
    if (my.auto_find)
        find_autocall(0);
    key_poll_setup(0);
    run_menu(0);
    setup_win_time(0);
    setup_win_msg(0);
    deleteTimer();
    return 1;
}

int dorven_end()
{
    for (;;) {
        // Choice 2 ends the run and shows the start menu again; choice 3 ends the program. Both
        // take effect only when log_settle_edit succeeds, otherwise the run goes on. Choices 4 and
        // 5 open a comment editor and then show the dialog again.
        switch (conf_testlog_edit("DORVEN", logfile.contest_dir)) {
        case 2:
            if (!log_settle_edit())
                return st.prog_loop;
            st.prog_restart = 1;
            st.prog_loop = 0;
            return st.prog_loop;
        case 3:
            if (!log_settle_edit())
                return st.prog_loop;
            st.prog_loop = 0;
            return st.prog_loop;
        case 4:
            ed_comment(1);
            break;
        case 5:
            ed_comment(0);
            break;
        default:  // Esc, "Cancel exit (ESC)"
            return st.prog_loop;
        }
    }
}

void checkingFreeMemory()
{
    // A negative free-memory result shows no indicator. While the indicator is shown, it is
    // rebuilt on every pass: at 6500 it is deleted and shown again, at 7200 it stays away.
    if (!st.low_memory_ind) {
        long long free_bytes = hooks.free_memory();
        if (free_bytes >= 0 && free_bytes < LOW_MEMORY)
            show_low_memory_ind();
        return;
    }
    free_low_memory_ind();
    long long free_bytes = hooks.free_memory();
    if (free_bytes >= 0 && free_bytes < ENOUGH_MEMORY)
        show_low_memory_ind();
}

int dorven_hotkey(uint16_t key, int shift)
{
    // Only shift states 0 and 4 are taken; any other is passed on as not handled.
    if (shift != 0 && shift != 4)
        return 0;
    // A qso_current outside the log table gives an empty call and locator to the handlers.
    const QsoRecord *q = (my.qso_current >= 0 && my.qso_current < LOGGEN_SIZE) ? loggen[my.qso_current].get() : nullptr;
    const char *qcall = q ? q->call : "";
    const char *qloc = q ? q->loc : "";
    switch (key) {
    case 0x1011:  // Ctrl-Q
        locmap_quarter(0);
        return 1;
    case 0x1117:  // Ctrl-W
        statToggel(0);
        return 1;
    case 0x2004:  // Ctrl-D
        show_qrb(1, station.locator, qcall, qloc);
        return 1;
    case 0x2106:  // Ctrl-F
        square_map(qcall);
        return 1;
    case 0x260C:  // Ctrl-L
        loc_search();
        return 1;
    case 0x2F16:  // Ctrl-V
        note_add();
        return 1;
    case 0x310E:  // Ctrl-N
        addName();
        return 1;
    default:
        return 0;
    }
}

int dorven_main(int argc, char **argv)
{
    // The command line first: its errors are plain text on the terminal.
    color_win(7, 0, 0, 0);
    // Options are read before the terminal is opened, so their errors reach stderr as plain text.
    if (int code = dorven_options(argc, argv); code != 0)
        return code;
    if (!terminal_open()) {
        std::fprintf(stderr, "Dorven runs in a terminal of at least 80 x 25 characters.\n");
        return EXIT_NO_TERMINAL;
    }
    // The screen in black on light grey (white on black with -R), cleared.
    kit_clear_page();
    win_cursor(1);
    bmp_init("DORVEN", "INTERNAL\\");
    settings_reset();
    loggen_clear();
    wire_ports();

    // Each pass reads DORVEN.SET, applies the command line, runs the start menu and a contest,
    // then writes DORVEN.SET again; it repeats while dorven_end set prog_restart.
    do {
        st.prog_restart = 0;
        st.prog_loop = 1;
        set_dorven(1, SET_PATH);
        dorven_apply_options();
        if (!start_menu())
            break;
        dorven_copy_info();
        dorven_set_data_paths();
        if (!start_dorven())
            break;
        // The memory watch, one key from key_prio and check_log per pass; prog_loop is cleared by
        // dorven_end.
        while (st.prog_loop) {
            uint16_t key = 0;
            int shift = 0;
            checkingFreeMemory();
            key_prio(&key, &shift);
            check_log(key, shift);
        }
        // -T stays in force for the next pass only while no terminal port was set during this run.
        st.cmd.term_off = st.cmd.term_off && my.term_port == 0;
        end_dorven();
        set_dorven(0, SET_PATH);
    } while (st.prog_restart);

    // The indicator and the QSO table are released before the screen is cleared and the terminal
    // closed.
    free_low_memory_ind();
    loggen_clear();
    settings_reset();
    win_cursor(0);
    kit_clear_page();
    kit_flush();
    terminal_close();
    return 0;
}
