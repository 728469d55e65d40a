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

// ==== Station network ====
int dnet_init(int) { return 0; }
int dnet_setup() { return 1; }
int dnet_information(const char *, int) { return 0; }
void dnet_send_qso(int) {}
int dnet_chat_display(int) { return 1; }
int dnet_chat_display_file(int, const char *, const char *, const char *) { return 0; }
int dnet_info_toggle(int) { return 1; }
int dnet_info_msg_toggle(int) { return 1; }
int dnet_top_display() { return 1; }
int dnet_search(int, const char *) { return 1; }
int dnet_file_exist() { return 0; }
int dnet_CreateCall(int) { return 1; }
int dnet_AddCall(const char *, const NetQso *, int) { return 0; }
int dnet_DeleteCall(const char *, int) { return -1; }
const char **dnet_ListCall(int, const char *) { return nullptr; }
int dnet_IsChat(const char *) { return 0; }
void dnet_TimeoutCall() {}
HeardCall **dnet_call_list() { return nullptr; }
// ==== end of station network ====

// ==== Schedules ====
int sked_init(int) { return 1; }
int sk_setup() { return 1; }
int sked_edit() { return 1; }
int sked_view(int) { return 1; }
int sked_read_file(const char *, const char *) { return 1; }
// ==== end of schedules ====
