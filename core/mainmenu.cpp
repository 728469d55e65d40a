// The menu bars of the start menu and of a contest run with the operation of
// every item, the start-menu tools (view, export and import of whole
// contests on drive A:, the year files refreshed, a new call file built from
// the year logs, the terminal) and one old contest opened outside a run.
#include "core/mainmenu.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "core/conf.h"
#include "model/config.h"
#include "core/contest.h"
#include "core/dorven.h"
#include "model/settings.h"
#include "geo/loctools.h"
#include "lists/reflists.h"
#include "lookup/lookwin.h"
#include "log/logwin.h"
#include "log/yearqsl.h"
#include "lookup/callfile.h"
#include "lookup/find.h"
#include "scoring/cabrillo.h"
#include "scoring/edi.h"
#include "scoring/export.h"
#include "scoring/points.h"
#include "scoring/stats.h"
#include "net/bcast.h"
#include "net/dnet.h"
#include "net/dxclust.h"
#include "net/kst.h"
#include "net/sked.h"
#include "serial/rig.h"
#include "serial/rotator.h"
#include "net/wsjtx.h"
#include "serial/tcplink.h"
#include "serial/term.h"
#include "model/version.h"
#include "geo/locator.h"
#include "lists/dxcc.h"
#include "log/logfile.h"
#include "model/qso.h"
#include "platform/fs.h"
#include "platform/shell.h"
#include "platform/sysmem.h"
#include "ui/edit.h"
#include "ui/filesel.h"
#include "ui/window.h"
#include "util/files.h"
#include "util/text.h"

