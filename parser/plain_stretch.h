// A stretch of plain text, as the pass-through states would copy it byte by
// byte: the special bytes that stop it, the loop that goes over the escape
// sequences and lone '%' passed in it, and the controllers' word-at-a-time
// scan. Portable: parser/wide_scan.cpp gives the loop its wider steps on
// x86_64; elsewhere it is inlined where the stretch is copied.
#pragma once

#include "parser/parser_texts.h"
#include "parser/plain_escape.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace bcfilt {

namespace plain_stretch {

constexpr bool is_pass_through_special(uint8_t b) {
    return b == 27 || b == 14 || b == 15 || b == '%' || b == introducer_first;
}

constexpr std::array<bool, 256> pass_through_special = [] {
    std::array<bool, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = is_pass_through_special(static_cast<uint8_t>(b));
    return table;
}();

// Every special byte is ESC, SO, SI, '%' or the introducer's first character
// (the compares of each scan below).
static_assert([] {
    for (int b = 0; b < 256; ++b)
        if (pass_through_special[b] !=
            (b == 27 || (b & 0xFE) == 14 || b == '%' || b == introducer_first))
            return false;
    return true;
}());

// The input is scanned a machine word at a time: eight bytes on 64-bit
// hosts, four on the 32-bit controllers (the result is the same).
using scan_word = std::conditional_t<sizeof(void*) >= 8, uint64_t, uint32_t>;
constexpr scan_word byte_ones = static_cast<scan_word>(0x0101010101010101ull);
constexpr scan_word byte_highs = static_cast<scan_word>(0x8080808080808080ull);
constexpr scan_word repeated(uint8_t b) {
    return byte_ones * b;
}

// The word at `bytes` with the first byte in the lowest bits, whatever the
// machine's byte order.
inline scan_word load_first_low(const uint8_t* bytes) {
    scan_word word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        if constexpr (sizeof word == 8)
            word = __builtin_bswap64(word);
        else
            word = __builtin_bswap32(word);
    }
    return word;
}

// The high bit of each byte of `word` that may be special (or, in UTF-8
// text, is from 0x80 up: `utf8_highs` is then byte_highs, otherwise 0). A
// byte equal to c below 0x80 makes (byte ^ c) - 1 set its high bit; the
// subtractions borrow only from such a byte, towards later bytes, and bytes
// from 0x80 up are masked off by ~word: the lowest bit set marks the first
// special byte, and none is set without one.
inline scan_word special_bytes(scan_word word, scan_word utf8_highs) {
    const scan_word matched = ((word ^ repeated(27)) - byte_ones) |
                              (((word & repeated(0xFE)) ^ repeated(14)) - byte_ones) |
                              ((word ^ repeated('%')) - byte_ones) |
                              ((word ^ repeated(introducer_first)) - byte_ones);
    return ((matched & ~word) | (word & utf8_highs)) & byte_highs;
}

// The controllers read an escape sequence's bytes one by one.
struct portable_escape_step {
    bool operator()(const uint8_t*, size_t&, size_t) const { return false; }
};
// The controllers' word scan stops at every '%' and leaves it to the
// stretch.
struct word_blocks {
    scan_word utf8_highs;
    uint32_t operator()(const uint8_t* input, uint32_t end, uint32_t length) const {
        for (; length - end >= sizeof(scan_word); end += sizeof(scan_word)) {
            const scan_word special = special_bytes(load_first_low(input + end), utf8_highs);
            if (special != 0) return end + static_cast<uint32_t>(std::countr_zero(special)) / 8;
        }
        return end;
    }
};

// Where a stretch of plain text from `end` stops: runs of plain bytes found
// by `scan_blocks` (the first special byte, or where too few bytes remain
// for its steps), and between them the escape sequences (with `escapes`)
// and the lone '%' (with `percents`) that the pass-through copies as they
// stand. One loop for all, so that the many short runs of a text page cost
// no call each.
template <typename escape_step, typename block_scan>
[[gnu::always_inline]] inline uint32_t stretch_end(const uint8_t* input, uint32_t end,
                                                   uint32_t length, bool utf8, bool percents,
                                                   bool escapes, block_scan scan_blocks) {
    static_assert(first_marker.starts_with("%%"));
    const escape_step step;
    for (;;) {
        end = scan_blocks(input, end, length);
        while (end < length && !pass_through_special[input[end]] && !(utf8 && input[end] >= 0x80))
            ++end;
        if (end == length) return end;
        uint32_t plain = 0;
        if (input[end] == 27 && escapes) {
            plain = plain_escape_length({input + end, length - end}, step);
        } else if (input[end] == first_marker[0] && percents && length - end >= 2 &&
                   input[end + 1] != static_cast<uint8_t>(first_marker[1])) {
            plain = 1;
        }
        if (plain == 0) return end;
        end += plain;
    }
}

} // namespace plain_stretch

} // namespace bcfilt
