// Drawing a linear symbol in PCL: an opening sequence, one filled rectangle
// per bar with relative moves for the spaces, and a closing sequence that
// prints the human-readable text and restores the host's state.
//
// An encoder calls symbol_begin() with its request and work, then
// draw_bar()/draw_space() strictly alternately starting with a bar (directly
// or through the walkers), then symbol_end(). The bars take their widths and
// height from the work's resolved options, as the encoder left them at
// symbol_begin(). Encoders report errors before symbol_begin().
#pragma once

#include "request/request.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace bcfilt {

// An exact length in 1/600 inch: value / 10^places.
struct exact_length {
    uint64_t value = 0;
    uint32_t places = 0;
    void add(width_value width);
    // Rounded to whole 1/600 inch.
    int32_t whole() const;
};

// The symbol being drawn, from symbol_begin() to symbol_end().
struct symbol_drawing {
    const symbol_request* request = nullptr;
    symbol_work* work = nullptr;
    exact_length width;     // all bars and spaces so far
    uint32_t bar_count = 0; // bars recorded in the edge lists
    width_value last_bar;   // the most recent bar (a space move includes it)
    bool method_switched = false;
};

extern symbol_drawing drawing;

// `leading_gaps`: spaces before a gapped Code 39 symbol, moved over first.
void symbol_begin(const symbol_request& request, symbol_work& work, uint32_t leading_gaps = 0);
// "SYM <identifier>;": tells the host a symbol of this type begins here.
void write_symbol_marker(const symbol_request& request);
// Bar and space of width class 1..4; answer the width drawn.
width_value draw_bar(uint32_t width_class);
width_value draw_space(uint32_t width_class);
void symbol_end();

// The symbol width so far, in whole 1/600 inch.
int32_t symbol_width();
// Starts and ends of the first recorded bars, in whole 1/600 inch.
std::span<const int32_t> bar_starts();
std::span<const int32_t> bar_ends();

// Walkers over pattern tables (width classes 1..4).
// Code 128 and Code 93: each value has six elements, bar space bar space bar
// space, packed two bits each: element k's class - 1 in bits 2k and 2k + 1.
constexpr uint16_t pack_six_elements(std::string_view classes) {
    uint16_t packed = 0;
    for (uint32_t k = 0; k < 6; ++k)
        packed = static_cast<uint16_t>(packed | (classes[k] - '1') << (2 * k));
    return packed;
}
void draw_pattern_string(std::span<const uint8_t> values, std::span<const uint16_t> table);
// Code 39 and Codabar: `count` elements of two widths, bar space bar ...;
// element k is wide (class 2) where bit k of `wide` is set, narrow (1) else.
void draw_two_width_elements(uint32_t wide, uint32_t count);
// 2 of 5: the digit patterns, five elements each (1 narrow, 2 wide).
inline constexpr std::array<std::array<uint8_t, 5>, 10> two_of_five_patterns = {{
    {1, 1, 2, 2, 1}, {2, 1, 1, 1, 2}, {1, 2, 1, 1, 2}, {2, 2, 1, 1, 1}, {1, 1, 2, 1, 2},
    {2, 1, 2, 1, 1}, {1, 2, 2, 1, 1}, {1, 1, 1, 2, 2}, {2, 1, 1, 2, 1}, {1, 2, 1, 2, 1},
}};
void draw_itf_pairs(std::span<const uint8_t> digits);
void draw_two_of_five_industrial_digits(std::span<const uint8_t> digits);
void draw_two_of_five_matrix_digits(std::span<const uint8_t> digits);
void draw_two_of_five_matrix_guard(bool is_stop);
void draw_code93_guard();

} // namespace bcfilt
