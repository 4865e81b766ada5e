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

// The high bit of the first byte of `word` that may be special, and perhaps
// of later ones: a control byte (ESC, SO and SI are such, and so are CR and
// LF, which the scan passes over), '%', the introducer's first character or
// a byte from 0x80 up (special in UTF-8 text only). A byte below 0x20 makes
// byte - 0x20 set its high bit, a byte equal to c below 0x80 makes
// (byte ^ c) - 1 do so, and a byte from 0x80 up sets it in one of the two
// others at least; the subtractions borrow only from a byte that sets it,
// towards later bytes: the lowest bit set marks the first such byte, and
// none is set without one. (Three tests instead of a compare with each
// special byte, at the price of a stop at the two control bytes of a text
// line.)
inline scan_word candidate_bytes(scan_word word) {
    return ((word - repeated(0x20)) | ((word ^ repeated('%')) - byte_ones) |
            ((word ^ repeated(introducer_first)) - byte_ones)) &
           byte_highs;
}
static_assert([] {
    for (int b = 0x80; b < 0x100; ++b)
        if ((((b ^ '%') - 1) & 0x80) == 0 && (((b ^ introducer_first) - 1) & 0x80) == 0)
            return false;
    return true;
}());

// Whether the candidate byte `b` is special.
inline bool candidate_is_special(uint8_t b, bool utf8) {
    return b >= 0x80 ? utf8 : pass_through_special[b];
}

// The high bit of the first byte of `word` that ends a plain escape
// sequence's reading (escape_class: a control byte, a space, the
// introducer's first character or a final), and perhaps of later ones, as
// above: byte - 0x21 for the bytes up to the space, (byte ^ 0x40) - 0x1F for
// '@' to '^'.
inline scan_word escape_stop_bytes(scan_word word) {
    const scan_word matched = (word - repeated(0x21)) | ((word ^ repeated(0x40)) - repeated(0x1F));
    return matched & ~word & byte_highs;
}
static_assert([] {
    using namespace escape_class;
    for (int b = 0; b < 256; ++b) {
        const bool stops = (table[b] & (stops_plain | ends_generic)) != 0;
        if (stops != (b <= 0x20 || (b >= 0x40 && b <= 0x5E))) return false;
    }
    return introducer_first >= 0x40 && introducer_first <= 0x5E;
}());

// The controllers read an escape sequence's parameters a word at a time.
struct portable_escape_step {
    bool operator()(const uint8_t* input, size_t& i, size_t end) const {
        for (; end - i >= sizeof(scan_word); i += sizeof(scan_word)) {
            const scan_word stops = escape_stop_bytes(load_first_low(input + i));
            if (stops != 0) {
                i += static_cast<size_t>(std::countr_zero(stops)) / 8;
                return true;
            }
        }
        return false;
    }
};
// The controllers' word scan. The candidates of a word are looked up one by
// one (a byte that only follows one may be marked too: the lookup passes
// over it), the first special one ends the scan; it stops at every '%',
// leaving it to the stretch.
struct word_blocks {
    bool utf8;
    [[gnu::always_inline]] uint32_t operator()(const uint8_t* input, uint32_t end,
                                               uint32_t length) const {
        for (; length - end >= sizeof(scan_word); end += sizeof(scan_word)) {
            for (scan_word found = candidate_bytes(load_first_low(input + end)); found != 0;
                 found &= found - 1) {
                const uint32_t at = end + static_cast<uint32_t>(std::countr_zero(found)) / 8;
                if (candidate_is_special(input[at], utf8)) return at;
            }
        }
        return end;
    }
};

// The controllers' step for a passed command (command_stop): the first
// byte from `i` on that is a quote, ';', ESC or the terminator's first
// character in either case (`upper`, `lower`), or where fewer bytes than a
// word remain. Bytes below '(' (ESC and both quotes among them), ';' and the
// terminator's first character in either case are candidates (tests as in
// candidate_bytes), each then looked up.
inline uint32_t word_command_stop(const uint8_t* input, uint32_t i, uint32_t length, uint8_t upper,
                                  uint8_t lower) {
    // A letter's two cases differ in the bit 0x20 alone: one test for both.
    const scan_word case_bit = upper != lower ? repeated(0x20) : 0;
    for (; length - i >= sizeof(scan_word); i += sizeof(scan_word)) {
        const scan_word word = load_first_low(input + i);
        for (scan_word found = ((word - repeated('(')) | ((word ^ repeated(';')) - byte_ones) |
                                (((word | case_bit) ^ repeated(lower)) - byte_ones)) &
                               byte_highs;
             found != 0; found &= found - 1) {
            const uint32_t at = i + static_cast<uint32_t>(std::countr_zero(found)) / 8;
            const uint8_t b = input[at];
            if (b == ';' || b == '"' || b == '\'' || b == 27 || b == upper || b == lower) return at;
        }
    }
    return i;
}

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
