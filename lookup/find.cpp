// The Find drop-down, its indicator and searches, and the call entry editor.
#include "lookup/find.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/config.h"
#include "model/settings.h"
#include "bands/bands.h"
#include "geo/datetime.h"
#include "log/checks.h"
#include "lookup/callfile.h"
#include "lookup/lookwin.h"
#include "lists/dxcc.h"
#include "lists/reflists.h"
#include "model/qso.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "util/text.h"

namespace {

// ---------------------------------------------------------------- indicator

Indicator autocall_ind;
const char *const autocall_text[4] = {"Find-All", "Find-Use", "Find-Act", "Find-Cur"};

// The call of the entry line, padded to 14 characters.
std::string entry_call()
{
    char call[15];
    std::snprintf(call, sizeof call, "%-14.14s", "");
    if (my.qso_current >= 0 && my.qso_current < LOGGEN_SIZE && loggen[my.qso_current])
        std::snprintf(call, sizeof call, "%-14.14s", loggen[my.qso_current]->call);
    return call;
}

// ---------------------------------------------------------------- the Find menu

const char *const auto_labels[] = {"Off", "All  band", "Used band", "Act  band", "Cur  band", nullptr};

void toggle_band_find() { toggleAutoSearch(); }
void previous_display() { editUpdateDisplay(); }

SmChoice c_auto{&my.auto_find, nullptr, auto_labels, 10};
SmAction a_toggle_band{toggle_band_find, 1};
SmAction a_toggle{find_toggle_f, 1};
SmAction a_qtout{find_qtout_f, 1};
SmAction a_dir{find_dir_f, 1};
SmAction a_bcn{find_bcn_f, 1};
SmAction a_geo{find_geo_f, 1};
SmAction a_log{find_log_f, 1};
SmAction a_notei{find_notei_f, 1};
SmAction a_dxcci{find_dxcci_f, 1};
SmAction a_prev{previous_display, 1};

SmItem i_auto{SM_CHOICE, "Auto Find", "Aa", 0, &c_auto};
SmItem i_worked{SM_YESNO, "Mark worked call", "Ww", 0, SmInt(&my.mark_worked)};
SmItem i_active{SM_YESNO, "Mark active call", "Vv", 0, SmInt(&my.mark_active)};
SmItem i_toggle_band{SM_ACTION, "Toggle band find.. [Ctrl-A]", "Tt", 0, &a_toggle_band};
SmItem i_toggle{SM_ACTION, "Toggle call/loc... [Ctrl-X]", "Cc", 0, &a_toggle};
SmItem i_qtout{SM_ACTION, "QSO timeout", "Qq", 0, &a_qtout};
SmItem i_dir{SM_ACTION, "Direction", "Dd", 0, &a_dir};
SmItem i_bcn{SM_ACTION, "Becon", "Bb", 0, &a_bcn};
SmItem i_geo{SM_ACTION, "Geographic", "Gg", 0, &a_geo};
SmItem i_log{SM_ACTION, "Logbook", "Kk", 0, &a_log};
SmItem i_notei{SM_ACTION, "Note information", "Nn", 0, &a_notei};
SmItem i_dxcci{SM_ACTION, "DXCC information", "Xx", 0, &a_dxcci};
SmItem i_prev{SM_ACTION, "Previous display", "Yy", 0, &a_prev};
SmItem *const find_edit_setup[] = {&i_auto,  &i_worked, &i_active, &i_toggle_band, &i_toggle,
                                   &i_qtout, &i_dir,    &i_bcn,    &i_geo,         &i_log,
                                   &i_notei, &i_dxcci,  &i_prev,   nullptr};
SmMenu find_menu_def{nullptr, 2, 1, find_edit_setup, 0, 0, 0};

// ---------------------------------------------------------------- previous display

const char *const prev_labels[] = {"Not used", "Last display", "Map display", "Dup display", "Stat display",
                                   nullptr};
SmChoice c_prev_select{static_cast<int16_t *>(nullptr), nullptr, prev_labels, 14};
SmNumber n_prev_time{static_cast<int16_t *>(nullptr), nullptr, 2, 0, 60};
SmItem i_prev_select{SM_CHOICE, "Back to", "To", 0, &c_prev_select};
SmItem i_prev_time{SM_NUMBER, "Back after", "Aa", 0, &n_prev_time};
SmItem *const prev_items[] = {&i_prev_select, &i_prev_time, nullptr};
SmMenu prev_menu{" Previous lookup display ", 1, 0, prev_items, 0, 0, 0};


// ---------------------------------------------------------------- call entry editor

// The station the dialogs work on: a table slot while editing (-1 after a
// delete or while adding), the new entry while adding. The texts of the
// dialog lines are working copies, each with the last accepted value, so a
// refused text never reaches the station.
struct EditState {
    int slot = -1;
    CallEntry *entry = nullptr;
    char call[15] = {}, good_call[15] = {};
    char loc[7] = {}, good_loc[7] = {};
    char date[9] = {}, good_date[9] = {};
    char name[43] = {};
    int qsos = 0;
};
EditState ed;

std::string trimmed(const char *text) { return trim_text(text ? text : ""); }

// A call is taken when it is a valid call sign.
void call_entered(char *text)
{
    const std::string c = trimmed(text);
    if (c.empty() || bad_call(c.c_str())) {
        copy_text(ed.call, ed.good_call);
        msg_update(0, "Bad call !");
        return;
    }
    copy_text(ed.call, c);
    copy_text(ed.good_call, c);
}

// A locator is taken when it is a whole square (4) or subsquare (6).
void loc_entered(char *text)
{
    const std::string l = trimmed(text);
    const int n = static_cast<int>(l.size());
    if ((n != 4 && n != 6) || bad_text_loc(l.c_str()) != n) {
        copy_text(ed.loc, ed.good_loc);
        msg_update(0, "Bad locator !");
        return;
    }
    copy_text(ed.loc, l);
    copy_text(ed.good_loc, l);
}

// A date is taken when it is a real day of 1970 to 2058.
void date_entered(char *text)
{
    if (std::strlen(text) != 8 || lookup_date(text) < 0) {
        copy_text(ed.date, ed.good_date);
        msg_update(0, "Bad date !");
        return;
    }
    copy_text(ed.good_date, ed.date);
}

void bands_action() { cl_callentry_bands(); }
void delete_action() { cl_delete_callentry(); }

SmText t_call{ed.call, call_entered, 14, ET_CALL, 0, 0};
SmText t_loc{ed.loc, loc_entered, 6, ET_CALL, 0, 0};
SmText t_name{ed.name, nullptr, 42, ET_UPPER_SW, 0, 0};
SmText t_date{ed.date, date_entered, 8, ET_DIGITS, 0, 0};
SmNumber n_qsos{&ed.qsos, nullptr, 4, 0, 9999};
SmAction a_bands{bands_action, 0};
SmAction a_delete{delete_action, 1};
SmItem i_call{SM_TEXT, "Callsign", "Cc", 0, &t_call};
SmItem i_loc{SM_TEXT, "Locator", "Ll", 0, &t_loc};
SmItem i_name{SM_TEXT, "Information", "Ii", 0, &t_name};
SmItem i_date{SM_TEXT, "Last worked", "Ww", 0, &t_date};
SmItem i_qsos{SM_NUMBER, "No of qso", "Qq", 0, &n_qsos};
SmItem i_bands{SM_ACTION, "Active bands", "Bb", 0, &a_bands};
SmItem i_delete{SM_ACTION, "DELETE IT !", "Dd", 0, &a_delete};
SmItem *const edit_items[] = {&i_call, &i_loc, &i_name, &i_date, &i_qsos, &i_bands, &i_delete, nullptr};
SmItem *const add_items[] = {&i_call, &i_loc, &i_date, &i_qsos, &i_bands, nullptr};
SmMenu edit_menu{" Callist edit ", 1, 0, edit_items, 0, 0, 0};
SmMenu add_menu{" Callist add ", 1, 0, add_items, 0, 0, 0};

// Fills the dialog's texts from a station.
void load_texts(const CallEntry &e)
{
    copy_text(ed.call, trimmed(e.call));
    copy_text(ed.good_call, ed.call);
    copy_text(ed.loc, trimmed(e.loc));
    copy_text(ed.good_loc, ed.loc);
    dateExpand(ed.date, static_cast<int16_t>(e.lastDate));
    copy_text(ed.good_date, ed.date);
    ed.qsos = e.qsoCount;
    ed.name[0] = '\0';
}

// Stores the dialog's texts into a station: call and locator padded with
// blanks, the date as its day number.
void store_texts(CallEntry &e)
{
    std::snprintf(e.call, sizeof e.call, "%-14.14s", ed.call);
    std::snprintf(e.loc, sizeof e.loc, "%-6.6s", ed.loc);
    const int day = lookup_date(ed.date);
    if (day >= 0)
        e.lastDate = static_cast<uint16_t>(day);
    e.qsoCount = static_cast<uint16_t>(std::clamp(ed.qsos, 0, 9999));
}

// The name as the name file takes it: without the file's separator ';',
// without leading and trailing blanks.
std::string clean_name(const char *text)
{
    std::string n = text ? text : "";
    std::replace(n.begin(), n.end(), ';', ' ');
    return trim_text(n);
}

// A search of the lookup base with its message when nothing is found.
void lookup_search(int code, const char *none)
{
    if (do_lookup(code) == 0)
        msg_update(0, none);
}

}  // namespace