namespace {

// Message after a copy to or from A: in which every file was copied.
constexpr const char *COPY_OK = "  Copy OK.";
// Shown when a copy step fails: the A: directory cannot be made, a file does not copy, or an
// imported contest lacks DORVEN.USE or DORVEN.CFG.
constexpr const char *COPY_FAILED = "  Copy failed, check floppy disc (A:).";
// Shown by the import when A:D_DIRSET.DAT cannot be read or its path is not of the
// contest-directory form.
constexpr const char *CANT_COPY = "  Can't copy, check floppy disc (A:).";
// Written last by the export with the contest directory's path, and read first by the import to
// know where the files go back to.
constexpr const char *DIRSET_FILE = "A:D_DIRSET.DAT";
// The same file by its bare name, matched so the import does not copy it into the contest
// directory.
constexpr const char *DIRSET_NAME = "D_DIRSET.DAT";
// The floppy is reached as a directory named "A:"; the export makes it when it is missing.
constexpr const char *FLOPPY = "A:";
// Shown by the start-menu tools when no station or no year was found to choose from.
constexpr const char *NO_CONTEST = "No contest found !";
// Longest first line D_DIRSET.DAT may have; read_dirset asks for one character more so an overlong
// line can be told apart.
constexpr std::size_t DIRSET_LINE_MAX = 50;

// Figures used only by view_memory for its QSO and call lines: the shown maximum and the bytes
// counted per entry.
constexpr int QSO_CAPACITY = 1000;
constexpr int QSO_BYTES = 96;
constexpr int CALL_CAPACITY = 3000;
constexpr int CALL_BYTES = 48;

// Indexed by the stored aurora and scatter value 0 to 2; the labels are blank-padded to one width,
// and nullptr ends the list for fixed_menu.
const char *const mode_labels[] = {"CW       ", "SSB      ", "NO CHANGE", nullptr};

// The module's state: where the open drop-down is (for its sub-menus), the
// texts of the items that show a current value, and the common file put
// aside while a contest is open without the screen.
struct MainMenuState {
    // Where the open drop-down starts, set by drop_down and used by sub_menu and choose_mode;
    // mainmenu_reset puts back these same starting values.
    int drop_row = 2, drop_col = 1;
    // Menu items point at these buffers, so each must outlive the menus; info_menu and qso_menu
    // refill them before every opening.
    char callfile_text[32] = "";
    char aurora_text[32] = "";
    char scatter_text[32] = "";
    // True from a successful mlog_start until restore_common; while set, a second mlog_start is
    // refused, since one pair of saved fields holds the put-aside common file.
    bool batch_open = false;
    // The running contest's common directory and file, held here while an old contest is open
    // without the screen.
    std::string saved_common_dir;
    std::string saved_common_file;
};
// The module's single state.
MainMenuState mm;

// ------------------------------------------------------------ helpers

QsoRecord *current_qso()
{
    // No current QSO, or an index outside the table, gives nullptr, so callers never index loggen
    // out of range.
    if (my.qso_current < 0 || my.qso_current >= LOGGEN_SIZE)
        return nullptr;
    return loggen[my.qso_current].get();
}

// The current record's call without trailing blanks; an empty string when there is no current
// record.
std::string current_call()
{
    const QsoRecord *q = current_qso();
    return q ? trim_right_text(q->call) : std::string();
}

// The current record's locator, trimmed in the same way as the call.
std::string current_locator()
{
    const QsoRecord *q = current_qso();
    return q ? trim_right_text(q->loc) : std::string();
}

// Formats one string argument into a 120-character line; a longer result is cut off by snprintf,
// not overrun.
void start_textf(const char *format, const char *arg)
{
    char line[120];
    std::snprintf(line, sizeof line, format, arg);
    start_text(line);
}

// Opens a bar entry's drop-down below it with grey Left and Right.
int drop_down(int row, int col, MenuItem *items)
{
    // Remembers where the drop-down opens, two rows under the bar, so its sub-menus and mode
    // choices can be placed relative to it.
    mm.drop_row = row + 2;
    mm.drop_col = col;
    int r = open_menu(row + 2, col, 0, 1, nullptr, items, 0);
    // A negative open_menu result is passed on unchanged; any other result becomes 1.
    return r < 0 ? r : 1;
}

// A menu opened from an item of a drop-down, a little below and right of it.
void sub_menu(MenuItem *items)
{
    // Opens two rows below and four columns right of the remembered drop-down position.
    open_menu(mm.drop_row + 2, mm.drop_col + 4, 0, 0, nullptr, items, 0);
}

// ------------------------------------------------------------ Dorven menu

void do_offline()
{
    // A common file (-F) keeps every station online.
    if (!my.common_dir.empty())
        return;
    // Switches to the opposite of the current state; file_menu relabels the item to match before
    // each opening.
    on_offline(my.offline ? 0 : 1);
}
void do_time_setup() { setup_datetime(0); }
void do_edit_cfg()
{
    // The configuration is edited in the open contest's directory; the points are then recounted,
    // since the edit may have changed the scoring rules.
    go_edit_conf("DORVEN", logfile.contest_dir);
    calc_points(1);
    log_disp(LOG_DISP_LINE);  // the entry line's points as the new rules give them
}
void do_shell()
{
    // A negative status means no shell was started; the screen is redrawn in every case because
    // the shell may have written over it.
    const int status = shell_run();
    win_redraw();
    // No shell started: no terminal console, or no process could be made.
    if (status < 0) {
        // Reported in the message area when no shell could be started at all.
        msg_update(1, "No DOS shell can be started here !");
    } else if (const int err = shell_start_error()) {
        // The shell program ($SHELL) is missing or cannot be run.
        const std::string text = std::string("DOS shell not started: ") + std::strerror(err) + " !";
        // The system's text for the start error follows the fixed prefix.
        msg_update(1, text.c_str());
    }
}
// Ends the contest run.
void do_exit() { dorven_end(); }

MenuItem file_items[] = {
    {"Online mode", "O", do_offline, 0},
    {"Time setup", "T", do_time_setup, 0},
    {"Edit CFG", "E", do_edit_cfg, 0},
    {"DOS shell", "D", do_shell, 0},
    {"Exit", "x", do_exit, 0},
    {},
};

// ------------------------------------------------------------ Qso menu

void do_next_band() { next_band(0); }
void do_next_mode() { next_mode(0); }
void do_next_type() { next_type(0); }
void do_complet() { change_complet(1); }
void do_goto() { goto_qso(); }
void do_copy() { copy_qso_info(); }
// A date is set only when there is a current record; the date display is refreshed either way.
void do_set_date()
{
    if (QsoRecord *q = current_qso())
        set_qso_date(&q->when);
    datetime_disp();
}
// The entry line's edit keys Alt-F1 .. Alt-F7 handed to the log window.
template <int N> void do_edit_key() { check_log(0x6800 + N * 0x100, 8); }
void do_remark() { add_qso_remark(); }
void do_sort()
{
    // Only a log without QSO numbers is ever sorted, and only when a QSO
    // was saved out of time order.
    if (contest.qso_number_band != NUMBER_NONE)
        msg_update(0, "No sort when using qso # !");
    else if (!my.sortNeeded)
        msg_update(0, "QSO already in time order !");
    setSortNeed(1);
}

// " Aurora mode ? " / " Scatter mode ? ": the choice is stored, Esc keeps it.
void choose_mode(const char *title, int16_t *value)
{
    // The menu opens with the stored choice marked (stored value plus 1); a pick of 1 to 3 is
    // stored as 0 to 2, so picking "SSB" (2) stores 1.
    int c = fixed_menu(mm.drop_row + 2, mm.drop_col + 4, *value + 1, title, mode_labels, 0);
    // Any other result, such as Esc, leaves the stored mode as it was.
    if (c >= 1 && c <= 3)
        *value = static_cast<int16_t>(c - 1);
}
void do_aurora() { choose_mode(" Aurora mode ? ", &my.aurora_mode); }
void do_scatter() { choose_mode(" Scatter mode ? ", &my.scatter_mode); }

// The last two items take their text from mm's buffers, which qso_menu fills with the current
// modes.
MenuItem qso_items[] = {
    {"Band....... [Ctrl-B/(Alt-)F10]", "B", do_next_band, 0},
    {"Mode....... [Ctrl-M/(Alt-)F11]", "M", do_next_mode, 0},
    {"Propagation [Ctrl-P/(Alt-)F12]", "P", do_next_type, 0},
    {"Complet.... [Ctrl-O]", "o", do_complet, 0},
    {"Goto....... [Ctrl-G]", "G", do_goto, 0},
    {"Copy....... [Ctrl-C]", "C", do_copy, 0},
    {"Set Date", "D", do_set_date, 0},
    {"Edit Time.. [(Alt-)F1]", "T", do_edit_key<0>, 0},
    {"Edit Call.. [(Alt-)F2]", "2", do_edit_key<1>, 0},
    {"Edit Tx RST [(Alt-)F3]", "3", do_edit_key<2>, 0},
    {"Edit Rx RST [(Alt-)F4]", "4", do_edit_key<3>, 0},
    {"Edit Rx no. [(Alt-)F5]", "5", do_edit_key<4>, 0},
    {"Edit Rx Opt [(Alt-)F6]", "6", do_edit_key<5>, 0},
    {"Edit Rx Loc [(Alt-)F7]", "L", do_edit_key<6>, 0},
    {"Add Remark. [(Alt-)F8]", "R", do_remark, 0},
    {"Sort QSO", "Q", do_sort, 0},
    {mm.aurora_text, "A", do_aurora, 0},
    {mm.scatter_text, "S", do_scatter, 0},
    {},
};

const char *mode_label(int16_t value)
{
    // A value outside 0 to 2 reads as "NO CHANGE", so a stored 5 or -1 never indexes past the
    // table.
    return mode_labels[value >= 0 && value <= 2 ? value : 2];
}

// ------------------------------------------------------------ Loc menu

// The Loc items do what their hot keys do in a contest run.
void run_hotkey(uint16_t key) { dorven_hotkey(key, 4); }
// Each Loc item sends the key code shown in its trailing comment to dorven_hotkey, so the menu and
// the key take the same path.
void do_show_locators() { run_hotkey(0x260C); }  // Ctrl-L
void do_show_locmap() { run_hotkey(0x1011); }    // Ctrl-Q
void do_show_field() { run_hotkey(0x2106); }     // Ctrl-F
void do_get_qrb() { run_hotkey(0x2004); }        // Ctrl-D
void do_llc() { llc_start(); }
void do_ktf() { ktf_start(); }

MenuItem loc_items[] = {
    {"Show Locators. [Ctrl-L]", "L", do_show_locators, 0},
    {"Show Loc-map.. [Ctrl-Q]", "m", do_show_locmap, 0},
    {"Show Field.... [Ctrl-F]", "F", do_show_field, 0},
    {"Get QRB/QTE... [Ctrl-D]", "G", do_get_qrb, 0},
    {"Loc<=>Lat/long", "o", do_llc, 0},
    {"Distance/direction", "D", do_ktf, 0},
    {},
};

// ------------------------------------------------------------ Information menu

int callfile_chosen(const char *name, const char *)
{
    // A null name means nothing was chosen and the current call file stays; the callback gives 1
    // in both cases.
    if (name)
        select_callfile(name);
    return 1;
}
void do_callfile()
{
    // Offers the .TXT files of INFO\CALLFILE\, starting at the current call file's name.
    file_select(" Call file ", my.callfile_name, "INFO\\CALLFILE\\", ".TXT", 0, callfile_chosen);
}
void do_note_add() { note_add(); }
void do_note_view() { note_disp(0); }
void do_add_name() { addName(); }
void do_sked_setup() { sk_setup(); }
void do_sked_edit() { sked_edit(); }
void do_sked_view() { sked_view(10); }
// The beacon list is reduced around the station's own locator within the set range.
void do_beacon_reduce() { bcn_ans_reduction(station.locator, my.beacon_range); }
void do_beacon_view() { view_text_file(" Beacon list ", my.beacon_file); }
void do_geo_view() { view_text_file(" Geographical list ", my.geogra_file); }
void do_text_view() { sel_view_file("TEXT\\", -1, -1); }
void do_stat_view() { statToggel(0); }
void do_stat_setup() { statSetup(); }

// Its text is filled by info_menu with the current call file's name.
MenuItem info_items[] = {
    {mm.callfile_text, "c", do_callfile, 0},
    {"Note add........ [Ctrl-V]", "N", do_note_add, 0},
    {"Note view", "v", do_note_view, 0},
    {"Add name to call [Ctrl-N]", "A", do_add_name, 0},
    {"Sked setup", "u", do_sked_setup, 0},
    {"Sked edit", "e", do_sked_edit, 0},
    {"Sked view....... [Ctrl-Z]", "S", do_sked_view, 0},
    {"Reduce beacon list", "R", do_beacon_reduce, 0},
    {"View beacon list", "b", do_beacon_view, 0},
    {"View geographic list", "g", do_geo_view, 0},
    {"View other text file", "o", do_text_view, 0},
    {"Statistics view. [Ctrl-W]", "t", do_stat_view, 0},
    {"Statistics setup", "i", do_stat_setup, 0},
    {},
};

// ------------------------------------------------------------ P-radio menus

void do_term_setup() { term_setup(1); }
void do_rig_setup() { rig_setup_edit(); }
void do_rot_setup() { rot_setup_edit(); }
void do_bcast_setup() { bcast_setup_edit(); }
void do_wsjtx_setup() { wsjtx_setup_edit(); }
void do_kst_setup() { kst_setup_edit(); }
void do_term_window() { term_loop(0); }
void do_dx_setup() { dx_setup(); }
void do_dx_view() { dxinfo_view(10); }
// The temporary string lives until the end of the full expression, so the pointer handed to the
// call stays valid during it.
void do_dx_search() { dx_dx_search(current_call().c_str()); }
void do_dx_send() { dx_send_dx(current_call().c_str(), current_locator().c_str()); }
// The chat kind is fixed per menu item by the template argument.
template <int Type> void do_chat() { dnet_chat_display(Type); }
void do_chat_groups() { dx_chatSetup(); }
void do_dnet_setup() { dnet_setup(); }
void do_dnet_view() { dnet_info_toggle(10); }
void do_top_list() { dnet_top_display(); }
// The search kind (1 to 3) comes from the item; the current call is the search text.
template <int Type> void do_dnet_search() { dnet_search(Type, current_call().c_str()); }

// The links every form of the P-radio menu ends with.
constexpr MenuItem kLinkItems[] = {
    {"Rig control", "R", do_rig_setup, 0},
    {"Rotator", "o", do_rot_setup, 0},
    {"UDP broadcast", "U", do_bcast_setup, 0},
    {"KST chat", "K", do_kst_setup, 0},
    {"WSJT-X link", "W", do_wsjtx_setup, 0},
};

// A form of the P-radio menu: its own items, the links, the end mark.
template <std::size_t N> constexpr auto with_links(const MenuItem (&head)[N])
{
    // One more element than items plus links; {} leaves that last one zeroed, the end mark
    // open_menu and mainmenu_reset scan for. A one-item head gives seven elements.
    std::array<MenuItem, N + std::size(kLinkItems) + 1> all{};
    std::size_t i = 0;
    for (const MenuItem &item : head)
        all[i++] = item;
    for (const MenuItem &item : kLinkItems)
        all[i++] = item;
    // Each form's array is built once, at namespace scope, and lives for the whole program.
    return all;
}

// The form shown when the P-radio value selects no other form: setup only, then the links.
auto pr_term_items = with_links({
    {"Terminal Setup", "S", do_term_setup, 0},
});

// For a P-radio value of 1: the terminal window is added.
auto pr_window_items = with_links({
    {"Terminal Setup", "S", do_term_setup, 0},
    {"Terminal window.. [Ctrl-T]", "T", do_term_window, 0},
});

// The DX cluster form, opened directly for value 3 or as a sub-menu of the combined form.
auto dx_items = with_links({
    {"Terminal Setup", "S", do_term_setup, 0},
    {"Terminal window.... [Ctrl-T]", "T", do_term_window, 0},
    {"DX Cluster Setup", "D", do_dx_setup, 0},
    {"View last DX info.. [Ctrl-Z]", "V", do_dx_view, 0},
    {"Search DX info..... [Ctrl-F9]", "i", do_dx_search, 0},
    {"Send DX info....... [Ctrl-F10]", "X", do_dx_send, 0},
    {"Send talk, call.... [Ctrl-F11]", "a", do_chat<4>, 0},
    {"Send talk, list.... [SCtl-F11]", "l", do_chat<5>, 0},
    {"Chat group setup", "C", do_chat_groups, 0},
});

// The station network form, opened directly for value 2 or as a sub-menu of the combined form.
auto net_items = with_links({
    {"Terminal Setup", "S", do_term_setup, 0},
    {"Terminal window..... [Ctrl-T]", "T", do_term_window, 0},
    {"Dorven Net Setup", "D", do_dnet_setup, 0},
    {"View QSO info....... [Ctrl-Z]", "Q", do_dnet_view, 0},
    {"Send alert.......... [Ctrl-F1]", "a", do_chat<0>, 0},
    {"Chat broadcast...... [Ctrl-F2]", "b", do_chat<1>, 0},
    {"Chat station, list.. [Ctrl-F3]", "C", do_chat<3>, 0},
    {"Chat station, search [SCtr-F3]", "h", do_chat<2>, 0},
    {"View top list....... [Ctrl-F5]", "p", do_top_list, 0},
    {"Search for call..... [Ctrl-F6]", "e", do_dnet_search<1>, 0},
    {"Not worked calls.... [Ctrl-F7]", "w", do_dnet_search<2>, 0},
    {"Not worked locator.. [Ctrl-F8]", "o", do_dnet_search<3>, 0},
});

// Both open below and right of the combined drop-down, at the position drop_down stored.
void do_dx_menu() { sub_menu(dx_items.data()); }
void do_net_menu() { sub_menu(net_items.data()); }

// For P-radio values 4 and 5: the DX cluster and station network forms are reached through
// sub-menus.
auto pr_both_items = with_links({
    {"Terminal Setup", "S", do_term_setup, 0},
    {"Terminal window.... [Ctrl-T]", "T", do_term_window, 0},
    {"DX cluster function", "D", do_dx_menu, 0},
    {"Dorven net function", "L", do_net_menu, 0},
});

// ------------------------------------------------------------ Help menu

void do_help_overview() { view_text_file(" Overview ", "HELP\\OV_HELP.TXT"); }
// Each help text is shown from the program's HELP directory.
void do_help_start() { view_text_file(" Start menu ", "HELP\\ST_HELP.TXT"); }
void do_help_dorven() { view_text_file(" DORVEN menu ", "HELP\\DO_HELP.TXT"); }
void do_about() { view_about(); }
void do_memory() { view_memory(); }

// One list serves both bars; help_menu opens it.
MenuItem help_items[] = {
    {"Help overview", "H", do_help_overview, 0},
    {"Help start menu", "e", do_help_start, 0},
    {"Help DORVEN menu", "D", do_help_dorven, 0},
    {"About DORVEN", "A", do_about, 0},
    {"Memory used", "M", do_memory, 0},
    {},
};

// ------------------------------------------------------------ start menu

// Runs a tool with the last-contest view closed; when the view was open,
// the last-contest record is read again and the view reopened afterwards.
template <typename Fn> void without_view(Fn fn)
{
    // set_view_logsetting_file(0) closes the view; a result of 1 marks the view as having been
    // open.
    const bool was_open = set_view_logsetting_file(0) == 1;
    fn();
    if (was_open) {
        // The record is read again before the view reopens, so the view shows the stored last
        // contest and not what the tool left in memory.
        rw_logsetting_file(LOGSET_USE + LOGSET_READ);
        set_view_logsetting_file(1);
    }
}

void do_view_contest()
{
    // Views files of the last or an old contest (kind 1).
    without_view([] { lsm_view_export(1, "View contest"); });
}
void do_easy_setup() { goEasySetup(); }
void do_edit_template() { go_conf_main(0, 0); }
void do_export()
{
    // Copies a contest to A: (kind 0).
    without_view([] { lsm_view_export(0, "Copy to floppy disc"); });
}
void do_import() { lsm_import(); }
void do_update_year() { lsm_update_year(); }
void do_new_callfile() { lsm_create_callfile(); }
void do_terminal()
{
    without_view([] {
        // The terminal loop runs only when the port could be started; term_init(0) closes it after
        // the loop and after a failed start alike.
        if (term_init(11))
            term_loop(1);
        else
            msg_update(1, "Terminal not started, see Terminal Setup !");
        term_init(0);
    });
}
void do_terminal_setup() { term_setup(0); }

// Chosen by dorven_start_menu when a terminal port is set; it adds the Terminal item that
// start_items lacks.
MenuItem start_items_terminal[] = {
    {"View contest", "V", do_view_contest, 0},
    {"Easy setup", "E", do_easy_setup, 0},
    {"Edit template", "d", do_edit_template, 0},
    {"Copy to floppy disc", "t", do_export, 0},
    {"Copy from floppy disc", "f", do_import, 0},
    {"Refresh year files", "R", do_update_year, 0},
    {"Create new call file", "C", do_new_callfile, 0},
    {"Terminal", "i", do_terminal, 0},
    {"Terminal Setup", "S", do_terminal_setup, 0},
    {},
};

// The start list without the Terminal item.
MenuItem start_items[] = {
    {"View contest", "V", do_view_contest, 0},
    {"Easy setup", "E", do_easy_setup, 0},
    {"Edit template", "d", do_edit_template, 0},
    {"Copy to floppy disc", "t", do_export, 0},
    {"Copy from floppy disc", "f", do_import, 0},
    {"Refresh year files", "R", do_update_year, 0},
    {"Create new call file", "C", do_new_callfile, 0},
    {"Terminal Setup", "S", do_terminal_setup, 0},
    {},
};

} // namespace

