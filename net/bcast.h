// UDP broadcasts of the log: the contacts and the radio's state as XML
// datagrams in the form that contest loggers publish (port 12060 by
// custom), read by chat clients, score boards, dashboards and mappers.
//
// The settings are kept in INTERNAL\UDPBCAST.SET, a text file of two CR LF
// lines "ON=0" or "ON=1" and "DEST=<host:port>[,<host:port>...]": one or
// more destinations, each an IPv4 address (a broadcast address
// such as 192.168.1.255 allowed), "localhost" or an IPv6 address in
// brackets ("[::1]:12060"), with a port 1..65535; the whole list at most
// BCAST_DEST_MAX characters. A missing or damaged file gives the defaults
// (off, 127.0.0.1:12060). Host names are not taken: their look-up could
// hold the program.
//
// In a contest run with broadcasts on:
// - a QSO of this station saved new and counting (its Q mark blank) sends
//   <contactinfo>; an older QSO saved again sends <contactreplace> with the
//   same ID (the QSO's identity) while it counts, and <contactdelete> (ID,
//   call, band, time) when it no longer counts (not complete, duplicate,
//   ...). A QSO that does not count is never sent as a contact;
// - with rig control on, <RadioInfo> goes out every BCAST_RADIO_MS and at
//   every change of the entry line's frequency or mode.
// Each datagram goes to every destination; one the system does not take at
// once is dropped and counted (the memory box shows the count); nothing
// waits and nothing is sent again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

constexpr uint16_t BCAST_PORT = 12060;
constexpr int BCAST_DEST_MAX = 60;   // characters of the destination list
constexpr std::size_t BCAST_DATAGRAM_MAX = 8192;
constexpr int BCAST_RADIO_MS = 10000;

struct BcastSetup {
    int on = 0;
    char dest[BCAST_DEST_MAX + 1] = "127.0.0.1:12060";
};

struct BcastDest {
    std::string host;
    uint16_t port = 0;
};

// The destinations of a list text; false (out unchanged) when the list is
// empty, too long or has any entry that may not be used.
bool bcast_dest_parse(std::string_view text, std::vector<BcastDest> *out);

// Reads INTERNAL\UDPBCAST.SET; the defaults when it is missing or damaged. 1 read, 0 defaults.
int bcast_setup_read(BcastSetup *setup);
// Writes it whole (temporary file and rename); 1 done, 0 failed or refused
// (a list that may not be used is never written).
int bcast_setup_write(const BcastSetup *setup);
// The " UDP broadcast " menu on the on/off line and the destinations; 1 when
// changed (the settings are then written and, in a contest run, the
// destinations opened again).
int bcast_setup_edit();

// Contest start (1): reads the settings and, when on, opens the
// destinations; contest end (0): closes them. 1 when broadcasts go out.
int bcast_init(int on);
// A committed QSO of this station in slot; edited: an older QSO saved again.
void bcast_qso(int slot, bool edited);
// The idle work (in the idle chain while a contest runs): the radio's state.
void bcast_idle();
// Datagrams dropped since the program started (not taken by the system, or
// over BCAST_DATAGRAM_MAX).
uint64_t bcast_dropped();

// One datagram: the XML declaration, the root element and one child element
// per field, texts escaped (8-bit characters as UTF-8 of the code page,
// control characters left out). Empty when it would exceed BCAST_DATAGRAM_MAX.
using BcastFields = std::vector<std::pair<std::string, std::string>>;
std::string bcast_xml(const char *root, const BcastFields &fields);
// The band of a band slot as the datagrams give it: MHz below 10 GHz
// ("144", "1240", "5600"), whole GHz from 10 GHz up ("10G"); empty for none.
std::string bcast_band(int band);

// Tests: closes everything and forgets the settings and the count.
void bcast_reset();
