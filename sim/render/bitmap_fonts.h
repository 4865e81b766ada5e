// Downloaded bitmap fonts of the host command language (BFNT, GLYF, DELF;
// docs/host-language.md, "Bitmap fonts"): kept by number, their glyphs
// drawn dot for dot at the font's resolution.
#pragma once

#include "sim/render/byte_reader.h"
#include "sim/render/geometry.h"
#include "sim/render/page_sink.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bcfilt_sim::render_detail {

// Bounds of what a declaration may ask for.
inline constexpr int max_glyph_dots = 4000;
inline constexpr int max_font_number = 32767;
inline constexpr size_t max_font_name = 32;

struct bitmap_glyph {
    int width = 0;             // dots
    int height = 0;            // rows
    int left = 0;              // dots from the origin right to the first column
    int top = 0;               // dots from the origin up to the top row
    int advance = 0;           // in 1/32 dot
    std::vector<uint8_t> dots; // row-major, 1 dark
};

struct bitmap_font {
    int dpi = 600;
    std::string name;
    int cell_width = 0;
    int cell_height = 0;
    int first = 0; // character codes first .. first + count - 1
    int count = 0;
    std::map<int, bitmap_glyph> glyphs;

    fine dot() const { return fine_per_inch / dpi; }
    fine advance(const bitmap_glyph& glyph) const { return glyph.advance * dot() / 32; }
};

// A glyph's row data: `height` rows of ceil(width / 16) encoded words, then
// ';'. Answers the dots (with `problem` set to a warning if dots lie
// beyond the width), or nullopt with `problem` set; the reader then stands
// after the next ';' (or at the end).
std::optional<std::vector<uint8_t>> read_glyph_rows(byte_reader& in, int width, int height,
                                                    std::string& problem);

// Passes the stream up to and including the next ';'.
void skip_past_semicolon(byte_reader& in);

// Draws `glyph` with its origin at `origin`.
void draw_bitmap_glyph(page_sink& page, const bitmap_font& font, const bitmap_glyph& glyph,
                       position origin);

} // namespace bcfilt_sim::render_detail
