// Data Matrix ECC 200 (ISO/IEC 16022): ASCII encodation with digit pairs
// or, asked for, every encodation mixed for the fewest codewords; optional
// Structured Append, FNC1 (GS1) and ECI headers; the smallest symbol size of
// a range, Reed-Solomon error correction and the standard module placement.
// The core answers a module matrix; printing it is the caller's.
#pragma once

#include "matrix/data_matrix_encodation.h"
#include "matrix/reed_solomon.h"
#include "request/error_codes.h"

#include <array>
#include <cstdint>
#include <span>

namespace bcfilt {

// Sizes are numbered 1..30: the 24 squares from 10 x 10 to 144 x 144, then
// the 6 rectangles 8 x 18 .. 16 x 48.
inline constexpr uint32_t data_matrix_size_count = 30;
inline constexpr uint32_t data_matrix_square_count = 24;
inline constexpr uint32_t data_matrix_max_data_bytes = 3116;
inline constexpr uint32_t data_matrix_max_codewords = 1558; // 144 x 144
inline constexpr uint32_t data_matrix_max_side = 144;
inline constexpr uint32_t data_matrix_max_check_codewords = 620;
inline constexpr uint32_t data_matrix_max_check_per_block = 68;
inline constexpr uint32_t data_matrix_max_mapping_modules = 132 * 132;
// The smallest quiet zone ISO/IEC 16022 asks around a symbol, in modules on
// every side (zint's output takes the same): an inverted symbol is printed
// in a dark surround this wide.
inline constexpr uint32_t data_matrix_quiet_zone = 1;
inline constexpr uint32_t data_matrix_highest_eci = 999999;

// One row of ISO/IEC 16022's table of ECC 200 symbol attributes.
struct data_matrix_size {
    uint8_t rows = 0;
    uint8_t columns = 0;
    uint8_t regions_vertical = 0;
    uint8_t regions_horizontal = 0;
    uint8_t check_per_block = 0; // error-correction codewords of each block
    uint8_t blocks = 0;
    uint16_t data_capacity = 0; // data codewords of the symbol
};

// The attributes of size 1..30; an all-zero entry for any other number.
data_matrix_size data_matrix_size_attributes(uint32_t size_number);

struct data_matrix_options {
    uint32_t size_min = 0; // smallest size number allowed; 0 = 1
    uint32_t size_max = 0; // largest size number allowed; 0 = 30
    // The matrix-code size override: squares 1..24 whatever the range says.
    bool auto_size_override = false;
    // Structured Append: symbol `position` of `count` (2..16) of the file
    // identified by `file_id_1`, `file_id_2` (low 16 bits used, 1..254 each).
    // A count of 0 or 1 writes no header; not read when not enabled.
    bool structured_append = false;
    int32_t position = 0;
    int32_t count = 0;
    int32_t file_id_1 = 0;
    int32_t file_id_2 = 0;
    // C40, Text, X12, EDIFACT and Base256 beside ASCII, mixed for the
    // fewest codewords in the smallest size of the range.
    bool all_encodations = false;
    // GS1: FNC1 first (after a Structured Append header), and every byte
    // 0x81 of the data an FNC1.
    bool gs1 = false;
    // An ECI (0..999999) before the data, after those headers.
    bool eci_given = false;
    uint32_t eci = 0;
};

// Working memory, sized for the 144 x 144 symbol.
struct data_matrix_workspace {
    // Header, encoded data and pads. The encoder stops as soon as it is past
    // the codeword limit, at most two codewords beyond it (an Upper Shift pair).
    std::array<uint8_t, data_matrix_max_codewords + 2> data_codewords;
    std::array<uint8_t, data_matrix_max_check_codewords> check_codewords; // block after block
    // Data and check codewords interleaved as placed; first the data of one
    // block at a time while the check codewords are computed.
    std::array<uint8_t, data_matrix_max_codewords + data_matrix_max_check_codewords> stream;
    // Products of the generator with every byte value, for the division.
    std::array<uint8_t, 256 * data_matrix_max_check_per_block> products;
    union {
        // The mapping matrix: the codeword bits as placed, row-major, before
        // the finder and clock patterns frame its regions.
        std::array<uint8_t, data_matrix_max_mapping_modules> mapping;
        // Before that, while the codewords are chosen: the search for them.
        data_matrix_search_workspace search;
    };
    // The symbol: one byte per module, 1 dark, row-major, top row first.
    std::array<uint8_t, data_matrix_max_side * data_matrix_max_side> symbol;
};
static_assert(sizeof(data_matrix_workspace) <= 169160);
static_assert(sizeof(data_matrix_search_workspace) <= data_matrix_max_mapping_modules);
static_assert(alignof(data_matrix_workspace) <= 4);

struct data_matrix_result {
    error_code error = error_none;
    uint32_t size_number = 0;         // 1..30
    uint32_t encoded_length = 0;      // codewords before the pads, header included
    uint32_t width = 0;               // columns
    uint32_t height = 0;              // rows
    std::span<const uint8_t> modules; // in the workspace's symbol area
};

// Errors: error_target_too_long_matrix (more than 3,116 data bytes or more
// than 1,558 codewords), error_wrong_data_size (no size of the range holds
// the data, or a size number above 30), error_structured_append (count
// outside 0..16, position outside 1..count), error_wrong_file_id,
// error_invalid_e (an ECI above 999,999), error_reed_solomon (passed on from
// the field).
data_matrix_result encode_data_matrix(std::span<const uint8_t> data,
                                      const data_matrix_options& options,
                                      data_matrix_workspace& workspace, binary_field& field);

struct data_matrix_range {
    error_code error = error_none; // error_invalid_h for a bad range
    uint32_t size_min = 0;
    uint32_t size_max = 0;
};

// The size range of a Data Matrix barcode request from its two size
// parameters: both 0 or the size override on gives the squares 1..24;
// otherwise a minimum of 0 means 1 and a maximum of 0 the minimum, and a
// number outside 0..30 or a maximum below the minimum is refused.
data_matrix_range data_matrix_size_range(int32_t size_min, int32_t size_max,
                                         bool auto_size_override);

} // namespace bcfilt
