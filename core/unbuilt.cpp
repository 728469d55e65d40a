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
