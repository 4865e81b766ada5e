// The sheet being printed and the pages already ejected.
#pragma once

#include "sim/render/geometry.h"
#include "sim/render/page_image.h"
#include "sim/render/paper.h"

#include <functional>
#include <vector>

namespace bcfilt_sim::render_detail {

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

    // The logical page that positions are given on. A new paper takes
    // effect at the next sheet: a sheet without marks is dropped for one of
    // the new paper.
    const logical_page& layout() const { return layout_; }
    void set_layout(const logical_page& layout);
    position on_sheet(position logical) const { return layout_.on_sheet(logical); }
    // The device pixel edge nearest to a logical position. The logical page
    // starts on a whole device pixel (its inset rounded to one), as a
    // printer's does, so a position lands on the same pixels at every
    // inset.
    struct pixel {
        int64_t x, y;
    };
    pixel to_pixel(position logical) const;

    // Paints the area from (x, y), w wide and h high on the logical page
    // (negative lengths extend left or up), clipped to the sheet.
    void fill(fine x, fine y, fine w, fine h, uint8_t gray);
    // Darkens the sheet by a coverage bitmap (0 none .. 255 full) whose top
    // left pixel lands on device pixel (left, top) of the sheet.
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
    logical_page layout_;
    page_image current_;
    bool marked_ = false;
};

} // namespace bcfilt_sim::render_detail
