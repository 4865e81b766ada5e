// Drawing four-state bars in the host language: one filled box per bar,
// relative moves between them, an optional text line.
#pragma once

#include "postal/bar_state.h"
#include "request/request.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace bcfilt {

struct postal_geometry {
    int32_t bar_width = 0; // dots of 1/600 inch
    int32_t pitch = 0;
    std::array<bar_shape, bar_state_count> shapes{};
    // Where the first bar stands, from the cursor, when the symbol opens its
    // own host-language context (inside a host-language command it starts at
    // the cursor).
    int32_t first_offset = 0;
};

struct postal_text_line {
    std::string_view text; // empty: no line
    int32_t baseline = 0;  // below the reference line (negative: above)
};

// Writes the symbol. In PCL (output context other than 2) the bars stand on
// the cursor's line and the cursor ends at the symbol's right edge; inside a
// host-language command their tops hang from the cursor, which does not move.
void draw_postal_bars(const symbol_request& request, std::span<const bar_state> bars,
                      const postal_geometry& geometry, const postal_text_line& line);

} // namespace bcfilt
