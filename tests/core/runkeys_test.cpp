// Every key that the program announces (menu labels, help texts, the key
// tables of the entry line and of the run) and every item of the run-time
// menus, used in an open contest run: each must show something (a window,
// dialog, menu or message on the composed screen) or move the entry line,
// and Esc must bring the operator back to the entry line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "core/dorven.h"
#include "core/mainmenu.h"
#include "model/settings.h"
#include "geo/datetime.h"
#include "input/keys.h"
#include "input/timers.h"
#include "log/logfile.h"
#include "log/logwin.h"
#include "model/qso.h"
#include "lookup/callfile.h"
#include "lookup/find.h"
#include "lookup/lookwin.h"
#include "net/dxclust.h"
#include "net/sked.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "scoring/points.h"
#include "serial/term.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "tests/core/program_fixture.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/headless_screen.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr time_t NOW = 1714824000;  // 4 May 2024 12:00 UTC

// The screen as it was when each key of the script was read (before the
// key was handled): the press chain sees every key, in dialogs as well.
std::vector<std::string> screens_at_key;
void snap_screen() { screens_at_key.push_back(headless_screen()); }

// The terminal settings: both the DX cluster and the station network on
// the exchange files (stored port 2).
void put_term_set()
{
    std::string b(38, '\0');
    b[0] = 4;
    b[2] = 2;
    TempWorkDir::put("INTERNAL/TERM.SET", b);
}

// One open contest run with three QSOs logged and the terminal running with
// the DX cluster and the station network.
struct OpenRun {
    TempWorkDir dir;
    OpenRun()
    {
        headless_screen_start(NOW);
        screens_at_key.clear();
        program_records_fresh();
        lookup_reset();
        term_reset();
        dx_reset();
        sked_reset();
        find_reset();
        mainmenu_reset();
        dorven_state.read_dxcc = 0;
        dorven_set_pause([](int) {});
        TempWorkDir::put("INTERNAL/.keep", "");
        TempWorkDir::put("INFO/CALLFILE/CALLS.TXT",
                         "SM5XYZ        ;JO89AB;00000001;20240101;0001;\r\n");
        TempWorkDir::put("TEXT/README.TXT", "a text\r\n");
        TempWorkDir::put("INFO/BEACON.TXT", "* 2 m\r\n144.430 GB3VHF JO01DH\r\n");
        TempWorkDir::put("HELP/OV_HELP.TXT", "*\\ First topic\r\nSome help.\r\n*\\ Second topic\r\nMore.\r\n");
        TempWorkDir::put("SM5ABC.LOG/20240504.LOG/.keep", "");
        put_term_set();
        sample_contest_bands();
        std::strcpy(station.call, "SM5ABC");
        sample_logfile(logfile, "NAC");
        std::strcpy(my.callfile_name, "CALLS");
        my.serial_allowed = 1;
        my.term_port = 4;
        dorven_set_data_paths();
        key_s_press(1, snap_screen);
        started = start_dorven() == 1;
        if (!started)
            return;
        const char *calls[] = {"OH2ABC", "DL1AAA", "SM5XYZ"};
        const char *locs[] = {"KP20LF", "JO62QM", "JO89AB"};
        for (int i = 0; i < 3; ++i) {
            QsoRecord *q = loggen[my.qso_count].get();
            pad(q->call, calls[i], 14);
            std::strcpy(q->loc, locs[i]);
            q->when = NOW - 3600 + i * 60;
            do_log_save();
        }
        check_log(0, 0);
    }
    ~OpenRun()
    {
        // The run's parts stopped as the contest end stops them, without
        // its reports (nothing here is about them).
        if (started) {
            key_s_prio(0, dorven_hotkey);
            term_init(0);
            lookup_start_end(0);
            points_start_end(0);
            log_start_end(0);
            sked_init(0);
            key_poll_setup(0);
            run_menu(0);
            setup_win_time(0);
            setup_win_msg(0);
            deleteTimer();
        }
        mainmenu_reset();
        lookup_reset();
        term_reset();
        dx_reset();
        sked_reset();
        find_reset();
        program_records_release();
    }
    bool started = false;
};

