// QR Code model 2 (ISO/IEC 18004): the version table, the capacities by
// version and error-correction level, the count-field widths, the mask
// patterns and the BCH-coded format and version words, all computed at
// compile time from the standard's rules and its block table.
#pragma once

#include <array>
#include <cstdint>

namespace bcfilt {

inline constexpr uint32_t qr_version_count = 40;
inline constexpr uint32_t qr_max_side = 177;
inline constexpr uint32_t qr_level_count = 4;   // L, M, Q, H
inline constexpr uint32_t qr_group_count = 3;   // count-field groups: 1-9, 10-26, 27-40
inline constexpr uint32_t qr_max_alignment = 7; // coordinates per axis
inline constexpr uint32_t qr_finder_size = 7;
inline constexpr uint32_t qr_format_bits = 15;
inline constexpr uint32_t qr_version_bits = 18;
inline constexpr uint32_t qr_first_version_info = 7; // versions with version information
inline constexpr uint32_t qr_mode_indicator_bits = 4;
inline constexpr uint32_t qr_kanji_value_bits = 13;

enum qr_mode : uint8_t {
    qr_mode_automatic = 0,
    qr_mode_numeric = 1,
    qr_mode_alphanumeric = 2,
    qr_mode_byte = 3,
    qr_mode_kanji = 4,
};
inline constexpr uint32_t qr_mode_count = 5;

// Mode indicators by mode (automatic has none of its own), and those of the
// two headers that carry no data.
inline constexpr std::array<uint8_t, qr_mode_count> qr_mode_indicator = {0, 0x1, 0x2, 0x4, 0x8};
inline constexpr uint8_t qr_eci_indicator = 0x7;
inline constexpr uint8_t qr_fnc1_first_indicator = 0x5;

// Count-field widths [mode][group]; row 0 (automatic) unused.
inline constexpr std::array<std::array<uint8_t, qr_group_count>, qr_mode_count> qr_count_width = {{
    {0, 0, 0},
    {10, 12, 14},
    {9, 11, 13},
    {8, 16, 16},
    {8, 10, 12},
}};

// Automatic mode: the shortest Kanji run worth a segment of its own, at the
// start or end of the data and between byte runs, by group.
inline constexpr std::array<uint8_t, qr_group_count> qr_kanji_run_edge = {4, 5, 6};
inline constexpr std::array<uint8_t, qr_group_count> qr_kanji_run_between = {8, 12, 12};

inline constexpr std::array<uint8_t, qr_group_count> qr_group_first_version = {1, 10, 27};
inline constexpr std::array<uint8_t, qr_group_count> qr_group_last_version = {9, 26, 40};

constexpr uint32_t qr_count_group(uint32_t version) {
    return version < qr_group_first_version[1] ? 0 : version < qr_group_first_version[2] ? 1 : 2;
}

constexpr uint32_t qr_side(uint32_t version) {
    return 17 + 4 * version;
}

struct qr_version_info {
    uint8_t alignment_count = 0; // coordinates per axis, 0 for version 1
    std::array<uint8_t, qr_max_alignment> alignment{};
    uint8_t side = 0;
    uint16_t function_modules = 0; // finders, separators, timing, alignment
    uint16_t format_modules = 0;   // format (with the dark module) and version areas
    uint16_t data_modules = 0;
    uint16_t total_codewords = 0;
    uint8_t remainder_bits = 0;
    uint8_t count_group = 0;
};

// The alignment patterns lie on a grid from column 6 to column side - 7, with
// an even step between the patterns counted from the bottom-right one; the
// first interval takes the slack. Version 32 is the standard's one exception
// to the rounding (26 instead of 28).
constexpr uint32_t qr_alignment_step(uint32_t version, uint32_t count) {
    constexpr uint32_t version_with_short_step = 32;
    if (version == version_with_short_step) return 26;
    const uint32_t span = qr_side(version) - 13;
    const uint32_t step = (span + count - 2) / (count - 1); // rounded up
    return step + (step & 1);                               // to even
}

constexpr uint32_t qr_alignment_count(uint32_t version) {
    return version == 1 ? 0 : version / 7 + 2;
}

// The alignment patterns' coordinates (the same along both axes); answers
// their count.
constexpr uint32_t qr_alignment_positions(uint32_t version,
                                          std::array<uint8_t, qr_max_alignment>& positions) {
    const uint32_t n = qr_alignment_count(version);
    if (n > 0) {
        const uint32_t step = qr_alignment_step(version, n);
        positions[0] = 6;
        for (uint32_t i = 1; i < n; ++i)
            positions[i] = uint8_t(qr_side(version) - 7 - (n - 1 - i) * step);
    }
    return n;
}

// Three finders with separators (3 x 64), two timing lines between them,
// and n^2 - 3 alignment patterns of 25 modules less those 2(n - 2) that
// cross a timing line (5 modules each).
constexpr uint32_t qr_function_modules(uint32_t version) {
    const uint32_t n = qr_alignment_count(version);
    uint32_t function = 192 + 2 * (qr_side(version) - 16);
    if (n > 0) function += 25 * n * n - 75 - 10 * (n - 2);
    return function;
}

constexpr uint32_t qr_format_modules(uint32_t version) {
    return version < qr_first_version_info ? 31 : 67;
}

constexpr uint32_t qr_data_modules(uint32_t version) {
    const uint32_t side = qr_side(version);
    return side * side - qr_function_modules(version) - qr_format_modules(version);
}

constexpr uint32_t qr_total_codewords(uint32_t version) {
    return qr_data_modules(version) / 8;
}

constexpr qr_version_info qr_make_version_info(uint32_t version) {
    qr_version_info info;
    const uint32_t side = qr_side(version);
    info.side = uint8_t(side);
    info.alignment_count = uint8_t(qr_alignment_positions(version, info.alignment));
    info.function_modules = uint16_t(qr_function_modules(version));
    info.format_modules = uint16_t(qr_format_modules(version));
    info.data_modules = uint16_t(qr_data_modules(version));
    info.total_codewords = uint16_t(qr_total_codewords(version));
    info.remainder_bits = uint8_t(info.data_modules % 8);
    info.count_group = uint8_t(qr_count_group(version));
    return info;
}

// The whole table, for the checks at compile time and the tests: the library
// computes what it needs of a version where it needs it (the table would
// take 820 bytes of the controllers' code space).
inline constexpr std::array<qr_version_info, qr_version_count + 1> qr_versions = [] {
    std::array<qr_version_info, qr_version_count + 1> table{};
    for (uint32_t v = 1; v <= qr_version_count; ++v)
        table[v] = qr_make_version_info(v);
    return table;
}();

// ISO/IEC 18004 error-correction table: number of blocks and check codewords
// per block, by version and level (L, M, Q, H).
struct qr_block_entry {
    uint8_t blocks;
    uint8_t check_per_block;
};

// clang-format off
inline constexpr std::array<std::array<qr_block_entry, qr_level_count>, qr_version_count + 1>
    qr_block_table = {{
    {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    {{{1, 7}, {1, 10}, {1, 13}, {1, 17}}},      {{{1, 10}, {1, 16}, {1, 22}, {1, 28}}},
    {{{1, 15}, {1, 26}, {2, 18}, {2, 22}}},     {{{1, 20}, {2, 18}, {2, 26}, {4, 16}}},
    {{{1, 26}, {2, 24}, {4, 18}, {4, 22}}},     {{{2, 18}, {4, 16}, {4, 24}, {4, 28}}},
    {{{2, 20}, {4, 18}, {6, 18}, {5, 26}}},     {{{2, 24}, {4, 22}, {6, 22}, {6, 26}}},
    {{{2, 30}, {5, 22}, {8, 20}, {8, 24}}},     {{{4, 18}, {5, 26}, {8, 24}, {8, 28}}},
    {{{4, 20}, {5, 30}, {8, 28}, {11, 24}}},    {{{4, 24}, {8, 22}, {10, 26}, {11, 28}}},
    {{{4, 26}, {9, 22}, {12, 24}, {16, 22}}},   {{{4, 30}, {9, 24}, {16, 20}, {16, 24}}},
    {{{6, 22}, {10, 24}, {12, 30}, {18, 24}}},  {{{6, 24}, {10, 28}, {17, 24}, {16, 30}}},
    {{{6, 28}, {11, 28}, {16, 28}, {19, 28}}},  {{{6, 30}, {13, 26}, {18, 28}, {21, 28}}},
    {{{7, 28}, {14, 26}, {21, 26}, {25, 26}}},  {{{8, 28}, {16, 26}, {20, 30}, {25, 28}}},
    {{{8, 28}, {17, 26}, {23, 28}, {25, 30}}},  {{{9, 28}, {17, 28}, {23, 30}, {34, 24}}},
    {{{9, 30}, {18, 28}, {25, 30}, {30, 30}}},  {{{10, 30}, {20, 28}, {27, 30}, {32, 30}}},
    {{{12, 26}, {21, 28}, {29, 30}, {35, 30}}}, {{{12, 28}, {23, 28}, {34, 28}, {37, 30}}},
    {{{12, 30}, {25, 28}, {34, 30}, {40, 30}}}, {{{13, 30}, {26, 28}, {35, 30}, {42, 30}}},
    {{{14, 30}, {28, 28}, {38, 30}, {45, 30}}}, {{{15, 30}, {29, 28}, {40, 30}, {48, 30}}},
    {{{16, 30}, {31, 28}, {43, 30}, {51, 30}}}, {{{17, 30}, {33, 28}, {45, 30}, {54, 30}}},
    {{{18, 30}, {35, 28}, {48, 30}, {57, 30}}}, {{{19, 30}, {37, 28}, {51, 30}, {60, 30}}},
    {{{19, 30}, {38, 28}, {53, 30}, {63, 30}}}, {{{20, 30}, {40, 28}, {56, 30}, {66, 30}}},
    {{{21, 30}, {43, 28}, {59, 30}, {70, 30}}}, {{{22, 30}, {45, 28}, {62, 30}, {74, 30}}},
    {{{24, 30}, {47, 28}, {65, 30}, {77, 30}}}, {{{25, 30}, {49, 28}, {68, 30}, {81, 30}}},
}};
// clang-format on

// The block structure of one version and level.
struct qr_blocks {
    uint32_t data_codewords = 0;  // K
    uint32_t total_codewords = 0; // data and check
    uint32_t blocks = 0;          // B
    uint32_t check_per_block = 0;
    uint32_t short_length = 0; // data codewords of a short block, K / B
    uint32_t long_blocks = 0;  // blocks of short_length + 1, after the short ones
};

constexpr qr_blocks qr_block_structure(uint32_t version, uint32_t level) {
    qr_blocks b;
    const qr_block_entry entry = qr_block_table[version][level];
    b.total_codewords = qr_total_codewords(version);
    b.blocks = entry.blocks;
    b.check_per_block = entry.check_per_block;
    b.data_codewords = b.total_codewords - b.blocks * b.check_per_block;
    b.short_length = b.data_codewords / b.blocks;
    b.long_blocks = b.total_codewords % b.blocks;
    return b;
}

constexpr uint32_t qr_data_codewords(uint32_t version, uint32_t level) {
    return qr_block_structure(version, level).data_codewords;
}

// Characters a version holds at a level in one segment of the mode (Kanji:
// characters, i.e. byte pairs), after `reserved` bits of other headers (at
// most 32: even version 1-H leaves room for them).
constexpr uint32_t qr_capacity(uint32_t version, uint32_t level, uint32_t mode,
                               uint32_t reserved = 0) {
    const uint32_t header = qr_mode_indicator_bits + qr_count_width[mode][qr_count_group(version)];
    const uint32_t bits = qr_data_codewords(version, level) * 8 - header - reserved;
    switch (mode) {
    case qr_mode_numeric: {
        const uint32_t rest = bits % 10; // 4 bits hold one more digit, 7 bits two
        return bits / 10 * 3 + (rest >= 7 ? 2 : rest >= 4 ? 1 : 0);
    }
    case qr_mode_alphanumeric: return bits / 11 * 2 + (bits % 11 >= 6 ? 1 : 0);
    case qr_mode_byte: return bits / 8;
    case qr_mode_kanji: return bits / qr_kanji_value_bits;
    default: return 0;
    }
}

inline constexpr uint32_t qr_max_data_codewords = qr_data_codewords(qr_version_count, 0);
inline constexpr uint32_t qr_max_total_codewords = qr_versions[qr_version_count].total_codewords;
inline constexpr uint32_t qr_max_check_codewords = [] {
    uint32_t most = 0;
    for (uint32_t v = 1; v <= qr_version_count; ++v)
        for (uint32_t l = 0; l < qr_level_count; ++l) {
            const qr_blocks b = qr_block_structure(v, l);
            most = b.blocks * b.check_per_block > most ? b.blocks * b.check_per_block : most;
        }
    return most;
}();
// The longest data any mode holds (numeric, version 40-L).
inline constexpr uint32_t qr_max_data_length = qr_capacity(qr_version_count, 0, qr_mode_numeric);

// Every count fits its field: the largest capacity of each group stays below
// the field's range, so no count is ever cut short.
constexpr bool qr_counts_fit_their_fields() {
    for (uint32_t v = 1; v <= qr_version_count; ++v)
        for (uint32_t mode = qr_mode_numeric; mode <= qr_mode_kanji; ++mode)
            if (qr_capacity(v, 0, mode) >= (1u << qr_count_width[mode][qr_count_group(v)]))
                return false;
    return true;
}
static_assert(qr_counts_fit_their_fields());
static_assert(qr_max_data_codewords == 2956 && qr_max_total_codewords == 3706);
static_assert(qr_max_check_codewords == 2430 && qr_max_data_length == 7089);

// Format word: BCH(15,5) of (level bits, mask), XOR 0x5412. Level bits by
// level index L, M, Q, H.
inline constexpr std::array<uint8_t, qr_level_count> qr_level_bits = {1, 0, 3, 2};

constexpr uint32_t qr_bch_remainder(uint32_t value, uint32_t generator, uint32_t check_bits) {
    uint32_t r = value << check_bits;
    for (int32_t bit = int32_t(31); bit >= int32_t(check_bits); --bit)
        if (r & (1u << bit)) r ^= generator << (uint32_t(bit) - check_bits);
    return r;
}

constexpr uint32_t qr_format_word(uint32_t level, uint32_t mask) {
    constexpr uint32_t generator = 0x537, check_bits = 10, format_xor = 0x5412;
    const uint32_t data = uint32_t(qr_level_bits[level]) << 3 | mask;
    return (data << check_bits | qr_bch_remainder(data, generator, check_bits)) ^ format_xor;
}

// Version word (versions 7-40): BCH(18,6) of the version number.
constexpr uint32_t qr_version_word(uint32_t version) {
    constexpr uint32_t generator = 0x1F25, check_bits = 12;
    return version << check_bits | qr_bch_remainder(version, generator, check_bits);
}

static_assert(qr_format_word(1, 0) == 0x5412 && qr_format_word(0, 0) == 0x77C4);
static_assert(qr_version_word(7) == 0x07C94 && qr_version_word(40) == 0x28C69);

} // namespace bcfilt
