// Six-digit postal code with the patterns and the row/column check character
// of the Royal Mail 4-State Customer Code (RM4SCC): a start bar, 4 bars per
// digit, 4 for the check character and a stop bar.
#pragma once

#include "postal/bar_state.h"

#include <array>
#include <cstdint>
#include <span>

namespace bcfilt {

inline constexpr uint32_t rm4scc6_digits = 6;
inline constexpr uint32_t rm4scc6_bar_count = 30;

// Drawing geometry, in the unit of the drawing's opening sequence.
inline constexpr int16_t rm4scc_bar_width = 12;
inline constexpr int16_t rm4scc_bar_pitch = 25;
inline constexpr int16_t rm4scc_first_move = -737;
inline constexpr std::array<bar_shape, bar_state_count> rm4scc_bar_shapes = {{
    {120, 120}, // full
    {75, 120},  // ascender
    {75, 75},   // descender
    {30, 75},   // tracker
}};

// The check character ('0'..'9', 'A'..'Z') of characters of the RM4SCC set
// (digits and upper-case letters); 0 for a byte outside it.
uint8_t rm4scc_check_character(std::span<const uint8_t> characters);

// The 30 bars of six digits. error_data_too_short / error_data_too_long for
// another length, error_wrong_char (with the byte) for a non-digit.
postal_status rm4scc6_encode(std::span<const uint8_t> digits,
                             std::span<bar_state, rm4scc6_bar_count> bars);

} // namespace bcfilt