// The run's key loop until the script runs out.
void run_keys()
{
    try {
        for (;;) {
            uint16_t key = 0;
            int shift = 0;
            checkingFreeMemory();
            key_prio(&key, &shift);
            check_log(key, shift);
        }
    } catch (const HeadlessScriptEnd &) {
    }
}

// The '7' characters in the log window's rows.
int sevens_in_log(const std::string &screen)
{
    int n = 0, row = 0;
    for (size_t p = 0; p < screen.size(); ++p) {
        if (screen[p] == '\n')
            ++row;
        else if (row >= 16 && row <= 21 && screen[p] == '7')
            ++n;
    }
    return n;
}

constexpr uint8_t KS_SHIFT = KS_LSHIFT;
const ScriptKey WAIT{0, 0, 300};  // the drawing of a map stops at a waiting key

// One use of the program: the keys that prepare it, the key (or the keys
// of a menu) under test, and what must then be on the screen that was not
// before (null: the typed marker must land in the field named by marker).
struct UseCase {
    const char *name;
    std::vector<ScriptKey> prep;
    std::vector<ScriptKey> keys;
    const char *shown;
    std::string (*marker)(const QsoRecord &) = nullptr;  // the field the next typed key goes to
    std::vector<ScriptKey> back = {{KEY_ESC}};             // what leaves it (Esc, or No in a Yes/No box)
};

// Prepares, uses, then leaves it (Esc) and types '7': the screen must show
// `shown` when Esc comes, and the '7' must reach the log's entry line.
void check_use(const UseCase &c)
{
    SCOPED_TRACE(c.name);
    OpenRun run;
    ASSERT_TRUE(run.started);
    headless_type("SM5");
    for (const ScriptKey &k : c.prep)
        headless_keys({k});
    run_keys();
    const std::string before = headless_screen();
    screens_at_key.clear();
    for (const ScriptKey &k : c.keys)
        headless_keys({k});
    headless_keys({WAIT});
    for (const ScriptKey &k : c.back)
        headless_keys({k});
    headless_keys({{key_code_for_char('7')}});
    const size_t esc_at = c.keys.size();
    run_keys();
    EXPECT_EQ(0, headless_keys_left());
    ASSERT_EQ(esc_at + c.back.size() + 1, screens_at_key.size());
    const std::string &at_esc = screens_at_key[esc_at];
    ASSERT_TRUE(c.shown || c.marker) << "a case names what it shows or where the cursor goes";
    if (c.shown) {
        EXPECT_EQ(std::string::npos, before.find(c.shown)) << "before:\n" << before;
        EXPECT_NE(std::string::npos, at_esc.find(c.shown)) << "after the key:\n" << at_esc;
    }
    // Back in the entry line: the '7' typed after Esc is in the log window.
    const std::string now = headless_screen();
    EXPECT_GT(sevens_in_log(now), sevens_in_log(screens_at_key.back())) << now;
    if (c.marker) {
        const QsoRecord *q = loggen[my.qso_current].get();
        ASSERT_TRUE(q);
        EXPECT_NE(std::string::npos, c.marker(*q).find('7')) << "the marker went elsewhere";
    }
}

ScriptKey ch(char c) { return {key_code_for_char(static_cast<uint8_t>(c))}; }
ScriptKey alt(char c) { return {key_alt(c), KS_ALT}; }
ScriptKey ctrl(uint16_t code) { return {code, KS_CTRL}; }

#define FIELD(f) [](const QsoRecord &q) { return std::string(q.f); }

} // namespace

