// USPS Intelligent Mail barcode (USPS-B-3200): a 20-digit tracking code and a
// routing code of 0, 5, 9 or 11 digits as 65 four-state bars.
#pragma once

#include "postal/bar_state.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace bcfilt {

inline constexpr uint32_t imail_bar_count = 65;
inline constexpr uint32_t imail_tracking_length = 20;
inline constexpr uint32_t imail_value_bytes = 13; // 102 bits, big-endian
inline constexpr uint32_t imail_codeword_count = 10;

// Drawing geometry, in 1/600 inch.
inline constexpr int16_t imail_bar_width = 15;
inline constexpr int16_t imail_bar_pitch = 29;
inline constexpr int16_t imail_first_move = -1885;       // when the symbol opens its own context
inline constexpr int16_t imail_text_offset_below = 80;   // text position 4
inline constexpr int16_t imail_text_offset_above = -120; // text position 5
inline constexpr std::array<bar_shape, bar_state_count> imail_bar_shapes = {{
    {100, 100}, // full
    {67, 100},  // ascender
    {67, 67},   // descender
    {34, 67},   // tracker
}};

// The steps of the standard's encoding, for checking against its worked example.
struct imail_values {
    std::array<uint8_t, imail_value_bytes> binary{};
    uint16_t frame_check = 0;                                // CRC-11
    std::array<uint16_t, imail_codeword_count> codewords{};  // after the frame check bit and J x 2
    std::array<uint16_t, imail_codeword_count> characters{}; // 13-bit, after the frame check XOR
};

// Checks the digits and computes the encoding steps. Errors: error_wrong_char
// (a byte that is no digit, in `byte`), error_wrong_ident (second digit above 4),
// error_wrong_routing_code (length not 20, 25, 29 or 31).
postal_status imail_compute(std::span<const uint8_t> digits, imail_values& values);

// The 65 bars of computed characters, left to right.
void imail_bars(const imail_values& values, std::span<bar_state, imail_bar_count> bars);

// Both steps.
postal_status imail_encode(std::span<const uint8_t> digits,
                           std::span<bar_state, imail_bar_count> bars);

// The human-readable line: the digits grouped 2, 3, 6, 9 (or 2, 3, 9, 6 when
// the mailer identifier starts with "9"), then the routing code as 5, 5 4 or
// 5 4 2 digits, one space between groups. Empty for a length the encoder refuses.
struct imail_text {
    static constexpr uint32_t capacity = 31 + 6;
    std::array<char, capacity> chars{};
    uint32_t length = 0;
    constexpr std::string_view view() const { return {chars.data(), length}; }
};
imail_text imail_human_text(std::span<const uint8_t> digits);

} // namespace bcfilt
