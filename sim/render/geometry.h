// Positions and lengths of the simulated page.
#pragma once

#include <cmath>
#include <cstdint>

namespace bcfilt_sim::render_detail {

// Lengths in 1/914400 inch. Every PCL unit of measure (96..7200 per inch),
// decipoints, points, 1/600-inch dots and centimetres are whole multiples,
// so moves and sizes add up exactly and never drift.
using fine = int64_t;
inline constexpr fine fine_per_inch = 914400;
inline constexpr fine fine_per_decipoint = fine_per_inch / 720;
inline constexpr fine fine_per_point = fine_per_inch / 72;
inline constexpr fine fine_per_centimetre = 360000;
inline constexpr fine fine_per_millimetre = fine_per_centimetre / 10;

struct position {
    fine x = 0;
    fine y = 0;
};

// A value with decimals in units of `fine_per_unit`, to the nearest fine
// unit. Bounded to a million inches so that no page arithmetic overflows.
inline fine to_fine(double value, double fine_per_unit) {
    constexpr double limit = 1e6 * fine_per_inch;
    const double length = value * fine_per_unit;
    if (!(length > -limit)) return static_cast<fine>(-limit); // also NaN
    if (length > limit) return static_cast<fine>(limit);
    return static_cast<fine>(std::llround(length));
}

inline double to_inch(fine length) {
    return static_cast<double>(length) / fine_per_inch;
}

// The device pixel edge nearest to a position (halves round up). Areas are
// converted edge by edge, so an area ending where the next begins shares
// its edge pixel boundary: neither gains nor loses pixels.
inline int64_t pixel_edge(fine at, int dpi) {
    const fine scaled = at * dpi + fine_per_inch / 2;
    const fine quotient = scaled / fine_per_inch;
    return scaled % fine_per_inch < 0 ? quotient - 1 : quotient;
}

} // namespace bcfilt_sim::render_detail