// Every key that a label, a help text or a key table announces, pressed in
// the entry line of a running contest.
TEST(AnnouncedKeys, EachKeyActsAndEscReturns)
{
    const ScriptKey up{KEY_UP}, home{KEY_HOME}, bs{KEY_BACKSPACE};
    const ScriptKey find_on = ctrl(0x1E01);  // Ctrl-A: the call search on
    const UseCase cases[] = {
        // The menu bar: Alt and the hot letter.
        {"Alt-D", {}, {alt('D')}, "Online mode"},
        {"Alt-Q", {}, {alt('Q')}, "Band....... [Ctrl-B/(Alt-)F10]"},
        {"Alt-F", {}, {alt('F')}, "Auto Find"},
        {"Alt-O", {}, {alt('O')}, "Show Locators. [Ctrl-L]"},
        {"Alt-I", {}, {alt('I')}, "Use call file... CALLS"},
        {"Alt-P", {}, {alt('P')}, "DX cluster function"},
        {"Alt-H", {}, {alt('H')}, "Help overview"},
        // The log window's hot keys.
        {"Ctrl-O", {up}, {ctrl(0x180F)}, " Change QSO to ", nullptr, {ch('n')}},
        {"Ctrl-P", {}, {ctrl(0x1910)}, "Select prop"},
        {"Ctrl-A", {}, {find_on}, "A SM5XYZ"},
        {"Ctrl-G", {}, {ctrl(0x2207)}, "QSO# 003"},
        {"Ctrl-X", {bs, bs, bs, ch('J'), ch('O'), ch('8')}, {ctrl(0x2D18)}, "A SM5XYZ"},
        {"Ctrl-C", {}, {ctrl(0x2E03)}, "SM5XYZ             004"},
        {"Ctrl-B", {}, {ctrl(0x3002)}, "Select band"},
        {"Ctrl-M", {}, {ctrl(0x320D)}, "Select mode"},
        // The run's hot keys.
        {"Ctrl-Q", {}, {ctrl(0x1011)}, ">JO99<"},
        {"Ctrl-W", {}, {ctrl(0x1117)}, "Direction"},
        {"Ctrl-D", {{KEY_BACKSPACE}, {KEY_BACKSPACE}, {KEY_BACKSPACE}, ch('J'), ch('O'), ch('8'), ch('9')},
         {ctrl(0x2004)}, "From : JO99AA; QRB km"},
        {"Ctrl-F", {{KEY_BACKSPACE}, {KEY_BACKSPACE}, {KEY_BACKSPACE}, ch('J'), ch('O')}, {ctrl(0x2106)},
         "Status for sq-field"},
        {"Ctrl-L", {}, {ctrl(0x260C)}, "JO62 JO89 KP20"},
        {"Ctrl-V", {}, {ctrl(0x2F16)}, "Note title"},
        {"Ctrl-N", {}, {ctrl(0x310E)}, "Name of SM5"},
        // Ctrl-Z brings back the schedules shown before from the menu.
        {"Ctrl-Z", {alt('I'), ch('s'), {0, 0, 12000}}, {ctrl(0x2C1A)}, "Sked info"},
        // The terminal, the station network and the DX cluster.
        {"Ctrl-T", {}, {ctrl(0x1414)}, "Terminal window [ESC exit]"},
        {"Ctrl-F1", {}, {ctrl(key_fn(1, KS_CTRL))}, "Alert message"},
        {"Ctrl-F2", {}, {ctrl(key_fn(2, KS_CTRL))}, "Broadcast Chat"},
        {"Ctrl-F3", {}, {ctrl(key_fn(3, KS_CTRL))}, "No station active on DORVEN net !"},
        {"Shift-Ctrl-F3", {}, {{key_fn(3, KS_CTRL), KS_CTRL | KS_SHIFT}}, "No station active on DORVEN net !"},
        {"Ctrl-F5", {}, {ctrl(key_fn(5, KS_CTRL))}, "Call     Points QSO"},
        {"Ctrl-F6", {}, {ctrl(key_fn(6, KS_CTRL))}, "Didn't find any matching DNET spots!"},
        {"Ctrl-F7", {}, {ctrl(key_fn(7, KS_CTRL))}, "Calls not worked"},
        {"Ctrl-F8", {}, {ctrl(key_fn(8, KS_CTRL))}, "Didn't find any matching DNET spots!"},
        {"Ctrl-F9", {}, {ctrl(key_fn(9, KS_CTRL))}, "Didn't find any matching DX spots!"},
        {"Ctrl-F10", {}, {ctrl(key_fn(10, KS_CTRL))}, "Send DX information"},
        {"Ctrl-F11", {}, {ctrl(key_fn(11, KS_CTRL))}, "Talk with SM5"},
        {"Shift-Ctrl-F11", {}, {{key_fn(11, KS_CTRL), KS_CTRL | KS_SHIFT}}, "No call or bad call !"},
        // The entry line's keys.
        {"F1", {}, {{key_fn(1, 0)}}, "1200 SM5"},
        {"Alt-F1", {}, {{key_fn(1, KS_ALT), KS_ALT}}, "1200 SM5"},
        {"F2", {}, {{key_fn(2, 0)}}, nullptr, FIELD(call)},
        {"F3", {}, {{key_fn(3, 0)}}, nullptr, FIELD(txRst)},
        {"Alt-F4", {}, {{key_fn(4, KS_ALT), KS_ALT}}, nullptr, FIELD(rxRst)},
        {"F5", {}, {{key_fn(5, 0)}}, nullptr, FIELD(rxNo)},
        {"F6", {}, {{key_fn(6, 0)}}, "No QSO message in this contest !"},
        {"Alt-F7", {}, {{key_fn(7, KS_ALT), KS_ALT}}, nullptr, FIELD(loc)},
        {"F8", {}, {{key_fn(8, 0)}}, "Remark"},
        {"Alt-F8", {}, {{key_fn(8, KS_ALT), KS_ALT}}, "Remark"},
        {"F10", {}, {{key_fn(10, 0)}}, "144M SSB"},
        {"Alt-F10", {}, {{key_fn(10, KS_ALT), KS_ALT}}, "144M SSB"},
        {"F11", {}, {{key_fn(11, 0)}}, "50M CW"},
        {"Alt-F11", {}, {{key_fn(11, KS_ALT), KS_ALT}}, "50M CW"},
        {"F12", {}, {{key_fn(12, 0)}}, "SSB  AUR"},
        {"Alt-F12", {}, {{key_fn(12, KS_ALT), KS_ALT}}, "SSB  AUR"},
        {"Enter", {}, {{KEY_ENTER}}, "[OK=Enter]"},
        {"Ctrl-Enter", {}, {{KEY_CTRL_ENTER}}, "QSO# 005"},
        {"Space", {}, {{KEY_SPACE}}, nullptr, FIELD(txRst)},
        {"Shift-Space", {}, {{KEY_SPACE, KS_SHIFT}}, nullptr, FIELD(loc)},
        {"keypad -", {}, {{0x4A2D}}, nullptr, FIELD(loc)},
        {"keypad +", {}, {{0x4E2B}}, nullptr, FIELD(txRst)},
        {"keypad *", {}, {{0x372A}}, nullptr, FIELD(call)},
        {"Up", {}, {{KEY_UP}}, "QSO# 003"},
        {"Home", {}, {{KEY_HOME}}, "QSO# 001"},
        {"PgUp", {}, {{KEY_PGUP}}, "QSO# 001"},
        {"Down", {up}, {{KEY_DOWN}}, "QSO# 004"},
        {"PgDn", {home}, {{KEY_PGDN}}, "QSO# 004"},
        {"End", {home}, {{KEY_END}}, "QSO# 004"},
        // The lookup window's stations into the entry line, and their editor.
        {"Shift+letter", {find_on}, {{key_code_for_char('A'), KS_SHIFT}}, "SM5XYZ             004"},
        {"Alt-1", {find_on}, {{0x7800, KS_ALT}}, "SM5XYZ             004"},
        {"Shift-Ctrl+letter", {find_on}, {{0x1E01, KS_CTRL | KS_SHIFT}}, "Callist edit"},
        {"Shift-Ctrl-Space", {}, {{KEY_SPACE, KS_CTRL | KS_SHIFT}}, "Callist add"},
    };
    for (const UseCase &c : cases)
        check_use(c);
}

