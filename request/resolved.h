// A request's parameters resolved for drawing: widths, heights, text options
// and the options of the two-dimensional codes, in the form the encoders'
// cores take them; and the text printed under the symbol.
#pragma once

#include <array>
#include <cstdint>

namespace bcfilt {

// A width in 1/600 inch: value / 10^places.
struct width_value {
    uint32_t value = 0;
    uint32_t places = 0;
};

struct resolved_parameters {
    std::array<width_value, 4> bar_widths{}; // classes 1..4
    std::array<width_value, 4> space_widths{};
    int32_t bar_height_dp = 0;     // decipoints
    int32_t bar_rise_dp = 0;       // from the baseline to the top of the bars
    uint32_t bar_height_units = 0; // 1/600 inch
    uint32_t text_position = 1;    // 1 none, 2 inside at the foot, 3 on the foot, 4 below, 5 above
    bool show_stars = false;
    bool text_check_digit = false;
    uint32_t text_font = 0;  // 0..5
    uint32_t text_style = 0; // 0..4
    bool fixed_pitch = true;
    bool compat_mode = false; // an older font's rules (the request's, or its type's)
    // Two-dimensional options.
    uint32_t qr_level = 0; // error correction 1 L .. 4 H
    uint32_t matrix_size_min = 0;
    uint32_t matrix_size_max = 0;
    int32_t qr_mask = 0;               // 0 automatic, else mask + 1
    uint32_t matrix_module_option = 0; // 2 inverted
    uint32_t matrix_module_size = 0;   // 1/600 inch
    uint32_t qr_mode = 0;              // QR Code's encoding mode (3: bytes)
};

// The human-readable text of the symbol being drawn: starts as the checked
// data; encoders change it (check digits, stars, reformatting).
struct symbol_text {
    uint8_t* data = nullptr;
    uint32_t length = 0;
};

} // namespace bcfilt
