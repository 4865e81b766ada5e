#include "linear/code39.h"

#include "host/arena.h"
#include "host/output.h"
#include "host/wide_division.h"
#include "linear/drawing.h"
#include "request/error_codes.h"
#include "request/identifiers.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace bcfilt {
namespace {

constexpr std::string_view characters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
constexpr int32_t start_stop = 43;

// Bar, space, bar, space, ..., bar of each value; '1' is wide.
constexpr std::array<std::string_view, 44> pattern_text = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000",
    "000100101", "100100100", "001100100", "100001001", "001001001", "101001000", "000011001",
    "100011000", "001011000", "000001101", "100001100", "001001100", "000011100", "100000011",
    "001000011", "101000010", "000010011", "100010010", "001010010", "000000111", "100000110",
    "001000110", "000010110", "110000001", "011000001", "111000000", "010010001", "110010000",
    "011010000", "010000101", "110000100", "011000100", "010101000", "010100010", "010001010",
    "000101010", "010010100",
};

constexpr uint32_t element_count = 9;
// Bit k set: element k is wide.
constexpr auto patterns = [] {
    std::array<uint16_t, 44> table{};
    for (size_t v = 0; v < table.size(); ++v)
        for (size_t i = 0; i < element_count; ++i)
            if (pattern_text[v][i] == '1') table[v] = static_cast<uint16_t>(table[v] | 1u << i);
    return table;
}();

