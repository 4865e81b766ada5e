// Symbols the host draws with its own barcode command (EAN/UPC with add-ons, POSTNET and the
// digit-only host types).
#pragma once

#include "request/error_codes.h"
#include "request/request.h"

#include <cstdint>
#include <span>

namespace bcfilt {

// Bar heights the host accepts, in 1/600 inch.
inline constexpr uint32_t min_host_bar_height = 60;
inline constexpr uint32_t max_host_bar_height = 6600;

// The forms the type table's rows ask for (type_entry::variant): the extra
// value after the barcode command is 0, or the module value.
inline constexpr uint8_t host_without_module_value = 0;
inline constexpr uint8_t host_with_module_value = 1;

// The extra value of EAN-13 with module value: 100 * module + 20 when the
// bar and space widths of classes 1..4 are exactly 1..4 modules of one whole
// number of dots; else 0.
uint32_t module_value(const resolved_parameters& resolved);

// The EAN/UPC check digit of `digits` (without it): weights 3 and 1
// alternating from the right.
uint8_t ean_check_digit(std::span<const uint8_t> digits);

// The EAN/UPC symbols' main part as the host counts it: its digits without
// the check digit, and the add-on's digits (none for other host types).
struct ean_layout {
    uint32_t main_digits = 0;
    uint32_t add_on_digits = 0;
};
ean_layout ean_layout_of(uint32_t host_type);

inline constexpr size_t upc_e_8_length = 8;

// error_wrong_check_digit when EAN/UPC data carries its check digit and it
// is not the right one (UPC-E in 8 digits always carries it).
error_code check_given_check_digit(uint32_t host_type, std::span<const uint8_t> digits);

// Writes the host barcode command for the request (the row's host type, the
// data, height, resolved widths); refuses a wrong given check digit.
error_code encode_host_barcode(const symbol_request& request, symbol_work& work);

} // namespace bcfilt
