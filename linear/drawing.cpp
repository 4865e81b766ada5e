#include "linear/drawing.h"

#include "host/arena.h"
#include "host/number_format.h"
#include "host/output.h"
#include "host/wide_division.h"
#include "linear/human_text.h"
#include "linear/linear_texts.h"

#include <algorithm>
#include <cstring>

namespace bcfilt {

// Literals as string views: their lengths are known when compiled (a
// string_view made from a plain literal is measured at run time at -Os).
using namespace std::string_view_literals;

symbol_drawing drawing;

namespace {

const resolved_parameters& options() {
    return drawing.work->resolved;
}
const print_context& printing() {
    return *drawing.request->printing;
}

uint64_t power_of_ten(uint32_t places) { return powers_of_ten[std::min<uint32_t>(places, 9)]; }

// A length's digits as a PCL number (without its sign).
formatted_number length_digits(exact_length length) {
    drop_trailing_zeros(length.value, length.places);
    // Beyond 32 bits only the finest places are dropped.
    while (length.value > 0xFFFFFFFFu && length.places > 0) {
        length.value = quotient_wide(length.value + 5, 10);
        --length.places;
    }
    return format_fixed(static_cast<uint32_t>(std::min<uint64_t>(length.value, 0xFFFFFFFFu)),
                       length.places);
}

// A length written as a PCL number, with a leading '+'.
void write_plus_length(exact_length length) {
    write_byte('+');
    const formatted_number digits = length_digits(length);
    write_bytes(digits.text, digits.length);
}

void write_escape(std::string_view sequence) { write_text(sequence); }

bool operator==(const width_value& a, const width_value& b) {
    return a.value == b.value && a.places == b.places;
}

// The command of a bar or of a space's move, kept with the widths it was
// made from. A symbol draws hundreds of elements from a few widths: each
// command is formatted once and then copied whole, for as long as the widths
// stay (from symbol to symbol too).
struct element_text {
    // The longest command is 28 bytes (ESC*c + 11 + a + 10 + v0P); the
    // array is a whole 32 so that it can be copied in one fixed-size move.
    static constexpr uint32_t capacity = 32;

    width_value first;  // the bar
    width_value second; // the height (bars) or the space (moves)
    uint32_t length = 0; // 0: none made yet
    std::array<uint8_t, capacity> text{};

    bool made_from(const width_value& a, const width_value& b) const {
        return length != 0 && a == first && b == second;
    }
    void append(const void* part, uint32_t count) {
        count = std::min(count, capacity - length);
        std::memcpy(text.data() + length, part, count);
        length += count;
    }
    void append(std::string_view part) { append(part.data(), static_cast<uint32_t>(part.size())); }
    void append(formatted_number number) { append(number.text, number.length); }

