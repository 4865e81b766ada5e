// Division of 64-bit lengths (a width times a power of ten, a size times a
// factor). Written out because the 32-bit
// controllers' compilers turn every 64-bit `/` and `%` into calls to the C
// runtime's division helpers, some 3 KB of code; values that fit 32 bits,
// the common case, take the processor's own division.
#pragma once

#include <cstdint>

namespace bcfilt {

struct wide_quotient {
    uint64_t quotient;
    uint64_t remainder;
};

// `divisor` must not be 0.
wide_quotient divide_wide(uint64_t dividend, uint64_t divisor);

inline uint64_t quotient_wide(uint64_t dividend, uint64_t divisor) {
    return divide_wide(dividend, divisor).quotient;
}

// `value` x 10^-places with the trailing zeros of `value` taken off.
void drop_trailing_zeros(uint64_t& value, uint32_t& places);

// Truncated toward zero, as `/` does; `divisor` must not be 0.
int64_t quotient_signed_wide(int64_t dividend, int64_t divisor);

} // namespace bcfilt
