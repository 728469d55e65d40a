// Fields of persisted binary records: 16- and 32-bit values little-endian
// and raw byte runs at given offsets of a byte block, so that a record is
// written and read field by field, never dumped. One field list of a record
// serves both directions through a writer or a reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Writes fields into a block at offsets counted from out.
struct LeWriter {
    uint8_t *out;
    void bytes(std::size_t off, const void *src, std::size_t n) { std::memcpy(out + off, src, n); }
    void i16(std::size_t off, int16_t v)
    {
        auto u = static_cast<uint16_t>(v);
        out[off] = static_cast<uint8_t>(u & 0xff);
        out[off + 1] = static_cast<uint8_t>(u >> 8);
    }
    void i32(std::size_t off, int32_t v)
    {
        auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            out[off + i] = static_cast<uint8_t>((u >> (8 * i)) & 0xff);
    }
};

// Reads fields from a block of len bytes; a field beyond len leaves its
// destination unchanged (a byte run gets the part that lies inside).
struct LeReader {
    const uint8_t *in;
    std::size_t len;
    void bytes(std::size_t off, void *dst, std::size_t n) const
    {
        if (off >= len)
            return;
        std::size_t avail = len - off < n ? len - off : n;
        std::memcpy(dst, in + off, avail);
    }
    void i16(std::size_t off, int16_t &v) const
    {
        if (off + 2 > len)
            return;
        v = static_cast<int16_t>(static_cast<uint16_t>(in[off] | (in[off + 1] << 8)));
    }
    void i32(std::size_t off, int32_t &v) const
    {
        if (off + 4 > len)
            return;
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= static_cast<uint32_t>(in[off + i]) << (8 * i);
        v = static_cast<int32_t>(u);
    }
};

// Keeps a text field zero-terminated after raw bytes were read into it: a
// text read from a file always ends inside its field.
template <std::size_t N> void terminate_field(char (&field)[N])
{
    field[N - 1] = '\0';
}
