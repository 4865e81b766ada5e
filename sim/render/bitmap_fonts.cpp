#include "sim/render/bitmap_fonts.h"

namespace bcfilt_sim::render_detail {

namespace {

// The value of a character of the row encoding: a 6-bit group (-1 if the
// character is none), or the final 4-bit group (`final` set).
struct word_character {
    int value = -1;
    bool final = false;
};

word_character classify(uint8_t c) {
    if (c == '/') return {63, false};
    if (c >= '0' && c <= '?') return {c - '0', true};
    if (c >= '@' && c <= '~') return {c - '@', false};
    return {};
}

} // namespace

void skip_past_semicolon(byte_reader& in) {
    while (!in.at_end() && in.peek() != ';')
        in.skip(1);
    in.skip(1);
}

std::optional<std::vector<uint8_t>> read_glyph_rows(byte_reader& in, int width, int height,
                                                    std::string& problem) {
    const int words = (width + 15) / 16;
    std::vector<uint8_t> dots(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    bool stray_dots = false;
    const auto fail = [&](std::string why) {
        problem = std::move(why);
        skip_past_semicolon(in);
        return std::nullopt;
    };
    for (int row = 0; row < height; ++row) {
        for (int word_index = 0; word_index < words; ++word_index) {
            unsigned word = 0;
            int characters = 0;
            for (;;) {
                if (in.at_end()) return fail("the glyph's rows end early");
                const word_character c = classify(in.peek());
                if (c.value < 0 || (!c.final && characters == 2))
                    return fail("byte " + std::to_string(in.peek()) + " at " +
                                std::to_string(in.pos) + " is no glyph row character");
                in.skip(1);
                ++characters;
                word = word << (c.final ? 4 : 6) | static_cast<unsigned>(c.value);
                if (c.final) break;
            }
            // Left-out leading groups are 0: the word is already aligned.
            for (int bit = 0; bit < 16; ++bit) {
                if ((word >> (15 - bit) & 1u) == 0) continue;
                const int column = word_index * 16 + bit;
                if (column < width)
                    dots[static_cast<size_t>(row) * static_cast<size_t>(width) +
                         static_cast<size_t>(column)] = 1;
                else
                    stray_dots = true;
            }
        }
    }
    if (in.peek() != ';') return fail("the glyph's rows are not followed by ';'");
    in.skip(1);
    if (stray_dots) problem = "dots beyond the glyph's width (ignored)";
    return dots;
}

void draw_bitmap_glyph(page_sink& page, const bitmap_font& font, const bitmap_glyph& glyph,
                       position origin) {
    const fine dot = font.dot();
    const fine left = origin.x + glyph.left * dot;
    const fine top = origin.y - glyph.top * dot;
    for (int row = 0; row < glyph.height; ++row) {
        const uint8_t* dots = glyph.dots.data() + static_cast<size_t>(row) * glyph.width;
        for (int column = 0; column < glyph.width;) {
            if (dots[column] == 0) {
                ++column;
                continue;
            }
            const int start = column;
            while (column < glyph.width && dots[column] != 0)
                ++column;
            page.fill(left + start * dot, top + row * dot, (column - start) * dot, dot, 0);
        }
    }
}

} // namespace bcfilt_sim::render_detail