// ------------------------------------------------------------ drive A:

bool dirset_path_ok(const std::string &path)
{
    // Accepts "NAME.LOG\DIGITS.LOG\": 1 to 8 leading letters, digits, '-' or '_', then ".LOG\",
    // eight digits, ".LOG\", such as "STN.LOG\00000001.LOG\".
    std::size_t i = 0;
    // Counting up to nine valid characters lets a name of nine or more be seen and rejected below.
    while (i < path.size() && i < 9) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (!(std::isalnum(c) || c == '-' || c == '_'))
            break;
        ++i;
    }
    if (i < 1 || i > 8)
        return false;
    std::string rest = path.substr(i);
    // The rest must be exactly 18 characters: ".LOG\" (5), eight digits (8) and ".LOG\" (5), so
    // the trailing backslash is required.
    if (rest.size() != 4 + 1 + 8 + 4 + 1)
        return false;
    // The comparison is case-sensitive: ".log\" is rejected.
    if (rest.compare(0, 5, ".LOG\\") != 0 || rest.compare(13, 5, ".LOG\\") != 0)
        return false;
    // Only digits are checked here; the eight digits are not checked as a date.
    for (std::size_t k = 5; k < 13; ++k)
        if (!std::isdigit(static_cast<unsigned char>(rest[k])))
            return false;
    return true;
}

