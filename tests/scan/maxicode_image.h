#pragma once

// A MaxiCode module grid as an image of true hexagons around the bullseye, at
// the nominal size of ISO/IEC 16023 (modules 0.88 mm across, the symbol about
// 1 inch square), for proving the encoder's grid before it goes through the
// library's output. A light margin of `quiet_modules` module widths surrounds
// the symbol.

#include "sim/render/page_image.h"

#include <cmath>
#include <cstdint>
#include <span>

namespace bcfilt_sim::test {

inline page_image maxicode_grid_image(std::span<const uint8_t> modules, int dpi = 600,
                                      double quiet_modules = 2) {
    constexpr int rows = 33;
    constexpr int columns = 30;
    const double width = 0.88 / 25.4 * dpi;           // across the flats
    const double height = width * 2 / std::sqrt(3.0); // point to point
    const double pitch = width * std::sqrt(3.0) / 2;  // between rows
    const double quiet = quiet_modules * width;
    page_image image;
    image.dpi = dpi;
    image.width = int(std::ceil(columns * width + 2 * quiet));
    image.height = int(std::ceil(32 * pitch + height + 2 * quiet));
    image.gray.assign(size_t(image.width) * size_t(image.height), 255);
    const auto paint = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < image.width && y < image.height)
            image.gray[size_t(y) * size_t(image.width) + size_t(x)] = 0;
    };
    // A pointed-top hexagon: |dx| <= w/2 and |dy| <= h/2 - |dx| / sqrt(3).
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns - (row & 1); ++column) {
            if (!modules[size_t(row * columns + column)]) continue;
            const double cx = quiet + (column + 0.5 + 0.5 * (row & 1)) * width;
            const double cy = quiet + height / 2 + row * pitch;
            for (int y = int(cy - height / 2) - 1; y <= int(cy + height / 2) + 1; ++y)
                for (int x = int(cx - width / 2) - 1; x <= int(cx + width / 2) + 1; ++x) {
                    const double dx = std::abs(x + 0.5 - cx), dy = std::abs(y + 0.5 - cy);
                    if (dx <= width / 2 && dy <= height / 2 - dx / std::sqrt(3.0)) paint(x, y);
                }
        }
    // The bullseye: six circles, the largest 9 module widths across, the
    // smallest as tall as a module; three dark rings and a light centre.
    const double cx = quiet + 14.5 * width;
    const double cy = quiet + height / 2 + 16 * pitch;
    const double step = (9 * width - height) / 5;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const double d = 2 * std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d > 9 * width) continue;
            const int band = int(std::floor((9 * width - d) / step)); // 0 outermost
            if (d > height && band % 2 == 0) paint(x, y);
        }
    return image;
}

} // namespace bcfilt_sim::test
