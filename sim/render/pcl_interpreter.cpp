#include "sim/render/pcl_interpreter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace bcfilt_sim::render_detail {

namespace {

constexpr uint8_t esc = 27;
constexpr std::string_view universal_exit_text = "\x1b%-12345X";

constexpr uint32_t key(char prefix, char group, char letter) {
    return static_cast<uint32_t>(static_cast<uint8_t>(prefix)) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(group)) << 8 | static_cast<uint8_t>(letter);
}

fine move(fine current, double number, bool relative, double fine_per_unit) {
    const fine distance = to_fine(number, fine_per_unit);
    return relative ? current + distance : distance;
}

// The font a PCL selection stands for (see docs/simulated-printer.md).
text_font choose_font(double spacing, double pitch, double height, double style, double weight,
                      double typeface) {
    text_font font;
    font.italic = (static_cast<long>(std::lround(style)) & 1) != 0;
    font.bold = weight > 0;
    const auto by_pitch = [&](double points_per_pitch, double x_scale) {
        font.family = font_family::sans_mono;
        font.size_points = points_per_pitch / pitch;
        font.x_scale = x_scale;
        font.fixed_advance = to_fine(1 / pitch, fine_per_inch);
    };
    const auto by_height = [&](font_family family) {
        font.family = family;
        font.size_points = height;
    };
    switch (std::lround(typeface)) {
    case 4099: by_pitch(120, 1); break; // DejaVu Sans Mono is 0.6 em wide
    case 4102: by_pitch(144, 5.0 / 6); break;
    case 23590:
        by_height(font_family::sans_mono);
        font.fixed_advance = to_fine(0.6 * height, fine_per_point);
        break;
    case 4148: by_height(font_family::sans); break;
    case 4140: by_height(font_family::sans_condensed); break;
    case 4101: by_height(font_family::serif); break;
    default:
        if (spacing == 0)
            by_pitch(120, 1);
        else
            by_height(font_family::sans);
    }
    return font;
}

// A value as a warning shows it: whole numbers without decimals.
std::string number_text(double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", number);
    return text;
}

// "@PJL ENTER LANGUAGE = X" for an X other than PCL.
bool enters_other_language(std::string_view line) {
    std::string words;
    for (const char c : line.substr(4))
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            words += static_cast<char>(ascii_upper(static_cast<uint8_t>(c)));
    constexpr std::string_view enter = "ENTERLANGUAGE=";
    return words.starts_with(enter) && words.substr(enter.size()) != "PCL";
}

} // namespace

pcl_interpreter::pcl_interpreter(printer_state& state) : state_(state) {
    reset();
}

void pcl_interpreter::reset() {
    state_.page.eject_if_marked();
    state_.page.set_layout({state_.default_paper, orientation::portrait});
    unit_ = 300;
    vmi_ = fine_per_inch / 6;
    default_margins();
    rect_width_ = rect_height_ = 0;
    fonts_ = {};
    active_font_ = 0;
    select_font();
    line_termination_ = 0;
    last_advance_ = 0;
    utf8_ = false;
    utf8_pending_ = 0;
    defining_macro_ = false;
    state_.cursor = home();
    state_.cursor_stack.clear();
}

// The top margin half an inch down the logical page (none on a page shorter
// than that), the horizontal margins at its edges.
void pcl_interpreter::default_margins() {
    const logical_page& page = state_.page.layout();
    top_margin_ = page.length() < fine_per_inch / 2 ? 0 : fine_per_inch / 2;
    left_margin_ = 0;
    right_margin_ = page.width();
}

void pcl_interpreter::new_logical_page(const logical_page& layout) {
    state_.page.eject_if_marked();
    state_.page.set_layout(layout);
    vmi_ = fine_per_inch / 6;
    default_margins();
    select_font(); // HMI back to the font's
    state_.cursor = home();
}

void pcl_interpreter::set_unit(double units_per_inch) {
    if (units_per_inch > 0) unit_ = units_per_inch;
}

bool pcl_interpreter::run(byte_reader& in, uint8_t introducer_middle) {
    while (!in.at_end()) {
        const uint8_t byte = in.peek();
        if (byte == esc) {
            escape(in);
        } else if (byte == '^' && in.left() >= 3 && in.peek(1) == introducer_middle &&
                   in.peek(2) == '^' && !defining_macro_) {
            in.skip(3);
            utf8_pending_ = 0;
            return true;
        } else {
            in.skip(1);
            control_or_text(byte);
        }
    }
    return false;
}