int find_autocall(int show)
{
    if (show && my.auto_find) {
        if (my.auto_find > 4 || my.auto_find < 0)
            my.auto_find = 1;
        autocall_ind.text = autocall_text[my.auto_find - 1];
        return sp_line(&autocall_ind, 2);
    }
    return sp_line(&autocall_ind, 0);
}

int find_menu(int row, int col)
{
    find_menu_def.row = row + 2;
    find_menu_def.col = col;
    const int before = my.auto_find;
    const int r = sm_menu(&find_menu_def);
    if (my.auto_find != before) {
        find_autocall(1);
        if (my.auto_find)
            find_call_f();
        else if (lookup_disp == 1)
            lookClearWindow(0);
    }
    return r;
}

void find_call_f() { lookup_search(1, "No hit in call search !"); }
void find_toggle_f() { lookup_search(-88, "No hit in locator search !"); }
void find_dir_f() { lookup_search(6, "No hit in direction search !"); }

void find_qtout_f()
{
    if (contest.dup_timeout > 0)
        s_dup_call(entry_call().c_str(), 1, 0);
    else
        msg_update(0, "No dup QSO timeout in this contest !");
}

void find_bcn_f() { bcn_search(entry_call().c_str()); }
void find_geo_f() { geo_search(entry_call().c_str()); }
void find_log_f() { logbook_search(entry_call().c_str()); }
void find_notei_f() { note_disp(); }

