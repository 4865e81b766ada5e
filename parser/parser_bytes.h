// The byte the parser's states look at, and the small tests they make of
// bytes, defined once for every parser file.
#pragma once

#include "host/pump.h"

#include <cstdint>

namespace bcfilt {

// ESC: it begins every escape sequence and the universal exit.
inline constexpr uint8_t escape_byte = 27;

// The byte the pump hands the current state.
inline uint8_t current() {
    return pump.current_byte;
}

constexpr bool is_white(uint8_t b) {
    return b == ' ' || b == '\r' || b == '\n' || b == '\f' || b == '\t';
}
constexpr bool is_quote(uint8_t b) {
    return b == '"' || b == '\'';
}
constexpr bool is_digit(uint8_t b) {
    return b >= '0' && b <= '9';
}
constexpr bool is_lower(uint8_t b) {
    return b >= 'a' && b <= 'z';
}
// The final byte of an escape sequence.
constexpr bool is_final(uint8_t b) {
    return b >= '@' && b <= '^';
}

} // namespace bcfilt
