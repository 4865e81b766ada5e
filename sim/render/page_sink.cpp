#include "sim/render/page_sink.h"

#include <algorithm>
#include <utility>

namespace bcfilt_sim::render_detail {

page_sink::page_sink(int dpi, page_buffers* buffers, std::function<void(page_image&&)> print)
    : dpi_(dpi), buffers_(buffers), print_(std::move(print)) {}

page_image& page_sink::sheet() {
    // Allocated on first use: a 600 dpi sheet is 33 MB.
    if (current_.gray.empty()) {
        current_.dpi = dpi_;
        current_.width = static_cast<int>(pixel_edge(page_width, dpi_));
        current_.height = static_cast<int>(pixel_edge(page_height, dpi_));
        const size_t size =
            static_cast<size_t>(current_.width) * static_cast<size_t>(current_.height);
        if (buffers_)
            current_.gray = buffers_->take(size);
        else
            current_.gray.assign(size, 255);
    }
    return current_;
}

void page_sink::fill(fine x, fine y, fine w, fine h, uint8_t gray) {
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    page_image& page = sheet();
    const int64_t left = std::max<int64_t>(pixel_edge(x, dpi_), 0);
    const int64_t right = std::min<int64_t>(pixel_edge(x + w, dpi_), page.width);
    const int64_t top = std::max<int64_t>(pixel_edge(y, dpi_), 0);
    const int64_t bottom = std::min<int64_t>(pixel_edge(y + h, dpi_), page.height);
    if (left >= right || top >= bottom) return;
    for (int64_t row = top; row < bottom; ++row) {
        auto start = page.gray.begin() + row * page.width;
        std::fill(start + left, start + right, gray);
    }
    marked_ = true;
}

void page_sink::darken(int64_t left, int64_t top, int width, int rows, int pitch,
                       const uint8_t* coverage) {
    page_image& page = sheet();
    for (int row = 0; row < rows; ++row) {
        const int64_t y = top + row;
        if (y < 0 || y >= page.height) continue;
        for (int column = 0; column < width; ++column) {
            const int64_t x = left + column;
            const unsigned alpha = coverage[row * pitch + column];
            if (alpha == 0 || x < 0 || x >= page.width) continue;
            uint8_t& pixel = page.gray[static_cast<size_t>(y * page.width + x)];
            pixel = static_cast<uint8_t>((pixel * (255 - alpha) + 127) / 255);
            marked_ = true;
        }
    }
}

void page_sink::eject() {
    sheet();
    ++printed_;
    marked_ = false;
    print_(std::exchange(current_, {}));
}

} // namespace bcfilt_sim::render_detail
