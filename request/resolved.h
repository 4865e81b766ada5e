// A request's parameters resolved for drawing: widths, heights, text
// options and the options of the two-dimensional codes, and the text printed
// under the symbol.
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
    uint32_t host_type = 0; // the host's own barcode type, for host-drawn symbols
    // Two-dimensional options carried by the font's fields.
    uint32_t matrix_option = 0;
    uint32_t matrix_size_min = 0;
    uint32_t matrix_size_max = 0;
    int32_t matrix_mask = 0;
    uint32_t matrix_module_option = 0;
    uint32_t matrix_module_size = 0;
    uint32_t matrix_s_option = 0;
};

extern resolved_parameters resolved;

// Resolved values that one symbol changes for itself only (the compatibility
// fonts' own widths and heights): restored when the scope ends, so the
// font's later data starts from the same values.
class resolved_scope {
  public:
    resolved_scope() : saved_(resolved) {}
    ~resolved_scope() { resolved = saved_; }
    resolved_scope(const resolved_scope&) = delete;
    resolved_scope& operator=(const resolved_scope&) = delete;

  private:
    resolved_parameters saved_;
};

// The human-readable text of the symbol being drawn: starts as the checked
// data; encoders change it (check digits, stars, reformatting).
struct symbol_text {
    uint8_t* data = nullptr;
    uint32_t length = 0;
};
extern symbol_text human_text;

} // namespace bcfilt
