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

#if defined(__SSE2__) && !defined(BCFILT_PORTABLE_SCAN)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__) && !defined(BCFILT_PORTABLE_SCAN)
// Each of `bytes` repeated `width` times, a row each, as the vector
// compares load them.
template <size_t width, size_t count>
constexpr auto repeated_rows(const std::array<uint8_t, count>& bytes) {
    std::array<std::array<uint8_t, width>, count> rows{};
    for (size_t r = 0; r < count; ++r)
        rows[r].fill(bytes[r]);
    return rows;
}

// Where the rows begin, hidden from the compiler: they are then loaded from
// memory where a loop is set up, not built again from immediates inside it
// (which the compiler does when it sees their bytes).
template <size_t width, size_t count>
const uint8_t* opaque_rows(const std::array<std::array<uint8_t, width>, count>& rows) {
    const uint8_t* first = rows[0].data();
    __asm__("" : "+r"(first));
    return first;
}

// What the sixteen-byte step compares with, in unsigned order as signed
// (each byte flipped).
inline constexpr std::array<uint8_t, 4> escape_step_bytes = {0x80, '!' ^ 0x80, ('@' - 1) ^ 0x80,
                                                             ('^' + 1) ^ 0x80};
alignas(16) inline constexpr auto escape_step_rows = repeated_rows<16>(escape_step_bytes);

// The same in registers, loaded once for a stretch of sequences.
struct escape_step_bounds {
    __m128i flip, generic_first, before_finals, after_finals;
    escape_step_bounds() {
        const uint8_t* rows = opaque_rows(escape_step_rows);
        const auto row = [rows](uint32_t index) {
            return _mm_load_si128(reinterpret_cast<const __m128i*>(rows + index * 16));
        };
        flip = row(0);
        generic_first = row(1);
        before_finals = row(2);
        after_finals = row(3);
    }
};
#else
struct escape_step_bounds {};
#endif

// The length of the escape sequence at the start of `input` when the
// tracker would pass it on unchanged without acting on it (a two-byte
// sequence, or one of a group it does not interpret) and it ends within
// `input`; 0 otherwise. For the pass-through states only.
[[gnu::always_inline]] inline uint32_t
plain_escape_length(std::span<const uint8_t> input,
                    [[maybe_unused]] const escape_step_bounds& bounds) {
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
#if defined(__SSE2__) && !defined(BCFILT_PORTABLE_SCAN)
    // Sixteen bytes at once while they are whole in the input: the first
    // that is a control byte, a space or a final decides.
    for (; end - i >= 16; i += 16) {
        const __m128i v = _mm_xor_si128(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(input.data() + i)), bounds.flip);
        const __m128i below_generic = _mm_cmpgt_epi8(bounds.generic_first, v);
        const __m128i final = _mm_and_si128(_mm_cmpgt_epi8(v, bounds.before_finals),
                                            _mm_cmpgt_epi8(bounds.after_finals, v));
        const auto mask =
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(below_generic, final)));
        if (mask != 0) {
            i += static_cast<size_t>(std::countr_zero(mask));
            return ended_plainly(i) ? static_cast<uint32_t>(i + 1) : 0;
        }
    }
#endif
    for (; i < end; ++i) {
        const uint8_t type = table[input[i]];
        if ((type & (stops_plain | ends_generic)) != 0)
            return ended_plainly(i) ? static_cast<uint32_t>(i + 1) : 0;
    }
    return 0;
}

} // namespace bcfilt
