// The digital-mode programs' datagrams as bytes (see net/wsjtxmsg.h).
#include "net/wsjtxmsg.h"

#include <cstring>

namespace {

// The Julian day of 1970-01-01.
constexpr int64_t JD_1970 = 2440588;
// Julian days taken as dates: 1900 .. 2200.
constexpr int64_t JD_MIN = 2415021;
constexpr int64_t JD_MAX = 2524594;
// The length word of a null text: text() gives an empty string for it with ok still true, and
// null_text() writes it.
constexpr uint32_t NULL_LENGTH = 0xffffffff;

// A reader over the datagram's bytes: every take checks the room left, and
// after the first failure every take fails.
struct Reader {
    const uint8_t *p;
    size_t left;
    bool ok = true;
    bool at_end() const { return left == 0; }
    // Fails once fewer than n bytes are left; since ok never turns true again, every later take
    // also fails, returns 0 or empty and leaves p where it was.
    bool need(size_t n)
    {
        if (!ok || left < n)
            ok = false;
        return ok;
    }
    // Builds the value from n bytes, the most significant first: bytes 00 00 01 02 with n = 4 give
    // 258.
    uint64_t big(size_t n)
    {
        if (!need(n))
            return 0;
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i)
            v = (v << 8) | p[i];
        p += n;
        left -= n;
        return v;
    }
    uint8_t u8() { return static_cast<uint8_t>(big(1)); }
    uint32_t u32() { return static_cast<uint32_t>(big(4)); }
    uint64_t u64() { return big(8); }
    bool boolean() { return u8() != 0; }
    std::string text()
    {
        // A failed length read leaves ok false, so the text is empty and the read goes on failing.
        const uint32_t n = u32();
        if (!ok || n == NULL_LENGTH)
            return {};
        if (n > WSJTX_TEXT_MAX || !need(n))
            return {};
        std::string t(reinterpret_cast<const char *>(p), n);
        p += n;
        left -= n;
        return t;
    }
    WsjtxTime when()
    {
        WsjtxTime t;
        const auto jd = static_cast<int64_t>(u64());
        const uint32_t ms = u32();
        const uint8_t zone = u8();  // 0 local, 1 UTC, 2 an offset, 3 a named zone
        int64_t offset = 0;
        // The offset is a signed 32-bit count of seconds east of UTC, subtracted below to reach
        // UTC.
        if (zone == 2)
            offset = static_cast<int32_t>(u32());
        else if (zone > 2)
            ok = false;  // a named zone: not sent by the programs this link hears
        if (!ok)
            return t;
        // A day or millisecond out of range leaves valid false but ok true, so the rest of the
        // message still reads. Zones 0 and 1 both use offset 0. Day 2440589, 3600500 ms, zone 1:
        // utc = 86400 + 3600 = 90000, the odd 500 ms dropped.
        if (jd >= JD_MIN && jd <= JD_MAX && ms < 86400000u) {
            t.valid = true;
            t.utc = (jd - JD_1970) * 86400 + ms / 1000 - offset;
        }
        return t;
    }
};

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A locator of 4 or 6 characters ("IO91", "IO91NP"), or "RR73" that looks like one.
bool grid_like(std::string_view w)
{
    if (w.size() != 4 && w.size() != 6)
        return false;
    if (w[0] < 'A' || w[0] > 'R' || w[1] < 'A' || w[1] > 'R' || !is_digit(w[2]) || !is_digit(w[3]))
        return false;
    return w.size() == 4 || (w[4] >= 'A' && w[4] <= 'X' && w[5] >= 'A' && w[5] <= 'X');
}

// A word that can be a call: 3 to 11 letters, digits and '/', with a
// letter and a digit, no locator.
bool call_like(std::string_view w)
{
    // Locators are excluded first, since "IO91" has a letter and a digit.
    if (w.size() < 3 || w.size() > 11 || grid_like(w))
        return false;
    bool letter = false, digit = false;
    for (char c : w) {
        if (is_upper(c))
            letter = true;
        else if (is_digit(c))
            digit = true;
        else if (c != '/')
            return false;
    }
    // "CQ" fails on length, "TEST" has no digit, "G4ABC" passes, "G4ABC/" fails on its last
    // character.
    return letter && digit && w.front() != '/' && w.back() != '/';
}

} // namespace

