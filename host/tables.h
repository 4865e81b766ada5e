// Byte tables and expansions shared by the parser and the encoders.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace bcfilt {

// Byte -> byte with 'a'..'z' mapped to 'A'..'Z'; all keyword and letter
// comparisons go through it.
inline constexpr std::array<uint8_t, 256> upper_map = [] {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(i);
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = static_cast<uint8_t>(c - 'a' + 'A');
    return table;
}();

// '~' stands for ESC in stored PCL templates.
void tilde_to_escape(std::span<uint8_t> text);

// Bar patterns are kept packed. One-bit form: eight elements per byte, most
// significant bit first, 1 wide (2) and 0 narrow (1). Two-bit form: four
// elements per byte, most significant pair first, a pair v giving width v + 1.
template <size_t Packed>
constexpr std::array<uint8_t, Packed * 8>
expand_one_bit(const std::array<uint8_t, Packed>& packed) {
    std::array<uint8_t, Packed * 8> elements{};
    for (size_t i = 0; i < Packed; ++i)
        for (int bit = 0; bit < 8; ++bit)
            elements[i * 8 + bit] = ((packed[i] >> (7 - bit)) & 1) ? 2 : 1;
    return elements;
}

template <size_t Packed>
constexpr std::array<uint8_t, Packed * 4>
expand_two_bit(const std::array<uint8_t, Packed>& packed) {
    std::array<uint8_t, Packed * 4> elements{};
    for (size_t i = 0; i < Packed; ++i)
        for (int pair = 0; pair < 4; ++pair)
            elements[i * 4 + pair] = static_cast<uint8_t>(((packed[i] >> (6 - 2 * pair)) & 3) + 1);
    return elements;
}

} // namespace bcfilt
