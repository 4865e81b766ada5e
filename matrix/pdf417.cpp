// PDF417: the encoder's stages in order, then the rows of modules.
#include "matrix/pdf417.h"

#include "matrix/pdf417_patterns.h"
#include "matrix/pdf417_stages.h"

#include <algorithm>

namespace bcfilt {
namespace {

constexpr uint16_t pad_codeword = 900;
constexpr uint32_t indicator_base = 30; // row indicators count row groups of three in 30s
constexpr uint32_t clusters = 3;

constexpr std::array<uint8_t, 17> start_pattern = {1, 1, 1, 1, 1, 1, 1, 1, 0,
                                                   1, 0, 1, 0, 1, 0, 0, 0};
// The stop pattern without its last module, the bar that every form ends with.
constexpr std::array<uint8_t, 17> stop_pattern = {1, 1, 1, 1, 1, 1, 1, 0, 1,
                                                  0, 0, 0, 1, 0, 1, 0, 0};

// The four modules of each 4-bit value, most significant bit first.
constexpr auto nibble_modules = [] {
    std::array<std::array<uint8_t, 4>, 16> table{};
    for (uint32_t v = 0; v < table.size(); ++v)
        for (uint32_t bit = 0; bit < 4; ++bit)
            table[v][bit] = static_cast<uint8_t>(v >> (3 - bit) & 1);
    return table;
}();

error_code check_options(const pdf417_options& options) {
    if (options.level_rule == pdf417_level_rule::fixed && options.level > pdf_max_level)
        return error_invalid_p;
    if (options.level_rule == pdf417_level_rule::percentage &&
        options.level > pdf417_max_percentage)
        return error_invalid_p;
    if (options.ratio_height == 0 || options.ratio_width == 0 ||
        options.ratio_height > pdf417_max_ratio_part || options.ratio_width > pdf417_max_ratio_part)
        return error_wrong_ratio;
    if (options.module_mils == 0 || options.module_mils > pdf417_max_module_mils ||
        options.row_height == 0 || options.row_height > pdf417_max_row_height)
        return error_invalid_s;
    const uint32_t rows = options.exact_rows;
    const uint32_t columns = options.exact_columns;
    if ((rows != 0 && (rows < pdf417_min_rows || rows > pdf417_max_rows)) ||
        columns > pdf417_max_columns || rows * columns >= pdf417_max_cells ||
        options.row_limit < pdf417_min_rows || options.row_limit > pdf417_max_rows ||
        options.column_limit == 0 || options.column_limit > pdf417_max_columns)
        return error_row_column_range;
    return error_none;
}

// The length descriptor, pads and check words around the data codewords.
// Returns the total count.
uint32_t finish_codewords(pdf417_workspace& work, uint32_t data_codewords,
                          const pdf417_layout& layout) {
    auto& words = work.codewords;
    const uint32_t counted = data_codewords + layout.pads;
    words[0] = static_cast<uint16_t>(counted);
    std::fill_n(words.begin() + data_codewords, layout.pads, pad_codeword);
    const uint32_t checks = pdf_check_word_count(layout.level);
    pdf_ec_compute(std::span<const uint16_t>(words).first(counted), layout.level, work.check);
    for (uint32_t i = 0; i < checks; ++i)
        words[counted + i] = static_cast<uint16_t>(work.check[checks - 1 - i]);
    return counted + checks;
}

// Writes one row's modules left to right.
struct row_writer {
    std::span<uint8_t> row;
    size_t at = 0;

