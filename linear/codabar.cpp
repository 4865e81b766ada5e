#include "linear/codabar.h"

#include "host/arena.h"
#include "linear/drawing.h"
#include "request/error_codes.h"

#include <array>
#include <span>
#include <string_view>

namespace bcfilt {
namespace {


constexpr std::string_view characters = "0123456789-$:/.+ABCD";
constexpr int32_t first_letter = 16;

// Bar, space, bar, space, bar, space, bar of each value; '1' is wide.
constexpr std::array<std::string_view, 20> pattern_text = {
    "0000011", "0000110", "0001001", "1100000", "0010010", "1000010", "0100001",
    "0100100", "0110000", "1001000", "0001100", "0011000", "1000101", "1010001",
    "1010100", "0010101", "0011010", "0101001", "0001011", "0001110",
};

constexpr uint32_t element_count = 7;
// Bit k set: element k is wide.
constexpr auto patterns = [] {
    std::array<uint8_t, 20> table{};
    for (size_t v = 0; v < table.size(); ++v)
        for (size_t i = 0; i < element_count; ++i)
            if (pattern_text[v][i] == '1') table[v] = static_cast<uint8_t>(table[v] | 1u << i);
    return table;
}();

// The value of a character, -1 outside the table; a..d read as A..D.
int32_t codabar_value(uint8_t byte) {
    if (byte >= 'a' && byte <= 'd') byte = static_cast<uint8_t>(byte - 32);
    const size_t at = characters.find(static_cast<char>(byte));
    return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

bool is_start_stop(uint8_t byte) {
    return codabar_value(byte) >= first_letter;
}

void draw_character(int32_t value, bool gap) {
    draw_two_width_elements(patterns[static_cast<uint32_t>(value) % patterns.size()],
                            element_count);
    if (gap) draw_space(1);
}

// Checks the characters in order and answers the error of the first that
// breaks a rule; `sum` receives the sum of all values.
error_code check_characters(std::span<const uint8_t> data, uint32_t& sum) {
    sum = 0;
    const size_t last = data.size() - 1;
    for (size_t i = 0; i < data.size(); ++i) {
        const uint8_t byte = data[i];
        if (!is_start_stop(byte)) {
            if (i == 0) return error_no_start_letter;
            if (i == last) return error_no_stop_letter;
        }
        const int32_t value = codabar_value(byte);
        if (value >= first_letter && i != 0 && i != last) {
            record_wrong_char(byte);
            return error_wrong_char;
        }
        if (value < 0) return error_unknown_class;
        sum += static_cast<uint32_t>(value);
    }
    return error_none;
}

// The text is the data as given, start and stop letters included, without
// the check character.
error_code draw_codabar(const symbol_request& request, symbol_work& work, bool with_check) {
    const std::span<const uint8_t> data = work.data;
    if (data.empty()) return error_none;
    uint32_t sum = 0;
    if (const error_code error = check_characters(data, sum)) return error;
    // A single letter is both start and stop: no check character between.
    const bool check_inserted = with_check && data.size() > 1;
    // The check character makes all values together a multiple of 16.
    const auto check = static_cast<int32_t>((16 - sum % 16) % 16);

    symbol_begin(request, work);
    for (size_t i = 0; i < data.size(); ++i) {
        const bool is_last = i + 1 == data.size();
        if (is_last && check_inserted) draw_character(check, true);
        draw_character(codabar_value(data[i]), !is_last);
    }
    symbol_end();
    return error_none;
}

} // namespace

error_code encode_codabar(const symbol_request& request, symbol_work& work) {
    return draw_codabar(request, work, request.row->variant == codabar_with_check);
}

} // namespace bcfilt
