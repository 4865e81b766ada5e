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
// Whether the letter read since forget_pair_string_left_open() was a
// definition that failed because its quoted string did not end within the
// longest string (its quote never came).
bool pair_string_left_open();
void forget_pair_string_left_open();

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
    // Keeps the bytes of a lead word that the start test looks at: as many
    // as the shortest find string has, at most four.
    uint32_t lead_width_mask;
    // The window the sampled blocks stand for: the shortest find string's
    // length, at most max_sample_span; 0 when a find string is shorter than
    // five bytes and there are no samples.
    uint32_t sample_span;
    // Counts the changes of the list: a decision taken before one no longer
    // holds (its pair index is one of the old list).
    uint32_t list_changes;
};
// Longer windows allow longer steps, but set more bits of the sample map.
inline constexpr uint32_t max_sample_span = 16;
inline constexpr uint32_t sample_width = 4;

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

// A word of up to four bytes hashed to a bit of a 65536-bit map.
inline uint32_t block_hash(uint32_t word) {
    constexpr uint32_t golden = 2654435761u; // spreads the bytes over the top bits
    return (word * golden) >> 16;
}
// Four bytes, all present, as one word (the first most significant); `mask`
// keeps only its first bytes.
inline uint32_t block_index(const uint8_t* bytes, uint32_t mask) {
    return block_hash(
        (uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3]) &
        mask);
}
inline bool block_marked(const uint32_t* bits, uint32_t index) {
    return (bits[index >> 5] >> (index & 31) & 1u) != 0;
}

// Whether some active find string may begin at `bytes` (four of them
// present): one bit per hashed lead of as many bytes as the shortest find
// string has (at most four), so a few unrelated leads share each bit.
inline bool may_start_at(const uint8_t* bytes) {
    return block_marked(work_arena->lead_starts, block_index(bytes, candidates.lead_width_mask));
}

// Sampling: with `span` the sample span and step = span - 3, the block of
// four bytes at q lies whole within the first `span` bytes of a find string
// that begins at any of the step positions up to q. A bit of
// `sampled_blocks` is set for every block in the first `span` bytes of a
// find string: where the bit of the block at q is clear, no find string
// begins at those positions, and the next block looked at is step bytes on.
inline bool block_sampled(const uint8_t* bytes) {
    return block_marked(work_arena->sampled_blocks, block_index(bytes, 0xFFFFFFFFu));
}

} // namespace bcfilt