void find_dxcci_f()
{
    const std::string call = trim_text(entry_call());
    const std::string text = dxcc_number(call.c_str()) < 0 ? std::string() : dxcc_find(call.c_str());
    msg_update(2, text.empty() ? "No DXCC !" : text.c_str());
}

int menuPrevDisp(int16_t *select, int16_t *seconds)
{
    if (!select || !seconds)
        return 0;
    c_prev_select.var = SmInt(select);
    n_prev_time.var = SmInt(seconds);
    const int r = sm_menu(&prev_menu);
    c_prev_select.var = SmInt();
    n_prev_time.var = SmInt();
    return r;
}

void cl_edit_callentry(uint16_t key, int)
{
    if ((key & 0xFF) == ' ') {
        cl_add_callentry();
        return;
    }
    const int n = std::toupper(key & 0xFF) - 'A';
    // The station shown under the letter, wherever the sort or a delete
    // has moved it since; nothing when the table no longer holds it.
    const int slot = find_list_slot(n);
    if (slot < 0)
        return;
    CallEntry *e = &lookup[slot];
    ed = EditState{};
    ed.slot = slot;
    ed.entry = e;
    load_texts(*e);
    std::string old_name;
    if (searchName(e->call, &old_name) < 0)
        old_name.clear();
    old_name = clean_name(old_name.c_str());
    copy_text(ed.name, old_name);
    sm_menu(&edit_menu);
    if (ed.slot >= 0) {
        CallEntry &entry = lookup[ed.slot];
        const bool call_changed = trimmed(entry.call) != ed.call;
        store_texts(entry);
        lookup_touch();
        const std::string name = clean_name(ed.name);
        if (!name.empty() && name != old_name && addFileName(entry.call, name.c_str()))
            readName();
        calc_lookup_entry(entry);
        if (call_changed)
            sort_lookup(1);  // the background sort puts the station back in call order
    }
    ed = EditState{};
    do_lookup(-99);
}

