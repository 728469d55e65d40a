// The tests' own writer and reader of the digital-mode programs' datagrams,
// written from the protocol's description: big-endian integers, texts as a
// 32-bit length and UTF-8 bytes (0xffffffff: null), date-times as a Julian
// day (64 bits), milliseconds of the day (32 bits) and a time-zone byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// Builds a datagram in b; each writer appends its bytes and returns the packet, so a chain of
// calls lays the fields out in the order the calls are made.
struct Pkt {
    std::string b;
    // Appends a single byte; every other writer is built on it.
    Pkt &u8(uint8_t v)
    {
        b.push_back(static_cast<char>(v));
        return *this;
    }
    // Writes the most significant byte first: the shifts 24, 16, 8 and 0 turn 0x01020304 into the
    // bytes 01 02 03 04.
    Pkt &u32(uint32_t v)
    {
        for (int s = 24; s >= 0; s -= 8)
            u8(static_cast<uint8_t>(v >> s));
        return *this;
    }
    // The high 32 bits go first, which keeps the whole 64-bit value big-endian.
    Pkt &u64(uint64_t v)
    {
        u32(static_cast<uint32_t>(v >> 32));
        return u32(static_cast<uint32_t>(v));
    }
    // The double's bit pattern is copied unchanged and sent as a 64-bit integer; memcpy reads it
    // without breaking the type-aliasing rules.
    Pkt &f64(double d)
    {
        uint64_t raw;
        std::memcpy(&raw, &d, sizeof raw);
        return u64(raw);
    }
    // The length counts bytes, not characters, and no terminator follows the text.
    Pkt &str(const std::string &t)
    {
        u32(static_cast<uint32_t>(t.size()));
        b += t;
        return *this;
    }
    // The all-ones length is the null marker, and no bytes follow it.
    Pkt &null_str() { return u32(0xffffffffu); }
    // A UTC date-time: year, month, day, hour, minute, second.
    Pkt &utc(int y, int mo, int d, int h, int mi, int s)
    {
        // Julian day of a Gregorian date.
        const int a = (14 - mo) / 12, yy = y + 4800 - a, mm = mo + 12 * a - 3;
        // For 2024-05-04: a = 0, yy = 6824 and mm = 2, so jd = 4 + 61 + 2490760 + 1706 - 68 + 17 -
        // 32045 = 2460435; January and February give a = 1 and count as months 10 and 11 of the
        // year before.
        const int64_t jd = d + (153 * mm + 2) / 5 + 365LL * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
        u64(static_cast<uint64_t>(jd));
        // For 12:30:15 this gives (750 * 60 + 15) * 1000 = 45015000; a whole day stays under
        // 86400000, which fits both an int and 32 bits.
        u32(static_cast<uint32_t>(((h * 60 + mi) * 60 + s) * 1000));
        // Always ends with the time-zone byte 1, the value this writer uses for UTC.
        return u8(1);
    }
    // The header is 22 bytes: three 32-bit words and the 10-byte id text; tests pass another
    // schema or magic to build headers the reader must refuse.
    Pkt &head(uint32_t type, uint32_t schema = 2, uint32_t magic = 0xadbccbda)
    {
        u32(magic).u32(schema).u32(type);
        return str("WSJT-X");
    }
    // Gives the bytes as unsigned for the readers; the pointer holds only while b is not changed.
    const uint8_t *data() const { return reinterpret_cast<const uint8_t *>(b.data()); }
};

// A QSO Logged message; cut: 0 whole, 1 ends after Name, 2 after My grid.
struct LoggedQso {
    // The defaults give a whole QSO on 144174000 Hz with empty exchange texts and a time off of
    // 12:30:15.
    std::string call = "G4ABC", grid = "IO91NP", mode = "FT8";
    uint64_t hz = 144174000;
    std::string sent = "-10", rcvd = "-12";
    std::string exch_sent, exch_rcvd;
    int hh = 12, mi = 30, ss = 15;
    int cut = 0;
};

