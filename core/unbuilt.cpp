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

// ==== TCP link ====
int tcp_setup_read(TcpSetup *) { return 0; }
int tcp_setup_write(const TcpSetup *) { return 0; }
int tcp_setup_edit(TcpSetup *) { return 0; }
int tcp_link_open(const TcpSetup *) { return -1; }
void tcp_link_close() {}
int tcp_link_poll() { return -1; }
// ==== end of TCP link ====

// ==== Schedules ====
int sked_init(int) { return 1; }
int sk_setup() { return 1; }
int sked_edit() { return 1; }
int sked_view(int) { return 1; }
int sked_read_file(const char *, const char *) { return 1; }
// ==== end of schedules ====
