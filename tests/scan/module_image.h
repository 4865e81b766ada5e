#pragma once

// A module matrix as an image, for proving an encoder's matrix scans before
// it goes through the library's output: each module is `scale` pixels square,
// with `quiet` light modules around the symbol.

#include "sim/render/page_image.h"

#include <cstdint>
#include <span>

namespace bcfilt_sim::test {

inline page_image module_matrix_image(std::span<const uint8_t> modules, int width, int height,
                                      int scale = 4, int quiet = 4) {
    page_image image;
    image.width = (width + 2 * quiet) * scale;
    image.height = (height + 2 * quiet) * scale;
    image.gray.assign(size_t(image.width) * size_t(image.height), 255);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            if (modules[size_t(row) * size_t(width) + size_t(col)] == 0) continue;
            for (int y = 0; y < scale; ++y)
                for (int x = 0; x < scale; ++x)
                    image.gray[size_t((row + quiet) * scale + y) * size_t(image.width) +
                               size_t((col + quiet) * scale + x)] = 0;
        }
    return image;
}

} // namespace bcfilt_sim::test
