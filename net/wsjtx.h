// The link to the digital-mode programs (WSJT-X, JTDX, MSHV): their UDP
// datagrams (net/wsjtxmsg.h) are heard on an address and port of this
// computer, and the QSOs they log go into the open contest.
//
// The settings are kept in INTERNAL\WSJTX.SET in the format of the daemon
// links (serial/hamlink.h): "ON=0" or "ON=1", "HOST=<numeric address>"
// (the address listened on; a multicast group such as 224.0.0.1 is joined
// on the loopback and the default interface) and "PORT=<1..65535>"; a
// missing or damaged file gives the defaults (off, 127.0.0.1, 2237).
//
// In a contest run with the link on, the socket is read from the idle
// chain, at most WSJTX_PACKETS_PER_PASS datagrams a pass, never waiting:
//   - Heartbeat: the status line shows "WSJT" while one came within
//     WSJTX_HEARTBEAT_MS, " NO WSJT " otherwise;
//   - QSO Logged and Logged ADIF: the QSO is first appended to WSJTX.ADI
//     (in the contest directory), then logged through the one commit path
//     with origin ORIGIN_WSJTX, mode "MGM" and the program's mode name in
//     its remark, checked by the rules of a typed QSO; the entry line is
//     left as the operator has it. A QSO heard twice (a resend, or Logged
//     ADIF after QSO Logged: same call and band, time off within a minute)
//     is logged once;
//   - Status: the station the program works is remembered (the rotator's
//     turn key turns to it while the entry line is empty), shown on the
//     message line with its distance, bearing and "DUP" when worked on
//     the band, and, while the entry line's call field is empty, in the
//     lookup window and the information window as if its call were typed
//     there (entry_other_station);
//   - Decode: every call of a decoded message is answered once per call and
//     band with a Highlight Callsign: a duplicate on the band in one
//     colour, a station in a new locator square of the band in another, the
//     highlight cleared when that no longer holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "serial/hamlink.h"

struct UdpPeer;

struct WsjtxSetup {
    int on = 0;
    char host[HAMLINK_HOST_MAX + 1] = "127.0.0.1";
    uint16_t port = 2237;
};

constexpr int WSJTX_PACKETS_PER_PASS = 64;
constexpr int WSJTX_HEARTBEAT_MS = 30000;
// How close two time-offs of the same call and band are to be one QSO.
constexpr int WSJTX_SAME_QSO_SECONDS = 60;
// Calls and bands whose highlight is remembered (beyond: forgotten and sent anew).
constexpr size_t WSJTX_HIGHLIGHTS_MAX = 4096;

// The colours of the highlights (red, green, blue).
constexpr uint8_t WSJTX_DUPE_BG[3] = {0xc0, 0x00, 0x00};      // a duplicate on the band: white on red
constexpr uint8_t WSJTX_DUPE_FG[3] = {0xff, 0xff, 0xff};
constexpr uint8_t WSJTX_NEWLOC_BG[3] = {0x00, 0xa0, 0x00};    // a new locator square: black on green
constexpr uint8_t WSJTX_NEWLOC_FG[3] = {0x00, 0x00, 0x00};

// Reads INTERNAL\WSJTX.SET; the defaults when missing or damaged. 1 read, 0 defaults.
int wsjtx_setup_read(WsjtxSetup *setup);
// Writes it; 1 done, 0 failed or refused.
int wsjtx_setup_write(const WsjtxSetup *setup);
// The " WSJT-X link " menu on the link, host and port; 1 when changed
// (written and, in a contest run, the link started again).
int wsjtx_setup_edit();

// Contest start (1): reads the settings and, with the link on, opens the
// socket; contest end (0): closes it. 1 when the link listens, else 0.
int wsjtx_init(int on);
// The idle work: reads waiting datagrams, keeps the status line.
void wsjtx_idle();
// Handles one datagram as if it arrived from peer (null: answers go nowhere).
void wsjtx_packet(const uint8_t *bytes, size_t size, const UdpPeer *from);
// The port listened on (0 when the link is not listening).
uint16_t wsjtx_port();
// The station of the last Status: 1 and its call and locator (call holds
// 15, loc 7 bytes), 0 when none.
int wsjtx_status_station(char *call, char *loc);
// QSOs logged and datagrams dropped since the start (tests, benchmark).
int wsjtx_logged();
int wsjtx_dropped();

// Tests: closes the link and forgets everything.
void wsjtx_reset();
