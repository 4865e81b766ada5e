// The QR Code encoder's working memory.
#pragma once

#include "matrix/qr_tables.h"

#include <array>
#include <cstdint>

namespace bcfilt {

inline constexpr uint32_t qr_mask_count = 8;
inline constexpr uint32_t qr_max_segments = 300; // automatic mode, per count-field group

// Packed module rows: bit j % 32 of word j / 32 of a row is column j; every
// row takes qr_row_words words whatever the version, bits past the side 0.
inline constexpr uint32_t qr_row_words = (qr_max_side + 31) / 32;
inline constexpr uint32_t qr_packed_words = qr_max_side * qr_row_words;
using qr_packed_rows = std::array<uint32_t, qr_packed_words>;

// The encoder's working memory (one symbol at a time; nothing carries over).
struct qr_workspace {
    // The symbol: side x side bytes, 1 dark, 0 light, row-major.
    std::array<uint8_t, qr_max_side * qr_max_side> modules;
    // The unmasked symbol: codeword bits, the patterns in their colours, the
    // format area 0, the dark module 1 and the version information.
    qr_packed_rows base;
    qr_packed_rows maskable; // every module but finders, separators, timing, alignment
    qr_packed_rows occupied; // every module that carries no codeword bit
    qr_packed_rows masked;   // the symbol under the mask being scored
    qr_packed_rows covered;  // penalty: modules already counted in a block
    std::array<uint8_t, qr_max_data_codewords> data_codewords;
    std::array<uint8_t, qr_max_check_codewords> check_codewords;
    std::array<uint8_t, qr_max_total_codewords> codewords; // interleaved
    // Automatic mode: the segments of each count-field group, each a byte
    // count (bit 15 clear) or 0x8000 + a Kanji character count.
    std::array<uint16_t, qr_group_count * qr_max_segments> segments;
    std::array<uint16_t, qr_group_count> segment_count;
    std::array<uint32_t, qr_group_count> segment_bits;
    // Of the last symbol scored; a mask that lost may hold only its score up
    // to the point where it passed the best so far.
    std::array<uint32_t, qr_mask_count> penalties;
};
static_assert(sizeof(qr_workspace) <= 169160);
static_assert(alignof(qr_workspace) <= 4);

} // namespace bcfilt
