#include "host/wide_division.h"

namespace bcfilt {

wide_quotient divide_wide(uint64_t dividend, uint64_t divisor) {
    if ((dividend | divisor) >> 32 == 0) {
        const auto low = static_cast<uint32_t>(dividend);
        const auto by = static_cast<uint32_t>(divisor);
        return {low / by, low % by};
    }
    // Long division a bit at a time. The running remainder stays below the
    // divisor; when its shift carries out of 64 bits it is above the divisor
    // and the subtraction, modulo 2^64, is still right.
    uint64_t quotient = 0;
    uint64_t remainder = 0;
    for (int bit = 63; bit >= 0; --bit) {
        const bool carry = (remainder >> 63) != 0;
        remainder = (remainder << 1) | ((dividend >> bit) & 1);
        if (carry || remainder >= divisor) {
            remainder -= divisor;
            quotient |= uint64_t{1} << bit;
        }
    }
    return {quotient, remainder};
}

void drop_trailing_zeros(uint64_t& value, uint32_t& places) {
    for (wide_quotient tenth = divide_wide(value, 10); places > 0 && tenth.remainder == 0;
         tenth = divide_wide(value, 10)) {
        value = tenth.quotient;
        --places;
    }
}

int64_t quotient_signed_wide(int64_t dividend, int64_t divisor) {
    const bool negative = (dividend < 0) != (divisor < 0);
    const auto magnitude = [](int64_t v) {
        return v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    };
    const uint64_t quotient = quotient_wide(magnitude(dividend), magnitude(divisor));
    return negative ? static_cast<int64_t>(uint64_t{0} - quotient) : static_cast<int64_t>(quotient);
}

} // namespace bcfilt
