// A link to one of Hamlib's daemons (the rig daemon rigctld, the rotator
// daemon rotctld) over TCP. Both speak the same line protocol: one command
// line goes out ("f", "F 144300000", "p", "P 120 0"), the daemon answers
// with value lines for a read, or with "RPRT n" (0 done, negative failed)
// for a set and for any command that failed.
//
// The link never waits: it is started and stopped by the program and
// polled from the idle chain. Commands wait in a short queue and go out
// one at a time; a command without its whole reply within
// HAMLINK_TIMEOUT_MS counts as the daemon not answering. While the daemon
// is absent or silent the link's name is shown on the status line (for
// example " NO RIG ") and a new connection is tried every HAMLINK_RETRY_MS
// of the program's monotonic clock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// How long a command (or a connect) may wait for the daemon.
constexpr int HAMLINK_TIMEOUT_MS = 2000;
// How long the link waits after losing the daemon before it connects again.
constexpr int HAMLINK_RETRY_MS = 10000;
// Commands that may wait in the queue (the one under way included).
constexpr int HAMLINK_QUEUE_MAX = 8;

// The state of a link.
constexpr int HAMLINK_OFF = 0;         // not started
constexpr int HAMLINK_CONNECTING = 1;  // connection being made
constexpr int HAMLINK_UP = 2;          // connected, commands go out
constexpr int HAMLINK_DOWN = 3;        // daemon absent or silent; retried later

// The result handed to a reply function when the daemon never answered the
// command (lost connection, time-out, link stopped).
constexpr int HAMLINK_NO_REPLY = -1000;

struct HamLink;
struct HamLinkIo;
struct SmItem;

// Called on the program's thread with the reply to a command: result 0 and
// the value lines (without line ends, "RPRT 0" not among them), the
// daemon's negative RPRT code, or HAMLINK_NO_REPLY.
using HamReplyFn = void (*)(HamLink *link, int result, const std::vector<std::string> &lines);

// One daemon link. name, host and port are set before hamlink_start; the
// rest belongs to the link.
struct HamLink {
    const char *name = "NO LINK";  // status-line text while the daemon is missing
    std::string host = "127.0.0.1";
    uint16_t port = 4532;
    bool on = false;        // started
    int state = HAMLINK_OFF;
    std::unique_ptr<HamLinkIo> io;  // connection, queue and indicator

    HamLink();
    ~HamLink();  // stops the link
    HamLink(const HamLink &) = delete;
    HamLink &operator=(const HamLink &) = delete;
};

// Starts the link: the connection is made without waiting. 0 started, -1
// when the host (serial/tcplink.h tcp_host_valid) or the port cannot be used.
int hamlink_start(HamLink *link);
// Stops it: the connection is closed (its reader joined), the commands
// still waiting get HAMLINK_NO_REPLY, the indicator goes away.
void hamlink_stop(HamLink *link);
// Does what is due without waiting: notices the connection made or lost,
// hands complete replies to their functions, sends the next command,
// gives up a command or connect that took too long, connects again when
// the retry time has come, and shows or removes the indicator. Returns
// the state.
int hamlink_poll(HamLink *link);
// Queues a command line (without its line end; control characters are
// refused). lines: the value lines a successful reply has (0 for a set
// command, which answers "RPRT n" only). 0 queued (done is called once,
// with the reply or HAMLINK_NO_REPLY); -1 when the link is not up, the
// queue is full or the command is refused (done is not called then).
int hamlink_send(HamLink *link, const std::string &command, int lines, HamReplyFn done);
// Commands queued or under way.
int hamlink_pending(const HamLink *link);

// ------------------------------------------------------ the settings file
//
// The settings of a daemon link (rig control, rotator) are kept in a text
// file of their own: three CR LF lines "ON=0" or "ON=1", "HOST=<name or
// address>" and "PORT=<1..65535>" (the host as serial/tcplink.h allows it),
// which a link's own KEY=VALUE lines may follow (read by the link itself).

constexpr int HAMLINK_HOST_MAX = 63;  // characters of a host

// Reads a settings file; 1 with on, host and port set, 0 when it is
// missing or damaged (a line missing or twice, a value that may not be
// used, more than 1 KB): then nothing is changed.
int hamlink_settings_read(const char *file, int *on, char (&host)[HAMLINK_HOST_MAX + 1], uint16_t *port);
// Writes it whole (temporary file and rename, INTERNAL made when missing);
// 1 done, 0 failed or refused (a host or port that may not be used is
// never written). more: the link's own lines (LF ends), written after them;
// owner_only: a file only its owner may read (it holds a password).
int hamlink_settings_write(const char *file, int on, const char *host, uint16_t port, std::string_view more = {},
                           bool owner_only = false);
// The setup menu of a link (title, e.g. " Rig control "; label of its
// on/off line with its hot letters) on the on/off line, host and port; a
// typed host that may not be used is refused with a message; extra lines
// of the caller's own (null-terminated, or null) follow the port. 1 when
// something was changed (the caller writes it), 0 when not.
int hamlink_settings_menu(const char *title, const char *label, const char *hot, int *on,
                          char (&host)[HAMLINK_HOST_MAX + 1], uint16_t *port, SmItem *const *extra = nullptr);
