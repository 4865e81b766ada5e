// A job through the built plug-in (a private copy, as the host tests load
// it), the filtered stream rendered and scanned.
#pragma once

#include "sim/job.h"
#include "sim/verify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <malloc.h>
#include <string>
#include <vector>

namespace symbol_test {

// Fresh memory is slow to fault in here: a 600 dpi page (33 MB) took some
// 250 ms to allocate. Pages freed stay in the heap for the next test's page.
inline const bool freed_pages_kept = [] {
    mallopt(M_MMAP_THRESHOLD, 512 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

// PCL's origin on the default paper, US Letter portrait: the logical page's
// left edge a quarter inch in from the paper's, the default top margin half
// an inch down. The verify table's positions are on the paper.
inline constexpr double origin_x_inch = 0.25;
inline constexpr double origin_y_inch = 0.5;
inline int origin_x(int dpi) {
    return (dpi + 2) / 4; // the inset rounded to a whole pixel, as the printer does
}
inline int origin_y(int dpi) {
    return (dpi + 1) / 2;
}

// "\033" rather than "\x1b": a hex escape would swallow a following letter.
inline const std::string esc = "\033";

// The filtered stream of `job`, passed in buffers as `split` says.
inline std::vector<uint8_t> filter(const std::string& job,
                                   const bcfilt_sim::buffer_split& split = {}) {
    bcfilt_sim::host_settings settings;
    settings.misaligned_block = true; // as a host may hand it out
    bcfilt_sim::printer printer(BCFILT_LIBRARY_PATH, settings);
    printer.control("2;");
    return printer.run(bcfilt_sim::bytes_of(job), split);
}

struct printed {
    std::vector<uint8_t> stream;
    bcfilt_sim::verify_result verified;

    const bcfilt_sim::page_image& page(size_t i = 0) const { return verified.pages.at(i); }
};

inline printed print(const std::string& job, int dpi, bool full_ascii = false,
                     const bcfilt_sim::buffer_split& split = {}) {
    printed result;
    result.stream = filter(job, split);
    bcfilt_sim::verify_options options;
    options.dpi = dpi;
    options.scan.code39_extended = full_ascii;
    result.verified = bcfilt_sim::verify_stream(result.stream, options);
    return result;
}

// Dark pixels (as the scanner's threshold) inside columns left..right-1,
// rows top..bottom-1, clipped to the page.
inline long dark_count(const bcfilt_sim::page_image& page, int left, int top, int right,
                       int bottom) {
    long count = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, page.height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, page.width); ++x)
            count += page.gray[size_t(y) * size_t(page.width) + size_t(x)] < 128;
    return count;
}
inline long dark_count(const bcfilt_sim::page_image& page) {
    return dark_count(page, 0, 0, page.width, page.height);
}

struct ink_box {
    int left = 0, top = 0, right = 0, bottom = 0; // right, bottom exclusive; all 0 if blank
};
// The dark pixels' bounding box inside columns left..right-1, rows
// top..bottom-1 (clipped to the page).
inline ink_box dark_box(const bcfilt_sim::page_image& page, int left, int top, int right,
                        int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, page.width);
    bottom = std::min(bottom, page.height);
    ink_box box{right, bottom, left, top};
    for (int y = top; y < bottom; ++y) {
        const uint8_t* row = page.gray.data() + size_t(y) * size_t(page.width);
        for (int x = left; x < right; ++x) {
            if (row[x] >= 128) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x + 1);
            box.top = std::min(box.top, y);
            box.bottom = y + 1;
        }
    }
    return box.right <= box.left ? ink_box{} : box;
}
inline ink_box dark_box(const bcfilt_sim::page_image& page) {
    return dark_box(page, 0, 0, page.width, page.height);
}

// The only symbol decoded, checked to be the only one drawn and found.
inline const bcfilt_sim::decoded_symbol* only_symbol(const printed& p) {
    const auto& v = p.verified;
    EXPECT_EQ(v.pages.size(), 1u);
    EXPECT_EQ(v.drawn.size(), 1u) << "symbols the plug-in announced";
    EXPECT_TRUE(v.notes.empty()) << v.notes.front().text;
    EXPECT_TRUE(v.warnings.empty()) << v.warnings.front();
    if (v.found.size() != 1) {
        ADD_FAILURE() << v.found.size() << " symbols decoded instead of 1\n"
                      << bcfilt_sim::verify_report(v);
        return nullptr;
    }
    EXPECT_TRUE(v.every_symbol_decoded);
    return &v.found[0];
}

} // namespace symbol_test
