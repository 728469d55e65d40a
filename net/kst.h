// The VHF chat: a link to the chat server's line protocol (net/kstproto.h)
// on the non-blocking TCP layer, its settings, its journal and its window.
//
// Settings: INTERNAL\KST.SET, the daemon links' text format (ON=, HOST=,
// PORT=, see serial/hamlink.h) followed by CALL=, ROOM=, PASSWORD=, ANGLE=
// and KM= (the limits of the user list's filters; a damaged or missing one
// gives its default). The file is written with mode 0600 (only its owner
// reads it); the password goes nowhere else: not into a dialog in the
// clear, not onto the screen, not into a journal.
//
// The link, while a contest runs with it on, connects without waiting, logs
// in (LOGINC when the server's greeting came, SDONE after LOGSTAT 100), sets
// the station's own locator when the chat knows another one, answers each
// link check with an empty line, and connects again KST_RETRY_MS after a
// loss, showing " NO KST " on the status line while it is down. A login the
// server refuses is shown once on the message line and not tried again until
// the settings change or the next contest run.
//
// Kept in memory: the last KST_MESSAGES_MAX messages and at most
// KST_USERS_MAX users (the rest of a longer user list is passed over).
// Every message goes into KST.TXT in the contest directory as one line
// "unixtime|CALL|name|TO|text" (TO empty: to everyone), which is read back
// silently at the contest start.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "serial/hamlink.h"

struct LogEvent;

constexpr int KST_RETRY_MS = 30000;
// How long a connect, and the wait for the greeting or LOGSTAT, may take.
constexpr int KST_TIMEOUT_MS = 15000;
constexpr int KST_MESSAGES_MAX = 500;
constexpr int KST_USERS_MAX = 5000;
constexpr int KST_PASSWORD_MAX = 32;
// The chat window's key: Ctrl-K.
constexpr uint16_t KST_KEY_WINDOW = 0x250B;

struct KstSetup {
    int on = 0;
    char host[HAMLINK_HOST_MAX + 1] = "www.on4kst.info";
    uint16_t port = 23001;
    char call[15] = {};  // empty: the station's call
    int room = 2;        // 1..13
    char password[KST_PASSWORD_MAX + 1] = {};
    int angle = 30;    // filter "antenna": within +-angle degrees, 1..180
    int km = 1000;     // filter "range": at most km away, 1..20000
};
constexpr int KST_ANGLE_MAX = 180;
constexpr int KST_KM_MAX = 20000;

// The state of the link.
constexpr int KST_OFF = 0;
constexpr int KST_CONNECTING = 1;  // connect under way
constexpr int KST_LOGIN = 2;       // connected, LOGINC sent or about to be
constexpr int KST_UP = 3;          // logged in
constexpr int KST_DOWN = 4;        // lost; connected again after KST_RETRY_MS
constexpr int KST_REFUSED = 5;     // the login was refused: not tried again

struct KstMessage {
    int64_t time = 0;  // unixtime
    std::string call, name, to, text;
};

struct KstUser {
    std::string call, name, locator;
    int state = 0;   // bit 0 away
    int km = -1;     // from the own locator; -1 unknown
    int bearing = -1;
    int back = -1;   // the bearing from the user back to the own station
};

// Reads INTERNAL\KST.SET; the defaults when it is missing or damaged. 1 read.
int kst_setup_read(KstSetup *setup);
// Writes it whole with mode 0600; 1 done, 0 failed or refused.
int kst_setup_write(const KstSetup *setup);
// The " KST chat " menu; 1 when the settings changed (written, and in a
// contest run the link started again with them).
int kst_setup_edit();

// Contest start (1): reads the settings and KST.TXT, registers the idle
// work and the window key and, with the chat on, starts the link; contest
// end (0): stops it. 1 when the link runs.
int kst_init(int on);
// The idle work: the link and the window's redraw.
void kst_idle();
// The state of the link (KST_...).
int kst_state();
// The call the chat knows the station by (the setting, else the station's).
std::string kst_own_call();
// Sends a message to everyone (to empty) or to one station; 0 sent, -1
// when the link is not up or the text is empty.
int kst_send(const std::string &text, const std::string &to = {});
// One received line (the link's path; tests hand lines in directly).
void kst_take_line(const std::string &line);

const std::deque<KstMessage> &kst_messages();
// The users sorted as the window shows them (by distance or by call, filter
// applied).
std::vector<const KstUser *> kst_user_view();
// The marks of a user on the entry line's band: 'D' worked (calls compared
// as the contest's duplicate check compares them), 'N' a new locator
// square, ' ' neither.
char kst_worked_mark(const KstUser &user);
// The sort (0 by distance, 1 by call) and the filter (0 all, 1 not worked
// on this band, 2 within the setting ANGLE= degrees of the antenna's
// heading, 3 at most the setting KM= away).
void kst_set_view(int sort, int filter);

// The chat's users with a locator are offered to the call lookup as
// stations seen now (lookup_seen of lookup/callfile.h): the list follows
// every change of the users within a pass, and is emptied when the link
// stops.

// A QSO was committed: its call and square count as worked on its band.
void kst_qso_committed(LogEvent &event);
// The log was read or reordered as a whole: the worked marks are rebuilt.
void kst_log_reloaded(LogEvent &event);

// The chat window (modal; Esc leaves it). 1 when it was shown. Up, Down,
// PgUp, PgDn, Home and End move the selection of the user list, or, after
// F6, of the messages (F6 again: back to the users). On the selected user,
// or on the sender of the selected message (its locator from the user
// list): Ins takes call and locator into the entry line, Tab starts a
// message to it, Alt+A turns the antenna to it, F4 writes a sked (the log
// time now, the entry line's band, call and locator) into the sked table.
int kst_window();
// The window key in the priority chain.
int kst_hotkey(uint16_t key, int shift);

// Tests: stops the link and forgets everything.
void kst_reset();
