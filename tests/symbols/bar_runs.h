// The bars and spaces of a printed linear symbol read back from its page
// row, for symbols that zxing-cpp cannot read (or not at that length),
// compared with libzint's patterns.
#pragma once

#include "sim/render/page_image.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace symbol_test {

// Widths in pixels of the dark and light runs, from the first dark pixel to
// the last, along the page row through the middle of bars `height_points`
// high standing on the baseline `baseline_inch` below PCL's origin (on
// Letter half an inch down the paper).
inline std::vector<int> bar_row(const bcfilt_sim::page_image& page, double height_points,
                                double baseline_inch = 1) {
    const int y = int(std::lround((0.5 + baseline_inch - height_points / 2 / 72) * page.dpi));
    const uint8_t* row = page.gray.data() + size_t(y) * size_t(page.width);
    std::vector<int> runs;
    bool dark = true;
    int start = 0;
    while (start < page.width && row[start] >= 128)
        ++start;
    for (int x = start; x <= page.width; ++x) {
        const bool now_dark = x < page.width && row[x] < 128;
        if (x < page.width && now_dark == dark) continue;
        runs.push_back(x - start);
        start = x;
        dark = now_dark;
    }
    if (!runs.empty() && !dark) runs.pop_back(); // the page's white after the last bar
    return runs;
}

// Each run as the letter of the nearest of `widths` (in the order of `letters`).
inline std::string run_classes(const std::vector<int>& runs, const std::vector<double>& widths,
                               const std::string& letters) {
    std::string named;
    for (const int run : runs) {
        size_t best = 0;
        for (size_t i = 1; i < widths.size(); ++i)
            if (std::abs(run - widths[i]) < std::abs(run - widths[best])) best = i;
        named += letters[best];
    }
    return named;
}

// libzint's module counts as letters ('?' for a count not in `names`).
inline std::string module_classes(const std::vector<int>& modules,
                                  const std::map<int, char>& names) {
    std::string named;
    for (const int m : modules) {
        const auto it = names.find(m);
        named += it == names.end() ? '?' : it->second;
    }
    return named;
}

} // namespace symbol_test
