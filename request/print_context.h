// What drawing a symbol needs to know of the print stream around it: the
// parser fills one before every request it hands down and the request points
// to it, so the symbol layer and the encoders never read the parser's own
// state.
#pragma once

#include "request/job.h"

#include <array>
#include <cstdint>

namespace bcfilt {

// First values of P, H, V, B, S, T last given for a font slot.
using slot_font = std::array<int32_t, parameter_count>;
inline constexpr slot_font default_slot_font = {0, 0, 12, 0, 0, 0};

struct print_context {
    std::array<uint8_t, 3> introducer{'^', '/', '^'}; // opens host-language commands
    uint32_t pcl_unit = 300;                          // PCL unit of measure in effect
    uint32_t text_method = 0;                         // 0..5, chosen by ESC&t<n>P
    uint32_t text_method_number = 0;                  // the n last given
    std::array<uint8_t, 10> symbol_set{};             // the primary symbol set last selected
    uint32_t symbol_set_length = 0;
    uint8_t active_slot = 0;                        // 1 while SO is in effect
    slot_font slot_font_now = default_slot_font;    // the active slot's font fields
    slot_font slot_font_before = default_slot_font; // ... before its last selection
    // Gives the primary slot back its font after a symbol's text was printed
    // there: a PCL font selection.
    std::array<uint8_t, 96> primary_font{};
    uint32_t primary_font_length = 0;
};

} // namespace bcfilt