// Every item of the run-time menus, chosen by its hot letter.
TEST(RunMenuItems, EachItemActsAndEscReturns)
{
    const ScriptKey up{KEY_UP};
    const ScriptKey bs{KEY_BACKSPACE};
    const UseCase cases[] = {
        // Dorven
        {"Online mode", {}, {alt('D'), ch('o')}, "OFFLINE"},
        {"Time setup", {}, {alt('D'), ch('t')}, "Computer time is"},
        {"Edit CFG", {}, {alt('D'), ch('e')}, "Edit current CFG"},
        {"DOS shell", {}, {alt('D'), ch('d')}, "No DOS shell can be started here !"},
        {"Exit", {}, {alt('D'), ch('x')}, "Exit/update contest log"},
        // Qso
        {"Band", {}, {alt('Q'), ch('b')}, "Select band"},
        {"Mode", {}, {alt('Q'), ch('m')}, "Select mode"},
        {"Propagation", {}, {alt('Q'), ch('p')}, "Select prop"},
        {"Complet", {up}, {alt('Q'), ch('o')}, " Change QSO to ", nullptr, {ch('n')}},
        {"Complet of the new QSO", {}, {alt('Q'), ch('o')}, "Complet only for an older QSO !"},
        {"Goto", {}, {alt('Q'), ch('g')}, "QSO# 003"},
        {"Copy", {}, {alt('Q'), ch('c')}, "SM5XYZ             004"},
        {"Set Date offline", {alt('D'), ch('o')}, {alt('Q'), ch('d')}, "─ Date ─"},
        {"Set Date online", {}, {alt('Q'), ch('d')}, "Set Date only in offline mode !"},
        {"Edit Time", {}, {alt('Q'), ch('t')}, "1200 SM5"},
        {"Edit Call", {}, {alt('Q'), ch('2')}, nullptr, FIELD(call)},
        {"Edit Tx RST", {}, {alt('Q'), ch('3')}, nullptr, FIELD(txRst)},
        {"Edit Rx RST", {}, {alt('Q'), ch('4')}, nullptr, FIELD(rxRst)},
        {"Edit Rx no.", {}, {alt('Q'), ch('5')}, nullptr, FIELD(rxNo)},
        {"Edit Rx Loc", {}, {alt('Q'), ch('l')}, nullptr, FIELD(loc)},
        {"Edit Rx Opt", {}, {alt('Q'), ch('6')}, "No QSO message in this contest !"},
        {"Add Remark", {}, {alt('Q'), ch('r')}, "Remark"},
        {"Sort QSO", {}, {alt('Q'), ch('q')}, "No sort when using qso # !"},
        {"Aurora mode", {}, {alt('Q'), ch('a')}, " Aurora mode ? "},
        {"Rain Scatter mode", {}, {alt('Q'), ch('s')}, " Scatter mode ? "},
        // Find
        {"Auto Find", {}, {alt('F'), ch('a')}, "Cur  band", nullptr, {{KEY_ESC}, {KEY_ESC}}},
        {"Mark worked call", {}, {alt('F'), ch('w')}, "Mark worked call............. YES"},
        {"Mark active call", {}, {alt('F'), ch('v')}, "Mark active call............. YES"},
        {"Toggle band find", {}, {alt('F'), ch('t')}, "A SM5XYZ"},
        {"Toggle call/loc", {}, {alt('F'), ch('c')}, "No hit in locator search !"},
        {"QSO timeout", {}, {alt('F'), ch('q')}, "No dup QSO timeout in this contest !"},
        {"Direction", {}, {alt('F'), ch('d')}, "No hit in direction search !"},
        {"Becon", {}, {alt('F'), ch('b')}, "No beacon found !"},
        {"Geographic", {}, {alt('F'), ch('g')}, "No hit in geographic search !"},
        {"Logbook", {}, {alt('F'), ch('k')}, "No hit in logbook search !"},
        {"Note information", {}, {alt('F'), ch('n')}, "No information in note file !"},
        {"DXCC information", {}, {alt('F'), ch('x')}, "No DXCC !"},
        {"Previous display", {}, {alt('F'), ch('y')}, " Previous lookup display "},
        // Loc
        {"Show Locators", {}, {alt('O'), ch('l')}, "JO62 JO89 KP20"},
        {"Show Loc-map", {}, {alt('O'), ch('m')}, ">JO99<"},
        {"Show Field", {bs, bs, bs, ch('J'), ch('O')}, {alt('O'), ch('f')}, "Status for sq-field"},
        {"Get QRB/QTE", {bs, bs, bs, ch('J'), ch('O'), ch('8'), ch('9')}, {alt('O'), ch('g')}, "From : JO99AA; QRB km"},
        {"Loc<=>Lat/long", {}, {alt('O'), ch('o')}, "Locator. JO99AA"},
        {"Distance/direction", {}, {alt('O'), ch('d')}, "Loc1.. JO99AA"},
        // Information
        {"Use call file", {}, {alt('I'), ch('c')}, " Call file "},
        {"Note add", {}, {alt('I'), ch('n')}, "Note title"},
        {"Note view", {}, {alt('I'), ch('v')}, "No information in note file !"},
        {"Add name to call", {}, {alt('I'), ch('a')}, "Name of SM5"},
        {"Sked setup", {}, {alt('I'), ch('u')}, "Sked setup"},
        {"Sked edit", {}, {alt('I'), ch('e')}, "No sked file name !"},
        {"Sked view", {}, {alt('I'), ch('s')}, "Sked info"},
        {"Reduce beacon list", {}, {alt('I'), ch('r')}, "Only beacon < km"},
        {"View beacon list", {}, {alt('I'), ch('b')}, "144.430 GB3VHF JO01DH"},
        {"View geographic list", {}, {alt('I'), ch('g')}, "Can't open INFO\\GEOGRA.TXT !"},
        {"View other text file", {}, {alt('I'), ch('o')}, "README.TXT"},
        {"Statistics view", {}, {alt('I'), ch('t')}, "Direction"},
        {"Statistics setup", {}, {alt('I'), ch('i')}, "Statistic setup"},
        // P-radio with both the DX cluster and the station network
        {"Terminal Setup", {}, {alt('P'), ch('s')}, "Terminal for"},
        {"Terminal window", {}, {alt('P'), ch('t')}, "Terminal window [ESC exit]"},
        {"DX Cluster Setup", {}, {alt('P'), ch('d'), ch('d')}, "DX cluster setup"},
        {"View last DX info", {}, {alt('P'), ch('d'), ch('v')}, "DX info"},
        {"Search DX info", {}, {alt('P'), ch('d'), ch('i')}, "Didn't find any matching DX spots!"},
        {"Send DX info", {}, {alt('P'), ch('d'), ch('x')}, "Send DX information"},
        {"Send talk, call", {}, {alt('P'), ch('d'), ch('a')}, "Talk with SM5"},
        {"Send talk, list", {}, {alt('P'), ch('d'), ch('l')}, "No call or bad call !"},
        {"Chat group setup", {}, {alt('P'), ch('d'), ch('c')}, "Add chat group"},
        {"Dorven Net Setup", {}, {alt('P'), ch('l'), ch('d')}, "Dorven Net Setup "},
        {"View QSO info", {}, {alt('P'), ch('l'), ch('q')}, "DNet info"},
        {"Send alert", {}, {alt('P'), ch('l'), ch('a')}, "Alert message"},
        {"Chat broadcast", {}, {alt('P'), ch('l'), ch('b')}, "Broadcast Chat"},
        {"Chat station, list", {}, {alt('P'), ch('l'), ch('c')}, "No station active on DORVEN net !"},
        {"Chat station, search", {}, {alt('P'), ch('l'), ch('h')}, "No station active on DORVEN net !"},
        {"View top list", {}, {alt('P'), ch('l'), ch('p')}, "Call     Points QSO"},
        {"Search for call", {}, {alt('P'), ch('l'), ch('e')}, "Didn't find any matching DNET spots!"},
        {"Not worked calls", {}, {alt('P'), ch('l'), ch('w')}, "Calls not worked"},
        {"Not worked locator", {}, {alt('P'), ch('l'), ch('o')}, "Didn't find any matching DNET spots!"},
        // Help
        {"Help overview", {}, {alt('H'), ch('h')}, "Second topic"},
        {"Help start menu", {}, {alt('H'), ch('e')}, "Can't open HELP\\ST_HELP.TXT !"},
        {"Help DORVEN menu", {}, {alt('H'), ch('d')}, "Can't open HELP\\DO_HELP.TXT !"},
        {"About DORVEN", {}, {alt('H'), ch('a')}, "Dorven contest logger"},
        {"Memory used", {}, {alt('H'), ch('m')}, "Memory used"},
    };
    for (const UseCase &c : cases)
        check_use(c);
}

