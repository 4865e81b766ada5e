// Rendering a stream and measuring what landed on the page.
#pragma once

#include "sim/render/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <malloc.h>
#include <ostream>
#include <string>

namespace render_test {

// Fresh memory is slow to fault in here: a 600 dpi page (33 MB) took some
// 250 ms to allocate. Pages freed stay in the heap for the next test's page.
inline const bool freed_pages_kept = [] {
    mallopt(M_MMAP_THRESHOLD, 512 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

// "\033" rather than "\x1b": a hex escape would swallow a following letter.
inline const std::string esc = "\033";

inline bcfilt_sim::render_result render(const std::string& stream, int dpi = 600,
                                        int host_unit = 0) {
    bcfilt_sim::render_options options;
    options.dpi = dpi;
    options.host_unit = host_unit;
    return bcfilt_sim::render_stream(
        {reinterpret_cast<const uint8_t*>(stream.data()), stream.size()}, options);
}

// Pixel rows top..bottom-1, columns left..right-1.
struct box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool empty() const { return left >= right || top >= bottom; }
    long area() const { return empty() ? 0 : long(right - left) * (bottom - top); }
    bool operator==(const box&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const box& b) {
    return out << "[" << b.left << ".." << b.right << ") x [" << b.top << ".." << b.bottom << ")";
}

inline box whole(const bcfilt_sim::page_image& page) {
    return {0, 0, page.width, page.height};
}

inline const uint8_t* row_of(const bcfilt_sim::page_image& page, int y) {
    return page.gray.data() + static_cast<size_t>(y) * static_cast<size_t>(page.width);
}

inline bool dark(const bcfilt_sim::page_image& page, int x, int y) {
    return row_of(page, y)[x] < 128;
}

// PCL's origin on the default paper, US Letter portrait, in pixels: the
// logical page's left edge, a quarter inch in from the paper's, at the
// default top margin, half an inch down (at 300 and 600 dpi 75 and 150
// pixels, 150 and 300).
inline int origin_x(int dpi) {
    return (dpi + 2) / 4; // the inset rounded to a whole pixel, as the printer does
}
inline int origin_y(int dpi) {
    return (dpi + 1) / 2;
}
// A box given in pixels from PCL's origin, on the paper.
inline box from_origin(box b, int dpi) {
    return {b.left + origin_x(dpi), b.top + origin_y(dpi), b.right + origin_x(dpi),
            b.bottom + origin_y(dpi)};
}

// The bounding box of the dark pixels inside `within` (empty if none).
inline box dark_box(const bcfilt_sim::page_image& page, box within) {
    box found{within.right, within.bottom, within.left, within.top};
    const auto is_dark = [](uint8_t gray) { return gray < 128; };
    for (int y = within.top; y < within.bottom; ++y) {
        const uint8_t* row = row_of(page, y);
        const uint8_t* first = std::find_if(row + within.left, row + within.right, is_dark);
        if (first == row + within.right) continue;
        const auto last = std::find_if(std::make_reverse_iterator(row + within.right),
                                       std::make_reverse_iterator(first), is_dark);
        found.left = std::min(found.left, static_cast<int>(first - row));
        found.right = std::max(found.right, static_cast<int>(last.base() - row));
        found.top = std::min(found.top, y);
        found.bottom = y + 1;
    }
    return found.empty() ? box{} : found;
}
inline box dark_box(const bcfilt_sim::page_image& page) {
    return dark_box(page, whole(page));
}

// dark_box() with `within` and the answer in pixels from PCL's origin (the
// whole page when `within` is not given).
inline box origin_dark_box(const bcfilt_sim::page_image& page, box within) {
    const box found = dark_box(page, from_origin(within, page.dpi));
    if (found.empty()) return found;
    return {found.left - origin_x(page.dpi), found.top - origin_y(page.dpi),
            found.right - origin_x(page.dpi), found.bottom - origin_y(page.dpi)};
}
inline box origin_dark_box(const bcfilt_sim::page_image& page) {
    return origin_dark_box(page,
                           {-origin_x(page.dpi), -origin_y(page.dpi),
                            page.width - origin_x(page.dpi), page.height - origin_y(page.dpi)});
}

inline long dark_count(const bcfilt_sim::page_image& page, box within) {
    long count = 0;
    for (int y = within.top; y < within.bottom; ++y) {
        const uint8_t* row = row_of(page, y);
        for (int x = within.left; x < within.right; ++x)
            count += row[x] < 128;
    }
    return count;
}
inline long dark_count(const bcfilt_sim::page_image& page) {
    return dark_count(page, whole(page));
}

// A page holding exactly one solid black box: answers it.
inline box only_box(const bcfilt_sim::render_result& result) {
    if (result.pages.size() != 1) {
        ADD_FAILURE() << result.pages.size() << " pages instead of 1";
        return {};
    }
    const box found = dark_box(result.pages[0]);
    EXPECT_EQ(dark_count(result.pages[0]), found.area()) << "marks besides the box " << found;
    return found;
}

} // namespace render_test
