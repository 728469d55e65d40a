// The Find drop-down, its indicator and searches, and the call entry editor.
#include "lookup/find.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/config.h"
#include "core/settings.h"
#include "core/unbuilt.h"
#include "lists/dxcc.h"
#include "lists/reflists.h"
#include "log/qso.h"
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

void find_reset()
{
    autocall_ind = Indicator{};
    find_menu_def.last = 0;
    prev_menu.last = 0;
}
