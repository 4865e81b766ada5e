// Decimal numbers read digit by digit from the stream.
#pragma once

#include <cstdint>

namespace bcfilt {

// Appends `digit` (0..9) to `value`. When the result would pass `limit`,
// `value` becomes `limit` and the answer is false: each reader decides
// whether that saturates, locks or refuses the number.
constexpr bool append_decimal_digit(uint32_t& value, uint32_t digit, uint32_t limit) {
    if (value > (limit - digit) / 10) {
        value = limit;
        return false;
    }
    value = value * 10 + digit;
    return true;
}

} // namespace bcfilt
