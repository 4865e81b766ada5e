#include "linear/code93.h"

#include "host/arena.h"
#include "linear/drawing.h"
#include "request/error_codes.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace bcfilt {
namespace {

// The values of the last prepared symbol, in the work arena's conversion
// buffer.
struct code93_work {
    uint32_t value_count = 0;
};
code93_work prepared;

std::span<uint8_t> value_area() { return conversion_area(); }

constexpr std::string_view characters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
constexpr uint32_t first_shift_value = 43;
constexpr uint32_t check_modulus = 47;
constexpr uint32_t c_weight_cycle = 20;
constexpr uint32_t k_weight_cycle = 15;

// Bar, space, bar, space, bar, space of each value, in modules; the shift
// characters ($), (%), (/), (+) last.
constexpr std::array<std::string_view, 47> pattern_text = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114",
    "131211", "141111", "211113", "211212", "211311", "221112", "221211", "231111",
    "112113", "112212", "112311", "122112", "132111", "111123", "111222", "111321",
    "121122", "131121", "212112", "212211", "211122", "211221", "221121", "222111",
    "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211",
};

constexpr auto patterns = [] {
    std::array<uint16_t, 47> table{};
    for (size_t v = 0; v < table.size(); ++v)
        table[v] = pack_six_elements(pattern_text[v]);
    return table;
}();

// What stands for each byte 0..127: one character, or a shift and a letter.
constexpr auto full_ascii = [] {
    std::array<std::array<uint8_t, 2>, 128> table{};
    auto pair = [](uint8_t shift, int letter) {
        return std::array<uint8_t, 2>{shift, static_cast<uint8_t>(letter)};
    };
    table[0] = pair(code93_shift_percent, 'U');
    for (int c = 1; c <= 26; ++c)
        table[c] = pair(code93_shift_dollar, 'A' + c - 1);
    for (int c = 27; c <= 31; ++c)
        table[c] = pair(code93_shift_percent, 'A' + c - 27);
    for (int c = '!'; c <= ','; ++c)
        table[c] = pair(code93_shift_slash, 'A' + c - '!');
    table[':'] = pair(code93_shift_slash, 'Z');
    for (int c = ';'; c <= '?'; ++c)
        table[c] = pair(code93_shift_percent, 'F' + c - ';');
    table['@'] = pair(code93_shift_percent, 'V');
    for (int c = '['; c <= '_'; ++c)
        table[c] = pair(code93_shift_percent, 'K' + c - '[');
    table['`'] = pair(code93_shift_percent, 'W');
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = pair(code93_shift_plus, 'A' + c - 'a');
    for (int c = '{'; c <= 127; ++c)
        table[c] = pair(code93_shift_percent, 'P' + c - '{');
    // Characters of the basic set stand for themselves ("$", "%" and "+" too).
    for (const char c : characters)
        table[static_cast<uint8_t>(c)] = {static_cast<uint8_t>(c), 0};
    return table;
}();

// National bytes (code page 850) taken as the ASCII characters that
// replace them in the German 7-bit set.
uint8_t national_to_ascii(uint8_t byte) {
    switch (byte) {
    case 129: return '}';
    case 132: return '{';
    case 142: return '[';
    case 148: return '|';
    case 153: return '\\';
    case 154: return ']';
    case 225: return '~';
    case 245: return '@';
    default: return 0;
    }
}

int32_t value_of(uint8_t byte) {
    if (byte >= code93_shift_dollar)
        return static_cast<int32_t>(first_shift_value + byte - code93_shift_dollar);
    if (byte >= 'a' && byte <= 'z') byte = static_cast<uint8_t>(byte - 32);
    const size_t at = characters.find(static_cast<char>(byte));
    return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

// Weights 1, 2, ... `cycle`, 1, 2, ... from the last value towards the first.
uint32_t weighted_check(std::span<const uint8_t> values, uint32_t cycle) {
    uint32_t sum = 0;
    const auto count = static_cast<uint32_t>(values.size());
    for (uint32_t i = 0; i < count; ++i)
        sum += ((count - 1 - i) % cycle + 1) * values[i];
    return sum % check_modulus;
}

error_code draw_code93(const symbol_request& request, symbol_work& work,
                       std::span<const uint8_t> characters_to_encode) {
    const code93_result result = code93_symbol_values(characters_to_encode, value_area());
    if (result.error != 0) return result.error;
    prepared.value_count = result.count;
    symbol_begin(request, work);
    draw_code93_guard();
    draw_pattern_string(code93_prepared_values(), patterns);
    draw_code93_guard();
    draw_bar(1); // the termination bar after the stop character
    symbol_end();
    return error_none;
}

} // namespace

code93_result code93_full_ascii(std::span<const uint8_t> data, std::span<uint8_t> converted) {
    uint32_t length = 0;
    for (uint8_t byte : data) {
        if (byte >= 128) {
            byte = national_to_ascii(byte);
            if (byte == 0) return {error_unknown_class, length};
        }
        const auto& replacement = full_ascii[byte];
        const uint32_t size = replacement[1] == 0 ? 1 : 2;
        if (length + size > converted.size()) return {error_data_too_long, length};
        for (uint32_t i = 0; i < size; ++i)
            converted[length++] = replacement[i];
    }
    return {error_none, length};
}

code93_result code93_symbol_values(std::span<const uint8_t> characters_to_encode,
                                   std::span<uint8_t> values) {
    const auto count = static_cast<uint32_t>(characters_to_encode.size());
    if (count + 2 > values.size()) return {error_data_too_long, 0};
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t value = value_of(characters_to_encode[i]);
        if (value < 0) return {error_unknown_class, 0};
        values[i] = static_cast<uint8_t>(value);
    }
    values[count] = static_cast<uint8_t>(weighted_check(values.first(count), c_weight_cycle));
    values[count + 1] =
        static_cast<uint8_t>(weighted_check(values.first(count + 1), k_weight_cycle));
    return {error_none, count + 2};
}

std::span<const uint8_t> code93_prepared_values() {
    return value_area().first(std::min<size_t>(prepared.value_count, value_area().size()));
}

error_code encode_code93(const symbol_request& request, symbol_work& work) {
    if (request.row->variant != code93_full_ascii_form)
        return draw_code93(request, work, work.data);
    // The text stays the data as given; only the bars carry the conversion.
    const std::span<uint8_t> area(work_arena->code93_conversion,
                                  sizeof(BIG_ARRAYS::code93_conversion));
    const code93_result converted = code93_full_ascii(work.data, area);
    if (converted.error != 0) return converted.error;
    return draw_code93(request, work, area.first(converted.count));
}

} // namespace bcfilt
