// QR Code symbol layout: the function patterns, the codeword walk, the eight
// masks and their penalty, the format and version information.
#pragma once

#include "matrix/qr_workspace.h"

#include <array>
#include <cstdint>
#include <span>

namespace bcfilt {

// The standard's mask conditions, i the row and j the column.
constexpr bool qr_mask_applies(uint32_t mask, uint32_t i, uint32_t j) {
    switch (mask) {
    case 0: return (i + j) % 2 == 0;
    case 1: return i % 2 == 0;
    case 2: return j % 3 == 0;
    case 3: return (i + j) % 3 == 0;
    case 4: return (i / 2 + j / 3) % 2 == 0;
    case 5: return (i * j) % 2 + (i * j) % 3 == 0;
    case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default: return ((i * j) % 3 + (i + j)) % 2 == 0;
    }
}

struct qr_penalty_parts {
    uint32_t runs = 0;    // k - 2 for each run of k >= 6 equal modules, rows and columns
    uint32_t blocks = 0;  // 3 (h - 1)(w - 1) for each single-colour rectangle found
    uint32_t finders = 0; // 40 for each dark-light-dark-dark-dark-light-dark, rows and columns
    uint32_t balance = 0; // 10 for every 5 % of dark modules away from half
    constexpr uint32_t total() const { return runs + blocks + finders + balance; }
};

// Base matrix of `version`: patterns in their colours, the format area, the
// dark module and the version information reserved (base, maskable, occupied).
void qr_draw_function_patterns(qr_workspace& workspace, uint32_t version);

// The codeword bits along the two-column zig-zag from the bottom-right corner,
// most significant first; remainder modules stay 0.
void qr_place_codewords(qr_workspace& workspace, uint32_t version,
                        std::span<const uint8_t> codewords);

// workspace.masked = base with `mask` applied to every maskable module: the
// matrix the penalty scores (format area masked zeros, version information
// and dark module masked too).
void qr_apply_mask(qr_workspace& workspace, uint32_t side, uint32_t mask);

// The penalty of `rows` (packed rows of `side` modules); `covered` is scratch
// of the same size. Scoring stops once the parts pass `limit`: a mask that
// scores more than the best so far cannot win, its parts so far say so.
qr_penalty_parts qr_penalty(std::span<const uint32_t, qr_packed_words> rows, uint32_t side,
                            std::span<uint32_t, qr_packed_words> covered,
                            uint32_t limit = UINT32_MAX);

// The mask with the lowest penalty (of equal ones the higher), its scores in
// workspace.penalties and the symbol under it in workspace.masked.
uint32_t qr_choose_mask(qr_workspace& workspace, uint32_t side);

// The mask with the lowest penalty; of equal ones the higher mask.
uint32_t qr_pick_mask(std::span<const uint32_t, qr_mask_count> penalties);

// workspace.modules from workspace.masked (which holds `mask`), with the
// format information of (level, mask), the dark module and the version
// information written over their areas.
void qr_write_modules(qr_workspace& workspace, uint32_t version, uint32_t level, uint32_t mask);

} // namespace bcfilt
