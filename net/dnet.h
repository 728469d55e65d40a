// The station network: the logging stations of one group exchange their
// contacts, scores, chat and alerts as "D*" text lines over the terminal's
// link, and keep a list of the stations heard (shared with the DX
// cluster's talk partners and chat groups).
#pragma once

#include <cstdint>
#include <string>

// One station of the call list.
struct HeardCall {
    char call[15] = {};     // at most 14 characters
    int16_t qsoCount = 0;   // from its last D*QSO
    int16_t locCount = 0;   // third score value ("Loc")
    int16_t msgCount = 0;   // fourth score value ("Msg")
    uint8_t dxCount = 0;    // fifth score value ("DX")
    uint8_t flags = 0;      // HEARD_NET | HEARD_TALK | HEARD_CHAT | HEARD_SCORE
    int32_t points = 0;
    uint8_t timeout = 0;    // 10-second ticks left (210 = 35 minutes when heard)
};

constexpr uint8_t HEARD_NET = 1;    // heard on the network
constexpr uint8_t HEARD_TALK = 2;   // a DX cluster talk partner
constexpr uint8_t HEARD_CHAT = 4;   // a DX cluster chat group
constexpr uint8_t HEARD_SCORE = 8;  // the score values are known
constexpr int CALL_LIST_SLOTS = 50;

// A contact parsed from a D*QSO message.
struct NetQso {
    char sender[15] = {};
    char kind = 'N';        // 'N' new, 'U' changed older contact
    int16_t number = 0;
    char date[9] = {};      // YYYYMMDD
    char time[5] = {};      // HHMM
    char call[15] = {};
    char loc[7] = {};
    char band[5] = {};
    char mode[5] = {};
    int16_t qsoCount = 0;
    int32_t points = 0;
    int16_t locCount = 0;
    int16_t msgCount = 0;
    int16_t dxCount = 0;
    int16_t callWorked = 0; // this station worked the call on that band
    int16_t locWorked = 0;  // this station worked the locator on that band
};

// Starts (2, 4, 5) or stops (0) the network; the type, or 0.
int dnet_init(int type);
// The " Dorven Net Setup " menu.
int dnet_setup();
// The receive path of one line (live 1, 0 while replaying); nonzero when taken.
int dnet_information(const char *line, int live);
// Sends a saved contact (index into the QSO table) to the network.
void dnet_send_qso(int slot);
// The chat dialog of a type 0 to 5.
int dnet_chat_display(int type);
// One talk line into an open chat dialog with that partner; 1 written.
int dnet_chat_display_file(int with_name, const char *partner, const char *speaker, const char *text);
// Shows (1), hides (0) or registers (above 1) the " DNet info " / " DNet msg " window.
int dnet_info_toggle(int how);
int dnet_info_msg_toggle(int how);
// The top list of the stations of the network.
int dnet_top_display();
// The searches 0 to 3 over the contacts heard.
int dnet_search(int type, const char *pattern);
// The announce command put in front of every message under type 5: the
// first line of INTERNAL\DXSPIDER.TXT that is not a comment, and a blank;
// "ANN " when there is none.
std::string dnet_announce_command();
// 1 when DNET.TXT exists in the contest directory.
int dnet_file_exist();

// The call list (a use count: created by the first acquire, freed by the last release).
int dnet_CreateCall(int acquire);
// Adds or refreshes a station; 1 when a new entry was made.
int dnet_AddCall(const char *call, const NetQso *qso, int flags);
// Clears flag bits; 0 when the entry was freed, -1 not found or bits remain.
int dnet_DeleteCall(const char *call, int flags);
// A zero-terminated list of texts for a menu (type 1 to 4); type 0 frees the previous list.
const char **dnet_ListCall(int type, const char *pattern);
// 1 when the call is in the list with the chat bit.
int dnet_IsChat(const char *call);
// The 10-second tick of the call list.
void dnet_TimeoutCall();
// The call list itself (CALL_LIST_SLOTS slots, compact, null after the last); null when not created.
HeardCall **dnet_call_list();

// Parses a D*QSO message (from the line's first "D*" on): sender, kind,
// number, date, time, call, locator, band, mode and the five score values,
// each field checked; 1 when valid, 0 when the message is to be dropped.
int dnet_parse_qso(const char *line, NetQso *qso);
// The function that puts a line on the link (0 sent, -1 failed); null is
// the terminal's term_send_eol. Tests capture what is sent through it.
using DnetSendFn = int (*)(const char *line);
void dnet_send_hook(DnetSendFn fn);

// 1 when the network's settings ask for a beep at a message to the station
// (INTERNAL\DNET.SET, read when the network is not running).
int dnet_message_beep();
