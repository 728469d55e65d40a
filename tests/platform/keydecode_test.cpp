// Terminal sequences of xterm, VTE, the Linux console, rxvt and tmux decoded
// into BIOS key codes and shift bits.
#include <gtest/gtest.h>

#include <string>

#include "platform/keydecode.h"
#include "platform/keyboard.h"

namespace {

// One row of the table: the bytes a terminal sends, the key code and the shift bits they must
// decode to; a code and shift of 0 mark a sequence that must give no key.
struct SeqCase {
    const char *seq;
    uint16_t code;
    uint8_t shift;
};

// The third argument is true here, so key_decode treats the buffer as complete and must settle on
// one key; *used receives the count of bytes it consumed.
DecodedKey decode_all(const std::string &s, size_t *used)
{
    DecodedKey d;
    *used = key_decode(reinterpret_cast<const uint8_t *>(s.data()), s.size(), true, &d);
    return d;
}

TEST(KeyDecode, SequenceTable)
{
    const SeqCase cases[] = {
        // characters and control characters
        {"a", 0x1E61, 0}, {"Q", 0x1051, 0}, {"5", 0x0635, 0}, {" ", 0x3920, 0},
        {"\r", 0x1C0D, 0}, {"\n", 0x1C0A, KS_CTRL}, {"\t", 0x0F09, 0}, {"\x7f", 0x0E08, 0},
        {"\x08", 0x0E08, 0}, {"\x11", 0x1011, KS_CTRL}, {"\x1a", 0x2C1A, KS_CTRL},
        {"\x01", 0x1E01, KS_CTRL},
        // Swedish letters typed as UTF-8
        {"å", 0x1A86, 0}, {"ä", 0x2884, 0}, {"ö", 0x2794, 0},
        {"Å", 0x1A8F, 0}, {"Ä", 0x288E, 0}, {"Ö", 0x2799, 0}, {"é", 0x0082, 0},
        // Esc and Alt
        {"\x1b", 0x011B, 0}, {"\x1bq", 0x1000, KS_ALT}, {"\x1bZ", 0x2C00, KS_ALT},
        {"\x1b" "1", 0x7800, KS_ALT}, {"\x1b" "0", 0x8100, KS_ALT},
        {"\x1b\x11", 0x1000, KS_ALT | KS_CTRL}, {"\x1b\r", 0x1C00, KS_ALT},
        // grey cursor keys, normal and application mode, with modifiers
        {"\x1b[A", 0x48E0, 0}, {"\x1bOB", 0x50E0, 0}, {"\x1b[C", 0x4DE0, 0}, {"\x1b[D", 0x4BE0, 0},
        {"\x1b[H", 0x47E0, 0}, {"\x1b[F", 0x4FE0, 0}, {"\x1bOH", 0x47E0, 0}, {"\x1b[1~", 0x47E0, 0},
        {"\x1b[4~", 0x4FE0, 0}, {"\x1b[2~", 0x52E0, 0}, {"\x1b[3~", 0x53E0, 0},
        {"\x1b[5~", 0x49E0, 0}, {"\x1b[6~", 0x51E0, 0},
        {"\x1b[1;5D", 0x73E0, KS_CTRL}, {"\x1b[1;5C", 0x74E0, KS_CTRL},
        {"\x1b[1;2A", 0x48E0, KS_LSHIFT}, {"\x1b[1;3B", 0xA000, KS_ALT},
        {"\x1b[3;5~", 0x93E0, KS_CTRL}, {"\x1b[5;5~", 0x84E0, KS_CTRL},
        {"\x1bOd", 0x73E0, KS_CTRL}, {"\x1b[a", 0x48E0, KS_LSHIFT},
        {"\x1b\x1b[A", 0x9800, KS_ALT},
        // function keys: xterm, VTE, Linux console, rxvt
        {"\x1bOP", 0x3B00, 0}, {"\x1bOS", 0x3E00, 0}, {"\x1b[15~", 0x3F00, 0},
        {"\x1b[21~", 0x4400, 0}, {"\x1b[23~", 0x8500, 0}, {"\x1b[24~", 0x8600, 0},
        {"\x1b[1;2P", 0x5400, KS_LSHIFT}, {"\x1b[1;5P", 0x5E00, KS_CTRL},
        {"\x1b[1;3P", 0x6800, KS_ALT}, {"\x1b[1;6S", 0x6100, KS_CTRL | KS_LSHIFT},
        {"\x1b[20;5~", 0x6600, KS_CTRL}, {"\x1b[21;5~", 0x6700, KS_CTRL},
        {"\x1b[23;5~", 0x8900, KS_CTRL}, {"\x1b[24;6~", 0x8A00, KS_CTRL | KS_LSHIFT},
        {"\x1b[17;2~", 0x5900, KS_LSHIFT}, {"\x1bO5P", 0x5E00, KS_CTRL},
        {"\x1b[[A", 0x3B00, 0}, {"\x1b[[E", 0x3F00, 0}, {"\x1b[25~", 0x5600, KS_LSHIFT},
        {"\x1b[11^", 0x5E00, KS_CTRL}, {"\x1b[12$", 0x5500, KS_LSHIFT}, {"\x1b[13~", 0x3D00, 0},
        // keypad in application mode
        {"\x1bOj", 0x372A, 0}, {"\x1bOm", 0x4A2D, 0}, {"\x1bOk", 0x4E2B, 0},
        {"\x1bOo", 0xE02F, 0}, {"\x1bOM", 0xE00D, 0}, {"\x1bOp", 0x5230, 0},
        {"\x1bOy", 0x4939, 0}, {"\x1bOn", 0x532E, 0}, {"\x1bOl", 0x532C, 0},
        {"\x1b[E", 0x4C00, 0}, {"\x1b[Z", 0x0F00, KS_LSHIFT},
        // modifyOtherKeys and CSI u
        {"\x1b[27;5;13~", 0x1C0A, KS_CTRL}, {"\x1b[27;2;32~", 0x3920, KS_LSHIFT},
        {"\x1b[27;6;81~", 0x1011, KS_CTRL | KS_LSHIFT}, {"\x1b[27;5;113~", 0x1011, KS_CTRL},
        {"\x1b[27;2;65~", 0x1E41, 0}, {"\x1b[27;3;97~", 0x1E00, KS_ALT},
        {"\x1b[13;5u", 0x1C0A, KS_CTRL}, {"\x1b[32;2u", 0x3920, KS_LSHIFT},
        {"\x1b[27u", 0x011B, 0}, {"\x1b[113;5u", 0x1011, KS_CTRL},
        {"\x1b[113;6u", 0x1011, KS_CTRL | KS_LSHIFT}, {"\x1b[97;3u", 0x1E00, KS_ALT},
        {"\x1b[57414u", 0xE00D, 0}, {"\x1b[57412u", 0x4A2D, 0}, {"\x1b[57399u", 0x5230, 0},
        {"\x1b[9;2u", 0x0F00, KS_LSHIFT}, {"\x1b[97;69u", 0x1E01, KS_CTRL},  // Ctrl with NumLock on
        {"\x1b[229;5u", 0x1A86, KS_CTRL},
        // reports and unknown sequences make no key
        {"\x1b[?1;2c", 0, 0}, {"\x1b[>1;2c", 0, 0}, {"\x1b[99~", 0, 0}, {"\x1b[200~", 0, 0},
        {"\x1b[57441u", 0, 0},
    };
    // Each case must consume exactly the whole sequence, so a decoder that stops inside a sequence
    // or runs past it fails the first check below.
    for (const SeqCase &c : cases) {
        const std::string s = c.seq;
        size_t used = 0;
        DecodedKey d = decode_all(s, &used);
        // substr(1) drops the first byte, usually Esc, so the failure message stays printable.
        EXPECT_EQ(s.size(), used) << "sequence " << s.substr(1);
        EXPECT_EQ(c.code, d.code) << std::hex << "sequence " << s.substr(1) << " gave " << d.code;
        EXPECT_EQ(c.shift, d.shift) << "sequence " << s.substr(1);
    }
}

// The NUL byte alone is complete, so even with the third argument false it decodes at once, as
// Space with the Ctrl bit.
TEST(KeyDecode, CtrlSpaceIsSpaceWithCtrl)
{
    uint8_t nul = 0;
    DecodedKey d;
    EXPECT_EQ(1u, key_decode(&nul, 1, false, &d));
    EXPECT_EQ(0x3920, d.code);
    EXPECT_EQ(KS_CTRL, d.shift);
}

// With the third argument false, a prefix that could still grow into a longer sequence returns 0
// consumed, telling the caller to wait for more bytes; this covers a lone Esc and a UTF-8 lead
// byte without its continuation.
TEST(KeyDecode, UnfinishedSequencesWaitForMoreBytes)
{
    const char *partial[] = {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b[[", "\xc3", "\x1b\xc3"};
    for (const char *p : partial) {
        DecodedKey d;
        // The strings are plain C strings, so their length is taken up to the terminating NUL; p +
        // 1 skips the first byte for the message.
        EXPECT_EQ(0u, key_decode(reinterpret_cast<const uint8_t *>(p), std::char_traits<char>::length(p), false, &d))
            << p + 1;
    }
}

// With the third argument true the same prefixes must be resolved: Esc [ becomes Alt with '[' and
// uses both bytes.
TEST(KeyDecode, EscapeTimeEndsAnUnfinishedSequence)
{
    DecodedKey d;
    const uint8_t alt_bracket[] = {0x1B, '['};
    EXPECT_EQ(2u, key_decode(alt_bracket, 2, true, &d));
    EXPECT_EQ(0x1A5B, d.code);
    EXPECT_EQ(KS_ALT, d.shift);
    const uint8_t esc_esc[] = {0x1B, 0x1B};
    // Esc Esc yields only the first Esc, consuming 1 of the 2 bytes, so the second Esc stays for
    // the next call.
    EXPECT_EQ(1u, key_decode(esc_esc, 2, true, &d));
    EXPECT_EQ(KEY_ESC, d.code);
}

// One buffer holding three keys decodes one key per call; pos advances by each returned count.
TEST(KeyDecode, SeveralKeysInOneReadComeOneByOne)
{
    const std::string s = "\x1b[Ab\x1bOP";
    const uint16_t want[] = {0x48E0, 0x3062, 0x3B00};
    size_t pos = 0;
    for (uint16_t w : want) {
        DecodedKey d;
        size_t n = key_decode(reinterpret_cast<const uint8_t *>(s.data()) + pos, s.size() - pos, false, &d);
        // A return of 0 would leave pos unchanged and misalign every later check, so the test
        // stops here.
        ASSERT_GT(n, 0u);
        EXPECT_EQ(w, d.code);
        pos += n;
    }
    // The three counts together must cover the buffer to its last byte.
    EXPECT_EQ(s.size(), pos);
}

}  // namespace
