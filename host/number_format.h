// Decimal formatting of the numbers in PCL and host-language output, the two
// fixed-point scalings of bar sizes, and the hex-digit table.
#pragma once

#include <array>
#include <cstdint>

namespace bcfilt {

// Points into one shared scratch buffer; valid until the next formatting call.
struct formatted_number {
    const char* text;
    uint32_t length;
};

// Digits of `value` without leading zeros ("0" for zero).
formatted_number format_integer(uint32_t value);
// `value` read as a number with `places` decimal places (0..10; more gives an
// empty result). Trailing zeros after the point and leading zeros before it
// are dropped, but an integral value keeps its point: 125,1 -> "12.5";
// 5,1 -> ".5"; 120,1 -> "12."; 0,d -> "0".
formatted_number format_fixed(uint32_t value, uint32_t places);

// value/10^places times 10, rounded half up (points to decipoints). 0 when
// out of range: above 200,000,000 after dropping places beyond 5, or more than
// 9 places.
uint32_t scale_to_tenths(uint32_t value, uint32_t places);
// value/10^places times 25/3, rounded half up (points to 1/600 inch). 0 when
// `value` is above 80,000,000 or has more than 9 places.
uint32_t scale_by_25_3(uint32_t value, uint32_t places);

inline constexpr std::array<uint32_t, 10> powers_of_ten = {
    1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u, 100000000u, 1000000000u};

// '0'..'9' -> 0..9, 'A'..'F' and 'a'..'f' -> 10..15, every other byte -> 16.
inline constexpr std::array<uint8_t, 256> hex_digit_value = [] {
    std::array<uint8_t, 256> table{};
    for (auto& entry : table) entry = 16;
    for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<uint8_t>(i);
    for (int i = 0; i < 6; ++i) {
        table['A' + i] = static_cast<uint8_t>(10 + i);
        table['a' + i] = static_cast<uint8_t>(10 + i);
    }
    return table;
}();

inline constexpr bool is_hex_digit(uint32_t byte) { return byte < 256 && hex_digit_value[byte] < 16; }

} // namespace bcfilt
