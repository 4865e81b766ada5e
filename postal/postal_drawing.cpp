#include "postal/postal_drawing.h"

#include "host/output.h"
#include "postal/postal_texts.h"
#include "request/print_context.h"

#include <algorithm>

namespace bcfilt {

namespace {

void write_move(int32_t dx, int32_t dy) {
    write_text(postal_text::move);
    write_signed(dx, 0);
    write_byte(',');
    write_signed(dy, 0);
    write_byte(';');
}

} // namespace

void draw_postal_bars(const symbol_request& request, std::span<const bar_state> bars,
                      const postal_geometry& geometry, const postal_text_line& line) {
    if (bars.empty()) return;
    const bool in_command = request.in_command();
    int32_t tallest = 0;
    for (const bar_shape& shape : geometry.shapes)
        tallest = std::max<int32_t>(tallest, shape.top);

    if (!in_command) write_bytes(request.printing->introducer);
    write_text(postal_text::open);
    write_unsigned(static_cast<uint32_t>(request.identifier()), 0);
    write_byte(';');
    // The reference line (the foot of the descenders): the cursor's line in
    // PCL; `tallest` below the cursor inside a command.
    const int32_t start_x = in_command ? 0 : geometry.first_offset;
    const int32_t reference_y = in_command ? tallest : 0;

    if (!line.text.empty()) {
        write_move(start_x, reference_y + line.baseline);
        write_text(postal_text::text_font);
        write_text(line.text);
        write_text(postal_text::text_end);
        write_move(-start_x, -(reference_y + line.baseline));
    }

    // From the cursor to each bar's top left corner in turn.
    int32_t x = 0;
    int32_t y = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        const bar_shape& shape = geometry.shapes[static_cast<uint8_t>(bars[i]) & 3];
        const int32_t bar_x = start_x + static_cast<int32_t>(i) * geometry.pitch;
        const int32_t bar_y = reference_y - shape.top;
        write_move(bar_x - x, bar_y - y);
        write_text(postal_text::box);
        write_unsigned(static_cast<uint32_t>(geometry.bar_width), 0);
        write_byte(',');
        write_unsigned(static_cast<uint32_t>(shape.height), 0);
        write_byte(';');
        x = bar_x;
        y = bar_y;
    }
    // PCL: to the right edge on the reference line; a command: back to the start.
    const int32_t end_x = in_command ? 0 : x + geometry.bar_width;
    write_move(end_x - x, -y);
    write_text(postal_text::close);
    if (!in_command) write_text(postal_text::leave);
}

} // namespace bcfilt