    void put(std::span<const uint8_t> modules) {
        std::copy(modules.begin(), modules.end(), row.begin() + at);
        at += modules.size();
    }
    // The 17 modules of `codeword` in `cluster` (0..2 for clusters 0, 3 and 6).
    void put_codeword(uint32_t cluster, uint32_t codeword) {
        const uint16_t pattern = pdf417_patterns[cluster * pdf417_codeword_values + codeword];
        for (int shift = 12; shift >= 0; shift -= 4)
            put(nibble_modules[pattern >> shift & 0xF]);
        row[at++] = 0;
    }
};

void draw_rows(pdf417_workspace& work, const pdf417_layout& layout, pdf417_form form,
               uint32_t width) {
    const uint32_t rows = layout.rows;
    const uint32_t columns = layout.columns;
    // The three facts the row indicators carry, in the order cluster 0 shows them.
    const std::array<uint32_t, clusters> facts = {(rows - 1) / 3, layout.level * 3 + (rows - 1) % 3,
                                                  columns - 1};
    const bool has_start = form != pdf417_form::bare;
    const bool has_left = form == pdf417_form::normal || form == pdf417_form::truncated;
    const bool has_right = form == pdf417_form::normal;
    for (uint32_t row = 0; row < rows; ++row) {
        const uint32_t cluster = row % clusters;
        const uint32_t group = indicator_base * (row / clusters);
        row_writer out{std::span<uint8_t>(work.matrix).subspan(row * width, width)};
        if (has_start) out.put(start_pattern);
        if (has_left) out.put_codeword(cluster, group + facts[cluster]);
        for (const uint16_t codeword :
             std::span<const uint16_t>(work.codewords).subspan(row * columns, columns))
            out.put_codeword(cluster, codeword);
        if (has_right) {
            out.put_codeword(cluster, group + facts[(cluster + 2) % clusters]);
            out.put(stop_pattern);
        }
        out.row[out.at] = 1;
    }
}

// An ECI as ISO/IEC 15438 writes it: 927 and the number below 900, 926 and
// two codewords below 810900, 925 and one above. Answers the codeword count.
uint32_t eci_codewords(uint32_t eci, std::array<uint16_t, 3>& words) {
    constexpr uint32_t one_word = 900, two_words = 810900;
    if (eci < one_word) {
        words = {927, static_cast<uint16_t>(eci), 0};
        return 2;
    }
    if (eci < two_words) {
        words = {926, static_cast<uint16_t>(eci / one_word - 1), static_cast<uint16_t>(eci % one_word)};
        return 3;
    }
    words = {925, static_cast<uint16_t>(eci - two_words), 0};
    return 2;
}

} // namespace

error_code pdf417_encode(std::span<const uint8_t> data, const pdf417_options& options,
                         pdf417_workspace& work, pdf417_symbol& symbol) {
    symbol = {};
    if (const error_code invalid = check_options(options); invalid != error_none) return invalid;
    if (data.size() > pdf417_max_data) return error_target_too_long;

    if (options.eci_given && options.eci > pdf417_highest_eci) return error_invalid_e;
    std::array<uint16_t, 3> eci{};
    const uint32_t eci_count = options.eci_given ? eci_codewords(options.eci, eci) : 0;

    const uint32_t run_count = pdf417_build_runs(data, work);
    uint32_t data_codewords = 0;
    if (const error_code e = pdf417_compact(data, run_count, work, data_codewords,
                                            std::span(eci).first(eci_count));
        e != error_none)
        return e;
    pdf417_layout layout;
    if (const error_code e = pdf417_choose_layout(data_codewords, options, layout); e != error_none)
        return e;

    const uint32_t total = finish_codewords(work, data_codewords, layout);
    const pdf417_form form =
        options.form > pdf417_form::start_only ? pdf417_form::normal : options.form;
    const uint32_t width = pdf417_codeword_modules * layout.columns + pdf417_extra_modules(form);
    // Within the limits the largest matrix is 90 x 239 modules; the check keeps it so.
    if (total > work.codewords.size() || width * layout.rows > work.matrix.size())
        return error_row_column_range;
    draw_rows(work, layout, form, width);

    symbol.modules = std::span<const uint8_t>(work.matrix).first(width * layout.rows);
    symbol.width = width;
    symbol.height = layout.rows;
    symbol.module_width = pdf417_module_dots(options.module_mils);
    symbol.row_height = symbol.module_width * options.row_height;
    symbol.columns = layout.columns;
    symbol.level = layout.level;
    symbol.codewords = std::span<const uint16_t>(work.codewords).first(total);
    return error_none;
}

} // namespace bcfilt
