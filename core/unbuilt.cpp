// Placeholders for the operations of subsystems that are not built yet; see
// core/unbuilt.h. Removed entry by entry as each subsystem lands.
#include "core/unbuilt.h"

#include <cstring>
#include <memory>
#include <string>

#include "core/config.h"
#include "core/settings.h"
#include "log/logfile.h"
#include "log/qso.h"
#include "platform/screen.h"

// --- Lookup window ---
WinRecord look_win{14, 45, 1, 1, nullptr, 1};
int lookup_disp = 0;
void lookClearWindow(int kind)
{
    lookup_disp = kind;
    if (look_win.handle)
        kit_clear(look_win.handle);
}
int do_lookup(int) { return 0; }
void lookupCheckWindow() {}
int cl_get_call_loc(int) { return 0; }
int toggleAutoSearch() { return 1; }
int lookup_window(int) { return 1; }
void lookup_window_print(const char *) {}
void lookupUpdateDisplay() {}
int s_dup_call(const char *, int, int) { return 0; }
void editUpdateDisplay() {}
int find_list[56] = {};
int cl_search_ok = 0;

// --- Station network ---
void dnet_send_qso(int) {}

// ==== Other subsystems ====




int locmap_quarter(int) { return 1; }
int show_qrb(int, const char *, const char *, const char *) { return 1; }
int square_map(const char *) { return 1; }
int loc_search() { return 1; }
int term_init(int how)
{
    return how ? my.term_port : 0; // "started" with the chosen terminal type
}
int sked_init(int) { return 1; }





// --- Schedules ---
int sk_setup() { return 1; }
int sked_edit() { return 1; }
int sked_view(int) { return 1; }

// --- Serial terminal ---
int term_setup(int) { return 1; }
int term_loop(int) { return 1; }

// --- DX cluster ---
int dx_setup() { return 1; }
int dxinfo_view(int) { return 1; }
int dx_dx_search(const char *) { return 1; }
int dx_send_dx(const char *, const char *) { return 1; }
int dx_chatSetup() { return 1; }

// --- Station network ---
int dnet_setup() { return 1; }
int dnet_info_toggle(int) { return 1; }
int dnet_chat_display(int) { return 1; }
int dnet_top_display() { return 1; }
int dnet_search(int, const char *) { return 1; }
