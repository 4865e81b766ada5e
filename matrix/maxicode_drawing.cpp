#include "host/output.h"
#include "matrix/matrix_texts.h"
#include "matrix/maxicode.h"

namespace bcfilt {

void draw_maxicode(std::span<const uint8_t, maxicode_module_count> modules,
                   const maxicode_drawing_context& context) {
    if (!context.in_host_language) {
        write_text(maxicode_text::enter);
        write_bytes(context.introducer.data(), static_cast<uint32_t>(context.introducer.size()));
    }
    write_text(maxicode_text::setup);
    write_text(maxicode_text::define_font);
    write_text(maxicode_text::light_glyph);
    write_text(maxicode_text::dark_glyph);
    write_text(maxicode_text::select_font);
    for (uint32_t row = 0; row < maxicode_rows; ++row) {
        const bool short_row = (row & 1) != 0;
        const auto cells = modules.subspan(row * maxicode_columns, maxicode_columns - short_row);
        write_text(maxicode_text::row_open);
        for (const uint8_t module : cells)
            write_byte(module ? maxicode_text::dark_module : maxicode_text::light_module);
        write_text(maxicode_text::row_close);
        if (row + 1 < maxicode_rows)
            write_text(short_row ? maxicode_text::step_to_long_row
                                 : maxicode_text::step_to_short_row);
    }
    write_text(maxicode_text::bullseye);
    write_text(maxicode_text::close);
    if (!context.in_host_language) write_text(maxicode_text::leave);
}

} // namespace bcfilt
