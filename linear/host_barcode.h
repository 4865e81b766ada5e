// Symbols the host draws with its own barcode command (EAN/UPC with add-ons, POSTNET and the
// digit-only host types).
#pragma once

#include "request/error_codes.h"

#include <cstdint>

namespace bcfilt {

// The host's POSTNET type: placed by the host itself, no extra-value command.
inline constexpr uint32_t postnet_host_type = 39;
// Bar heights the host accepts, in 1/600 inch.
inline constexpr uint32_t min_host_bar_height = 60;
inline constexpr uint32_t max_host_bar_height = 6600;

// Writes the host barcode command for the current job (type from the type
// table, data, height, resolved widths); answers 0. `extra_value` gives the
// value of the extra-value command that follows it.
error_code emit_host_barcode(uint32_t (*extra_value)());

// The extra value of 24634: 100 * module + 20 when the bar and space widths of
// classes 1..4 are exactly 1..4 modules of one whole number of dots; else 0.
uint32_t module_value();

error_code encode_host_barcode();
error_code encode_host_barcode_module_value();

} // namespace bcfilt
