#include "host/number_format.h"

namespace bcfilt {
namespace {

constexpr uint32_t digits_width = 10;
char number_scratch[11];

// Ten zero-padded digits of `value` into `out`.
void ten_digits(uint32_t value, char* out) {
    for (uint32_t i = digits_width; i-- > 0;) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

} // namespace

formatted_number format_integer(uint32_t value) {
    // Only the digits there are, from the last: most numbers written are short.
    uint32_t first = digits_width;
    do {
        number_scratch[--first] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return {number_scratch + first, digits_width - first};
}

formatted_number format_fixed(uint32_t value, uint32_t places) {
    if (places == 0) return format_integer(value);
    if (places > digits_width) return {number_scratch, 0};

    char digits[digits_width];
    ten_digits(value, digits);
    const uint32_t whole = digits_width - places;
    for (uint32_t i = 0; i < whole; ++i) number_scratch[i] = digits[i];
    number_scratch[whole] = '.';
    for (uint32_t i = whole; i < digits_width; ++i) number_scratch[i + 1] = digits[i];

    uint32_t first = 0;
    uint32_t last = digits_width + 1; // one past the last kept character
    while (last > first && number_scratch[last - 1] == '0') --last;
    while (first < last && number_scratch[first] == '0') ++first;
    if (last - first == 1 && number_scratch[first] == '.') number_scratch[first] = '0';
    return {number_scratch + first, last - first};
}

uint32_t scale_to_tenths(uint32_t value, uint32_t places) {
    if (places > 9) return 0;
    if (places > 5) {
        value /= powers_of_ten[places - 5];
        places = 5;
    }
    if (value > 200000000u) return 0;
    const uint32_t tenths = value * 10;
    if (places == 0) return tenths;
    const uint32_t divisor = powers_of_ten[places];
    const uint32_t quotient = tenths / divisor;
    return tenths % divisor >= 5 * powers_of_ten[places - 1] ? quotient + 1 : quotient;
}

uint32_t scale_by_25_3(uint32_t value, uint32_t places) {
    if (places > 9 || value > 80000000u) return 0;
    if (places > 5) {
        value /= powers_of_ten[places - 5];
        places = 5;
    }
    const uint32_t scaled = value * 25;
    const uint32_t divisor = 3 * powers_of_ten[places];
    const uint32_t threshold = places == 0 ? 2 : 15 * powers_of_ten[places - 1];
    const uint32_t quotient = scaled / divisor;
    return scaled % divisor >= threshold ? quotient + 1 : quotient;
}

} // namespace bcfilt
