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

// --- Station network ---
void dnet_send_qso(int) {}

// ==== Other subsystems ====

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
