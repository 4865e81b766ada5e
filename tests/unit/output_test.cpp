#include "host/hex_escape.h"
#include "host/number_format.h"
#include "host/output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace bcfilt;

namespace {

// Collects what the writers produce into a buffer of the given size.
class written : public ::testing::Test {
  protected:
    void attach(size_t size) {
        buffer_.assign(size + 8, 0xEE);
        output_attach(std::span<uint8_t>(buffer_.data(), size));
    }
    void SetUp() override { attach(256); }
    std::string text() const { return {output.begin, output.cursor}; }
    std::vector<uint8_t> buffer_;
};

struct fixed_case {
    uint32_t value;
    uint32_t places;
    const char* text;
};

class fixed_format : public ::testing::TestWithParam<fixed_case> {};

TEST_P(fixed_format, writes_expected_text) {
    const auto [value, places, text] = GetParam();
    const formatted_number number = format_fixed(value, places);
    EXPECT_EQ(std::string(number.text, number.length), text);
}

INSTANTIATE_TEST_SUITE_P(numbers, fixed_format,
                         ::testing::Values(fixed_case{0, 0, "0"}, fixed_case{7, 0, "7"},
                                           fixed_case{4294967295u, 0, "4294967295"},
                                           fixed_case{600, 2, "6."}, fixed_case{65, 1, "6.5"},
                                           fixed_case{5, 2, ".05"}, fixed_case{125, 1, "12.5"},
                                           fixed_case{5, 1, ".5"}, fixed_case{120, 1, "12."},
                                           fixed_case{1500, 2, "15."}, fixed_case{0, 1, "0"},
                                           fixed_case{0, 10, "0"}, fixed_case{1, 10, ".0000000001"},
                                           fixed_case{4294967295u, 10, ".4294967295"},
                                           fixed_case{4294967295u, 3, "4294967.295"},
                                           fixed_case{1000000000u, 9, "1."},
                                           fixed_case{12, 11, ""}));

TEST_F(written, signed_writers_carry_the_sign) {
    write_signed_plus(0, 0);
    write_byte(' ');
    write_signed_plus(12, 0);
    write_byte(' ');
    write_signed_plus(-7, 0);
    write_byte(' ');
    write_signed(-7, 0);
    write_byte(' ');
    write_signed(7, 0);
    write_byte(' ');
    write_signed(INT32_MIN, 0);
    write_byte(' ');
    write_signed_plus(-65, 1);
    EXPECT_EQ(text(), "+0 +12 -7 -7 7 -2147483648 -6.5");
}

TEST_F(written, byte_and_string_writers_append_in_order) {
    write_string("ESC");
    write_bytes("&u600D", 6);
    write_bytes("ignored", 0);
    const uint8_t source[] = {'a', 'b', 'c'};
    const uint8_t* cursor = source;
    write_bytes_advancing(cursor, 2);
    EXPECT_EQ(cursor, source + 2);
    write_unsigned(12, 11); // too many places: nothing
    EXPECT_EQ(text(), "ESC&u600Dab");
}

TEST_F(written, writes_stop_at_the_end_of_the_buffer) {
    attach(5);
    write_string("abc");
    write_string("defg");
    write_byte('h');
    EXPECT_EQ(text(), "abcde");
    EXPECT_TRUE(output.overflowed);
    EXPECT_EQ(buffer_[5], 0xEE) << "wrote past the buffer";
}

TEST_F(written, a_bounded_stretch_that_does_not_fit_is_removed_whole) {
    attach(20);
    write_string("keep");
    output_mark mark = begin_bounded_output(10); // 16 left, 6 usable
    write_string("symbol");
    EXPECT_TRUE(end_bounded_output(mark));
    mark = begin_bounded_output(10); // 10 left, none usable
    write_string("x");
    EXPECT_FALSE(end_bounded_output(mark));
    EXPECT_EQ(text(), "keepsymbol");
    write_string("0123456789"); // the reserve is still there for pass-through
    EXPECT_EQ(text(), "keepsymbol0123456789");
    EXPECT_FALSE(output.overflowed);
}

struct scale_case {
    uint32_t value;
    uint32_t places;
    uint32_t tenths;
    uint32_t units;
};

TEST(scaling, rounds_half_up_and_refuses_out_of_range) {
    const scale_case cases[] = {
        {29, 0, 290, 242},     {65, 1, 65, 54},           {66, 2, 7, 6},
        {12, 0, 120, 100},     {1, 0, 10, 8},             {1234567, 7, 1, 1},
        {15, 1, 15, 13},       {200000000, 0, 2000000000, 0}, {200000001, 0, 0, 0},
        {80000000, 0, 800000000, 666666667}, {80000001, 9, 1, 0}, {5, 10, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scale_to_tenths(c.value, c.places), c.tenths) << c.value << "/" << c.places;
        EXPECT_EQ(scale_by_25_3(c.value, c.places), c.units) << c.value << "/" << c.places;
    }
}

TEST(hex_digits, table_maps_only_hex_characters) {
    for (int byte = 0; byte < 256; ++byte) {
        uint8_t expected = 16;
        if (byte >= '0' && byte <= '9') expected = static_cast<uint8_t>(byte - '0');
        if (byte >= 'A' && byte <= 'F') expected = static_cast<uint8_t>(byte - 'A' + 10);
        if (byte >= 'a' && byte <= 'f') expected = static_cast<uint8_t>(byte - 'a' + 10);
        EXPECT_EQ(hex_digit_value[byte], expected) << byte;
    }
}

TEST(escape_char, accepts_punctuation_but_not_exclamation_or_letters) {
    hex_escape_char = 0;
    set_escape_char('\\');
    EXPECT_EQ(hex_escape_char, '\\');
    for (const int refused : {33, int{'A'}, int{'5'}, 32, 128, -1, 256 + '#'}) {
        set_escape_char(refused);
        EXPECT_EQ(hex_escape_char, '\\') << refused;
    }
    for (const int accepted : {34, 47, 58, 64, 91, 96, 123, 127}) {
        set_escape_char(accepted);
        EXPECT_EQ(hex_escape_char, accepted);
    }
    set_escape_char(0);
    EXPECT_EQ(hex_escape_char, 0);
}

std::string decoded(uint8_t escape, std::string data) {
    hex_escape_char = escape;
    std::vector<uint8_t> bytes(data.begin(), data.end());
    const uint32_t length = decode_hex_escapes(bytes);
    hex_escape_char = 0;
    return {bytes.begin(), bytes.begin() + length};
}

TEST(hex_escapes, decode_pairs_and_leave_everything_else) {
    EXPECT_EQ(decoded('\\', "\\41\\4"), "A\\4");
    EXPECT_EQ(decoded('\\', "\\\\41"), std::string("\\A"));
    EXPECT_EQ(decoded('#', "#41#4"), "A#4");
    EXPECT_EQ(decoded('#', "x#4g#"), "x#4g#");
    EXPECT_EQ(decoded('#', "#00#ff#Fe"), std::string("\0\xff\xfe", 3));
    EXPECT_EQ(decoded('#', "#4#41"), "#4A");
    EXPECT_EQ(decoded('#', ""), "");
    EXPECT_EQ(decoded(0, "#41"), "#41") << "off";
}

} // namespace
