#include "host/number_format.h"

namespace bcfilt {
namespace {

constexpr uint32_t digits_width = 10;
char number_scratch[digits_width + 1]; // ten digits and a point

} // namespace

// Both write only the digits there are, from the last: most numbers written
// are short.
formatted_number format_integer(uint32_t value) {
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

    constexpr uint32_t end = digits_width + 1;
    uint32_t first = end;
    for (uint32_t i = 0; i < places; ++i) {
        const auto digit = static_cast<char>('0' + value % 10);
        value /= 10;
        if (first != end || digit != '0') number_scratch[--first] = digit; // no trailing zeros
    }
    number_scratch[--first] = '.';
    while (value != 0) {
        number_scratch[--first] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    if (first == end - 1) number_scratch[first] = '0'; // nothing but the point
    return {number_scratch + first, end - first};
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
