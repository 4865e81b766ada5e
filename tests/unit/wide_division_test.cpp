#include "host/wide_division.h"

#include <gtest/gtest.h>

#include <random>

using namespace bcfilt;

namespace {

struct division_case {
    uint64_t dividend;
    uint64_t divisor;
};

// Against the compiler's own 64-bit division: the 32-bit fast path, long
// division with small and 64-bit divisors, and remainders whose shift carries
// out of 64 bits.
TEST(wide_division, agrees_with_the_compilers_division) {
    const division_case cases[] = {
        {0, 1},
        {7, 2},
        {0xFFFFFFFFu, 10},
        {0x100000000ull, 10},
        {600ull * 0xFFFFFFFFu, 720},
        {0xFFFFFFFFFFFFFFFFull, 1},
        {0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull},
        {0xFFFFFFFFFFFFFFFFull, 0x8000000000000001ull},
        {0xFFFFFFFFFFFFFFFEull, 0xFFFFFFFFFFFFFFFFull},
        {123456789012345ull, 100000000000ull},
        {5, 0x100000000ull},
    };
    for (const auto& c : cases) {
        const wide_quotient q = divide_wide(c.dividend, c.divisor);
        EXPECT_EQ(q.quotient, c.dividend / c.divisor) << c.dividend << " / " << c.divisor;
        EXPECT_EQ(q.remainder, c.dividend % c.divisor) << c.dividend << " % " << c.divisor;
    }
    std::mt19937_64 random(7);
    for (int i = 0; i < 10000; ++i) {
        const uint64_t dividend = random() >> (random() % 64);
        const uint64_t divisor = std::max<uint64_t>(random() >> (random() % 64), 1);
        const wide_quotient q = divide_wide(dividend, divisor);
        ASSERT_EQ(q.quotient, dividend / divisor) << dividend << " / " << divisor;
        ASSERT_EQ(q.remainder, dividend % divisor) << dividend << " % " << divisor;
    }
}

TEST(wide_division, signed_quotients_truncate_toward_zero) {
    const std::pair<int64_t, int64_t> cases[] = {
        {7, 2}, {-7, 2}, {7, -2}, {-7, -2}, {-144000ll * 5, 72000}, {INT64_MIN + 1, 3}, {0, -5},
    };
    for (const auto& [n, d] : cases) EXPECT_EQ(quotient_signed_wide(n, d), n / d) << n << " / " << d;
}

TEST(wide_division, trailing_zeros_leave_the_value_unchanged) {
    uint64_t value = 1234000;
    uint32_t places = 5;
    drop_trailing_zeros(value, places);
    EXPECT_EQ(value, 1234u);
    EXPECT_EQ(places, 2u);
    value = 5000;
    places = 2;
    drop_trailing_zeros(value, places);
    EXPECT_EQ(value, 50u);
    EXPECT_EQ(places, 0u);
}

} // namespace
