// Escape sequences the print-stream tracker passes on as they stand,
// recognised whole: the bulk copy of plain text goes over them without
// stopping (once per text line for a cursor move). Inline, so that the copy's
// loop makes no call for them.
#pragma once

#include "parser/parser_texts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace bcfilt {

namespace escape_class {
inline constexpr uint8_t escape = 27; // ESC, which begins every sequence

// What a byte means to plain_escape_length, by bits.
inline constexpr uint8_t ends_generic = 1;       // a final or a space
inline constexpr uint8_t stops_plain = 2;        // a control byte or the introducer's first
inline constexpr uint8_t star_group_of = 4;      // a group "ESC*" interprets
inline constexpr uint8_t ampersand_group_of = 8; // a group "ESC&" interprets
inline constexpr uint8_t own_second = 16;        // a second byte with a meaning of its own
inline constexpr std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<uint8_t>(b);
        const bool final = byte >= '@' && byte <= '^';
        if (final || byte == ' ') table[b] |= ends_generic;
        if (byte < 32 || byte == introducer_first) table[b] |= stops_plain;
    }
    for (const char c : std::string_view("clmovibt*"))
        table[static_cast<uint8_t>(c)] |= star_group_of;
    for (const char c : std::string_view("tulpn"))
        table[static_cast<uint8_t>(c)] |= ampersand_group_of;
    for (const char c : std::string_view("()%iE"))
        table[static_cast<uint8_t>(c)] |= own_second;
    return table;
}();

} // namespace escape_class

// The length of the escape sequence at the start of `input` when the
// tracker would pass it on unchanged without acting on it (a two-byte
// sequence, or one of a group it does not interpret) and it ends within
// `input`; 0 otherwise. For the pass-through states only. `wide_step` takes
// whole steps of bytes from `i` on while they lie before `end` and answers
// true with `i` at the first control byte, space or final in them, or false
// with `i` where too few bytes remain for a step (parser/wide_scan.cpp has
// the steps).
template <typename escape_step>
[[gnu::always_inline]] inline uint32_t plain_escape_length(std::span<const uint8_t> input,
                                                           const escape_step& wide_step) {
    using namespace escape_class;
    // Longer sequences are rare; the byte-by-byte path keeps their limits.
    constexpr size_t longest_plain = 64;
    if (input.size() < 3 || input[0] != escape) return 0;
    const uint8_t second = input[1];
    if ((table[second] & (own_second | stops_plain)) != 0) return 0;
    size_t generic_from = 1;
    if (second == '*' || second == '&') {
        const uint8_t group = second == '*' ? star_group_of : ampersand_group_of;
        if ((table[input[2]] & group) != 0) return 0;
        generic_from = 2;
    } else if (second >= 48 && second <= 126) {
        return 2;
    }
    // As generic_sequence reads it: ended by a final or a space; a control
    // byte or a possible command introducer needs the byte-by-byte path. So
    // do a 'W' (data may follow a parameterised sequence) and a space after
    // the second byte (a parameterised sequence reads on after it).
    const size_t end = std::min(input.size(), longest_plain);
    size_t i = generic_from;
    const auto ended_plainly = [&input](size_t at) {
        const uint8_t b = input[at];
        return (table[b] & stops_plain) == 0 && !(at >= 2 && (b == 'W' || b == ' '));
    };
    if (wide_step(input.data(), i, end)) return ended_plainly(i) ? static_cast<uint32_t>(i + 1) : 0;
    for (; i < end; ++i) {
        const uint8_t type = table[input[i]];
        if ((type & (stops_plain | ends_generic)) != 0)
            return ended_plainly(i) ? static_cast<uint32_t>(i + 1) : 0;
    }
    return 0;
}

} // namespace bcfilt