int wsjtx_read(const uint8_t *bytes, size_t size, WsjtxMessage *out)
{
    // Null input returns before out is cleared.
    if (!bytes || !out)
        return WSJTX_SHORT;
    *out = WsjtxMessage{};
    Reader r{bytes, size};
    // The magic is read alone, so a datagram under four bytes is WSJTX_SHORT and a wrong magic is
    // WSJTX_BAD_MAGIC.
    const uint32_t magic = r.u32();
    if (!r.ok)
        return WSJTX_SHORT;
    if (magic != WSJTX_MAGIC)
        return WSJTX_BAD_MAGIC;
    WsjtxMessage &m = *out;
    m.schema = r.u32();
    if (!r.ok)
        return WSJTX_SHORT;
    if (m.schema < WSJTX_SCHEMA_MIN || m.schema > WSJTX_SCHEMA_MAX)
        return WSJTX_BAD_SCHEMA;
    m.type = r.u32();
    m.id = r.text();
    // One check covers both type and id: a failed u32 also makes the text fail.
    if (!r.ok)
        return WSJTX_SHORT;
    // Fields an older sender leaves off at the end are empty: the fields
    // read while bytes are left; a field cut in its middle is refused.
    switch (m.type) {
    case WSJTX_HEARTBEAT:
        // at_end only tells whether a field is absent as a whole; a field cut short fails in need
        // and ends as WSJTX_SHORT.
        if (!r.at_end())
            m.max_schema = r.u32();
        if (!r.at_end())
            m.version = r.text();
        if (!r.at_end())
            m.revision = r.text();
        break;
    case WSJTX_STATUS:
        // The first seven Status fields have no at_end guard, so a datagram without them is
        // WSJTX_SHORT.
        m.dial_hz = r.u64();
        m.mode = r.text();
        m.dx_call = r.text();
        m.report = r.text();
        m.tx_mode = r.text();
        m.tx_enabled = r.boolean();
        m.transmitting = r.boolean();
        if (!r.at_end())
            m.decoding = r.boolean();
        // Rx DF and Tx DF are read and dropped only to reach the fields after them.
        if (!r.at_end())
            r.u32();  // Rx DF
        if (!r.at_end())
            r.u32();  // Tx DF
        if (!r.at_end())
            m.de_call = r.text();
        if (!r.at_end())
            m.de_grid = r.text();
        if (!r.at_end())
            m.dx_grid = r.text();
        break;  // the later fields are not used
    case WSJTX_DECODE:
        m.is_new = r.boolean();
        m.time_ms = r.u32();
        m.snr = static_cast<int32_t>(r.u32());
        {
            // The eight big-endian bytes are the bit pattern of the double; memcpy carries them
            // over without reading one type through another.
            const uint64_t raw = r.u64();
            double d;
            std::memcpy(&d, &raw, sizeof d);
            m.dt = d;
        }
        m.df = r.u32();
        m.mode = r.text();
        m.message = r.text();
        break;  // low confidence and off air are not used
    case WSJTX_QSO_LOGGED:
        // A named time zone clears ok inside when(), so such a QSO Logged datagram is WSJTX_SHORT.
        m.time_off = r.when();
        m.dx_call = r.text();
        m.dx_grid = r.text();
        m.tx_hz = r.u64();
        m.mode = r.text();
        m.report_sent = r.text();
        m.report_rcvd = r.text();
        m.tx_power = r.text();
        m.comments = r.text();
        m.name = r.text();
        if (!r.at_end())
            m.time_on = r.when();
        if (!r.at_end())
            m.operator_call = r.text();
        if (!r.at_end())
            m.de_call = r.text();
        if (!r.at_end())
            m.de_grid = r.text();
        if (!r.at_end())
            m.exchange_sent = r.text();
        if (!r.at_end())
            m.exchange_rcvd = r.text();
        if (!r.at_end())
            m.propagation = r.text();
        break;
    case WSJTX_LOGGED_ADIF:
        m.adif = r.text();
        break;
    default:
        // An unknown type is reported before any of its fields are checked.
        return WSJTX_OTHER_TYPE;
    }
    // Any take that failed inside the switch turns into WSJTX_SHORT here.
    return r.ok ? WSJTX_OK : WSJTX_SHORT;
}

