// Reading position in the print stream, shared by the interpreters.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace bcfilt_sim::render_detail {

inline uint8_t ascii_upper(uint8_t c) {
    return c >= 'a' && c <= 'z' ? c - 32 : c;
}

struct byte_reader {
    std::span<const uint8_t> data;
    size_t pos = 0;

    bool at_end() const { return pos >= data.size(); }
    size_t left() const { return at_end() ? 0 : data.size() - pos; }
    // 0 past the end.
    uint8_t peek(size_t ahead = 0) const { return ahead < left() ? data[pos + ahead] : 0; }
    void skip(size_t count) { pos += std::min(count, left()); }

    bool starts_with(std::string_view text) const {
        if (left() < text.size()) return false;
        return std::equal(text.begin(), text.end(), data.begin() + static_cast<ptrdiff_t>(pos),
                          [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
    }
    // `text` in upper case.
    bool starts_with_nocase(std::string_view text) const {
        if (left() < text.size()) return false;
        return std::equal(
            text.begin(), text.end(), data.begin() + static_cast<ptrdiff_t>(pos),
            [](char a, uint8_t b) { return static_cast<uint8_t>(a) == ascii_upper(b); });
    }
    // The offset of the next `text` at or after the reading position, or the
    // stream's size.
    size_t find(std::string_view text) const {
        const auto rest = data.subspan(std::min(pos, data.size()));
        const auto hit =
            std::search(rest.begin(), rest.end(), text.begin(), text.end(),
                        [](uint8_t b, char a) { return static_cast<uint8_t>(a) == b; });
        return static_cast<size_t>(hit - data.begin());
    }
};

} // namespace bcfilt_sim::render_detail
