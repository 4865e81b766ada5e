#include "linear/two_of_five.h"

#include "host/arena.h"
#include "host/number_format.h"
#include "host/wide_division.h"
#include "linear/drawing.h"
#include "linear/human_text.h"
#include "linear/linear_texts.h"
#include "request/error_codes.h"
#include "request/identifiers.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>
#include <string_view>

namespace bcfilt {
namespace {

using namespace two_of_five_variant;

enum class itf_scheme { none, weights_3_1, weights_4_9 };

// The two human-readable lines of the postal ITF layouts, built per symbol.
struct postal_itf_lines {
    std::array<uint8_t, 19> first{};
    std::array<uint8_t, 20> second{};
};
postal_itf_lines postal_lines;

// Layouts of the postal text lines: '#' takes the next data digit, 'c' the
// check digit; every other character is printed as it stands.
constexpr std::string_view itf_13_layout = "#####.###.###.##  c";
constexpr std::string_view itf_11_layout = "##.###   ###.###  c";
static_assert(itf_13_layout.size() == 19 && itf_11_layout.size() == 19);
static_assert(itf_13_second_line.size() + 2 == 20);


struct digit_sums {
    uint32_t odd = 0;  // 1st, 3rd, 5th ... digit from the left
    uint32_t even = 0; // 2nd, 4th ...
};

digit_sums sum_digits(std::span<const uint8_t> digits) {
    digit_sums sums;
    for (size_t i = 0; i < digits.size(); ++i) {
        const uint32_t value = static_cast<uint8_t>(digits[i] - '0') % 10;
        (i % 2 == 0 ? sums.odd : sums.even) += value;
    }
    return sums;
}

uint8_t itf_check_digit(std::span<const uint8_t> digits, itf_scheme scheme) {
    const digit_sums sums = sum_digits(digits);
    const uint32_t weighted =
        scheme == itf_scheme::weights_4_9 ? 4 * sums.odd + 9 * sums.even : 3 * sums.odd + sums.even;
    return static_cast<uint8_t>('0' + (10 - weighted % 10) % 10);
}

// Industrial and Matrix 2 of 5: no complement.
uint8_t plain_check_digit(std::span<const uint8_t> digits) {
    const digit_sums sums = sum_digits(digits);
    return static_cast<uint8_t>('0' + (3 * sums.odd + sums.even) % 10);
}

// Fills `line` from `layout` with the data digits and the check digit.
void lay_out_text(std::span<uint8_t> line, std::string_view layout, std::span<const uint8_t> digits,
                  uint8_t check) {
    size_t next = 0;
    for (size_t i = 0; i < layout.size() && i < line.size(); ++i) {
        const char c = layout[i];
        if (c == '#')
            line[i] = next < digits.size() ? digits[next++] : '0';
        else if (c == 'c')
            line[i] = check;
        else
            line[i] = static_cast<uint8_t>(c);
    }
}

// Draws the ITF symbol of the job's digits (an even count once a check
// digit is added), which the data check left as ASCII digits.
error_code draw_itf(const symbol_request& request, symbol_work& work, itf_scheme scheme,
                    std::string_view postal_layout = {}) {
    uint8_t* const digits = work.data.data();
    const auto length = static_cast<uint32_t>(work.data.size());
    uint32_t count = length;
    uint8_t check = 0;
    if (scheme != itf_scheme::none) {
        // The check digit goes after the data; the text may show it from there.
        if (count >= symbol_data_size) return error_data_too_long;
        check = itf_check_digit({digits, count}, scheme);
        digits[count++] = check;
    }

    symbol_begin(request, work);
    draw_bar(1);
    draw_space(1);
    draw_bar(1);
    draw_space(1);
    draw_itf_pairs({digits, count});
    draw_bar(2);
    draw_space(1);
    draw_bar(1);

    if (!postal_layout.empty()) {
        lay_out_text(postal_lines.first, postal_layout, {digits, length}, check);
        work.text = {postal_lines.first.data(), static_cast<uint32_t>(postal_lines.first.size())};
    } else if (scheme != itf_scheme::none && work.resolved.text_check_digit) {
        work.text = {digits, count};
    }
    symbol_end();
    return error_none;
}

// The postal layouts need exactly their digit count.
error_code require_digit_count(const symbol_work& work, uint32_t wanted) {
    if (work.data.size() < wanted) return error_data_too_short;
    if (work.data.size() > wanted) return error_data_too_long;
    return error_none;
}

// Bars and spaces alternately, starting with a bar, by width class.
void draw_elements(std::initializer_list<uint32_t> classes) {
    bool bar = true;
    for (const uint32_t c : classes) {
        if (bar)
            draw_bar(c);
        else
            draw_space(c);
        bar = !bar;
    }
}

// The check digit is drawn after the data but not shown in the text.
error_code draw_two_of_five_industrial(const symbol_request& request, symbol_work& work,
                                       bool with_check) {
    const std::span<const uint8_t> digits = work.data;
    const std::array<uint8_t, 1> check = {plain_check_digit(digits)};
    symbol_begin(request, work);
    draw_elements({2, 1, 2, 1, 1, 1});
    draw_two_of_five_industrial_digits(digits);
    if (with_check) draw_two_of_five_industrial_digits(check);
    draw_elements({2, 1, 1, 1, 2, 1});
    symbol_end();
    return error_none;
}

error_code draw_two_of_five_matrix(const symbol_request& request, symbol_work& work,
                                   bool with_check) {
    const std::span<const uint8_t> digits = work.data;
    const std::array<uint8_t, 1> check = {plain_check_digit(digits)};
    // The guard bars are one and a half wide bars.
    const width_value wide = work.resolved.bar_widths[1];
    const uint64_t guard = (uint64_t{wide.value} * 3 + 1) / 2;
    work.resolved.bar_widths[2] = {static_cast<uint32_t>(std::min<uint64_t>(guard, 0xFFFFFFFFu)),
                                   wide.places};
    symbol_begin(request, work);
    draw_two_of_five_matrix_guard(false);
    draw_two_of_five_matrix_digits(digits);
    if (with_check) draw_two_of_five_matrix_digits(check);
    draw_two_of_five_matrix_guard(true);
    symbol_end();
    return error_none;
}

// Narrow and wide elements from the bar height V (points, as resolution
// scaled it): k = 40 % of V, narrow k + 1, wide 3k + 1.
void set_widths_from_height(symbol_work& work) {
    const job_parameter& v = work.params[param_v];
    const uint64_t scale = powers_of_ten[std::min<uint32_t>(v.places[0], 9)];
    const uint64_t height = static_cast<uint32_t>(std::max(v.values[0], 0));
    const uint64_t k = std::max<uint64_t>(quotient_wide(40 * height + 50 * scale, 100 * scale), 1);
    const auto narrow = static_cast<uint32_t>(std::min<uint64_t>(k + 1, 0xFFFFFFFFu));
    const auto wide = static_cast<uint32_t>(std::min<uint64_t>(3 * k + 1, 0xFFFFFFFFu));
    for (auto* table : {&work.resolved.bar_widths, &work.resolved.space_widths})
        *table = {width_value{narrow, 0}, width_value{wide, 0}, width_value{wide, 0},
                  width_value{wide, 0}};
}

// The postal layout of 13 digits: a second line ends with the first two,
// the routing region.
error_code draw_itf_13(const symbol_request& request, symbol_work& work) {
    if (const error_code error = require_digit_count(work, 13)) return error;
    const uint8_t* const digits = work.data.data();
    std::copy(itf_13_second_line.begin(), itf_13_second_line.end(), postal_lines.second.begin());
    postal_lines.second[18] = digits[0];
    postal_lines.second[19] = digits[1];
    second_text_line = {postal_lines.second.data(),
                        static_cast<uint32_t>(postal_lines.second.size())};
    const error_code result = draw_itf(request, work, itf_scheme::weights_4_9, itf_13_layout);
    second_text_line = {};
    return result;
}

// One byte per digit pair: the data check doubled the length, and the first
// half holds the bytes. Backwards, so no byte is overwritten before it is read.
error_code draw_itf_pairs(const symbol_request& request, symbol_work& work) {
    uint8_t* const data = work.data.data();
    const uint32_t pairs = std::min(static_cast<uint32_t>(work.data.size()), symbol_data_size) / 2;
    for (uint32_t i = pairs; i-- > 0;) {
        const uint8_t byte = data[i];
        const uint32_t value = byte >= 40 ? (byte - 40u) % 100 : 0;
        data[2 * i] = static_cast<uint8_t>('0' + value / 10);
        data[2 * i + 1] = static_cast<uint8_t>('0' + value % 10);
    }
    work.data = work.data.first(2 * pairs);
    work.text = {data, 2 * pairs};
    set_widths_from_height(work);
    work.resolved.text_position = request.row->variant == itf_pairs_middle_text ? 3 : 1;
    return draw_itf(request, work, itf_scheme::none);
}

} // namespace

error_code encode_two_of_five(const symbol_request& request, symbol_work& work) {
    const bool even = work.data.size() % 2 == 0;
    switch (request.row->variant) {
    case itf_plain:
        if (!even) return error_number_not_even;
        return draw_itf(request, work, itf_scheme::none);
    case itf_check:
        if (even) return error_number_not_odd;
        return draw_itf(request, work, itf_scheme::weights_3_1);
    case itf_13_digits: return draw_itf_13(request, work);
    case itf_11_digits:
        if (const error_code error = require_digit_count(work, 11)) return error;
        return draw_itf(request, work, itf_scheme::weights_4_9, itf_11_layout);
    case industrial: return draw_two_of_five_industrial(request, work, false);
    case industrial_check: return draw_two_of_five_industrial(request, work, true);
    case matrix: return draw_two_of_five_matrix(request, work, false);
    case matrix_check: return draw_two_of_five_matrix(request, work, true);
    default: return draw_itf_pairs(request, work);
    }
}

} // namespace bcfilt