// ESC, then either one character 48..126, or a parameterised sequence: a
// character 33..47, an optional group character 96..126, then value and
// letter pairs; a lower-case letter continues, an upper-case one ends.
void pcl_interpreter::escape(byte_reader& in) {
    state_.item_offset = in.pos;
    in.skip(1);
    if (in.at_end()) return;
    const uint8_t first = in.peek();
    if (first >= 48 && first <= 126) {
        in.skip(1);
        if (first == 'E') {
            reset();
        } else if (defining_macro_) {
            return;
        } else if (first == '9') { // clear the horizontal margins
            left_margin_ = 0;
            right_margin_ = state_.page.layout().width();
        } else if (first == '=') { // half line feed
            state_.cursor.y += vmi_ / 2;
        }
        return;
    }
    if (first < 33 || first > 47) return; // a stray ESC: dropped
    in.skip(1);
    uint8_t group = 0;
    if (in.peek() >= 96 && in.peek() <= 126) {
        group = in.peek();
        in.skip(1);
    }
    for (;;) {
        value parameter;
        const size_t start = in.pos;
        if (in.peek() == '+' || in.peek() == '-') {
            parameter.relative = true;
            in.skip(1);
        }
        while ((in.peek() >= '0' && in.peek() <= '9') || in.peek() == '.')
            in.skip(1);
        if (in.pos > start) {
            const std::string text(in.data.begin() + static_cast<ptrdiff_t>(start),
                                   in.data.begin() + static_cast<ptrdiff_t>(in.pos));
            parameter.number = std::strtod(text.c_str(), nullptr);
        }
        const uint8_t letter = in.peek();
        if (letter < 64 || letter > 126) return; // malformed: abandoned
        in.skip(1);
        const bool last = letter < 96;
        if (!command(in, first, group, last ? letter : letter - 32, parameter) || last) return;
    }
}