namespace {

// The first line of A:D_DIRSET.DAT without its line end and trailing blanks;
// false when the file cannot be read or the line is longer than 50 characters.
bool read_dirset(std::string *path)
{
    // Opened in text mode; a missing or unreadable file gives false.
    FILE *fp = fs_fopen(DIRSET_FILE, "rt");
    if (!fp)
        return false;
    std::string line;
    // Asking for one character over the maximum lets an overlong first line be seen and rejected.
    const bool got = read_text_line(fp, line, DIRSET_LINE_MAX + 1);
    std::fclose(fp);
    if (!got || line.size() > DIRSET_LINE_MAX)
        return false;
    *path = trim_right_text(line, " \t\r");
    return true;
}

// Copies every file of from_dir (hidden ones and skip excepted) into to_dir
// with the program's own copy; true only when each one was copied.
bool copy_all(const std::string &from_dir, const std::string &to_dir, const char *skip)
{
    // Copying continues after a failure, so the remaining files are still tried, but the result
    // stays false.
    bool ok = true;
    // from_dir is joined to "*.*" directly, so it must end with a separator or be a bare drive
    // such as "A:".
    for (const FsEntry &e : fs_find((from_dir + "*.*").c_str(), 0)) {
        if (skip && fs_pattern_match(skip, e.name))
            continue;
        // Each file keeps its name in both directories.
        if (fileCopy(e.name.c_str(), e.name.c_str(), from_dir.c_str(), to_dir.c_str()) != 0)
            ok = false;
    }
    return ok;
}

bool export_dir(const std::string &dir)
{
    // The A: directory is made when missing; if that fails, nothing is copied.
    if (!fs_is_dir(FLOPPY) && !fs_mkdir(FLOPPY))
        return false;
    if (!copy_all(dir, FLOPPY, nullptr))
        return false;
    // D_DIRSET.DAT is written only after every file copied, so the export is reported OK only when
    // both the copy and this write succeed.
    return fs_write_file(DIRSET_FILE, dir, false);
}

// Restores the common file put aside for a contest opened without the screen.
void restore_common()
{
    // Without an open batch contest the saved fields hold nothing, and the running contest's
    // common file is left as it is.
    if (!mm.batch_open)
        return;
    // The put-aside values go back and the saved copies are cleared, so a later restore cannot
    // bring them back again.
    my.common_dir = mm.saved_common_dir;
    my.common_file = mm.saved_common_file;
    mm.saved_common_dir.clear();
    mm.saved_common_file.clear();
    mm.batch_open = false;
}

// Whether the DXCC country list is set up with each contest, which decides the dxcc_setup calls in
// mlog_start and mlog_close.
bool read_dxcc_on() { return dorven_state.read_dxcc != 0; }

} // namespace

