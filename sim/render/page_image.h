#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace bcfilt_sim {

// One rendered page: row-major 8-bit gray, 0 black .. 255 white.
struct page_image {
    int width = 0, height = 0, dpi = 600;
    std::vector<uint8_t> gray;
};

// Pixel buffers of pages done with, for the next sheets: fresh memory for a
// 600 dpi page (33 MB) costs more in page faults than drawing it does.
// Shared by the renderer and the threads that write and scan its pages.
class page_buffers {
  public:
    // A buffer of `size` bytes, all 255 (white).
    std::vector<uint8_t> take(size_t size) {
        std::vector<uint8_t> buffer;
        {
            const std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                buffer = std::move(free_.back());
                free_.pop_back();
            }
        }
        buffer.assign(size, 255);
        return buffer;
    }
    void give(std::vector<uint8_t>&& buffer) {
        if (buffer.capacity() == 0) return;
        const std::lock_guard lock(mutex_);
        free_.push_back(std::move(buffer));
    }

  private:
    std::mutex mutex_;
    std::vector<std::vector<uint8_t>> free_;
};

} // namespace bcfilt_sim