    // ESC*c<w>a<height>v0P: a filled rectangle that leaves the cursor.
    void make_bar(const width_value& w, const width_value& height) {
        first = w;
        second = height;
        length = 0;
        append("\x1b*c"sv);
        append(format_fixed(w.value, w.places));
        append("a"sv);
        append(format_fixed(height.value, 0));
        append("v0P"sv);
    }
    // ESC*p+<bar + space>X: the cursor, still at the bar's left edge, moves
    // past the bar and the space.
    void make_move(const width_value& bar, const width_value& space) {
        first = bar;
        second = space;
        exact_length past;
        past.add(bar);
        past.add(space);
        length = 0;
        append("\x1b*p+"sv);
        append(length_digits(past));
        append("X"sv);
    }
    void write() const { write_bytes(text.data(), length); }
};

constexpr uint32_t width_classes = 4;
struct element_texts {
    std::array<element_text, width_classes> bars;
    std::array<element_text, width_classes * width_classes> moves; // by bar and space class
    uint32_t last_bar_class = 0;
};
element_texts element_cache;

uint32_t class_index(uint32_t width_class) {
    return (width_class - 1) & (width_classes - 1);
}

} // namespace

void exact_length::add(width_value width) {
    // A symbol's widths mostly share their places (mostly none).
    if (width.places == places) {
        value += width.value;
        return;
    }
    if (width.places > places) {
        value *= power_of_ten(width.places - places);
        places = width.places;
    }
    value += width.value * power_of_ten(places - width.places);
}

int32_t exact_length::whole() const {
    if (places == 0) return static_cast<int32_t>(std::min<uint64_t>(value, 0x7FFFFFFF));
    const auto divisor = static_cast<uint32_t>(power_of_ten(places));
    const uint64_t rounded = quotient_wide(value + divisor / 2, divisor);
    return static_cast<int32_t>(std::min<uint64_t>(rounded, 0x7FFFFFFF));
}

int32_t symbol_width() { return drawing.width.whole(); }

std::span<const int32_t> bar_starts() { return {work_arena->bar_starts, drawing.bar_count}; }
std::span<const int32_t> bar_ends() { return {work_arena->bar_ends, drawing.bar_count}; }

void write_symbol_marker(const symbol_request& request) {
    write_text(symbol_frame::marker);
    write_unsigned(static_cast<uint32_t>(request.identifier()), 0);
    write_byte(';');
}

void symbol_begin(const symbol_request& request, symbol_work& work, uint32_t leading_gaps) {
    drawing = {};
    drawing.request = &request;
    drawing.work = &work;
    drawing.method_switched = printing().text_method != 0;
    if (drawing.method_switched) write_escape("\x1b&t0P"sv);
    write_bytes(printing().introducer);
    write_text("SCPL;"sv);
    write_symbol_marker(request);
    write_text(symbol_frame::leave);
    write_escape("\x1b&u600D"sv);
    if (leading_gaps != 0) {
        const uint64_t gap = uint64_t{4} * leading_gaps *
                             static_cast<uint32_t>(std::max(work.params[param_v].values[0], 0));
        write_escape("\x1b*p+"sv);
        write_unsigned(static_cast<uint32_t>(std::min<uint64_t>(gap, 0xFFFFFFFFu)), 0);
        write_byte('X');
    }
    write_escape("\x1b&f0S\x1b*p0P"sv);
    if (request.from_escape()) {
        if (request.escape.offset_x != 0) {
            write_escape("\x1b&a+"sv);
            write_unsigned(request.escape.offset_x, 0);
            write_byte('H');
        }
        if (request.escape.offset_y != 0) {
            write_escape("\x1b&a+"sv);
            write_unsigned(request.escape.offset_y, 0);
            write_byte('V');
        }
    } else {
        write_escape("\x1b&a"sv);
        write_signed(-options().bar_rise_dp, 0);
        write_byte('V');
    }
}

namespace {
width_value bar_height() {
    return {static_cast<uint32_t>(std::max(options().bar_height_dp, 0)), 0};
}
} // namespace

width_value draw_bar(uint32_t width_class) {
    const uint32_t index = class_index(width_class);
    const width_value w = options().bar_widths[index];
    const width_value height = bar_height();
    element_text& bar = element_cache.bars[index];
    if (!bar.made_from(w, height)) bar.make_bar(w, height);
    bar.write();
    element_cache.last_bar_class = index;
    drawing.last_bar = w;
    const int32_t start = drawing.width.whole();
    drawing.width.add(w);
    if (drawing.bar_count < recorded_bars) {
        work_arena->bar_starts[drawing.bar_count] = start;
        work_arena->bar_ends[drawing.bar_count] = drawing.width.whole() - 1;
        ++drawing.bar_count;
    }
    return w;
}

width_value draw_space(uint32_t width_class) {
    const uint32_t index = class_index(width_class);
    const width_value s = options().space_widths[index];
    element_text& move = element_cache.moves[element_cache.last_bar_class * width_classes + index];
    if (!move.made_from(drawing.last_bar, s)) move.make_move(drawing.last_bar, s);
    move.write();
    drawing.width.add(s);
    return s;
}

void symbol_end() {
    const symbol_request& request = *drawing.request;
    if (request.from_escape()) {
        write_escape("\x1b&f1s0S\x1b&a"sv);
        write_signed_plus(options().bar_rise_dp + 90, 0);
        write_byte('V');
        if (request.escape.text) print_escape_text(request, *drawing.work);
    } else {
        write_escape("\x1b&a"sv);
        write_signed_plus(options().bar_rise_dp, 0);
        write_byte('V');
    }
    if (options().text_position != 1) {
        print_symbol_text(request, *drawing.work);
        print_second_text_line(request, *drawing.work);
    }
    write_escape("\x1b&f1S"sv);
    if (!request.from_escape()) {
        // Exactly the sum of all widths, so the cursor ends at the right edge.
        write_escape("\x1b*p"sv);
        write_plus_length(drawing.width);
        write_byte('X');
    }
    write_escape("\x1b&f0S"sv);
    write_bytes(printing().introducer);
    write_text(symbol_frame::before_rppl);
    write_text("RPPL;"sv);
    write_text(symbol_frame::leave);
    if (printing().pcl_unit != 600) {
        write_escape("\x1b&u"sv);
        write_unsigned(printing().pcl_unit, 0);
        write_byte('D');
    }
    write_escape("\x1b&f1S\x1b*p1P"sv);
    // The text was printed in the primary slot in a font of its own: the
    // slot gets the stream's font back, then its symbol set.
    const bool text_printed =
        options().text_position != 1 || (request.from_escape() && request.escape.text);
    if (text_printed)
        write_bytes(std::span(printing().primary_font).first(printing().primary_font_length));
    if (printing().symbol_set_length != 0 && text_printed) {
        write_escape("\x1b("sv);
        write_bytes(printing().symbol_set.data(), printing().symbol_set_length);
    }
    if (drawing.method_switched) {
        write_escape("\x1b&t"sv);
        write_unsigned(printing().text_method_number, 0);
        write_byte('P');
    }
}

namespace {

// The widths that draw by copies: whole 1/600 inch and at most this many
// (default module widths are a few units), so that a pattern's six elements
// add at most 6 x 65,535 to the symbol's width.
constexpr uint32_t largest_copied_width = 0xFFFF;
// Below this width a pattern's elements cannot pass the largest recorded
// bar edge (31 bits): the running width needs no clamping.
constexpr uint64_t copied_width_limit = 0x7FFFFFFF - 6 * largest_copied_width;

// Every width of the symbol whole and small, and its width so far whole.
bool copied_widths() {
    if (drawing.width.places != 0) return false;
    for (uint32_t c = 0; c < width_classes; ++c) {
        const width_value bar = options().bar_widths[c];
        const width_value space = options().space_widths[c];
        if (bar.places != 0 || space.places != 0 || bar.value > largest_copied_width ||
            space.value > largest_copied_width)
            return false;
    }
    return true;
}

// The commands of every bar and move of the current widths.
void make_element_texts() {
    const width_value height = bar_height();
    for (uint32_t b = 0; b < width_classes; ++b) {
        const width_value bar = options().bar_widths[b];
        if (!element_cache.bars[b].made_from(bar, height)) element_cache.bars[b].make_bar(bar, height);
        for (uint32_t s = 0; s < width_classes; ++s) {
            element_text& move = element_cache.moves[b * width_classes + s];
            const width_value space = options().space_widths[s];
            if (!move.made_from(bar, space)) move.make_move(bar, space);
        }
    }
}

uint8_t* copy_element(uint8_t* cursor, const element_text& element) {
    std::memcpy(cursor, element.text.data(), element_text::capacity);
    return cursor + element.length;
}

} // namespace

void draw_pattern_string(std::span<const uint8_t> values, std::span<const uint16_t> table) {
    if (values.empty()) return;
    // With whole, small widths the commands are made once and copied whole
    // into the output while a pattern's worst case fits, the running width
    // and the bar edges kept in locals. Otherwise, near the output's limit
    // and past the copied width limit, the element writers draw (they cut
    // and report an overflow, and clamp the width).
    const bool copied = copied_widths();
    if (copied) make_element_texts();
    constexpr uint32_t pattern_room = 6 * element_text::capacity;
    uint8_t* cursor = output.cursor;
    uint64_t total = drawing.width.value;
    uint32_t bar_count = drawing.bar_count;
    uint32_t last_bar = element_cache.last_bar_class;
    for (const uint8_t value : values) {
        const uint32_t pattern = table[value < table.size() ? value : 0];
        if (!copied || static_cast<size_t>(output.limit - cursor) < pattern_room ||
            total >= copied_width_limit) {
            output.cursor = cursor;
            drawing.width.value = total;
            drawing.bar_count = bar_count;
            for (uint32_t shift = 0; shift < 12; shift += 4) {
                draw_bar(1 + ((pattern >> shift) & 3));
                draw_space(1 + ((pattern >> (shift + 2)) & 3));
            }
            cursor = output.cursor;
            total = drawing.width.value;
            bar_count = drawing.bar_count;
            last_bar = element_cache.last_bar_class;
            continue;
        }
        auto width = static_cast<uint32_t>(total);
        for (uint32_t shift = 0; shift < 12; shift += 4) {
            const uint32_t b = (pattern >> shift) & 3;
            const uint32_t s = (pattern >> (shift + 2)) & 3;
            cursor = copy_element(cursor, element_cache.bars[b]);
            const uint32_t bar_end = width + options().bar_widths[b].value;
            if (bar_count < recorded_bars) {
                work_arena->bar_starts[bar_count] = static_cast<int32_t>(width);
                work_arena->bar_ends[bar_count] = static_cast<int32_t>(bar_end) - 1;
                ++bar_count;
            }
            cursor = copy_element(cursor, element_cache.moves[b * width_classes + s]);
            width = bar_end + options().space_widths[s].value;
            last_bar = b;
        }
        total = width;
    }
    output.cursor = cursor;
    drawing.width.value = total;
    drawing.bar_count = bar_count;
    element_cache.last_bar_class = last_bar;
    drawing.last_bar = options().bar_widths[last_bar];
}

void draw_two_width_elements(uint32_t wide, uint32_t count) {
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t width_class = 1 + ((wide >> k) & 1);
        if (k % 2 == 0)
            draw_bar(width_class);
        else
            draw_space(width_class);
    }
}

