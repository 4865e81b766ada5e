// How wide the host draws its own barcodes (EAN/UPC with add-ons, POSTNET,
// MSI and Code 11): the plug-in moves the cursor past them as it does past
// the symbols it draws itself.
#pragma once

#include "linear/drawing.h"

#include <cstdint>
#include <span>

namespace bcfilt {

// The width of the bars (and add-on) the host draws for `host_type` and the
// digits it is given, with the bar and space widths of width classes 1..4;
// false for a type or data the host would not draw.
bool host_barcode_width(uint32_t host_type, std::span<const uint8_t> digits,
                        const std::array<width_value, 4>& bars,
                        const std::array<width_value, 4>& spaces, exact_length& width);

} // namespace bcfilt
