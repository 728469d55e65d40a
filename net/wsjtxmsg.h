// The datagrams of the digital-mode programs' UDP protocol (WSJT-X, JTDX,
// MSHV), read and written as pure functions over bytes. A datagram is a
// big-endian stream: the magic number, the schema (2 or 3), the message
// type, the sender's id, then the fields of the type. Texts are UTF-8 byte
// arrays (a 32-bit length, 0xffffffff for a null text), date-times a
// Julian day (64 bits), milliseconds of the day (32 bits) and a time-zone
// byte (UTC, local, an offset in seconds, or a named zone).
//
// The reader never trusts the bytes: a wrong magic, an unknown schema or
// type, or a field that runs past the datagram's end is refused; fields an
// older sender leaves off at the end of a message are empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr uint32_t WSJTX_MAGIC = 0xadbccbda;
constexpr uint32_t WSJTX_SCHEMA_MIN = 2;
constexpr uint32_t WSJTX_SCHEMA_MAX = 3;

// The message types read and written.
constexpr uint32_t WSJTX_HEARTBEAT = 0;
constexpr uint32_t WSJTX_STATUS = 1;
constexpr uint32_t WSJTX_DECODE = 2;
constexpr uint32_t WSJTX_QSO_LOGGED = 5;
constexpr uint32_t WSJTX_LOGGED_ADIF = 12;
constexpr uint32_t WSJTX_HIGHLIGHT = 13;

// What a read gives.
constexpr int WSJTX_OK = 0;
constexpr int WSJTX_BAD_MAGIC = 1;
constexpr int WSJTX_BAD_SCHEMA = 2;
constexpr int WSJTX_SHORT = 3;      // the header or a field runs past the end
constexpr int WSJTX_OTHER_TYPE = 4; // a type this program does not read

// A longest text taken from a datagram; a longer one is refused.
constexpr uint32_t WSJTX_TEXT_MAX = 65536;

// A date and time as sent; valid false when it was null or missing.
struct WsjtxTime {
    bool valid = false;
    int64_t utc = 0;  // seconds since 1970-01-01 00:00 UTC
};

// One datagram read: the header and the fields of its type (fields of the
// other types stay empty).
struct WsjtxMessage {
    uint32_t schema = 0;
    uint32_t type = 0;
    std::string id;
    // Heartbeat
    uint32_t max_schema = 0;
    std::string version, revision;
    // Status (and the mode of a decode)
    uint64_t dial_hz = 0;
    std::string mode, dx_call, report, tx_mode;
    bool tx_enabled = false, transmitting = false, decoding = false;
    std::string de_call, de_grid, dx_grid;
    // Decode
    bool is_new = false;
    uint32_t time_ms = 0;
    int32_t snr = 0;
    double dt = 0;
    uint32_t df = 0;
    std::string message;
    // QSO Logged (dx_call, dx_grid, mode and de_call/de_grid as above)
    WsjtxTime time_off, time_on;
    uint64_t tx_hz = 0;
    std::string report_sent, report_rcvd, tx_power, comments, name, operator_call;
    std::string exchange_sent, exchange_rcvd, propagation;
    // Logged ADIF
    std::string adif;
};

// Reads a datagram; WSJTX_OK with the message filled, else why not.
int wsjtx_read(const uint8_t *bytes, size_t size, WsjtxMessage *out);

// A writer of the protocol's big-endian stream.
struct WsjtxWriter {
    std::string bytes;
    void u8(uint8_t v);
    void u16(uint16_t v);
    void u32(uint32_t v);
    void u64(uint64_t v);
    void text(std::string_view t);  // a UTF-8 byte array
    void null_text();               // a null byte array
    void header(uint32_t type, std::string_view id, uint32_t schema = WSJTX_SCHEMA_MAX);
};

// A colour of a highlight; valid false clears the highlight.
struct WsjtxColour {
    bool valid = false;
    uint8_t r = 0, g = 0, b = 0;
};

// A Highlight Callsign datagram to the program of id: the call in the
// background and foreground colours (both invalid: the highlight cleared),
// the last appearance of the call only when last.
std::string wsjtx_highlight(std::string_view id, std::string_view call, WsjtxColour background,
                            WsjtxColour foreground, bool last);

// The calls a decoded message names: the words of the standard messages
// that can be calls ("CQ TEST G4ABC IO91": G4ABC; "G4ABC PA9XYZ JO22": both),
// angle brackets of hashed calls taken off. At most max calls.
int wsjtx_message_calls(std::string_view message, std::string *calls, int max);

// The days of a calendar date since 1970-01-01 and back (proleptic Gregorian).
int64_t wsjtx_days_from_civil(int64_t y, unsigned m, unsigned d);
