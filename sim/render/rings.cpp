#include "sim/render/rings.h"

#include <cmath>

namespace bcfilt_sim::render_detail {

void draw_ring(page_sink& page, position centre, fine outer, fine inner) {
    const fine pixel = fine_per_inch / page.dpi();
    const double per_pixel = double(fine_per_inch) / page.dpi();
    const double r_out = double(std::abs(outer)) / 2 / per_pixel; // in pixels
    const double r_in = inner > 0 ? double(inner) / 2 / per_pixel : 0;
    const double cx = double(centre.x) / per_pixel;
    const double cy = double(centre.y) / per_pixel;
    const auto to_fine = [&](double pixels) {
        return static_cast<fine>(std::llround(pixels * per_pixel));
    };
    for (int64_t py = int64_t(std::floor(cy - r_out)); py <= int64_t(std::ceil(cy + r_out)); ++py) {
        const double dy = std::abs(double(py) + 0.5 - cy);
        if (dy > r_out) continue;
        // Pixel centres with half_in < |x - cx| <= half_out; an area covers
        // the pixels whose centres it holds.
        const double half_out = std::sqrt(r_out * r_out - dy * dy);
        const double half_in = dy < r_in ? std::sqrt(r_in * r_in - dy * dy) : 0;
        const fine top = static_cast<fine>(py) * fine_per_inch / page.dpi();
        if (half_in <= 0) {
            page.fill(to_fine(cx - half_out), top, to_fine(cx + half_out) - to_fine(cx - half_out),
                      pixel, 0);
            continue;
        }
        page.fill(to_fine(cx - half_out), top, to_fine(cx - half_in) - to_fine(cx - half_out),
                  pixel, 0);
        page.fill(to_fine(cx + half_in), top, to_fine(cx + half_out) - to_fine(cx + half_in), pixel,
                  0);
    }
}

} // namespace bcfilt_sim::render_detail
