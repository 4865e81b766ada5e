// Find-and-replace pairs defined by the control-command letters 'F' and 'R':
// the ordered list of active pairs (shown on the status page) and the lookup
// tables the stream matcher (host/stream_matcher.h) applies them with.
#pragma once

#include "host/arena.h"
#include "host/module_state.h"

#include <array>

#include <cstdint>
#include <span>

namespace bcfilt {

struct active_pair {
    uint32_t pair; // index 0..127 of the find and replacement strings
    uint32_t find_length;
    uint32_t replacement_length;
};

extern uint32_t active_pair_count;
// Longest find string first; equal lengths in ascending pair order.
std::span<const active_pair> active_pairs();

void find_replace_startup();
// Letters 'F'/'f' (find) and 'R'/'r' (replacement); answers the last byte read.
int define_pair_text(command_source source, int letter);

std::span<const uint8_t> find_string(uint32_t pair);
std::span<const uint8_t> replacement_string(uint32_t pair);

// The active pairs by the first byte of their find string, each chain in
// list order: `first[b]` is the index in active_pairs() of the first pair
// whose find string begins with b, `next[k]` the one after pair k. `lead[k]`
// holds pair k's first four bytes (fewer for a shorter find string, as
// `lead_mask[k]` says), most significant first, for a quick first test.
inline constexpr uint8_t no_candidate = 0xFF;
struct pair_candidates {
    std::array<uint8_t, 256> first;
    std::array<uint8_t, pair_count> next;
    std::array<uint32_t, pair_count> lead;
    std::array<uint32_t, pair_count> lead_mask;
    // Bytes of every find string that the skip distances cover (the
    // shortest find string's length, at most max_shift_span); 0 when a find
    // string is shorter than three bytes and there are none.
    uint32_t shift_span;
};
inline constexpr uint32_t max_shift_span = 255;

// Up to four bytes as one word, the first most significant; zero after
// `count`.
inline uint32_t lead_word(const uint8_t* bytes, uint32_t count) {
    uint32_t word = 0;
    for (uint32_t i = 0; i < 4; ++i)
        word = word << 8 | (i < count ? bytes[i] : 0u);
    return word;
}
inline uint32_t lead_mask_of(uint32_t count) {
    return count >= 4 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> (8 * count));
}
extern pair_candidates candidates;

// Whether some active find string may begin with the bytes a, b: one bit
// per byte pair, so most bytes of the print data are passed over with one
// look-up. (A single-byte find string begins every pair that starts with it.)
inline bool pair_may_start(uint8_t a, uint8_t b) {
    const uint32_t index = uint32_t{a} << 8 | b;
    return (work_arena->pair_starts[index >> 5] >> (index & 31) & 1u) != 0;
}

// The second look-up, for the bytes a, b, c where a pair may start: one bit
// per hashed triple (a few unrelated triples share each bit). Words of text
// share their first two letters with find strings often, three rarely.
inline uint32_t triple_index(uint8_t a, uint8_t b, uint8_t c) {
    constexpr uint32_t golden = 2654435761u; // spreads the bytes over the top bits
    return ((uint32_t{a} << 16 | uint32_t{b} << 8 | c) * golden) >> 16;
}
inline bool triple_may_start(uint8_t a, uint8_t b, uint8_t c) {
    const uint32_t index = triple_index(a, b, c);
    return (work_arena->triple_starts[index >> 5] >> (index & 31) & 1u) != 0;
}

// Skip distances (as in the Wu-Manber search): with `span` the shift span,
// when the triple a, b, c ends the `span` bytes from position p, no find
// string begins at p or at the next pair_shifts[shift_index(a, b, c)] - 1
// positions. Triples that no find string holds in its first `span` bytes
// allow span - 2.
inline uint32_t shift_index(uint8_t a, uint8_t b, uint8_t c) {
    return triple_index(a, b, c) >> 4;
}

} // namespace bcfilt
