// The sheet being printed and the pages already ejected.
#pragma once

#include "sim/render/geometry.h"
#include "sim/render/page_image.h"

#include <functional>
#include <vector>

namespace bcfilt_sim::render_detail {

// US Letter portrait.
inline constexpr fine page_width = fine_per_inch * 17 / 2;
inline constexpr fine page_height = fine_per_inch * 11;

class page_sink {
  public:
    // `buffers` (may be null) gives the sheets' pixels; `print` takes each
    // sheet ejected.
    page_sink(int dpi, page_buffers* buffers, std::function<void(page_image&&)> print);

    int dpi() const { return dpi_; }
    // Whether anything was drawn on the current sheet.
    bool marked() const { return marked_; }
    // The index the current sheet will have among the pages.
    int page_index() const { return printed_; }

    // Paints the area from (x, y), w wide and h high (negative lengths
    // extend left or up), clipped to the sheet.
    void fill(fine x, fine y, fine w, fine h, uint8_t gray);
    // Darkens the sheet by a coverage bitmap (0 none .. 255 full) whose top
    // left pixel lands on device pixel (left, top).
    void darken(int64_t left, int64_t top, int width, int rows, int pitch, const uint8_t* coverage);

    // Emits the current sheet (blank if nothing was drawn) and starts a new one.
    void eject();
    // Emits the current sheet if it has marks.
    void eject_if_marked() {
        if (marked_) eject();
    }

  private:
    page_image& sheet();

    int dpi_;
    page_buffers* buffers_;
    std::function<void(page_image&&)> print_;
    int printed_ = 0;
    page_image current_;
    bool marked_ = false;
};

} // namespace bcfilt_sim::render_detail
