// The host language's downloadable bitmap fonts (FDEF, GDEF, DELF) and
// filled rings (RING), as the simulated printer draws them.
#pragma once

#include "sim/render/byte_reader.h"
#include "sim/render/geometry.h"
#include "sim/render/page_sink.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bcfilt_sim::render_detail {

struct bitmap_glyph {
    int width = 0;             // dots
    int height = 0;            // dots
    std::vector<uint8_t> dots; // row-major, 1 dark
};

struct bitmap_font {
    int resolution = 600; // dots per inch
    std::map<uint8_t, bitmap_glyph> glyphs;
};

class bitmap_font_store {
  public:
    // FDEF: a new, empty font (replacing one of the same number).
    void define(int number, int resolution) { fonts_[number] = bitmap_font{resolution, {}}; }
    void remove(int number) { fonts_.erase(number); }
    const bitmap_font* find(int number) const;

    // GDEF's rows: `height` rows of ceil(width / 16) 16-bit words, each word
    // one to three characters (bits 15-10 and 9-4 as 64 + value, 63 as '/',
    // left out while zero from the left; bits 3-0 as 48 + value), then ';'.
    // Reads them from `in` even when the font is unknown (answers nullopt,
    // the glyph is dropped) and answers an error text for malformed rows.
    static std::optional<std::string> read_rows(byte_reader& in, int width, int height,
                                                bitmap_glyph& glyph);
    void add_glyph(int number, uint8_t code, bitmap_glyph glyph);

    // The advance of `text` (each glyph's width; a character without a
    // glyph advances by nothing).
    fine width(const bitmap_font& font, std::string_view text) const;
    // Each glyph's top left corner at `origin`, moving right by its width.
    void draw(page_sink& page, const bitmap_font& font, std::string_view text,
              position origin) const;

  private:
    std::map<int, bitmap_font> fonts_;
};

// A dark ring centred on `centre`: device pixels whose centres lie within
// `outer` / 2 and beyond `inner` / 2 of it (diameters; inner 0: a disc).
void draw_ring(page_sink& page, position centre, fine outer, fine inner);

} // namespace bcfilt_sim::render_detail