namespace {

// The start menu's bar over the start window, as the start menu shows it.
struct StartMenu {
    TempWorkDir dir;
    StartMenu()
    {
        headless_screen_start(NOW);
        screens_at_key.clear();
        program_records_fresh();
        term_reset();
        mainmenu_reset();
        TempWorkDir::put("INTERNAL/.keep", "");
        bmp_init("DORVEN", "INTERNAL\\");
        my.serial_allowed = 1;
        my.term_port = 1;  // a terminal is chosen, TERM.SET has none
        key_s_press(1, snap_screen);  // before the message line clears a message
        start_text("\n\n\n\n\n");
        setup_win_msg(1);
        main_menu(main_startmenu);
    }
    ~StartMenu()
    {
        main_menu(nullptr);
        setup_win_msg(0);
        start_text(nullptr);
        term_reset();
        mainmenu_reset();
        program_records_release();
    }
};

} // namespace

// Every tool of the start menu's Dorven menu (and its Help), chosen by its
// hot letter with nothing prepared: each shows its dialog or says what is
// missing, and Esc (or the tool's end) returns to the start menu.
TEST(StartMenuTools, EachToolActsAndReturns)
{
    struct Case {
        const char *name;
        char bar;
        std::vector<ScriptKey> keys;  // after Alt and the bar's letter
        const char *shown;
        std::vector<ScriptKey> back;  // none: the tool ends by itself
    };
    const Case cases[] = {
        {"View contest", 'D', {ch('v')}, "Last.. contest", {{KEY_ESC}}},
        {"View an old contest", 'D', {ch('v'), ch('b')}, "No contest found !", {{KEY_ESC}}},
        {"Easy setup", 'D', {ch('e')}, "Station setup", {{KEY_ESC}}},
        {"Edit template", 'D', {ch('d')}, "Template configuration", {{KEY_ESC}}},
        {"Copy to floppy disc", 'D', {ch('t')}, "Old... contest", {{KEY_ESC}}},
        {"Copy from floppy disc", 'D', {ch('f')}, "Can't copy, check floppy disc (A:).", {}},
        {"Refresh year files", 'D', {ch('r')}, "No contest found !", {}},
        {"Create new call file", 'D', {ch('c')}, "New callfile name", {{KEY_ESC}}},
        {"Terminal", 'D', {ch('i')}, "Terminal not started, see Terminal Setup !", {}},
        {"Terminal Setup", 'D', {ch('s')}, "Terminal setup", {{KEY_ESC}}},
        {"Help overview", 'H', {ch('h')}, "Can't open HELP\\OV_HELP.TXT !", {}},
        {"About DORVEN", 'H', {ch('a')}, "Dorven contest logger", {{KEY_ESC}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StartMenu menu;
        const std::string before = headless_screen();
        for (const ScriptKey &k : c.keys)
            headless_keys({k});
        if (!c.back.empty())
            headless_keys({WAIT});
        for (const ScriptKey &k : c.back)
            headless_keys({k});
        EXPECT_NO_THROW(check_main_menu(key_alt(c.bar), KS_ALT));
        EXPECT_EQ(0, headless_keys_left());
        const std::string shown = c.back.empty() ? headless_screen() : screens_at_key.at(c.keys.size());
        EXPECT_EQ(std::string::npos, before.find(c.shown));
        EXPECT_NE(std::string::npos, shown.find(c.shown)) << shown;
    }
}
