#include "postal/rm4scc.h"

#include <string_view>

namespace bcfilt {
namespace {

constexpr uint32_t character_count = 36;
constexpr uint32_t grid_side = 6;
constexpr uint32_t pattern_bars = 4;
constexpr bar_state start_bar = bar_state::ascender;
constexpr bar_state stop_bar = bar_state::full;

// Bar states of "0".."9", then "A".."Z".
constexpr std::string_view pattern_text = "3300321032012310230122113120303030212130"
                                          "2121203131023012300321122103201313201230"
                                          "1221033003210231130212121203031203030213"
                                          "112210321023013201230033";
static_assert(pattern_text.size() == character_count * pattern_bars);

// The character set laid out in a 6 x 6 grid, row by row: a character's row
// and column (1..6) are what its bars add to the check sums.
constexpr std::string_view grid = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

constexpr uint32_t index_of(uint8_t c) {
    if (c >= '0' && c <= '9') return c - uint32_t{'0'};
    if (c >= 'A' && c <= 'Z') return c - uint32_t{'A'} + 10;
    return character_count;
}

// Check characters by (row sum mod 6) x 6 + (column sum mod 6).
constexpr auto check_table = [] {
    std::array<uint8_t, character_count> table{};
    for (uint32_t i = 0; i < character_count; ++i) {
        const uint32_t row = i / grid_side + 1;
        const uint32_t column = i % grid_side + 1;
        table[(row % grid_side) * grid_side + column % grid_side] = static_cast<uint8_t>(grid[i]);
    }
    return table;
}();
static_assert(check_table[0] == 'Z' && check_table[7] == '0');

} // namespace

uint8_t rm4scc_check_character(std::span<const uint8_t> characters) {
    uint32_t rows = 0;
    uint32_t columns = 0;
    for (const uint8_t c : characters) {
        const uint32_t i = index_of(c);
        if (i == character_count) return 0;
        rows += i / grid_side + 1;
        columns += i % grid_side + 1;
    }
    return check_table[(rows % grid_side) * grid_side + columns % grid_side];
}

postal_status rm4scc6_encode(std::span<const uint8_t> digits,
                             std::span<bar_state, rm4scc6_bar_count> bars) {
    if (digits.size() < rm4scc6_digits) return {error_data_too_short, 0};
    if (digits.size() > rm4scc6_digits) return {error_data_too_long, 0};
    for (const uint8_t b : digits)
        if (b < '0' || b > '9') return {error_wrong_char, b};

    size_t at = 0;
    const auto put_pattern = [&](uint32_t character) {
        for (uint32_t k = 0; k < pattern_bars; ++k)
            bars[at++] = static_cast<bar_state>(pattern_text[character * pattern_bars + k] - '0');
    };
    bars[at++] = start_bar;
    for (const uint8_t b : digits)
        put_pattern(index_of(b));
    put_pattern(index_of(rm4scc_check_character(digits)));
    bars[at++] = stop_bar;
    return {};
}

} // namespace bcfilt
