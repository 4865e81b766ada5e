// PDF417 settings and layout: the request's parameters, the error-correction
// level, and rows and columns fitted to an aspect ratio or given.
#include "matrix/pdf417_stages.h"

#include <algorithm>
#include <cstdint>

namespace bcfilt {
namespace {

constexpr int32_t exact_flag = 1;
constexpr int32_t first_percentage = 1000;
constexpr uint32_t default_row_height = 3;
constexpr uint32_t default_module_mils = 10;
constexpr uint32_t default_ratio_height = 2;
constexpr uint32_t default_ratio_width = 3;
constexpr uint32_t fixed_point_one = 65536; // ratios in 16.16 fixed point

// Automatic levels by data codewords: up to 40 level 1, 160 level 2, 320 level 3, then 4.
constexpr std::array<uint32_t, 3> automatic_level_limits = {40, 160, 320};
// Percentage requests: level 0 below 3 check words, then one level per doubling.
constexpr uint32_t percentage_first_step = 3;

constexpr bool is_default_ratio(uint32_t height, uint32_t width) {
    return uint64_t{height} * default_ratio_width == uint64_t{width} * default_ratio_height;
}

} // namespace

uint32_t pdf417_requested_level(uint32_t codewords, const pdf417_options& options) {
    switch (options.level_rule) {
    case pdf417_level_rule::fixed: return options.level;
    case pdf417_level_rule::percentage: {
        const uint32_t wanted = (codewords * options.level + 50) / 100;
        uint32_t level = 0;
        for (uint32_t step = percentage_first_step; level < pdf_max_level && wanted >= step;
             step *= 2)
            ++level;
        return level;
    }
    case pdf417_level_rule::automatic: break;
    }
    uint32_t level = 1;
    for (const uint32_t limit : automatic_level_limits)
        if (codewords > limit) ++level;
    return level;
}

namespace {

constexpr uint32_t ceil_div(uint32_t a, uint32_t b) {
    return (a + b - 1) / b;
}

// 65536 x numerator / denominator, rounded down, in 32-bit arithmetic (no
// 64-bit division on the 32-bit controllers); at most 2^32 - 1. The
// denominator is at least 1 and below 2^31.
constexpr uint32_t fixed_point_quotient(uint32_t numerator, uint32_t denominator) {
    const uint32_t whole = numerator / denominator;
    if (whole >= fixed_point_one) return UINT32_MAX;
    uint32_t remainder = numerator % denominator;
    uint32_t fraction = 0;
    for (int bit = 0; bit < 16; ++bit) { // long division, one bit at a time
        remainder <<= 1;
        fraction <<= 1;
        if (remainder >= denominator) {
            remainder -= denominator;
            fraction |= 1;
        }
    }
    return whole << 16 | fraction;
}
static_assert(fixed_point_quotient(3, 2) == 98304);
static_assert(fixed_point_quotient(1, 3) == 21845);
static_assert(fixed_point_quotient(65536, 1) == UINT32_MAX);

// The columns whose symbol comes closest to the ratio, from the widest down.
// Widths and heights in dots stay below 2^16 (at most 17 x 30 + 69 modules of
// 60 dots; 90 rows of 600), so the symbol's ratio fits 32 bits.
error_code fit_ratio(uint32_t codewords, const pdf417_options& options, pdf417_layout& layout) {
    const uint32_t target = fixed_point_quotient(options.ratio_width, options.ratio_height);
    const uint32_t module = pdf417_module_dots(options.module_mils);
    const uint32_t row_height = module * options.row_height;
    const uint32_t extra = pdf417_extra_modules(options.form);
    bool have_candidate = false;
    uint32_t candidate_columns = 0;
    uint32_t candidate_rows = 0;
    uint32_t candidate_excess = 0;
    auto take = [&](uint32_t columns, uint32_t rows) {
        layout.columns = columns;
        layout.rows = rows;
        return error_none;
    };
    for (uint32_t columns = options.column_limit; columns >= 1; --columns) {
        const uint32_t rows = std::max(pdf417_min_rows, ceil_div(codewords, columns));
        if (rows > options.row_limit || rows > pdf417_max_rows) break;
        if (columns * rows >= pdf417_max_cells) continue;
        const uint32_t width = (pdf417_codeword_modules * columns + extra) * module;
        const uint32_t ratio = width * fixed_point_one / (row_height * rows);
        if (ratio > target) {
            if (columns == 1) return take(columns, rows);
            have_candidate = true;
            candidate_columns = columns;
            candidate_rows = rows;
            candidate_excess = ratio - target;
            continue;
        }
        // The turning point: this one or the wider candidate before it.
        const uint32_t shortfall = target - ratio;
        if (ratio == target || columns == options.column_limit || !have_candidate ||
            shortfall < candidate_excess ||
            (shortfall == candidate_excess && target < fixed_point_one))
            return take(columns, rows);
        return take(candidate_columns, candidate_rows);
    }
    if (!have_candidate) return error_wrong_data_size;
    return take(candidate_columns, candidate_rows);
}

} // namespace

error_code pdf417_resolve_parameters(const pdf417_parameters& given, pdf417_options& options) {
    options = {};
    if (given.p_given) {
        const int32_t p = given.p;
        if (p < 0 || (p > int32_t{pdf_max_level} && p < first_percentage) ||
            p > first_percentage + int32_t{pdf417_max_percentage})
            return error_invalid_p;
        options.level_rule =
            p <= int32_t{pdf_max_level} ? pdf417_level_rule::fixed : pdf417_level_rule::percentage;
        options.level = static_cast<uint16_t>(p < first_percentage ? p : p - first_percentage);
    }

    // S: row height, ratio height part, ratio width part, module width. A
    // negative size counts as not given.
    const auto& s = given.s;
    options.row_height = static_cast<uint8_t>(
        s[0] <= 0 ? default_row_height : std::min<int32_t>(s[0], pdf417_max_row_height));
    options.module_mils = static_cast<uint8_t>(
        s[3] <= 0 ? default_module_mils : std::min<int32_t>(s[3], pdf417_max_module_mils));
    const bool explicit_ratio = s[1] != 0 || s[2] != 0;
    if (explicit_ratio) {
        if (s[1] <= 0 || s[2] <= 0) return error_wrong_ratio;
        options.ratio_height = static_cast<uint32_t>(s[1]);
        options.ratio_width = static_cast<uint32_t>(s[2]);
    }

    // B: rows, columns, exact flag, form.
    const auto& b = given.b;
    if (b[2] == exact_flag) {
        if (b[0] != 0 && (b[0] < int32_t{pdf417_min_rows} || b[0] > int32_t{pdf417_max_rows}))
            return error_row_column_range;
        if (b[1] < 0 || b[1] > int32_t{pdf417_max_columns}) return error_row_column_range;
        options.exact_rows = static_cast<uint8_t>(b[0]);
        options.exact_columns = static_cast<uint8_t>(b[1]);
    } else {
        if (b[0] != 0)
            options.row_limit =
                static_cast<uint8_t>(std::clamp<int32_t>(b[0], pdf417_min_rows, pdf417_max_rows));
        if (b[1] != 0)
            options.column_limit =
                static_cast<uint8_t>(std::clamp<int32_t>(b[1], 1, pdf417_max_columns));
    }
    options.form = b[3] >= 0 && b[3] <= 3 ? static_cast<pdf417_form>(b[3]) : pdf417_form::normal;
    if (options.exact_rows != 0 && options.exact_columns != 0 &&
        uint32_t{options.exact_rows} * options.exact_columns >= pdf417_max_cells)
        return error_row_column_range;

    // The later of S and B wins where they disagree.
    const bool exact = options.exact_rows != 0 || options.exact_columns != 0;
    if ((explicit_ratio || exact) && given.s_order != 0 && given.b_order != 0) {
        if (given.b_order > given.s_order) {
            options.ratio_height = default_ratio_height;
            options.ratio_width = default_ratio_width;
        } else if (given.s_order > given.b_order &&
                   !is_default_ratio(options.ratio_height, options.ratio_width)) {
            options.exact_rows = 0;
            options.exact_columns = 0;
        }
    }
    return error_none;
}

error_code pdf417_fit(uint32_t codewords, const pdf417_options& options, pdf417_layout& layout) {
    const uint32_t rows = options.exact_rows;
    const uint32_t columns = options.exact_columns;
    if (rows != 0 && columns != 0) {
        if (rows * columns < codewords) return error_wrong_data_size;
        layout.rows = rows;
        layout.columns = columns;
    } else if (rows != 0) {
        // The limit of the other dimension is 30 (90) unless the options narrow it.
        if (rows * options.column_limit < codewords) return error_wrong_data_size;
        layout.rows = rows;
        layout.columns = ceil_div(codewords, rows);
    } else if (columns != 0) {
        if (options.row_limit * columns < codewords) return error_wrong_data_size;
        layout.rows = std::max(pdf417_min_rows, ceil_div(codewords, columns));
        layout.columns = columns;
    } else {
        return fit_ratio(codewords, options, layout);
    }
    if (layout.rows * layout.columns >= pdf417_max_cells) return error_row_column_range;
    return error_none;
}

error_code pdf417_choose_layout(uint32_t data_codewords, const pdf417_options& options,
                                pdf417_layout& layout) {
    const uint32_t n = data_codewords;
    uint32_t wanted = pdf417_requested_level(n, options);
    for (int pass = 0; pass < 2; ++pass) {
        uint32_t level = std::min(wanted, pdf_max_level);
        while (n + pdf_check_word_count(level) > pdf417_max_symbol_codewords) {
            if (level == 0) return error_target_too_long;
            --level;
        }
        for (;;) {
            const error_code fitted = pdf417_fit(n + pdf_check_word_count(level), options, layout);
            if (fitted == error_none) break;
            if (level == 0) return fitted;
            --level;
        }
        // Room left over buys more check words while a whole level's worth fits.
        uint32_t pads = layout.rows * layout.columns - n - pdf_check_word_count(level);
        while (level < pdf_max_level && pads >= pdf_check_word_count(level)) {
            pads -= pdf_check_word_count(level);
            ++level;
        }
        layout.level = level;
        layout.pads = pads;
        const uint32_t again = pdf417_requested_level(n + pads, options);
        if (pass != 0 || again <= level) break;
        wanted = again;
    }
    return error_none;
}

} // namespace bcfilt