// ---------------------------------------------------------------- the bars

MenuBarItem main_run_menu[] = {
    {"Dorven", "D", file_menu, 0},   {"Qso", "Q", qso_menu, 0},       {"Find", "F", find_menu, 0},
    {"Loc", "o", loc_menu, 0},       {"Information", "I", info_menu, 0}, {"P-radio", "P", pr_menu, 0},
    {"Help", "H", help_menu, 0},     {},
};

// The start menu's bar: the Dorven tools and help.
MenuBarItem main_startmenu[] = {{"Dorven", "D", dorven_start_menu, 0}, {"Help", "H", help_menu, 0}, {}};
// A bar with help only.
MenuBarItem conf_startmenu[] = {{"Help", "H", help_menu, 0}, {}};

void run_menu(int on)
{
    // Off removes the bar by handing main_menu a null bar.
    main_menu(on ? main_run_menu : nullptr);
}

int dorven_start_menu(int row, int col)
{
    // The list with the Terminal item is used only when a terminal port is set.
    return drop_down(row, col, my.term_port ? start_items_terminal : start_items);
}

int file_menu(int row, int col)
{
    // The item names the current state; do_offline switches it.
    file_items[0].text = my.offline ? "Offline mode" : "Online mode";
    return drop_down(row, col, file_items);
}

int qso_menu(int row, int col)
{
    // "Aurora  mode " plus a nine-character label is 22 characters, and the scatter text is 27,
    // both within the 32-byte buffers.
    std::snprintf(mm.aurora_text, sizeof mm.aurora_text, "Aurora  mode %s", mode_label(my.aurora_mode));
    std::snprintf(mm.scatter_text, sizeof mm.scatter_text, "Rain Scatter mode %s", mode_label(my.scatter_mode));
    return drop_down(row, col, qso_items);
}

int loc_menu(int row, int col)
{
    return drop_down(row, col, loc_items);
}

int info_menu(int row, int col)
{
    // %.8s keeps at most eight characters of the name, so the text is at most 25 characters in its
    // 32-byte buffer.
    std::snprintf(mm.callfile_text, sizeof mm.callfile_text, "Use call file... %.8s", my.callfile_name);
    return drop_down(row, col, info_items);
}

