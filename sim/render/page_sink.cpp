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
        current_.width = static_cast<int>(pixel_edge(layout_.sheet_width(), dpi_));
        current_.height = static_cast<int>(pixel_edge(layout_.sheet_length(), dpi_));
        const size_t size =
            static_cast<size_t>(current_.width) * static_cast<size_t>(current_.height);
        if (buffers_)
            current_.gray = buffers_->take(size);
        else
            current_.gray.assign(size, 255);
    }
    return current_;
}

void page_sink::set_layout(const logical_page& layout) {
    if (layout.paper != layout_.paper && !marked_ && !current_.gray.empty()) {
        if (buffers_) buffers_->give(std::move(current_.gray));
        current_ = {};
    }
    layout_ = layout;
}

page_sink::pixel page_sink::to_pixel(position logical) const {
    const int64_t x = pixel_edge(logical.x, dpi_), y = pixel_edge(logical.y, dpi_);
    const int64_t inset = pixel_edge(layout_.inset(), dpi_);
    const int64_t width = pixel_edge(layout_.sheet_width(), dpi_);
    const int64_t length = pixel_edge(layout_.sheet_length(), dpi_);
    switch (layout_.turn) {
    case orientation::portrait: return {inset + x, y};
    case orientation::landscape: return {y, length - inset - x};
    case orientation::reverse_portrait: return {width - inset - x, length - y};
    case orientation::reverse_landscape: return {width - y, inset + x};
    }
    return {x, y};
}

void page_sink::fill(fine x, fine y, fine w, fine h, uint8_t gray) {
    // Opposite corners on the sheet; each edge is converted on its own.
    const pixel from = to_pixel({x, y});
    const pixel to = to_pixel({x + w, y + h});
    page_image& page = sheet();
    const int64_t left = std::max<int64_t>(std::min(from.x, to.x), 0);
    const int64_t right = std::min<int64_t>(std::max(from.x, to.x), page.width);
    const int64_t top = std::max<int64_t>(std::min(from.y, to.y), 0);
    const int64_t bottom = std::min<int64_t>(std::max(from.y, to.y), page.height);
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
