#include "linear/human_text.h"

#include "host/output.h"
#include "host/wide_division.h"
#include "linear/drawing.h"
#include "linear/linear_texts.h"
#include "linear/text_widths.inc"
#include "request/identifiers.h"

#include <algorithm>

namespace bcfilt {

// Literals as string views: their lengths are known when compiled (a
// string_view made from a plain literal is measured at run time at -Os).
using namespace std::string_view_literals;

namespace {

// Characters reaching below the baseline: text above the bars is raised more.
constexpr std::string_view descenders =
    "fgpqjy,;<>()[]{}/\x15\x5c\x80\x87\x98\x9f\xa8\xe6\xad\xe8\xed\xf4\xf5";

int32_t floor_half(int32_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

uint32_t text_advance(std::span<const uint8_t> text, const resolved_parameters& resolved) {
    const uint32_t font = resolved.text_font;
    if (resolved.fixed_pitch) return (font == 1 ? 1024u : 1229u) * static_cast<uint32_t>(text.size());
    const bool italic = resolved.text_style == 1 || resolved.text_style == 2;
    uint32_t advance = 0;
    for (const uint8_t c : text) advance += width_class_table[text_width_class(font, italic, c)];
    return advance;
}

bool has_descender(std::span<const uint8_t> text) {
    for (const uint8_t c : text)
        if (descenders.find(static_cast<char>(c)) != std::string_view::npos) return true;
    return false;
}

// Writes the font's template with the size value in place of '#' and the
// style's part in place of '@'.
void write_font_template(int32_t size_value, const resolved_parameters& resolved) {
    const std::string_view text_template = text_font_templates[std::min<uint32_t>(resolved.text_font, 5)];
    for (const char c : text_template) {
        if (c == '#')
            write_unsigned(static_cast<uint32_t>(std::max(size_value, 0)), 2);
        else if (c == '@')
            write_text(text_style_parts[std::min<uint32_t>(resolved.text_style, 4)]);
        else
            write_byte(c == '~' ? 27 : static_cast<uint8_t>(c));
        if (c == 'T') break;
    }
}

bool has_control_byte(std::span<const uint8_t> text) {
    for (const uint8_t c : text)
        if (c == 0 || c == 27 || (c >= 7 && c <= 15)) return true;
    return false;
}

// Bytes the host would take as control codes are sent as transparent data.
void write_text_bytes(std::span<const uint8_t> text) {
    if (has_control_byte(text)) {
        write_text("\x1b&p"sv);
        write_unsigned(static_cast<uint32_t>(text.size()), 0);
        write_byte('X');
    }
    write_bytes(text);
}

void write_move(std::string_view prefix, int32_t value, char final) {
    write_text(prefix);
    write_signed_plus(value, 0);
    write_byte(static_cast<uint8_t>(final));
}

} // namespace

bool layout_symbol_text(std::span<const uint8_t> text, const resolved_parameters& resolved,
                        bool gapped_code39, text_layout& layout) {
    layout = {};
    layout.advance = text_advance(text, resolved);
    // An empty text (all of it removed by the encoder) prints nothing.
    if (layout.advance == 0) return false;

    const int64_t width = symbol_width();
    const uint32_t position = resolved.text_position;
    const int32_t height = resolved.bar_height_dp;

    const int64_t share = position == 3 ? 65 : gapped_code39 ? 50 : 30;
    const int64_t target = quotient_signed_wide(width * share, 100);
    int64_t size = quotient_signed_wide(target * 24576, layout.advance);
    if (position == 2 || position == 3) {
        int64_t limit = quotient_signed_wide(int64_t{144000} * height, 72000);
        if (position == 3) limit *= 2;
        if (size > limit)
            size = limit;
        else
            limit = size;
        layout.box_height = static_cast<int32_t>(quotient_signed_wide(720 * limit, 7200));
    }
    size = quotient_signed_wide(size * 120, 100);
    if (int64_t{12} * height < size) size = int64_t{12} * height;
    size = std::clamp<int64_t>(size, 500, 3000);
    layout.size = static_cast<int32_t>(size);
    layout.text_width = static_cast<int32_t>(quotient_signed_wide(size * layout.advance, 24576));

    if (resolved.fixed_pitch) {
        const int64_t factor = resolved.text_font == 1 ? 144 : 120;
        const int64_t pitch = quotient_signed_wide(10000 * factor, size);
        layout.print_width = static_cast<int32_t>(
            quotient_signed_wide(60000 * static_cast<int64_t>(text.size()), pitch));
        layout.size_value = resolved.text_font == 5 ? layout.size : static_cast<int32_t>(pitch);
    } else {
        layout.print_width = layout.text_width;
        layout.size_value = layout.size;
    }

    const int32_t symbol = static_cast<int32_t>(width);
    layout.text_x = floor_half(symbol - layout.print_width);
    layout.box_x = floor_half(symbol - layout.text_width);
    layout.box_width = layout.text_width;
    const int32_t g = layout.box_height;
    switch (position) {
    case 2: layout.box_y = -g; layout.text_y = 0; break;
    case 3: layout.box_y = -g / 2; layout.text_y = g / 2; break;
    case 4: {
        const int32_t y = 720 * layout.size / 7200;
        layout.text_y = y + y * -15 / 100;
        break;
    }
    default: {
        const int32_t raise = has_descender(text) ? height * 20 / 100 : height * 8 / 100;
        layout.text_y = -height - raise - 15;
    }
    }
    if (gapped_code39) {
        layout.box_y += 60;
        layout.text_y += 60;
    }

    // The white box never cuts a bar in two: its edges move out to whole bars.
    const auto starts = bar_starts();
    const auto ends = bar_ends();
    const int32_t box_start = layout.box_x;
    const int32_t box_right = box_start + layout.box_width - 1;
    for (size_t i = 0; i < starts.size() && starts[i] <= box_start; ++i) {
        if (ends[i] >= box_start) {
            layout.box_width += box_start - starts[i];
            layout.box_x = starts[i];
            break;
        }
    }
    for (size_t i = 0; i < starts.size() && starts[i] < box_right; ++i) {
        if (ends[i] > box_right) {
            layout.box_width += ends[i] - box_right;
            break;
        }
    }
    return true;
}

namespace {

// One text line of the symbol: `text` at `position`.
void print_text_line(const symbol_request& request, const symbol_work& work,
                     std::span<const uint8_t> text, uint32_t position) {
    resolved_parameters options = work.resolved;
    options.text_position = position;
    text_layout layout;
    if (!layout_symbol_text(text, options, request.requested_typeface == type_id::code39_gapped,
                            layout))
        return;

    write_text("\x1b&f1s0S"sv);
    if (position == 2 || position == 3) {
        write_move("\x1b&a"sv, layout.box_y, 'V');
        write_move("\x1b*p"sv, layout.box_x, 'X');
        write_text("\x1b*c"sv);
        write_unsigned(static_cast<uint32_t>(std::max(layout.box_height, 0)), 0);
        write_byte('v');
        write_unsigned(static_cast<uint32_t>(std::max(layout.box_width, 0)), 0);
        write_text("a1P\x1b&f1s0S"sv);
    }
    write_move("\x1b&a"sv, layout.text_y, 'V');
    write_move("\x1b*p"sv, layout.text_x, 'X');
    const bool secondary = request.printing->active_slot == 1;
    if (secondary) write_byte(15);
    write_font_template(layout.size_value, options);
    write_text_bytes(text);
    if (secondary) write_byte(14);
}

} // namespace

void print_symbol_text(const symbol_request& request, const symbol_work& work) {
    print_text_line(request, work, {work.text.data, work.text.length}, work.resolved.text_position);
}

void print_escape_text(const symbol_request& request, const symbol_work& work) {
    write_text("\x1b&a+"sv);
    write_unsigned(request.escape.offset_y, 0);
    write_text("V\x1b&a+"sv);
    write_unsigned(request.escape.offset_x, 0);
    write_byte('H');
    write_text(escape_text_font);
    // Code 0 frames the data in stars; codes 132 to 134 leave out the
    // function characters 129 to 132.
    const bool stars = request.escape.code == 0;
    const bool skip_functions = request.escape.code >= 132 && request.escape.code <= 134;
    if (stars) write_byte('*');
    for (const uint8_t c : work.data)
        if (!(skip_functions && c >= 129 && c <= 132)) write_byte(c);
    if (stars) write_byte('*');
}

symbol_text second_text_line;

void print_second_text_line(const symbol_request& request, const symbol_work& work) {
    if (second_text_line.length == 0) return;
    print_text_line(request, work, {second_text_line.data, second_text_line.length}, 5);
}

} // namespace bcfilt