int pr_menu(int row, int col)
{
    // The P-radio value picks the drop-down form; values not listed get the setup-only form.
    switch (my.term_port) {
    case 1:
        return drop_down(row, col, pr_window_items.data());
    case 2:
        return drop_down(row, col, net_items.data());
    case 3:
        return drop_down(row, col, dx_items.data());
    case 4:
    case 5:
        return drop_down(row, col, pr_both_items.data());
    default:
        return drop_down(row, col, pr_term_items.data());
    }
}

int help_menu(int row, int col)
{
    return drop_down(row, col, help_items);
}

// ---------------------------------------------------------------- start-menu tools

void lsm_view_export(int kind, const char *title)
{
    // nullptr ends the choice list for fixed_menu.
    static const char *const choices[] = {"Last.. contest", "Old... contest", nullptr};
    for (;;) {
        int choice = fixed_menu(11, 5, 1, title, choices, 0);
        // Esc, or no choice, leaves the loop.
        if (choice <= 0)
            break;
        if (choice == 1) {
            // When the last-contest record cannot be read, the menu is offered again.
            if (!rw_logsetting_file(LOGSET_USE + LOGSET_READ))
                continue;
        } else {
            // A result of 1 goes on to the year choice; any other call result stands for the year
            // and stops there.
            const int call = lsm_sel_call();
            const int year = call == 1 ? lsm_sel_year() : call;
            // A result of 0 at either step means there was nothing to choose: the message is shown
            // and the menu offered again.
            if (call == 0 || year == 0)
                msg_update(1, NO_CONTEST);
            if (year <= 0 || lsm_sel_date(year_pattern()) != 1)
                continue;
        }
        // Copies are taken because the tool may read other records into logfile while it runs.
        const std::string log_name = logfile.log_name;
        const std::string date = logfile.contest_date;
        lsm_ves_data(kind, log_name.c_str(), date.c_str());
        // Viewing (kind 1) offers the menu again for another contest; the copy and the send end
        // after one contest.
        if (kind != 1)
            break;
    }
    // Choosing an old contest filled logfile with its names; reading the last-contest record puts
    // the stored ones back.
    rw_logsetting_file(LOGSET_USE + LOGSET_READ);
}

int lsm_ves_data(int kind, const char *log_name, const char *date)
{
    // A null or empty name or date gives 0 and does nothing.
    if (!log_name || !*log_name || !date || !*date)
        return 0;
    // Builds "NAME.LOG\DATE.LOG\", the form dirset_path_ok later expects from D_DIRSET.DAT.
    const std::string dir = std::string(log_name) + ".LOG\\" + date + ".LOG\\";
    if (kind == 1) {
        sel_view_file(dir.c_str(), -1, -1);
        return 1;
    }
    // Kind 2 sends the contest's files over the terminal; a positive result counts as sent.
    if (kind == 2)
        return term_send_file(dir.c_str(), 12, 6) > 0 ? 1 : 0;
    // Only a contest directory (one with its last-contest copy) is exported.
    if (!file_exist("DORVEN.USE", dir.c_str(), nullptr))
        return 0;
    // Progress, then the outcome, are written to the start screen.
    start_text("  Copy files to floppy disc, wait...");
    const bool ok = export_dir(dir);
    start_text(ok ? COPY_OK : COPY_FAILED);
    return ok ? 1 : 0;
}

int lsm_import()
{
    // The question's lines; nullptr ends them.
    static const char *const exist_msg[] = {" Data files for contest exist ! ", " - Over write existing file ? - ",
                                            nullptr};
    rw_logsetting_file(LOGSET_USE + LOGSET_READ);
    std::string dir;
    // A missing or malformed D_DIRSET.DAT stops the import before any directory is made.
    if (!read_dirset(&dir) || !dirset_path_ok(dir)) {
        start_text(CANT_COPY);
        return 0;
    }
    // With "STN.LOG\00000001.LOG\" this gives "STN.LOG"; the contest directory drops only the
    // trailing backslash, giving "STN.LOG\00000001.LOG".
    const std::string station_dir = dir.substr(0, dir.find('\\'));
    const std::string contest_dir = dir.substr(0, dir.size() - 1);
    // The station directory is made first, since the contest directory lies inside it.
    if (!fs_is_dir(station_dir.c_str()) && !fs_mkdir(station_dir.c_str())) {
        start_text(COPY_FAILED);
        return 0;
    }
    // An existing contest is overwritten only when the question is answered with 1; otherwise
    // nothing is copied.
    if (fs_is_dir(contest_dir.c_str())) {
        if (msg_yes_no(exist_msg) != 1)
            return 0;
    } else if (!fs_mkdir(contest_dir.c_str())) {
        start_text(COPY_FAILED);
        return 0;
    }
    start_text("  Copy files from floppy disc, wait...");
    // D_DIRSET.DAT is not copied; the import fails when the copy fails or when DORVEN.USE or
    // DORVEN.CFG is absent afterwards.
    const bool ok = copy_all(FLOPPY, dir, DIRSET_NAME) && file_exist("DORVEN.USE", dir.c_str(), nullptr) &&
                    file_exist("DORVEN.CFG", dir.c_str(), nullptr);
    if (!ok) {
        start_text(COPY_FAILED);
        return 0;
    }
    start_text(COPY_OK);
    // The imported contest is opened without the screen to update the year QSL file and year log;
    // mlog_end also writes its export files. If it cannot open, the import still returns 1.
    if (mlog_start(dir.c_str())) {
        start_text("  Update year files");
        mlog_year_qsl_update();
        mlog_end();
        start_text("  Copy/update done.");
    }
    return 1;
}

