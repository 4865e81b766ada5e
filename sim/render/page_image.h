#pragma once

#include <cstdint>
#include <vector>

namespace bcfilt_sim {

// One rendered page: row-major 8-bit gray, 0 black .. 255 white.
struct page_image {
    int width = 0, height = 0, dpi = 600;
    std::vector<uint8_t> gray;
};

} // namespace bcfilt_sim