bool pcl_interpreter::command(byte_reader& in, uint8_t prefix, uint8_t group, uint8_t letter,
                              value parameter) {
    const double number = parameter.number;
    const auto count = static_cast<size_t>(number > 0 ? number : 0);

    // Commands followed by binary data: the data is never interpreted.
    if (letter == 'W' || (prefix == '*' && group == 'b' && letter == 'V')) {
        in.skip(count);
        return true;
    }
    if (prefix == '&' && group == 'p' && letter == 'X') { // transparent print data
        const size_t end = in.pos + std::min(count, in.left());
        for (; in.pos < end; ++in.pos)
            if (!defining_macro_) print(in.data[in.pos]);
        return true;
    }
    if (prefix == '%' && group == 0 && letter == 'X' && number == -12345) {
        universal_exit(in);
        return false;
    }
    if (defining_macro_) {
        // The definition is stored, not executed, until "ESC&f1X".
        if (prefix == '&' && group == 'f' && letter == 'X' && number == 1) defining_macro_ = false;
        return true;
    }

    position& cursor = state_.cursor;
    const double fine_per_unit = fine_per_inch / unit_;
    switch (key(static_cast<char>(prefix), static_cast<char>(group), static_cast<char>(letter))) {
    case key('%', 0, 'B'): skip_hpgl(in); return false;
    case key('&', 'u', 'D'): set_unit(number); break;

    case key('&', 'a', 'H'):
        cursor.x = move(cursor.x, number, parameter.relative, fine_per_decipoint);
        break;
    // PCL's y counts from the top margin.
    case key('&', 'a', 'V'):
        cursor.y = top_margin_ +
                   move(cursor.y - top_margin_, number, parameter.relative, fine_per_decipoint);
        break;
    case key('*', 'p', 'X'):
        cursor.x = move(cursor.x, number, parameter.relative, fine_per_unit);
        break;
    case key('*', 'p', 'Y'):
        cursor.y =
            top_margin_ + move(cursor.y - top_margin_, number, parameter.relative, fine_per_unit);
        break;
    case key('&', 'a', 'C'):
        cursor.x = move(cursor.x, number, parameter.relative, static_cast<double>(hmi_));
        break;
    case key('&', 'a', 'R'): { // rows count from the first line
        const fine rows = to_fine(number, static_cast<double>(vmi_));
        cursor.y = parameter.relative ? cursor.y + rows : home().y + rows;
        break;
    }
    // Columns of the current HMI from the logical page's left edge; a left
    // margin right of the right one (or the reverse) is ignored.
    case key('&', 'a', 'L'):
        if (const fine left = to_fine(number, static_cast<double>(hmi_)); left <= right_margin_)
            left_margin_ = left;
        break;
    case key('&', 'a', 'M'):
        if (const fine right = std::min(to_fine(number + 1, static_cast<double>(hmi_)),
                                        state_.page.layout().width());
            right >= left_margin_)
            right_margin_ = right;
        break;
    case key('&', 'a', 'P'):
        if (number != 0)
            state_.warn("PCL print direction " + std::to_string(count) + " is printed as 0");
        break;
    case key('&', 'f', 'S'):
        if (number == 0)
            state_.push_cursor();
        else if (number == 1)
            state_.pop_cursor();
        break;
    case key('&', 'f', 'X'):
        if (number == 0) defining_macro_ = true;
        break;

    case key('*', 'c', 'A'):
        if (number >= 0) rect_width_ = to_fine(number, fine_per_unit);
        break;
    case key('*', 'c', 'B'):
        if (number >= 0) rect_height_ = to_fine(number, fine_per_unit);
        break;
    case key('*', 'c', 'H'):
        if (number >= 0) rect_width_ = to_fine(number, fine_per_decipoint);
        break;
    case key('*', 'c', 'V'):
        if (number >= 0) rect_height_ = to_fine(number, fine_per_decipoint);
        break;
    case key('*', 'c', 'P'):
        state_.page.fill(cursor.x, cursor.y, rect_width_, rect_height_, count == 1 ? 255 : 0);
        break;

    case key('&', 'k', 'H'):
        if (number >= 0) hmi_ = to_fine(number, fine_per_inch / 120.0);
        break;
    case key('&', 'k', 'S'): // pitch mode
        if (count == 0 || count == 2 || count == 4)
            font_parameter(active_font_, 'H', count == 0 ? 10 : count == 2 ? 16.67 : 12);
        break;
    case key('&', 'k', 'G'): line_termination_ = static_cast<int>(count & 3); break;
    case key('&', 'l', 'C'):
        if (number >= 0) vmi_ = to_fine(number, fine_per_inch / 48.0);
        break;
    case key('&', 'l', 'D'):
        if (number > 0) vmi_ = to_fine(1 / number, fine_per_inch);
        break;
    case key('&', 'l', 'E'): // ignored beyond the logical page or while VMI is 0
        if (const fine top = to_fine(number, static_cast<double>(vmi_));
            vmi_ > 0 && top <= state_.page.layout().length())
            top_margin_ = top;
        break;
    case key('&', 'l', 'H'): // paper source: the page so far is printed first
        if (state_.page.marked()) {
            state_.page.eject();
            cursor.y = home().y;
        }
        break;
    case key('&', 'l', 'O'):
        if (number >= 0 && number <= 3 && number == static_cast<double>(count))
            new_logical_page({state_.page.layout().paper, static_cast<orientation>(count)});
        else
            state_.warn("PCL orientation " + number_text(number) + " is none of 0 to 3; ignored");
        break;
    case key('&', 'l', 'A'):
        if (const paper_size* paper = paper_by_code(static_cast<int>(count));
            paper && number == static_cast<double>(count))
            new_logical_page({paper, state_.page.layout().turn});
        else
            state_.warn("PCL page size " + number_text(number) +
                        " is not a paper the printer has; " +
                        std::string(state_.page.layout().paper->name) + " stays");
        break;
    case key('&', 't', 'P'):
        utf8_ = count == 83 || count == 1008;
        utf8_pending_ = 0;
        break;

    case key('(', 0, '@'): // ESC(3@: the default font
    case key(')', 0, '@'):
        if (number == 3) {
            const int which = prefix == '(' ? 0 : 1;
            fonts_[static_cast<size_t>(which)] = {};
            if (which == active_font_) select_font();
        }
        break;
    case key('(', 's', 'P'):
    case key('(', 's', 'H'):
    case key('(', 's', 'V'):
    case key('(', 's', 'S'):
    case key('(', 's', 'B'):
    case key('(', 's', 'T'): font_parameter(0, letter, number); break;
    case key(')', 's', 'P'):
    case key(')', 's', 'H'):
    case key(')', 's', 'V'):
    case key(')', 's', 'S'):
    case key(')', 's', 'B'):
    case key(')', 's', 'T'): font_parameter(1, letter, number); break;
    default: break; // accepted without effect, or unknown: skipped
    }
    return true;
}