int lsm_update_year_dirs(const std::string &log_dir, const std::string &pattern)
{
    // Counts the contest directories that could be opened.
    int opened = 0;
    std::string last_date;
    // Every directory matching the year pattern is opened in turn; one that cannot be opened is
    // skipped.
    for (const FsEntry &e : fs_find(pattern.c_str(), FS_ATTR_DIR)) {
        start_textf("  Update contest %s", e.name.c_str());
        const std::string dir = log_dir + e.name + "\\";
        if (!mlog_start(dir.c_str()))
            continue;
        // The year QSL file and year log are updated only for a contest with QSOs; mlog_end still
        // writes the contest's files either way.
        if (my.qso_count > 0)
            mlog_year_qsl_update();
        mlog_end();
        // The part of the directory name before the first '.', so "00000001.LOG" gives "00000001";
        // the last opened contest in fs_find's order wins.
        last_date = e.name.substr(0, e.name.find('.'));
        ++opened;
    }
    // The ADIF files are joined only when at least one contest was opened.
    if (!last_date.empty())
        cat_adi_file(log_dir.c_str(), last_date.c_str());
    start_text("\n\n\n  Year files updated.\n");
    return opened;
}

int lsm_update_year()
{
    // The same station and year choice as in lsm_view_export, with the same message when there is
    // nothing to choose.
    const int call = lsm_sel_call();
    const int year = call == 1 ? lsm_sel_year() : call;
    if (call == 0 || year == 0)
        msg_update(1, NO_CONTEST);
    if (year <= 0)
        return 0;
    // Each contest opened reads the last-contest record back: keep the names.
    const std::string log_dir = logfile.log_dir;
    // The year pattern is also taken before any contest is opened.
    const std::string pattern = year_pattern();
    lsm_update_year_dirs(log_dir, pattern);
    return 1;
}

bool lsm_callfile_line(const std::string &line, CallfileLine *out)
{
    // A line must start with a digit; any other line, empty ones included, is skipped.
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0])))
        return false;
    const std::vector<std::string> f = split_fields(line, ';');
    // Fields used: 0 date, 2 call, 7 locator, 8 band, so fewer than nine fields reject the line.
    if (f.size() < 9)
        return false;
    const std::string call = trim_right_text(f[2]);
    // trim_right_text cuts only trailing blanks, so a call with a leading blank is still seen and
    // rejected.
    if (call.empty() || call[0] == ' ')
        return false;
    const std::string loc = trim_right_text(f[7]);
    // The locator must be six characters and accepted by if_locator as a six-character one.
    if (loc.size() != 6 || if_locator(loc.c_str()) != 6)
        return false;
    // The band name must be in the band table.
    const int band = bmp_number(BMP_BAND, f[8].c_str());
    if (band < 0)
        return false;
    // A null out only checks the line.
    if (out) {
        // The call is cut to 14 characters and blank-padded to 14, so "AB1CD" gets nine blanks.
        out->call = call.substr(0, 14);
        out->call.resize(14, ' ');
        out->locator = loc;
        out->band = band;
        out->date = trim_text(f[0]);
    }
    return true;
}

int lsm_create_callfile()
{
    start_text("\n\n\n\n\n\n");
    // Eight characters and the terminator.
    char name[9] = "";
    if (!ask_filename(" New callfile name ", name))
        return 0;
    // A name of blanks only leaves an empty name and creates nothing.
    const std::string callfile = trim_right_text(name);
    if (callfile.empty())
        return 0;
    // The year logs' bands are looked up in the band table; after a contest
    // was opened and closed without the screen it is empty: the default one.
    if (!bmp_text(BMP_BAND, 0))
        bmp_init("DORVEN", "INTERNAL\\");
    // The lookup table is opened here and closed after the file is written.
    lookup_start_end(11);
    // Every *.LOG station directory of the working directory, and in each one every LOG_*.TXT year
    // log.
    for (const FsEntry &station_dir : fs_find("*.LOG", FS_ATTR_DIR)) {
        const std::string dir = station_dir.name + "\\";
        for (const FsEntry &year_log : fs_find((dir + "LOG_*.TXT").c_str(), 0)) {
            const std::string path = dir + year_log.name;
            start_textf("  Using %s", path.c_str());
            FILE *fp = fs_fopen(path.c_str(), "rt");
            // A year log that cannot be opened is skipped.
            if (!fp)
                continue;
            std::string line;
            CallfileLine entry;
            // Each line is read up to LOG_LINE_MAX; only lines lsm_callfile_line accepts are
            // added.
            while (read_text_line(fp, line, LOG_LINE_MAX))
                if (lsm_callfile_line(line, &entry))
                    add_lookup(0, entry.call.c_str(), entry.locator.c_str(), entry.band, entry.date.c_str());
            std::fclose(fp);
        }
    }
    // Sorted before writing, then written under the name given.
    sort_lookup(-1);
    write_lookup(callfile.c_str(), -1);
    lookup_start_end(0);
    start_text("\n\n\n  New call file created.\n");
    return 1;
}

// ---------------------------------------------------------------- one old contest

namespace {

// Closes a contest opened without the screen: its country list, points,
// log and bitmap, and gives the running contest its common file back.
void mlog_close()
{
    // Closes in reverse of mlog_start's opening order; the country list is closed only when it was
    // set up.
    if (read_dxcc_on())
        dxcc_setup(0, nullptr);
    points_start_end(0);
    log_start_end(0);
    bmp_clear();
    // Ends the batch state, so mlog_start can open another contest.
    restore_common();
}

} // namespace

