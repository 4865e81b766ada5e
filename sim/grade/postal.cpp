#include "sim/grade/postal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bcfilt_sim::grade {

namespace {

// USPS-B-3200's tolerances, in inches.
struct tolerance {
    const char* name;
    double low, high;
};
constexpr tolerance bar_width{"bar width", 0.015, 0.025};
constexpr tolerance bar_pitch{"bar pitch", 1.0 / 24, 1.0 / 20}; // 20 to 24 bars an inch
constexpr tolerance full_bar{"full bar height", 0.125, 0.165};
constexpr tolerance tracker{"tracker height", 0.039, 0.057};
constexpr tolerance length{"length", 2.667, 3.225};
constexpr double side_clear_zone = 0.125, top_clear_zone = 0.028;

parameter within(const tolerance& t, double inches) {
    const bool ok = inches >= t.low - 1e-9 && inches <= t.high + 1e-9;
    char note[64];
    std::snprintf(note, sizeof note, "%.3f to %.3f in", t.low, t.high);
    return {t.name, inches, "in", ok ? 4.0 : 0.0, true, ok ? "" : note};
}

// The nearest ink to the bars in a band beside them, in pixels (the band's
// width when it is clear).
int clear_pixels(const page_image& page, int x0, int x1, int y0, int y1, bool from_right) {
    x0 = std::clamp(x0, 0, page.width), x1 = std::clamp(x1, 0, page.width);
    y0 = std::clamp(y0, 0, page.height), y1 = std::clamp(y1, 0, page.height);
    int nearest = x1 - x0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (page.gray[size_t(y) * size_t(page.width) + size_t(x)] < 128)
                nearest = std::min(nearest, from_right ? x1 - 1 - x : x - x0);
    return nearest;
}

} // namespace

symbol_grade grade_intelligent_mail(const page_image& page, const postal_symbol& symbol,
                                    const print_options& print) {
    symbol_grade result;
    result.graded = true;
    result.aperture = 0;
    result.wavelength = print.wavelength;
    const double dpi = page.dpi, gain = print.gain_dots;
    result.x_mm = (symbol.bar_width + gain) / dpi * 25.4;
    result.parameters.push_back(within(bar_width, (symbol.bar_width + gain) / dpi));
    result.parameters.push_back(within(bar_pitch, symbol.pitch / dpi));
    result.parameters.push_back(within(full_bar, (symbol.full_height + gain) / dpi));
    result.parameters.push_back(within(tracker, (symbol.tracker_height + gain) / dpi));
    result.parameters.push_back(within(length, (symbol.right - symbol.left + gain) / dpi));

    // Clear zones: no ink within them beside the bars, above or below.
    const int side = int(std::ceil(side_clear_zone * dpi)),
              top = int(std::ceil(top_clear_zone * dpi));
    const int spread = int(std::ceil(std::max(gain, 0.0) / 2));
    const int left = clear_pixels(page, symbol.left - side - spread, symbol.left, symbol.top - top,
                                  symbol.bottom + top, true);
    const int right = clear_pixels(page, symbol.right, symbol.right + side + spread,
                                   symbol.top - top, symbol.bottom + top, false);
    const double clear = (std::min(left, right) - spread) / dpi;
    result.parameters.push_back(
        {"clear zones", clear, "in", clear >= side_clear_zone - 1e-9 ? 4.0 : 0.0, true,
         clear >= side_clear_zone - 1e-9 ? "" : "0.125 in beside the bars"});
    result.grade = 4;
    for (const parameter& p : result.parameters)
        if (p.grade < result.grade) result.grade = p.grade, result.limiting = p.name;
    return result;
}

} // namespace bcfilt_sim::grade
