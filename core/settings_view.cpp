// The last-contest view of the start menu.
#include <cstring>
#include <string>

#include "model/settings.h"
#include "input/keys.h"
#include "platform/screen.h"
#include "ui/window.h"
#include "util/text.h"

namespace {

struct ViewState {
    WinRecord win{.rows = 4, .cols = 20, .row = 11, .col = 50, .show = 1};
    bool following = false;    // kind 2: the idle function is in the chain
    MenuLineFn line = nullptr;  // the open menu's highlighted line
    std::string last_line;     // the line shown last
};
ViewState view;

} // namespace

void set_view_logsetting_line(MenuLineFn fn)
{
    view.line = fn;
}

void do_view_logsetting_file()
{
    if (!view.win.handle)
        return;
    KitWindow *before = kit_current();
    kit_select(view.win.handle);
    kit_printf("\n Date    : %-8.8s\n Contest : %-8.8s\n Station : %-8.8s\n Address : %-8.8s",
               logfile.contest_date, logfile.contest_tpl, logfile.station_tpl, logfile.address_tpl);
    kit_select(before);
}

// Run as an idle function: when the open menu's highlighted line differs from the last shown, it
// drops a leading drive prefix (e.g. "A:\SM5ABC" becomes "SM5ABC"), reads log_dir + "SM5ABC.LOG\"
// settings into logfile and reprints the view.
void view_logsetting_file()
{
    if (!view.win.handle || !view.line)
        return;
    const char *line = view.line();
    if (!line || view.last_line == line)
        return;
    view.last_line = line;
    std::string name = line;
    if (name.size() > 1 && name[1] == ':')
        name.erase(0, std::min<std::size_t>(3, name.size()));
    std::string dir = std::string(logfile.log_dir) + trim_right_text(name) + ".LOG\\";
    copy_text(logfile.contest_dir, dir);
    rw_logsetting_file(LOGSET_CONTEST_USE + LOGSET_READ);
    do_view_logsetting_file();
}

// Kind 0 unhooks the idle function and closes the window, returning 1 only if one was open; kind 1
// shows the current logfile; kind 2 also follows the menu. Returns 0 when the window cannot be
// made.
int set_view_logsetting_file(int kind)
{
    if (kind == 0) {
        if (view.following) {
            key_s_normal(0, view_logsetting_file);
            view.following = false;
        }
        view.last_line.clear();
        if (!view.win.handle)
            return 0;
        del_win(&view.win);
        return 1;
    }
    if (!view.win.handle && !do_win(&view.win))
        return 0;
    if (kind == 1) {
        do_view_logsetting_file();
        return 1;
    }
    // Cleared so the first call rereads even when the highlighted line is unchanged.
    view.last_line.clear();
    if (!view.following)
        view.following = key_s_normal(1, view_logsetting_file) == 1;
    view_logsetting_file();
    return 1;
}
