// Placeholders for the operations of subsystems that are not built yet; see
// core/unbuilt.h. Removed section by section as each subsystem lands.
#include "core/unbuilt.h"

#include "core/settings.h"

// ==== Serial terminal ====
int term_init(int how)
{
    return how ? my.term_port : 0; // "started" with the chosen terminal type
}
int term_setup(int) { return 1; }
int term_loop(int) { return 1; }
int term_send(const char *, int) { return -1; }
int term_send_eol(const char *) { return -1; }
int termPromptCall(int, const char *) { return -1; }
// ==== end of serial terminal ====


// ==== DX cluster ====
int dx_init(int) { return 0; }
int dx_setup() { return 1; }
int dx_information(const char *, int) { return 0; }
int dx_send_dx(const char *, const char *) { return 1; }
int dx_send_dx_add() { return 1; }
int dx_talk_dx(int, const char *, const char *) { return -1; }
int dxinfo_view(int) { return 1; }
int dxtalk_view(int) { return 1; }
int dx_dx_search(const char *) { return 1; }
int dx_file_write(const char *) { return 0; }
int dx_file_read(int, const char *) { return 0; }
int dx_file_exist() { return 0; }
int dx_chatRead() { return 0; }
int dx_chatWrite() { return 0; }
int dx_chatSetup() { return 1; }
// ==== end of DX cluster ====
