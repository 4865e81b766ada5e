// What the four-state postal encoders answer: one bar shape per bar, and an
// error code with the byte a check stopped at.
#pragma once

#include "request/error_codes.h"

#include <cstdint>

namespace bcfilt {

// The order is that of the Australia Post and RM4SCC state digits "0".."3".
enum class bar_state : uint8_t { full = 0, ascender = 1, descender = 2, tracker = 3 };
inline constexpr uint32_t bar_state_count = 4;

constexpr bar_state bar_state_of(bool ascender, bool descender) {
    if (ascender) return descender ? bar_state::full : bar_state::ascender;
    return descender ? bar_state::descender : bar_state::tracker;
}

struct postal_status {
    error_code error = error_none;
    uint8_t byte = 0; // the byte a data check stopped at ("Wrong char" shows it)
};

// How one bar shape is drawn: its height and the height of its top above the
// reference line, in the drawing's units.
struct bar_shape {
    int16_t height = 0;
    int16_t top = 0;
};

} // namespace bcfilt
