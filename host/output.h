// The output stream: everything the plug-in hands back to the host, copied
// bytes and drawing commands alike, is appended here in stream order.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace bcfilt {

// Writes never pass `limit`. Normally `limit` is the end of the output
// buffer; while a symbol is drawn it is lowered so that the rest of the
// current input buffer is still guaranteed to fit (see begin_bounded_output).
// A refused write sets `overflowed` and is otherwise ignored.
struct output_stream {
    uint8_t* begin = nullptr;
    uint8_t* cursor = nullptr;
    uint8_t* limit = nullptr;
    uint8_t* end = nullptr;
    bool overflowed = false;
    uint32_t generation = 0; // counts the rewinds: which call's output this is
};

extern output_stream output;

void output_attach(std::span<uint8_t> buffer);
void output_rewind();
inline uint32_t output_length() { return static_cast<uint32_t>(output.cursor - output.begin); }

inline void write_byte(uint8_t byte) {
    if (output.cursor < output.limit)
        *output.cursor++ = byte;
    else
        output.overflowed = true;
}

void write_bytes(const void* data, uint32_t count);
inline void write_bytes(std::span<const uint8_t> bytes) {
    write_bytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}
inline void write_text(std::string_view text) {
    write_bytes(text.data(), static_cast<uint32_t>(text.size()));
}
// Writes a NUL-terminated string without its NUL.
void write_string(const char* text);
// Writes `count` bytes from `source` and advances `source` past them.
void write_bytes_advancing(const uint8_t*& source, uint32_t count);

// Decimal numbers; `places` decimal places (see format_fixed).
void write_unsigned(uint32_t value, uint32_t places);
void write_signed(int32_t value, uint32_t places);
void write_signed_plus(int32_t value, uint32_t places);

// A stretch of output that is kept only if it fits whole. Used for symbols:
// the limit is lowered by `reserve` bytes (what the rest of the input may
// still need), and end_bounded_output() removes the whole stretch and
// answers false when any of it did not fit.
struct output_mark {
    uint8_t* start;
    uint8_t* limit;
    bool overflowed;
};
output_mark begin_bounded_output(uint32_t reserve);
bool end_bounded_output(const output_mark& mark);

} // namespace bcfilt
