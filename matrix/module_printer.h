// Module matrices (PDF417, Data Matrix, QR Code) printed as lines of text in
// a bitmap font of 2 x 2 module blocks that the output downloads to the host
// first (docs/host-language.md, "Module matrices"). Written through the
// bounded output writers; a symbol that does not fit sets output.overflowed
// and the caller removes it.
#pragma once

#include "request/error_codes.h"

#include <array>
#include <cstdint>
#include <span>

namespace bcfilt {

// What the printer needs to know of the stream around the symbol.
struct module_print_context {
    // The request came inside a host-language block: the host is in its
    // command language already, so the output neither enters nor leaves it.
    bool in_command_language = false;
    std::array<uint8_t, 3> introducer{'^', '/', '^'}; // the stream's command introducer now
    uint32_t identifier = 0;                          // the symbol's type, announced by SYM
};

// The `inverse` value that prints dark modules light and light ones dark.
inline constexpr uint32_t inverse_image = 2;
// Module sizes are 600-dpi dots up to this (larger ones are taken as it);
// the encoders refuse anything bigger before they get here.
inline constexpr uint32_t max_module_dots = 1000;
// Matrices wider or higher than this print nothing (no symbol comes near).
inline constexpr uint32_t max_matrix_side = 32767;
// The block font's number and its first character code.
inline constexpr uint32_t block_font_number = 1841;
inline constexpr uint8_t block_font_first_code = 41;

// The resolution a symbol prints at and its module size in dots of it.
struct module_print_plan {
    uint32_t dpi = 600;
    uint32_t module_width = 0;
    uint32_t module_height = 0;
};

// 600 dpi when both 600-dpi sizes are at most 100 and one of them is odd;
// otherwise 300 dpi with both sizes halved (never below 1 dot).
module_print_plan plan_module_print(uint32_t module_width, uint32_t module_height);

// Bytes of one glyph row of two modules of `module_width` dots: whole 16-bit
// words, most significant bit first.
inline constexpr uint32_t glyph_row_bytes(uint32_t module_width) {
    return (2 * module_width + 15) / 16 * 2;
}
inline constexpr uint32_t max_glyph_row_bytes = glyph_row_bytes(max_module_dots / 2);

// One row of a glyph: `module_width` dots of the left module, then as many
// of the right one, 1 = dark; the rest of `row` is 0. `row` holds
// glyph_row_bytes(module_width) bytes.
void render_glyph_row(bool left_dark, bool right_dark, uint32_t module_width,
                      std::span<uint8_t> row);

// The row encoding of one 16-bit word: bits 15-10, 9-4 and 3-0 as up to
// three characters, leading zero groups left out. Answers the count (1..3).
uint32_t encode_glyph_word(uint16_t word, std::span<uint8_t, 3> text);

// Prints `width` x `height` modules of `matrix` (row-major, top row first;
// a module is dark when its byte's low bit is 1) with modules of
// `module_width` x `module_height` dots at 600 dpi, drawn upwards from the
// cursor, which ends `width` modules to the right at the same height. With
// `inverse` = inverse_image the matrix is inverted in place first and drawn
// in a dark surround `quiet_zone` modules wide on every side (the
// symbology's smallest quiet zone), so that it reads light on dark.
// A matrix smaller than width x height, a zero side or size, or a side above
// max_matrix_side prints nothing; output that does not fit is cut off where
// the output is full (the caller's bounded output drops the symbol).
void print_module_matrix(std::span<uint8_t> matrix, uint32_t width, uint32_t height,
                         uint32_t module_width, uint32_t module_height, uint32_t inverse,
                         uint32_t quiet_zone, const module_print_context& context);

// Forgets the block font kept from the last symbol (start-up, a new arena).
void forget_block_font();

} // namespace bcfilt
