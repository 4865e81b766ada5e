#include "sim/render/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace bcfilt_sim::render_detail {

namespace {

const char* face_file(font_family family, bool italic) {
    switch (family) {
    case font_family::sans_mono:
        return italic ? "DejaVuSansMono-Oblique.ttf" : "DejaVuSansMono.ttf";
    case font_family::sans: return italic ? "DejaVuSans-Oblique.ttf" : "DejaVuSans.ttf";
    case font_family::sans_condensed:
        return italic ? "DejaVuSansCondensed-Oblique.ttf" : "DejaVuSansCondensed.ttf";
    case font_family::serif: return italic ? "DejaVuSerif-Italic.ttf" : "DejaVuSerif.ttf";
    }
    return "DejaVuSansMono.ttf";
}

bool printable(char32_t code) {
    return code >= 32 && !(code >= 0x7F && code <= 0x9F);
}

FT_Fixed to_16_16(double value) {
    return static_cast<FT_Fixed>(std::lround(value * 65536.0));
}

struct glyph_key {
    font_family family;
    bool italic;
    bool bold;
    double size_points;
    double x_scale;
    int quarter_turns; // anticlockwise on the sheet
    FT_UInt index;

    auto operator<=>(const glyph_key&) const = default;
};

struct glyph_bitmap {
    int left = 0; // from the origin to the bitmap's left column
    int top = 0;  // from the baseline up to the bitmap's top row
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage;
};

} // namespace

struct font_library::impl {
    std::filesystem::path directory;
    int dpi;
    FT_Library library = nullptr;
    std::array<FT_Face, 8> faces{};
    std::map<glyph_key, glyph_bitmap> glyphs;

    FT_Face face(font_family family, bool italic) {
        FT_Face& slot = faces[static_cast<size_t>(family) * 2 + (italic ? 1 : 0)];
        if (!slot) {
            const std::filesystem::path file = directory / face_file(family, italic);
            if (FT_New_Face(library, file.c_str(), 0, &slot) != 0) {
                slot = nullptr;
                throw std::runtime_error("cannot load font " + file.string());
            }
        }
        return slot;
    }

    // The glyph for `code`, or 0 when nothing is to be printed.
    FT_UInt glyph_index(FT_Face face, char32_t code) {
        return printable(code) ? FT_Get_Char_Index(face, code) : 0;
    }

    const glyph_bitmap& render(FT_Face face, const glyph_key& key);
};

const glyph_bitmap& font_library::impl::render(FT_Face face, const glyph_key& key) {
    if (const auto known = glyphs.find(key); known != glyphs.end()) return known->second;
    glyph_bitmap& glyph = glyphs[key];

    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(key.size_points * 64)),
                     static_cast<FT_UInt>(dpi), static_cast<FT_UInt>(dpi));
    // Condensed by x_scale, then turned (FreeType's y runs up).
    const FT_Fixed scale = to_16_16(key.x_scale), one = to_16_16(1);
    FT_Matrix matrix;
    switch (key.quarter_turns) {
    case 1: matrix = {0, -one, scale, 0}; break;
    case 2: matrix = {-scale, 0, 0, -one}; break;
    case 3: matrix = {0, one, -scale, 0}; break;
    default: matrix = {scale, 0, 0, one}; break;
    }
    FT_Set_Transform(face, &matrix, nullptr);
    // Unhinted: shapes keep their design proportions at every resolution.
    if (FT_Load_Glyph(face, key.index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return glyph;
    FT_GlyphSlot slot = face->glyph;
    if (key.bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // One 24th of the em thicker, centred on the original strokes.
        const FT_Pos strength = std::lround(key.size_points * dpi / 72.0 * 64 / 24);
        FT_Outline_Embolden(&slot->outline, strength);
        FT_Outline_Translate(&slot->outline, -strength / 2, -strength / 2);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.rows));
    for (int row = 0; row < glyph.rows; ++row) {
        const unsigned char* source = bitmap.pitch >= 0
                                          ? bitmap.buffer + row * bitmap.pitch
                                          : bitmap.buffer + (glyph.rows - 1 - row) * -bitmap.pitch;
        std::copy(source, source + glyph.width,
                  glyph.coverage.begin() + static_cast<ptrdiff_t>(row) * glyph.width);
    }
    return glyph;
}

font_library::font_library(std::filesystem::path directory, int dpi) : impl_(new impl) {
    impl_->directory = std::move(directory);
    impl_->dpi = dpi;
    if (FT_Init_FreeType(&impl_->library) != 0)
        throw std::runtime_error("cannot initialise FreeType");
}

font_library::~font_library() {
    for (FT_Face face : impl_->faces)
        if (face) FT_Done_Face(face);
    FT_Done_FreeType(impl_->library);
}

fine font_library::advance(const text_font& font, char32_t code) {
    if (font.fixed_advance > 0) return font.fixed_advance;
    FT_Face face = impl_->face(font.family, font.italic);
    FT_UInt index = impl_->glyph_index(face, code);
    if (index == 0) index = FT_Get_Char_Index(face, U' ');
    FT_Fixed width = 0;
    FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &width);
    return to_fine(static_cast<double>(width) * font.size_points * font.x_scale /
                       face->units_per_EM,
                   fine_per_point);
}

fine font_library::draw(page_sink& page, const text_font& font, char32_t code, position origin,
                        text_direction direction) {
    FT_Face face = impl_->face(font.family, font.italic);
    const FT_UInt index = impl_->glyph_index(face, code);
    if (index != 0) {
        // The text's direction on the logical page, and the page's on the sheet.
        const int turns =
            (page.layout().quarter_turns() + (direction == text_direction::upward ? 1 : 0)) % 4;
        const glyph_key key{font.family,  font.italic, font.bold, font.size_points,
                            font.x_scale, turns,       index};
        const glyph_bitmap& glyph = impl_->render(face, key);
        const page_sink::pixel at = page.to_pixel(origin);
        if (!glyph.coverage.empty())
            page.darken(at.x + glyph.left, at.y - glyph.top, glyph.width, glyph.rows, glyph.width,
                        glyph.coverage.data());
    }
    return advance(font, code);
}

} // namespace bcfilt_sim::render_detail
