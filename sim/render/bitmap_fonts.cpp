#include "sim/render/bitmap_fonts.h"

#include <algorithm>
#include <cmath>

namespace bcfilt_sim::render_detail {

const bitmap_font* bitmap_font_store::find(int number) const {
    const auto it = fonts_.find(number);
    return it == fonts_.end() ? nullptr : &it->second;
}

std::optional<std::string> bitmap_font_store::read_rows(byte_reader& in, int width, int height,
                                                        bitmap_glyph& glyph) {
    glyph.width = width;
    glyph.height = height;
    glyph.dots.assign(size_t(width) * size_t(height), 0);
    const int words = (width + 15) / 16;
    for (int row = 0; row < height; ++row)
        for (int word = 0; word < words; ++word) {
            uint32_t value = 0;
            int characters = 0;
            for (;;) {
                if (in.at_end()) return "glyph rows cut off";
                const uint8_t c = in.peek();
                in.skip(1);
                if (c >= '0' && c <= '?') {
                    value = value << 4 | uint32_t(c - '0');
                    break;
                }
                if (++characters > 2 || (c != '/' && (c < 64 || c > 126)))
                    return "glyph rows hold a character outside the row encoding";
                value = value << 6 | (c == '/' ? 63u : uint32_t(c - 64));
            }
            for (int bit = 0; bit < 16; ++bit) {
                const int x = word * 16 + bit;
                if (x < width && (value >> (15 - bit) & 1))
                    glyph.dots[size_t(row) * size_t(width) + size_t(x)] = 1;
            }
        }
    if (in.peek() != ';') return "glyph rows not ended by ';'";
    in.skip(1);
    return std::nullopt;
}

void bitmap_font_store::add_glyph(int number, uint8_t code, bitmap_glyph glyph) {
    const auto it = fonts_.find(number);
    if (it != fonts_.end()) it->second.glyphs[code] = std::move(glyph);
}

fine bitmap_font_store::width(const bitmap_font& font, std::string_view text) const {
    const fine dot = fine_per_inch / font.resolution;
    fine total = 0;
    for (const char c : text) {
        const auto it = font.glyphs.find(static_cast<uint8_t>(c));
        if (it != font.glyphs.end()) total += it->second.width * dot;
    }
    return total;
}

void bitmap_font_store::draw(page_sink& page, const bitmap_font& font, std::string_view text,
                             position origin) const {
    const fine dot = fine_per_inch / font.resolution;
    for (const char c : text) {
        const auto it = font.glyphs.find(static_cast<uint8_t>(c));
        if (it == font.glyphs.end()) continue;
        const bitmap_glyph& glyph = it->second;
        // Each row's runs of dark dots as one area each.
        for (int y = 0; y < glyph.height; ++y) {
            const uint8_t* row = &glyph.dots[size_t(y) * size_t(glyph.width)];
            for (int x = 0; x < glyph.width;) {
                if (!row[x]) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < glyph.width && row[end])
                    ++end;
                page.fill(origin.x + x * dot, origin.y + y * dot, (end - x) * dot, dot, 0);
                x = end;
            }
        }
        origin.x += glyph.width * dot;
    }
}

void draw_ring(page_sink& page, position centre, fine outer, fine inner) {
    const double dpi = page.dpi();
    const double per_pixel = double(fine_per_inch) / dpi;
    const double r_out = double(std::abs(outer)) / 2 / per_pixel; // in pixels
    const double r_in = double(std::abs(inner)) / 2 / per_pixel;
    const double cx = double(centre.x) / per_pixel;
    const double cy = double(centre.y) / per_pixel;
    const auto to_fine_x = [&](double pixels) {
        return static_cast<fine>(std::llround(pixels * per_pixel));
    };
    for (int64_t py = int64_t(std::floor(cy - r_out)); py <= int64_t(std::ceil(cy + r_out)); ++py) {
        const double dy = std::abs(py + 0.5 - cy);
        if (dy > r_out) continue;
        const double half_out = std::sqrt(r_out * r_out - dy * dy);
        const double half_in = dy < r_in ? std::sqrt(r_in * r_in - dy * dy) : 0;
        const fine top = static_cast<fine>(py) * fine_per_inch / page.dpi();
        const fine row = fine_per_inch / page.dpi();
        // Pixel centres with half_in < |x - cx| <= half_out.
        const fine left_outer = to_fine_x(cx - half_out);
        const fine left_inner = to_fine_x(cx - half_in);
        const fine right_inner = to_fine_x(cx + half_in);
        const fine right_outer = to_fine_x(cx + half_out);
        if (half_in <= 0) {
            page.fill(left_outer, top, right_outer - left_outer, row, 0);
        } else {
            page.fill(left_outer, top, left_inner - left_outer, row, 0);
            page.fill(right_inner, top, right_outer - right_inner, row, 0);
        }
    }
}

} // namespace bcfilt_sim::render_detail
