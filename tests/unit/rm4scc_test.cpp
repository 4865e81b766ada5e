#include "postal_letters.h"

#include "postal/rm4scc.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace bcfilt;
using namespace postal_test;

namespace {

TEST(rm4scc, check_character) {
    const struct {
        const char* data;
        char check;
    } cases[] = {
        {"000000", 'Z'}, // rows 6, columns 6: both 0 mod 6
        {"123456", '2'}, // rows 7, columns 15: row 1, column 3
        {"987654", 'K'}, // rows 10, columns 21: row 4, column 3
        {"SN34RD1A", 'K'}, {"", 'Z'}, {"a", 0}, {"12 4", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rm4scc_check_character(bytes(c.data)), static_cast<uint8_t>(c.check)) << c.data;
}

std::string encode(const std::string& data) {
    std::array<bar_state, rm4scc6_bar_count> bars{};
    EXPECT_EQ(rm4scc6_encode(bytes(data), bars).error, error_none) << data;
    return digits(bars);
}

TEST(rm4scc, bars_of_six_digits) {
    // Start 1; "0" = 3300 six times; check "Z" = 0033; stop 0.
    EXPECT_EQ(encode("000000"), "1"
                                "330033003300330033003300"
                                "0033"
                                "0");
    // "1".."6" = 3210 3201 2310 2301 2211 3120; check "2" = 3201.
    EXPECT_EQ(encode("123456"), "1"
                                "321032012310230122113120"
                                "3201"
                                "0");
}

TEST(rm4scc, refusals) {
    const struct {
        std::string data;
        error_code error;
        uint8_t byte;
    } cases[] = {
        {"", error_data_too_short, 0},
        {"12345", error_data_too_short, 0},
        {"1234567", error_data_too_long, 0},
        {"12345A", error_wrong_char, 'A'},
        {"12 456", error_wrong_char, ' '},
        {std::string("\0"
                     "23456",
                     6),
         error_wrong_char, 0},
    };
    for (const auto& c : cases) {
        std::array<bar_state, rm4scc6_bar_count> bars{};
        const postal_status s = rm4scc6_encode(bytes(c.data), bars);
        EXPECT_EQ(s.error, c.error) << c.data;
        EXPECT_EQ(s.byte, c.byte) << c.data;
    }
}

} // namespace
