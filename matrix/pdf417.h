// PDF417 (ISO/IEC 15438): data bytes to a module matrix. Text, byte and
// numeric compaction chosen by rules over runs of character classes, an
// error-correction level and a row/column layout fitted to an aspect ratio or
// given exactly, and four row forms (normal, truncated and two bare ones).
#pragma once

#include "matrix/prime_field.h"
#include "request/error_codes.h"

#include <array>
#include <cstdint>
#include <span>

namespace bcfilt {

inline constexpr uint32_t pdf417_max_data = 5000;          // bytes; more cannot fit 926 codewords
inline constexpr uint32_t pdf417_max_data_codewords = 926; // length descriptor included
inline constexpr uint32_t pdf417_max_symbol_codewords = 928;
inline constexpr uint32_t pdf417_min_rows = 3;
inline constexpr uint32_t pdf417_max_rows = 90;
inline constexpr uint32_t pdf417_max_columns = 30;
inline constexpr uint32_t pdf417_max_cells = 929; // rows x columns must stay below
inline constexpr uint32_t pdf417_codeword_modules = 17;
// The largest matrix: rows x (17 x columns + 69) with rows <= 90 and rows x columns <= 928.
inline constexpr uint32_t pdf417_matrix_size = 22003;
inline constexpr uint32_t pdf417_max_percentage = 400;
inline constexpr uint32_t pdf417_max_module_mils = 100;
inline constexpr uint32_t pdf417_max_row_height = 10; // in module widths
inline constexpr uint32_t pdf417_max_ratio_part = 0x7FFFFFFF;
// The ECI numbers PDF417's three ECI codewords can carry.
inline constexpr uint32_t pdf417_highest_eci = 811799;

enum class pdf417_form : uint8_t {
    normal = 0,     // start, left indicator, data, right indicator, stop
    truncated = 1,  // start, left indicator, data, closing bar
    bare = 2,       // data, closing bar
    start_only = 3, // start, data, closing bar
};

// Modules a row has besides its data codewords.
constexpr uint32_t pdf417_extra_modules(pdf417_form form) {
    switch (form) {
    case pdf417_form::truncated: return 35;
    case pdf417_form::bare: return 1;
    case pdf417_form::start_only: return 18;
    case pdf417_form::normal: break;
    }
    return 69;
}

enum class pdf417_level_rule : uint8_t {
    automatic,  // by the number of data codewords
    fixed,      // `level`
    percentage, // `level` percent of the data codewords as check words, at least
};

// The symbol's settings, as pdf417_resolve_parameters() makes them from the
// request. pdf417_encode() refuses values outside the ranges noted.
struct pdf417_options {
    pdf417_level_rule level_rule = pdf417_level_rule::automatic;
    uint16_t level = 0; // fixed: 0..8; percentage: 0..400
    // Aspect ratio height : width of the whole symbol, both parts 1..2^31-1.
    uint32_t ratio_height = 2;
    uint32_t ratio_width = 3;
    uint8_t exact_rows = 0;    // 3..90; 0: chosen
    uint8_t exact_columns = 0; // 1..30; 0: chosen
    // The most rows and columns a chosen layout may have (with exact columns, rows too).
    uint8_t row_limit = pdf417_max_rows;       // 3..90
    uint8_t column_limit = pdf417_max_columns; // 1..30
    pdf417_form form = pdf417_form::normal;
    uint8_t module_mils = 10; // module width in 1/1000 inch, 1..100
    uint8_t row_height = 3;   // row height in module widths, 1..10
    // An ECI before the data: 0..pdf417_highest_eci.
    bool eci_given = false;
    uint32_t eci = 0;
};

// The request's P, S and B parameters as given.
struct pdf417_parameters {
    bool p_given = false;
    int32_t p = 0; // 0..8 a fixed level, 1000..1400 a percentage (1000 + p)
    // Row height in module widths, aspect ratio height part, width part, module width in mils.
    std::array<int32_t, 4> s{};
    // Rows, columns, 1 when those are exact (else they are limits), row form.
    std::array<int32_t, 4> b{};
    // The position of S and B among the parameters given (from 1; 0 = not given).
    uint32_t s_order = 0;
    uint32_t b_order = 0;
};

// The request's parameters as options: P outside 0..8 and 1000..1400 gives
// error_invalid_p; a ratio with exactly one part 0, or a negative part, gives
// error_wrong_ratio; exact rows outside 3..90, exact columns outside 1..30 or
// exact rows x columns of 929 and more give error_row_column_range. When the
// request sets a ratio or exact rows or columns, the later of S and B decides:
// B after S returns the ratio to 2:3; S after B with a ratio other than 2:3
// drops the exact rows and columns. Pure: reads nothing else.
error_code pdf417_resolve_parameters(const pdf417_parameters& given, pdf417_options& options);

// Working memory of one symbol (a view of the shared symbol workspace).
struct pdf417_workspace {
    // Runs of equal character classes: class, length, first byte.
    std::array<uint8_t, pdf417_max_data> run_class;
    std::array<uint16_t, pdf417_max_data> run_length;
    std::array<uint16_t, pdf417_max_data> run_start;
    // Length descriptor, data, pads and check words in the order the symbol carries them.
    std::array<uint16_t, pdf417_max_symbol_codewords> codewords;
    std::array<uint32_t, pdf_max_check_words> check;
    std::array<uint8_t, pdf417_matrix_size> matrix;
};
static_assert(sizeof(pdf417_workspace) <= 169160);
static_assert(alignof(pdf417_workspace) <= 4);

struct pdf417_symbol {
    std::span<const uint8_t> modules;    // width x height, 1 dark, top row first
    uint32_t width = 0;                  // modules
    uint32_t height = 0;                 // rows
    uint32_t module_width = 0;           // dots at 600 dpi
    uint32_t row_height = 0;             // dots at 600 dpi
    uint32_t columns = 0;                // data codewords per row
    uint32_t level = 0;                  // error-correction level 0..8
    std::span<const uint16_t> codewords; // all of them, length descriptor first
};

// Encodes `data` (bytes as they are to be carried) into work.matrix and
// describes the result in `symbol` (left empty on failure). Errors:
// error_invalid_p, error_wrong_ratio, error_row_column_range, error_invalid_s
// for options out of range; error_target_too_long for more than 926 data
// codewords (or more than 5000 bytes); error_wrong_data_size when the data does
// not fit the given rows or columns, or no layout suits the ratio and limits;
// error_row_column_range for a layout of 929 cells or more; error_invalid_e for
// an ECI above pdf417_highest_eci.
error_code pdf417_encode(std::span<const uint8_t> data, const pdf417_options& options,
                         pdf417_workspace& work, pdf417_symbol& symbol);

} // namespace bcfilt