// Full ASCII: what stands for each byte 0..127.
constexpr auto full_ascii = [] {
    std::array<std::array<uint8_t, 2>, 128> table{};
    auto pair = [](char a, char b) { return std::array<uint8_t, 2>{uint8_t(a), uint8_t(b)}; };
    table[0] = pair('%', 'U');
    for (int c = 1; c <= 26; ++c) table[c] = pair('$', char('A' + c - 1));
    for (int c = 27; c <= 31; ++c) table[c] = pair('%', char('A' + c - 27));
    for (int c = '!'; c <= ','; ++c) table[c] = pair('/', char('A' + c - '!'));
    table['/'] = pair('/', 'O');
    table[':'] = pair('/', 'Z');
    for (int c = ';'; c <= '?'; ++c) table[c] = pair('%', char('F' + c - ';'));
    table['@'] = pair('%', 'V');
    for (int c = '['; c <= '_'; ++c) table[c] = pair('%', char('K' + c - '['));
    table['`'] = pair('%', 'W');
    for (int c = 'a'; c <= 'z'; ++c) table[c] = pair('+', char('A' + c - 'a'));
    for (int c = '{'; c <= 127; ++c) table[c] = pair('%', char('P' + c - '{'));
    for (const char c : std::string_view(" -.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        table[uint8_t(c)] = pair(c, 0);
    return table;
}();

void draw_character(int32_t value, bool gap) {
    draw_two_width_elements(patterns[static_cast<uint32_t>(value)], element_count);
    if (gap) draw_space(1);
}

// The spaces that begin, and that end, `data`.
size_t leading_spaces(std::span<const uint8_t> data) {
    size_t count = 0;
    while (count < data.size() && data[count] == ' ')
        ++count;
    return count;
}
size_t trailing_spaces(std::span<const uint8_t> data) {
    size_t count = 0;
    while (count < data.size() && data[data.size() - 1 - count] == ' ')
        ++count;
    return count;
}

// Frames the text in stars and shows the check character, as asked.
void decorate_text(symbol_work& work, int32_t check_value) {
    uint8_t* text = work.text.data;
    uint32_t length = work.text.length;
    if (check_value >= 0 && work.resolved.text_check_digit)
        text[length++] = static_cast<uint8_t>(characters[static_cast<uint32_t>(check_value)]);
    if (work.resolved.show_stars) {
        std::copy_backward(text, text + length, text + length + 1);
        text[0] = '*';
        text[length + 1] = '*';
        length += 2;
    }
    work.text.length = length;
}

// Draws one symbol of the given data; the text is the work's.
error_code draw_code39(const symbol_request& request, symbol_work& work,
                       std::span<const uint8_t> data, bool with_check) {
    uint32_t leading_gaps = 0;
    if (request.requested_typeface == type_id::code39_gapped) {
        // Outer spaces are not encoded; leading ones move the symbol right.
        const size_t leading = leading_spaces(data);
        leading_gaps = static_cast<uint32_t>(leading);
        data = data.subspan(leading);
        data = data.first(data.size() - trailing_spaces(data));
    }
    symbol_begin(request, work, leading_gaps);
    draw_character(start_stop, true);
    uint32_t sum = 0;
    for (const uint8_t byte : data) {
        const int32_t value = std::max(code39_value(byte), 0);
        draw_character(value, true);
        sum += static_cast<uint32_t>(value);
    }
    const int32_t check = with_check ? static_cast<int32_t>(sum % 43) : -1;
    if (with_check) draw_character(check, true);
    draw_character(start_stop, false);
    decorate_text(work, check);
    symbol_end();
    return error_none;
}

// Code 39 has upper-case letters only: lower-case data is encoded upper case,
// and the text under the symbol shows what is encoded.
std::span<uint8_t> upper_case_data(symbol_work& work) {
    const std::span<uint8_t> data = work.data;
    for (uint8_t& b : data)
        if (b >= 'a' && b <= 'z') b = static_cast<uint8_t>(b - 'a' + 'A');
    return data;
}

error_code full_ascii_symbol(const symbol_request& request, symbol_work& work, bool with_check) {
    const std::span<uint8_t> area = conversion_area();
    uint8_t* mapped = area.data();
    const auto room = static_cast<uint32_t>(area.size());
    uint32_t length = 0;
    for (uint8_t byte : work.data) {
        if (byte == 245) byte = '@';
        if (byte == 129 || byte == 132 || byte == 142 || byte == 148 || byte == 153 || byte == 154 ||
            byte == 225)
            byte = '~';
        const auto replacement = code39_full_ascii(byte);
        // Two characters per byte can outgrow the conversion area.
        if (length + replacement.size() > room) return error_data_too_long;
        for (const uint8_t c : replacement) mapped[length++] = c;
    }
    return draw_code39(request, work, {mapped, length}, with_check);
}

error_code keep_spaces_symbol(const symbol_request& request, symbol_work& work, bool with_check) {
    auto data = upper_case_data(work);
    // Leading spaces print as spaces before the symbol (not for counted data).
    if (request.context == context_text) {
        const size_t leading = leading_spaces(data);
        for (size_t i = 0; i < leading; ++i)
            write_byte(' ');
        data = data.subspan(leading);
    }
    size_t kept = 0;
    for (const uint8_t b : data)
        if (b != '*') data[kept++] = b;
    data = data.first(kept);
    const auto trailing = static_cast<uint32_t>(trailing_spaces(data));
    data = data.first(data.size() - trailing);
    if (data.empty()) return error_none;
    work.text = {data.data(), static_cast<uint32_t>(data.size())};
    draw_code39(request, work, data, with_check);
    for (uint32_t i = 0; i < trailing; ++i) write_byte(' ');
    return error_none;
}

void set_two_widths(resolved_parameters& resolved, uint32_t narrow, uint32_t wide) {
    for (auto* table : {&resolved.bar_widths, &resolved.space_widths})
        *table = {width_value{narrow, 0}, width_value{wide, 0}, width_value{wide, 0}, width_value{wide, 0}};
}

int32_t raw_v(const symbol_work& work) {
    return std::max(work.params[param_v].values[0], 0);
}

void write_horizontal_gap(const symbol_work& work, uint32_t spaces) {
    if (spaces == 0) return;
    const uint64_t decipoints =
        quotient_wide(uint64_t{spaces} * static_cast<uint32_t>(raw_v(work)) * 52910, 8782) + 1;
    write_text("\x1b&a+");
    write_unsigned(static_cast<uint32_t>(std::min<uint64_t>(decipoints, 0xFFFFFFFFu)), 0);
    write_byte('H');
}

} // namespace

int32_t code39_value(uint8_t byte) {
    if (byte >= 'a' && byte <= 'z') byte = static_cast<uint8_t>(byte - 32);
    const size_t at = characters.find(static_cast<char>(byte));
    return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

std::span<const uint8_t> code39_full_ascii(uint8_t byte) {
    const auto& entry = full_ascii[byte & 127];
    return {entry.data(), entry[1] == 0 ? size_t{1} : size_t{2}};
}

namespace {

// The '@' and ',' font: outer spaces become gaps of the font's own width.
error_code draw_trimmed(const symbol_request& request, symbol_work& work) {
    auto data = upper_case_data(work);
    const auto leading = static_cast<uint32_t>(leading_spaces(data));
    data = data.subspan(leading);
    const auto trailing = static_cast<uint32_t>(trailing_spaces(data));
    data = data.first(data.size() - trailing);
    for (uint8_t& b : data)
        if (b == '@' || b == ',') b = ' ';
    work.text = {data.data(), static_cast<uint32_t>(data.size())};

    resolved_parameters& resolved = work.resolved;
    const auto narrow = static_cast<uint32_t>(5 * raw_v(work) / 8);
    set_two_widths(resolved, narrow, 2 * narrow);
    resolved.bar_height_dp = resolved.bar_height_dp * 4 / 3 + 1;
    resolved.bar_rise_dp = resolved.bar_rise_dp * 4 / 3 + 1;
    write_horizontal_gap(work, leading);
    draw_code39(request, work, data, false);
    write_horizontal_gap(work, trailing);
    return error_none;
}

// Widths from the height V.
error_code draw_scaled(const symbol_request& request, symbol_work& work) {
    const uint32_t v = static_cast<uint32_t>(raw_v(work));
    const uint32_t k = std::max<uint32_t>((30 * v + 50) / 100, 1);
    set_two_widths(work.resolved, k + 1, 2 * k + 1);
    return draw_code39(request, work, upper_case_data(work), false);
}

} // namespace

error_code encode_code39(const symbol_request& request, symbol_work& work) {
    switch (request.row->variant) {
    case code39_plain: return draw_code39(request, work, upper_case_data(work), false);
    case code39_plain_check: return draw_code39(request, work, upper_case_data(work), true);
    case code39_full_ascii_form: return full_ascii_symbol(request, work, false);
    case code39_full_ascii_check: return full_ascii_symbol(request, work, true);
    case code39_keep_spaces: return keep_spaces_symbol(request, work, false);
    case code39_keep_spaces_check: return keep_spaces_symbol(request, work, true);
    case code39_trimmed: return draw_trimmed(request, work);
    default: return draw_scaled(request, work);
    }
}

} // namespace bcfilt
