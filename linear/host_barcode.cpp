#include "linear/host_barcode.h"

#include "linear/drawing.h"
#include "linear/host_widths.h"

#include "host/number_format.h"
#include "host/output.h"
#include "host/wide_division.h"

#include "linear/linear_texts.h"
#include "request/identifiers.h"
#include "request/print_context.h"

#include <algorithm>
#include <array>
#include <span>

namespace bcfilt {
namespace {

bool is_digit(uint8_t byte) {
    return byte >= '0' && byte <= '9';
}

// The data check lets only digits through; writing nothing else also means
// that no quote and no data terminator can ever end the host's string early.
void write_quoted_digits(std::span<const uint8_t> data) {
    write_byte('"');
    for (const uint8_t byte : data)
        if (is_digit(byte)) write_byte(byte);
    write_byte('"');
}

void write_widths(const std::array<width_value, 4>& widths) {
    for (const width_value& width : widths) {
        write_text(", ");
        write_unsigned(width.value, width.places);
    }
}

// The move to an escape request's horizontal offset (decipoints), in dots and
// 20 dots short. Offsets below 24 decipoints give a move to the left, written
// with its sign.
int32_t escape_horizontal_dots(const symbol_request& request) {
    const auto dots =
        static_cast<int64_t>(quotient_wide(uint64_t{600} * request.escape.offset_x, 720)) - 20;
    return static_cast<int32_t>(std::min<int64_t>(dots, 0x7FFFFFFF));
}

// The width in units of 10^-places dots.
uint64_t scaled_width(width_value width, uint32_t places) {
    return uint64_t{width.value} * powers_of_ten[places - width.places];
}

// A horizontal move right by `width` (1/600 inch) in decipoints, which do
// not depend on the PCL unit: 1.2 decipoints a dot.
void write_cursor_advance(exact_length width) {
    drop_trailing_zeros(width.value, width.places);
    uint64_t decipoints = width.value * 12;
    uint32_t places = width.places + 1;
    drop_trailing_zeros(decipoints, places);
    while (decipoints > 0xFFFFFFFFu && places > 0) {
        decipoints = quotient_wide(decipoints + 5, 10);
        --places;
    }
    if (decipoints > 0xFFFFFFFFu) return;
    write_text(host_barcode_text::advance);
    write_unsigned(static_cast<uint32_t>(decipoints), places);
    write_byte('H');
}

} // namespace

uint8_t ean_check_digit(std::span<const uint8_t> digits) {
    uint32_t sum = 0;
    uint32_t weight = 3;
    for (size_t i = digits.size(); i-- > 0;) {
        sum += weight * static_cast<uint32_t>(digits[i] - '0');
        weight = 4 - weight;
    }
    return static_cast<uint8_t>('0' + (10 - sum % 10) % 10);
}

ean_layout ean_layout_of(uint32_t host_type) {
    namespace h = host_barcode_type;
    switch (host_type) {
    case h::upc_a: return {11, 0};
    case h::upc_a_add_on_2: return {11, 2};
    case h::upc_a_add_on_5: return {11, 5};
    case h::ean_8: return {7, 0};
    case h::ean_8_add_on_2: return {7, 2};
    case h::ean_8_add_on_5: return {7, 5};
    case h::ean_13: return {12, 0};
    case h::ean_13_add_on_2: return {12, 2};
    case h::ean_13_add_on_5: return {12, 5};
    default: return {};
    }
}

// UPC-E in 8 digits (number system, six digits, check digit): the check
// digit is that of the UPC-A number the six digits stand for.
static std::array<uint8_t, 11> upc_e_expanded(std::span<const uint8_t> digits) {
    const auto d = [&](size_t i) { return digits[i]; }; // d(1)..d(6): the six digits
    constexpr uint8_t o = '0';
    switch (d(6)) {
    case '0':
    case '1':
    case '2': return {d(0), d(1), d(2), d(6), o, o, o, o, d(3), d(4), d(5)};
    case '3': return {d(0), d(1), d(2), d(3), o, o, o, o, o, d(4), d(5)};
    case '4': return {d(0), d(1), d(2), d(3), d(4), o, o, o, o, o, d(5)};
    default: return {d(0), d(1), d(2), d(3), d(4), d(5), o, o, o, o, d(6)};
    }
}

error_code check_given_check_digit(uint32_t host_type, std::span<const uint8_t> digits) {
    if (host_type == host_barcode_type::upc_e_8_digits && digits.size() == upc_e_8_length)
        return digits.back() == ean_check_digit(upc_e_expanded(digits)) ? error_none
                                                                       : error_wrong_check_digit;
    const ean_layout layout = ean_layout_of(host_type);
    if (layout.main_digits == 0 || digits.size() != layout.main_digits + 1 + layout.add_on_digits)
        return error_none;
    const auto main = digits.first(layout.main_digits);
    return digits[layout.main_digits] == ean_check_digit(main) ? error_none
                                                               : error_wrong_check_digit;
}

uint32_t module_value(const resolved_parameters& resolved) {
    const auto& bars = resolved.bar_widths;
    const auto& spaces = resolved.space_widths;
    uint32_t places = 0;
    for (const auto* table : {&bars, &spaces})
        for (const width_value& width : *table)
            places = std::max(places, width.places);
    if (places >= powers_of_ten.size()) return 0;
    const uint64_t module = scaled_width(bars[0], places);
    if (module == 0) return 0;
    for (uint32_t k = 0; k < 4; ++k)
        if (scaled_width(bars[k], places) != (k + 1) * module ||
            scaled_width(spaces[k], places) != (k + 1) * module)
            return 0;
    const wide_quotient dots_left = divide_wide(module, powers_of_ten[places]);
    if (dots_left.remainder != 0) return 0; // the host's modules are whole dots
    const uint64_t dots = dots_left.quotient;
    return dots > 40000000 ? 0 : static_cast<uint32_t>(100 * dots + 20);
}

error_code encode_host_barcode(const symbol_request& request, symbol_work& work) {
    const resolved_parameters& resolved = work.resolved;
    const uint32_t host_type = request.row->host_type;
    const uint32_t h =
        std::clamp(resolved.bar_height_units, min_host_bar_height, max_host_bar_height);
    const std::span<const uint8_t> data = work.data;
    const bool from_escape = request.from_escape();
    // The host would refuse a wrong check digit and draw nothing.
    if (const error_code error = check_given_check_digit(host_type, data)) return error;

    write_text(host_barcode_text::push);
    write_bytes(request.printing->introducer);
    write_text(host_barcode_text::open);
    write_text(host_barcode_text::unit);
    write_symbol_marker(request);

    // The host draws from the top of the bars: up by h so that they stand on
    // the baseline, or to the escape request's place.
    if (host_type != host_barcode_type::postnet) {
        write_text(host_barcode_text::move);
        if (from_escape) {
            write_signed(escape_horizontal_dots(request), 0);
            write_text(", 0; ");
        } else {
            write_text("0, -");
            write_unsigned(h, 0);
            write_text("; ");
        }
    }

    const bool with_text =
        !from_escape && resolved.text_position >= 2 && resolved.text_position <= 5;
    write_text(host_barcode_text::barcode);
    write_unsigned(host_type, 0);
    write_text(with_text ? ", Y, " : ", N, ");
    write_quoted_digits(data);
    write_text(", ");
    write_unsigned(h, 0);
    write_text(", ");
    write_unsigned(h, 0);
    write_widths(resolved.bar_widths);
    write_widths(resolved.space_widths);
    write_text("; ");

    if (host_type != host_barcode_type::postnet && !from_escape) {
        write_text(host_barcode_text::module_value);
        write_unsigned(request.row->variant == host_with_module_value ? module_value(resolved) : 0,
                       0);
        write_byte(',');
        write_unsigned(h, 0);
        write_text("; ");
    }

    // An escape request's EAN/UPC prints its digits, the check digit with
    // them (UPC-E: the number system 0 first, the check digit of the UPC-A
    // number it stands for).
    constexpr uint32_t escape_ean = 5;
    constexpr uint32_t escape_upc_e = 6;
    const uint32_t code = request.escape.code;
    if (from_escape && request.escape.text &&
        (code == escape_ean || (code == escape_upc_e && data.size() == 6))) {
        write_text(host_barcode_text::before_line_depth);
        write_unsigned(h + 75, 0);
        write_text(host_barcode_text::before_line);
        if (code == escape_upc_e) {
            const std::array<uint8_t, upc_e_8_length - 1> system_and_six = {
                '0', data[0], data[1], data[2], data[3], data[4], data[5]};
            write_byte('0');
            write_bytes(data);
            write_byte(ean_check_digit(upc_e_expanded(system_and_six)));
        } else {
            for (const uint8_t byte : data)
                if (is_digit(byte)) write_byte(byte);
            write_byte(ean_check_digit(data));
        }
        write_text(host_barcode_text::after_line);
    }

    write_text(host_barcode_text::close);
    write_text(symbol_frame::leave);
    write_text(host_barcode_text::pop);
    // The cursor goes on past the bars, as after the symbols the plug-in
    // draws itself (an escape request keeps it where it was, as they do).
    exact_length width;
    if (!from_escape &&
        host_barcode_width(host_type, data, resolved.bar_widths, resolved.space_widths, width))
        write_cursor_advance(width);
    return error_none;
}

} // namespace bcfilt