void cl_add_callentry()
{
    CallEntry fresh;
    ed = EditState{};
    ed.entry = &fresh;
    load_texts(fresh);
    sm_menu(&add_menu);
    store_texts(fresh);
    ed = EditState{};
    if (fresh.call[0] == ' ' || fresh.loc[0] == ' ')
        return;
    if (addCompleteLookup(fresh) == 0)
        msg_update(0, "Add call to callist");
}

void cl_callentry_bands()
{
    CallEntry *e = ed.entry;
    if (!e)
        return;
    std::array<int, BMP_SLOTS> answer{};
    std::array<SmItem, BMP_SLOTS> lines{};
    std::array<SmItem *, BMP_SLOTS + 1> list{};
    int count = 0;
    for (int b = 0; b < BMP_SLOTS; b++) {
        const char *name = bmp_text(BMP_BAND, b);
        if (!name || !*name)
            continue;
        answer[static_cast<std::size_t>(b)] = (e->bands >> b) & 1u;
        SmItem &line = lines[static_cast<std::size_t>(count)];
        line.kind = SM_YESNO;
        line.label = name;
        line.desc = SmInt(&answer[static_cast<std::size_t>(b)]);
        list[static_cast<std::size_t>(count++)] = &line;
    }
    SmMenu dialog{"Active bands", 1, 0, list.data(), 0, 0, 0};
    sm_menu(&dialog);
    uint32_t bands = 0;
    for (int b = 0; b < BMP_SLOTS; b++)
        if (answer[static_cast<std::size_t>(b)])
            bands |= 1u << b;
    e->bands = bands;
}

void cl_delete_callentry()
{
    if (ed.slot < 0 || ed.slot >= lookup_entries())
        return;
    const CallEntry &e = lookup[ed.slot];
    addHiddenCallfile(0, e.call, e.loc, nullptr);
    // A station appended since the last insertion pass leaves that count too.
    if (ed.slot >= lookup_entries() - pendingSort && pendingSort > 0)
        --pendingSort;
    lookup.erase(lookup.begin() + ed.slot);
    lookup_touch();
    ed.slot = -1;
    ed.entry = nullptr;
    sort_lookup(1);  // the sorted part of the table is counted again
}

void find_reset()
{
    // Taken off the status line first: a record forgotten while its place
    // there still points to it would get a window again when the indicators
    // in front of it move, and keep that window's handle after the screen
    // is gone, so that showing it later destroys whichever window the kit
    // has since made at the same address.
    sp_line(&autocall_ind, 0);
    autocall_ind = Indicator{};
    find_menu_def.last = 0;
    prev_menu.last = 0;
    edit_menu.last = 0;
    add_menu.last = 0;
    ed = EditState{};
}
