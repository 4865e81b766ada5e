// Text with the DejaVu fonts through FreeType.
#pragma once

#include "sim/render/geometry.h"
#include "sim/render/page_sink.h"

#include <filesystem>
#include <memory>

namespace bcfilt_sim::render_detail {

enum class font_family { sans_mono, sans, sans_condensed, serif };

// PCL's largest font height; bounds glyph bitmaps.
inline constexpr double max_font_points = 999.75;

struct text_font {
    font_family family = font_family::sans_mono;
    bool italic = false; // the family's oblique or italic face
    bool bold = false;   // synthetic emboldening; advances stay the same
    double size_points = 12;
    double x_scale = 1;     // horizontal condensing of the glyph shapes
    fine fixed_advance = 0; // > 0: every character takes a cell this wide

    bool operator==(const text_font&) const = default;
};

enum class text_direction { rightward, upward };

// Code points below 32 and 0x7F..0x9F print nothing and advance as a space,
// as do characters the face lacks.
class font_library {
  public:
    font_library(std::filesystem::path directory, int dpi);
    ~font_library();
    font_library(const font_library&) = delete;
    font_library& operator=(const font_library&) = delete;

    // The fixed advance, or the face's advance width scaled to the size.
    fine advance(const text_font& font, char32_t code);
    // Draws one character with its origin (left end of the baseline) at
    // `origin`. Answers the advance.
    fine draw(page_sink& page, const text_font& font, char32_t code, position origin,
              text_direction direction = text_direction::rightward);

  private:
    struct impl;
    std::unique_ptr<impl> impl_;
};

} // namespace bcfilt_sim::render_detail