// Opens one old contest without the screen; 1 means mlog_end must follow, 0 leaves logfile and the
// common file as they were.
int mlog_start(const char *dir)
{
    // A contest already open this way makes the call fail, as does an empty or null directory.
    if (!dir || !*dir || mm.batch_open)
        return 0;
    // A copy of logfile is put back on every failing path.
    const LogfileRecord saved = logfile;
    // The directory is set first so the record read next is this contest's own.
    copy_text(logfile.contest_dir, dir);
    // A contest whose last-contest copy or configuration cannot be read is
    // left alone: nothing of another contest may be written into it.
    if (!rw_logsetting_file(LOGSET_CONTEST_USE + LOGSET_READ) || !file_exist("DORVEN.CFG", logfile.contest_dir, nullptr) ||
        !go_conf_rw(1, "DORVEN", logfile.contest_dir)) {
        // Nothing has been opened yet, so only the record goes back.
        logfile = saved;
        return 0;
    }
    // Opened without the screen, the log is this contest's own: the common
    // file of a -F directory belongs to the running contest, not to this one.
    mm.saved_common_dir = my.common_dir;
    // The common file is put aside before the log opens, so the log opened is this contest's own.
    mm.saved_common_file = my.common_file;
    my.common_dir.clear();
    my.common_file.clear();
    mm.batch_open = true;
    // When the log fails to open, the points and country list were not started yet, so only the
    // log, bitmap, common file and record are undone.
    if (log_start_end(11) < 0) {
        log_start_end(0);
        bmp_clear();
        restore_common();
        logfile = saved;
        return 0;
    }
    // Points and the country list follow the log, matching mlog_close's reverse order.
    points_start_end(11);
    if (read_dxcc_on())
        dxcc_setup(1, dxcc_file_name);
    if (read_log() != 1 && fs_exists(log_file_path().c_str())) {
        // A log that cannot be read (or that the operator declined to
        // renumber) leaves the table empty: closing it with mlog_end would
        // replace the contest's EDI and ADIF files by empty ones. A contest
        // without a log yet is an empty one and opens as such.
        mlog_close();
        // mlog_close has already given back the common file; only the record is left to restore.
        logfile = saved;
        return 0;
    }
    // The contest stays open until mlog_end.
    return 1;
}

void mlog_year_qsl_update()
{
    // Updates the year QSL file and the year log from the open contest.
    file_qsl(1, my.qsl_file_type);
    file_year();
}

void mlog_end()
{
    // Only a contest opened by mlog_start is written and closed.
    if (!mm.batch_open)
        return;
    // EDI and Cabrillo are written only when the contest asks for them; ADIF and both web pages
    // always are, before mlog_close empties the log.
    if (contest.edi_log)
        do_edi_file();
    if (contest.cabrillo_log)
        do_cabrillo_file();
    do_adi_file();
    do_html_file(0);
    do_html_file(1);
    mlog_close();
    // The stored last-contest record is read, rather than restoring mlog_start's saved copy.
    rw_logsetting_file(LOGSET_USE + LOGSET_READ);
}

// ---------------------------------------------------------------- information boxes

void view_about()
{
    // "  Version  " with a longer version string is cut to the buffer by snprintf.
    char version_line[48];
    char date_line[48];
    std::snprintf(version_line, sizeof version_line, "  Version  %s", dorven_version);
    // __DATE__ gives the date this file was built, in the form "Mmm dd yyyy".
    std::snprintf(date_line, sizeof date_line, "  Built    %s", __DATE__);
    const char *const lines[] = {
        "",
        "            DORVEN",
        "   Every QSO counts, log them all",
        "",
        version_line,
        date_line,
        "",
        "  Dorven contest logger",
        "  by the Dorven team",
        "",
        nullptr,
    };
    // Only the lines are set; nullptr ends them.
    MsgBox box;
    box.lines = lines;
    msg_box(box);
}

void view_memory()
{
    // A negative result from sys_free_memory is shown as zero.
    long long free_bytes = sys_free_memory();
    if (free_bytes < 0)
        free_bytes = 0;
    int qsos = 0;
    for (const auto &q : loggen)
        if (q)
            ++qsos;
    qsos = qsos > 0 ? qsos - 1 : 0;  // the entry line's record is no QSO
    const int calls = lookup_entries();
    char free_line[64], qso_line[64], call_line[64];
    // Shown in thousands of bytes with three decimals: 2,500,000 bytes reads "2500.000 kB".
    std::snprintf(free_line, sizeof free_line, "Free memory is  %6.3f kB", static_cast<double>(free_bytes) / 1000.0);
    // Integer arithmetic: 10 QSOs give 960 / 1000 = 0 kB, 500 give 48 kB.
    std::snprintf(qso_line, sizeof qso_line, "QSO : %4d of %4d (%3dkB)", qsos, QSO_CAPACITY, qsos * QSO_BYTES / 1000);
    std::snprintf(call_line, sizeof call_line, "Call: %5d of %5d (%4dkB)", calls, LOOKUP_CAPACITY,
                  calls * CALL_BYTES / 1000);
    // Chatter for a node that stopped reading, dropped from the link's send queue.
    char link_line[64];
    // The count is cast to unsigned long long so it matches %llu.
    std::snprintf(link_line, sizeof link_line, "Link: %9llu B dropped",
                  static_cast<unsigned long long>(tcp_link_dropped()));
    // UDP broadcasts the system did not take at once.
    char udp_line[64];
    std::snprintf(udp_line, sizeof udp_line, "UDP : %9llu not sent",
                  static_cast<unsigned long long>(bcast_dropped()));
    // When the call file is not full, that entry is nullptr and ends the list early, so the line
    // is left out.
    const char *const lines[] = {free_line, "--------------------------", qso_line, call_line, link_line, udp_line,
                                 lookup_limit_reached() ? "Call file full: not all held" : nullptr, nullptr};
    MsgBox box;
    box.title = "Memory used";
    box.lines = lines;
    msg_box(box);
}

void mainmenu_reset()
{
    // A contest still open without the screen gives its common file back before the menus are
    // reset.
    restore_common();
    main_menu(nullptr);
    // Each list is walked to its end mark, the first item with a null text.
    for (MenuItem *items : {file_items, qso_items, loc_items, info_items, pr_term_items.data(), pr_window_items.data(),
                            dx_items.data(), net_items.data(), pr_both_items.data(), help_items, start_items_terminal,
                            start_items}) {
        MenuItem *p = items;
        while (p->text)
            ++p;
        // The end mark's last field is set back to 0 in every list.
        p->last = 0;
    }
    // The drop-down position goes back to MainMenuState's starting values.
    mm.drop_row = 2;
    mm.drop_col = 1;
    // The offline item's label goes back to its initial text.
    file_items[0].text = "Online mode";
}