namespace {
const std::array<uint8_t, 5>& digit_pattern(uint8_t digit) {
    return two_of_five_patterns[static_cast<uint8_t>(digit - '0') % 10];
}
} // namespace

void draw_itf_pairs(std::span<const uint8_t> digits) {
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        const auto& bars = digit_pattern(digits[i]);
        const auto& spaces = digit_pattern(digits[i + 1]);
        for (int k = 0; k < 5; ++k) {
            draw_bar(bars[k]);
            draw_space(spaces[k]);
        }
    }
}

void draw_two_of_five_industrial_digits(std::span<const uint8_t> digits) {
    for (const uint8_t digit : digits) {
        for (const uint8_t element : digit_pattern(digit)) {
            draw_bar(element);
            draw_space(1);
        }
    }
}

void draw_two_of_five_matrix_digits(std::span<const uint8_t> digits) {
    for (const uint8_t digit : digits) {
        const auto& p = digit_pattern(digit);
        draw_bar(p[0]);
        draw_space(p[1]);
        draw_bar(p[2]);
        draw_space(p[3]);
        draw_bar(p[4]);
        draw_space(1);
    }
}

void draw_two_of_five_matrix_guard(bool is_stop) {
    draw_bar(3);
    for (int i = 0; i < 2; ++i) {
        draw_space(1);
        draw_bar(1);
    }
    if (!is_stop) draw_space(1);
}

void draw_code93_guard() {
    draw_bar(1);
    draw_space(1);
    draw_bar(1);
    draw_space(1);
    draw_bar(4);
    draw_space(1);
}

} // namespace bcfilt