void WsjtxWriter::u8(uint8_t v) { bytes.push_back(static_cast<char>(v)); }
void WsjtxWriter::u16(uint16_t v)
{
    u8(static_cast<uint8_t>(v >> 8));
    u8(static_cast<uint8_t>(v));
}
void WsjtxWriter::u32(uint32_t v)
{
    u16(static_cast<uint16_t>(v >> 16));
    u16(static_cast<uint16_t>(v));
}
// Each width splits into two halves, the high one first: 0x0102030405060708 is written as bytes 01
// to 08.
void WsjtxWriter::u64(uint64_t v)
{
    u32(static_cast<uint32_t>(v >> 32));
    u32(static_cast<uint32_t>(v));
}
void WsjtxWriter::text(std::string_view t)
{
    // The length comes first, then the bytes unchanged.
    u32(static_cast<uint32_t>(t.size()));
    bytes.append(t);
}
void WsjtxWriter::null_text() { u32(NULL_LENGTH); }
void WsjtxWriter::header(uint32_t type, std::string_view id, uint32_t schema)
{
    u32(WSJTX_MAGIC);
    u32(schema);
    u32(type);
    text(id);
}

std::string wsjtx_highlight(std::string_view id, std::string_view call, WsjtxColour background,
                            WsjtxColour foreground, bool last)
{
    WsjtxWriter w;
    // Written with the lowest schema accepted here, 2.
    w.header(WSJTX_HIGHLIGHT, id, WSJTX_SCHEMA_MIN);
    w.text(call);
    for (const WsjtxColour &c : {background, foreground}) {
        // A colour: its kind (1 RGB, 0 none), alpha, red, green, blue
        // (16 bits each, the byte doubled) and a padding word.
        w.u8(c.valid ? 1 : 0);
        // A valid colour is fully opaque; an invalid one sends all zeros.
        w.u16(c.valid ? 0xffff : 0);
        // Doubling the byte spreads it over 16 bits: 0xc0 gives 0xc0c0, 0xff gives 0xffff.
        w.u16(static_cast<uint16_t>(c.r * 0x101));
        w.u16(static_cast<uint16_t>(c.g * 0x101));
        w.u16(static_cast<uint16_t>(c.b * 0x101));
        w.u16(0);
    }
    w.u8(last ? 1 : 0);
    return w.bytes;
}

int wsjtx_message_calls(std::string_view message, std::string *calls, int max)
{
    int n = 0;
    size_t i = 0;
    // Scanning stops once max calls are found; max of 0 or less returns 0 with calls untouched.
    while (i < message.size() && n < max) {
        // A run of spaces is skipped; trailing spaces give an empty word, which call_like rejects.
        while (i < message.size() && message[i] == ' ')
            ++i;
        size_t end = i;
        while (end < message.size() && message[end] != ' ')
            ++end;
        std::string_view w = message.substr(i, end - i);
        i = end;
        // "<PA9XYZ>" gives PA9XYZ; "<...>" gives "...", which is rejected.
        if (w.size() > 2 && w.front() == '<' && w.back() == '>')
            w = w.substr(1, w.size() - 2);
        if (!call_like(w))
            continue;
        bool seen = false;
        // A call already found is not added again, so calls keep the order of their first
        // appearance.
        for (int k = 0; k < n; ++k)
            seen = seen || calls[k] == w;
        if (!seen)
            calls[n++] = std::string(w);
    }
    return n;
}

// Counts years from March so that a leap day falls at the end of its year, splits them into
// 400-year eras of 146097 days, then subtracts the days from 0000-03-01 to 1970-01-01. 1970-01-01
// traced: y = 1969, era 4, yoe 369, doy 306, doe 135080, 584388 + 135080 - 719468 = 0.
int64_t wsjtx_days_from_civil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    // Years below zero are shifted by 399 before dividing, so the era is floored rather than
    // truncated toward zero.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
