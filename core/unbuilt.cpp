// Placeholders for the operations of subsystems that are not built yet; see
// core/unbuilt.h. Removed section by section as each subsystem lands.
#include "core/unbuilt.h"

#include "core/settings.h"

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

// ==== Schedules ====
int sked_init(int) { return 1; }
int sk_setup() { return 1; }
int sked_edit() { return 1; }
int sked_view(int) { return 1; }
int sked_read_file(const char *, const char *) { return 1; }
// ==== end of schedules ====
