// The line protocol of the VHF chat: pure functions over one received line
// (no state, no I/O), and the lines the client sends. Lines end in CR LF;
// fields are separated by '|' and a line ends with a '|'.
//
// Everything a line holds is outside input: a frame is taken apart into
// checked, bounded fields. Calls hold letters, digits, '/' and '-' only,
// locators are real locators or empty, texts and names lose their control
// bytes (an escape sequence cannot reach the screen) and are cut to their
// length. A line over KST_LINE_MAX bytes is no frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The longest line taken as a frame (the reader drops longer ones whole).
constexpr size_t KST_LINE_MAX = 2000;
// Lengths kept of the fields.
constexpr size_t KST_CALL_MAX = 14;
constexpr size_t KST_NAME_MAX = 20;
constexpr size_t KST_TEXT_MAX = 400;
// The longest text the client sends in one message.
constexpr size_t KST_SEND_MAX = 250;

// What a line is.
enum KstKind {
    KST_NONE = 0,       // not a frame (no '|', too long, damaged)
    KST_LOGIN_PROMPT,   // the server's greeting that asks for the login
    KST_LOGSTAT,        // the login's answer: code 100 done, else refused (text)
    KST_CHAT,           // CH: a live message
    KST_CHAT_HISTORY,   // CR: a message of the history sent at login
    KST_HISTORY_END,    // CE
    KST_USER,           // UA0: a user of the list sent at login
    KST_USERS_END,      // UE
    KST_USER_JOINED,    // UA5, UA2
    KST_USER_CHANGED,   // UM3: name or locator changed
    KST_USER_STATE,     // US4: state (bit 0 away)
    KST_USER_LEFT,      // UR6, UR7
    KST_LOCATOR,        // LOC: a locator change
    KST_CHECK,          // CK: answered with an empty line
    KST_OTHER,          // a frame the client passes over
};

// One frame taken apart (the fields its kind has; the rest stay empty).
struct KstFrame {
    KstKind kind = KST_NONE;
    int code = 0;          // LOGSTAT
    int room = 0;
    int64_t time = 0;      // unixtime of CH, CR and LOC; 0 when none
    int state = 0;         // user state (bit 0 away)
    std::string call;      // sender or user
    std::string name;
    std::string locator;   // a locator or empty
    std::string to;        // addressee of a message; empty for everyone
    std::string text;      // message text, or LOGSTAT's refusal text
};

// Takes one line apart (its CR LF may be there or not).
KstFrame kst_parse(std::string_view line);
// A text of the chat made safe to show: control bytes (below 0x20, 0x7F,
// and 0x80..0x9F) become '.', leading and trailing blanks go, and it is cut
// to max bytes.
std::string kst_clean(std::string_view text, size_t max);
// A call of the chat: upper case, 1..KST_CALL_MAX letters, digits, '/' or
// '-' with at least one letter or digit; empty when it is none.
std::string kst_call(std::string_view text);
// A locator of 4 or 6 characters in upper case, or empty when it is none.
std::string kst_locator(std::string_view text);

// The client's lines, with their CR LF. Texts typed by the operator lose
// '|' and control bytes and are cut to KST_SEND_MAX bytes.
std::string kst_login_line(std::string_view call, std::string_view password, int room, std::string_view version);
std::string kst_sdone_line(int room);
// A message to everyone; to non-empty: to that station ("/CQ CALL text").
std::string kst_msg_line(int room, std::string_view text, std::string_view to = {});
std::string kst_setloc_line(int room, std::string_view locator);
// A typed line "CALL: text" or "CALL:text" names its addressee when CALL
// has the form of a call (letters, digits, letters: "SM5ABC", "S50A",
// "2E0ABC/P"; not "12", "2m", "70cm" or a locator): 1 with call and text
// split, else 0 (text is then the whole line).
int kst_split_addressee(std::string_view typed, std::string *call, std::string *text);