void pcl_interpreter::font_parameter(int which, uint8_t letter, double number) {
    font_request& font = fonts_[static_cast<size_t>(which)];
    switch (letter) {
    case 'P': font.spacing = number; break;
    case 'H': // no larger than the largest height allows
        if (number > 0) font.pitch = std::max(number, 144 / max_font_points);
        break;
    case 'V':
        if (number > 0) font.height = std::min(number, max_font_points);
        break;
    case 'S': font.style = number; break;
    case 'B': font.weight = number; break;
    case 'T': font.typeface = number; break;
    default: break;
    }
    if (which == active_font_) select_font();
}

void pcl_interpreter::select_font() {
    const font_request& request = fonts_[static_cast<size_t>(active_font_)];
    font_ = choose_font(request.spacing, request.pitch, request.height, request.style,
                        request.weight, request.typeface);
    // A font change sets the column width to the font's pitch.
    hmi_ = font_.fixed_advance > 0 ? font_.fixed_advance : state_.fonts.advance(font_, U' ');
}

void pcl_interpreter::line_feed() {
    state_.cursor.y += vmi_;
    if (line_termination_ >= 2) state_.cursor.x = left_margin_;
}

void pcl_interpreter::control_or_text(uint8_t byte) {
    if (defining_macro_) return;
    position& cursor = state_.cursor;
    if (byte < 32) utf8_pending_ = 0;
    switch (byte) {
    case '\r':
        cursor.x = left_margin_;
        if (line_termination_ == 1 || line_termination_ == 3) cursor.y += vmi_;
        return;
    case '\n': line_feed(); return;
    case '\f':
        state_.page.eject();
        cursor.y = home().y;
        if (line_termination_ >= 2) cursor.x = left_margin_;
        return;
    case '\b':
        cursor.x = std::max(cursor.x - last_advance_, std::min(cursor.x, left_margin_));
        return;
    case '\t': {
        const fine stop = hmi_ * 8;
        if (stop <= 0) return;
        fine columns = (cursor.x - left_margin_) / stop;
        if (cursor.x < left_margin_) columns = -1;
        cursor.x = left_margin_ + (columns + 1) * stop;
        return;
    }
    case 14:
    case 15:
        active_font_ = byte == 14 ? 1 : 0;
        select_font();
        return;
    default: break;
    }
    if (byte < 32) return;
    if (!utf8_) {
        print(byte);
    } else if (byte < 0x80) {
        utf8_pending_ = 0;
        print(byte);
    } else if ((byte & 0xC0) == 0x80) {
        if (utf8_pending_ == 0) return; // a stray continuation byte
        utf8_code_ = utf8_code_ << 6 | (byte & 0x3F);
        if (--utf8_pending_ == 0) print(utf8_code_);
    } else {
        const int length = (byte & 0xE0) == 0xC0   ? 1
                           : (byte & 0xF0) == 0xE0 ? 2
                           : (byte & 0xF8) == 0xF0 ? 3
                                                   : 0;
        utf8_pending_ = length;
        utf8_code_ = byte & (0x3F >> length);
    }
}

void pcl_interpreter::print(char32_t code) {
    const fine advance = font_.fixed_advance > 0 ? hmi_ : state_.fonts.advance(font_, code);
    state_.fonts.draw(state_.page, font_, code, state_.cursor);
    state_.cursor.x += advance;
    last_advance_ = advance;
}

// ESC%-12345X ends a job: the page is printed, PCL restarts, and PJL lines
// may follow. A language other than PCL lasts up to the next universal exit.
void pcl_interpreter::universal_exit(byte_reader& in) {
    reset();
    while (in.starts_with("@PJL")) {
        const size_t line_start = in.pos;
        in.pos = std::min(in.find("\n") + 1, in.data.size());
        const std::string_view line(reinterpret_cast<const char*>(in.data.data()) + line_start,
                                    in.pos - line_start);
        if (enters_other_language(line)) {
            in.pos = in.find(universal_exit_text);
            in.skip(universal_exit_text.size());
            reset();
        }
    }
}

// HP-GL/2 lasts up to ESC%#A (read here); a reset or a universal exit also
// ends it (left for the PCL loop).
void pcl_interpreter::skip_hpgl(byte_reader& in) {
    while (!in.at_end()) {
        in.pos = in.find("\x1b");
        if (in.at_end() || in.peek(1) == 'E' || in.starts_with(universal_exit_text)) return;
        if (in.peek(1) == '%') {
            size_t at = 2;
            if (in.peek(at) == '+' || in.peek(at) == '-') ++at;
            while (in.peek(at) >= '0' && in.peek(at) <= '9')
                ++at;
            if (in.peek(at) == 'A') {
                in.skip(at + 1);
                return;
            }
        }
        in.skip(1);
    }
}

} // namespace bcfilt_sim::render_detail