// Writes the time off, call, grid, frequency, mode and reports, then fixed texts; the second
// date-time has the same minute with seconds 0, so it falls q.ss seconds before the first.
inline Pkt qso_logged(const LoggedQso &q)
{
    Pkt p;
    p.head(5).utc(2024, 5, 4, q.hh, q.mi, q.ss).str(q.call).str(q.grid).u64(q.hz).str(q.mode);
    p.str(q.sent).str(q.rcvd).str("100").str("").str("");
    if (q.cut == 1)
        return p;
    p.utc(2024, 5, 4, q.hh, q.mi, 0).str("").str("SM5ABC").str("JO99AA");
    if (q.cut == 2)
        return p;
    return p.str(q.exch_sent).str(q.exch_rcvd).str("");
}

inline Pkt decode_packet(const std::string &message)
{
    Pkt p;
    // Only the message text varies; -7 goes out as its 32-bit two's complement, and the values
    // before it are fixed.
    p.head(2).u8(1).u32(45000000).u32(static_cast<uint32_t>(-7)).f64(0.2).u32(1200).str("~").str(message);
    return p.u8(0).u8(0);
}

inline Pkt status_packet(const std::string &dx_call, const std::string &dx_grid, uint64_t dial = 144174000)
{
    Pkt p;
    // Only the DX call, the DX grid and the dial frequency vary; the default dial is the same
    // frequency LoggedQso uses.
    p.head(1).u64(dial).str("FT8").str(dx_call).str("-10").str("FT8").u8(0).u8(0).u8(1).u32(1000).u32(1200);
    return p.str("SM5ABC").str("JO99AA").str(dx_grid).u8(0).str("").u8(0).u8(0).u32(10).u32(15).str("").str("");
}

// A Highlight Callsign as the tests read it back.
struct Highlight {
    // ok is set only when every byte was read and none is left over.
    bool ok = false;
    std::string id, call;
    bool bg_valid = false, fg_valid = false;
    // Each channel keeps the high byte of its 16-bit value.
    int bg[3] = {}, fg[3] = {};
    bool last = false;
};

inline Highlight read_highlight(const uint8_t *p, size_t n)
{
    Highlight h;
    size_t i = 0;
    // need(k) tells whether k more bytes remain; u32 and u16 do no bounds checks of their own, so
    // a need check comes before each read.
    const auto need = [&](size_t k) { return i + k <= n; };
    const auto u32 = [&]() {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k)
            v = (v << 8) | p[i++];
        return v;
    };
    const auto u16 = [&]() {
        const uint32_t v = (static_cast<uint32_t>(p[i]) << 8) | p[i + 1];
        i += 2;
        return v;
    };
    const auto text = [&](std::string *out) {
        if (!need(4))
            return false;
        const uint32_t len = u32();
        // A null text leaves out as it was and still counts as read.
        if (len == 0xffffffffu)
            return true;
        if (!need(len))
            return false;
        out->assign(reinterpret_cast<const char *>(p + i), len);
        i += len;
        return true;
    };
    // The first 12 bytes are three words: the magic, the schema (skipped unread at the next line)
    // and the type, which must be 13.
    if (!need(12) || u32() != 0xadbccbda)
        return h;
    u32();
    if (u32() != 13 || !text(&h.id) || !text(&h.call))
        return h;
    for (int c = 0; c < 2; ++c) {
        // Each colour takes 11 bytes: one spec byte, where only 1 means valid, followed by five
        // 16-bit values.
        if (!need(11))
            return h;
        const bool valid = p[i++] == 1;
        u16();  // alpha
        int *rgb = c == 0 ? h.bg : h.fg;
        for (int k = 0; k < 3; ++k)
            rgb[k] = static_cast<int>(u16() >> 8);
        u16();
        (c == 0 ? h.bg_valid : h.fg_valid) = valid;
    }
    if (!need(1))
        return h;
    h.last = p[i++] != 0;
    // Any byte after the last field makes the datagram read as not ok.
    h.ok = i == n;
    return h;
}
