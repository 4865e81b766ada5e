#include "host/output.h"
#include "matrix/matrix_texts.h"
#include "matrix/maxicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace bcfilt;

namespace {

using bytes = std::vector<uint8_t>;

maxicode_workspace workspace;
binary_field field;

error_code encode(const std::string& data, bool from_host_language = false) {
    return encode_maxicode({reinterpret_cast<const uint8_t*>(data.data()), data.size()},
                           {.from_host_language = from_host_language}, workspace, field);
}

// The message's codewords up to the first of `trailing` pads (33), or all of
// them.
bytes message_codewords(uint32_t capacity) {
    bytes all(workspace.message.begin(), workspace.message.begin() + capacity);
    while (!all.empty() && all.back() == 33)
        all.pop_back();
    return all;
}

bytes message_of(const std::string& text) {
    EXPECT_EQ(encode("1,1,4,,,," + text), error_none) << text;
    return message_codewords(93);
}

// -- Fields and refusals ------------------------------------------------------

struct field_case {
    const char* data;
    bool from_host_language;
    error_code expected;
};

class maxicode_fields : public ::testing::TestWithParam<field_case> {};

TEST_P(maxicode_fields, are_checked) {
    const field_case c = GetParam();
    EXPECT_EQ(encode(c.data, c.from_host_language), c.expected) << c.data;
}

INSTANTIATE_TEST_SUITE_P(
    cases, maxicode_fields,
    ::testing::Values(
        // Seven fields: the first six commas split; later commas are message.
        field_case{"", false, error_short_primary_message},
        field_case{"1,1,4,,,", false, error_short_primary_message},
        field_case{"1,1,4,,,,", false, error_none}, field_case{"1,1,4,,,,a,b,c", false, error_none},
        // Digits and spaces where numbers are required.
        field_case{"x,1,4,,,,A", false, error_primary_message},
        field_case{"1,1x,4,,,,A", false, error_primary_message},
        field_case{"1,1,4.,,,,A", false, error_primary_message},
        field_case{" 1 , 1 , 4 ,,,,A", false, error_none},
        // Position and count: 1..8, position not above count; both 0 from
        // the host language mean one symbol.
        field_case{"0,1,4,,,,A", false, error_primary_message},
        field_case{"1,0,4,,,,A", false, error_primary_message},
        field_case{",,4,,,,A", false, error_primary_message},
        field_case{"0,0,4,,,,A", false, error_primary_message},
        field_case{"0,0,4,,,,A", true, error_none},
        field_case{"0,2,4,,,,A", true, error_primary_message},
        field_case{"8,8,4,,,,A", false, error_none},
        field_case{"1,9,4,,,,A", false, error_structured_append_number},
        field_case{"9,9,4,,,,A", false, error_structured_append_number},
        field_case{"2,1,4,,,,A", false, error_structured_append_number},
        field_case{"99999999999999,1,4,,,,A", false, error_structured_append_number},
        // Mode 2..6.
        field_case{"1,1,1,,,,A", false, error_unknown_mode},
        field_case{"1,1,7,,,,A", false, error_unknown_mode},
        field_case{"1,1,,,,,A", false, error_unknown_mode},
        field_case{"1,1,6,,,,A", false, error_none},
        // Mode 2: 5 or 9 digits (spaces ignored, digits beyond the ninth unused);
        // country and service class up to 999.
        field_case{"1,1,2,12345,840,001,A", false, error_none},
        field_case{"1,1,2,1234,840,001,A", false, error_postal_code},
        field_case{"1,1,2,123456,840,001,A", false, error_postal_code},
        field_case{"1,1,2,12345678,840,001,A", false, error_postal_code},
        field_case{"1,1,2,123456789,840,001,A", false, error_none},
        field_case{"1,1,2,12345 6789 0,840,001,A", false, error_none},
        field_case{"1,1,2,,840,001,A", false, error_postal_code},
        field_case{"1,1,2,1234A,840,001,A", false, error_primary_message},
        field_case{"1,1,2,12345,999,999,A", false, error_none},
        field_case{"1,1,2,12345,1000,001,A", false, error_primary_message},
        field_case{"1,1,2,12345,840,1000,A", false, error_primary_message},
        field_case{"1,1,2,12345,99999999999999,1,A", false, error_primary_message},
        field_case{"1,1,2,12345,84O,001,A", false, error_primary_message},
        field_case{"1,1,2,12345,,,A", false, error_none},
        // Mode 3: up to six characters of Code Set A.
        field_case{"1,1,3,B1050,056,999,A", false, error_none},
        field_case{"1,1,3,V6E 4K,124,100,A", false, error_none},
        field_case{"1,1,3,,124,100,A", false, error_none},
        field_case{"1,1,3,b1050,056,999,A", false, error_postal_code},
        field_case{"1,1,3,AB;CD,056,999,A", false, error_postal_code},
        field_case{"1,1,3,ABCDEFG,056,999,A", false, error_postal_code},
        field_case{"1,1,3,B1050,056,x,A", false, error_primary_message},
        // Modes 4 to 6 do not use fields 3 to 5.
        field_case{"1,1,4,any,thing,here,A", false, error_none},
        field_case{"1,1,5,x,y,z,A", false, error_none},
        // The first check that fails decides.
        field_case{"0,9,1,x,y,z,A", false, error_primary_message},
        field_case{"3,2,1,,,,A", false, error_structured_append_number},
        field_case{"1,1,9,1,1,1,", false, error_unknown_mode}));

struct capacity_case {
    const char* fields;
    uint32_t fits; // message bytes of Set A that still fit
};

class maxicode_capacity : public ::testing::TestWithParam<capacity_case> {};

TEST_P(maxicode_capacity, is_the_modes_and_one_more_is_refused) {
    const capacity_case c = GetParam();
    EXPECT_EQ(encode(c.fields + std::string(c.fits, 'A')), error_none);
    EXPECT_EQ(encode(c.fields + std::string(c.fits + 1, 'A')), error_target_too_long_matrix);
}

INSTANTIATE_TEST_SUITE_P(modes, maxicode_capacity,
                         ::testing::Values(capacity_case{"1,1,2,12345,840,001,", 84},
                                           capacity_case{"1,1,3,B1050,056,999,", 84},
                                           capacity_case{"1,1,4,,,,", 93},
                                           capacity_case{"1,1,5,,,,", 77},
                                           capacity_case{"1,1,6,,,,", 93},
                                           // Structured Append takes two codewords.
                                           capacity_case{"1,2,4,,,,", 91}));

TEST(maxicode_capacity, long_data_is_refused_without_reading_it_all) {
    EXPECT_EQ(encode("1,1,4,,,," + std::string(10000, 'a')), error_target_too_long_matrix);
    // 93 codewords of nine-digit runs hold 15 runs and three digits more.
    EXPECT_EQ(encode("1,1,4,,,," + std::string(138, '7')), error_none);
    EXPECT_EQ(encode("1,1,4,,,," + std::string(139, '7')), error_target_too_long_matrix);
}

// -- Secondary message ------------------------------------------------------

struct message_case {
    const char* text;
    bytes expected; // codewords before the pads
};

class maxicode_message : public ::testing::TestWithParam<message_case> {};

TEST_P(maxicode_message, codewords) {
    const message_case& c = GetParam();
    EXPECT_EQ(message_of(c.text), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    code_sets, maxicode_message,
    ::testing::Values(
        // Set A; CR is value 0.
        message_case{"HELLO", {8, 5, 12, 12, 15}}, message_case{"A-1 \r", {1, 45, 49, 32, 0}},
        // 123456789 = 7, 22, 60, 52, 21 in six-bit groups after 31.
        message_case{"123456789", {31, 7, 22, 60, 52, 21}},
        message_case{"12345678", {49, 50, 51, 52, 53, 54, 55, 56}},
        message_case{"A12345678901", {1, 31, 7, 22, 60, 52, 21, 48, 49}},
        message_case{"000000000999999999", {31, 0, 0, 0, 0, 0, 31, 59, 38, 44, 39, 63}},
        // A to B: one byte shifts, two or more latch (pads read in B).
        message_case{"Ab", {1, 59, 2}}, message_case{"Abc", {1, 63, 2, 3}},
        message_case{"Ab,", {1, 63, 2, 48}},
        // B to A: 1 shifts, 2 and 3 use two and three shift A, 4 latch.
        message_case{"abCd", {63, 1, 2, 59, 3, 4}}, message_case{"abCDe", {63, 1, 2, 56, 3, 4, 5}},
        message_case{"abCDEf", {63, 1, 2, 57, 3, 4, 5, 6}},
        message_case{"abCDEF", {63, 1, 2, 63, 3, 4, 5, 6}},
        // Bytes of several sets wait for the next byte that counts: before a
        // byte of the current set they count for nothing, at the end they do.
        message_case{"abC.d", {63, 1, 2, 59, 3, 49, 4}},
        message_case{"abC.", {63, 1, 2, 56, 3, 46}},
        // Nine digits are packed in Set B as well.
        message_case{"ab123456789", {63, 1, 2, 31, 7, 22, 60, 52, 21}},
        // Sets C, D, E: shift below four bytes, lock at four; the walk ends
        // with a latch to B so that the pads read as pads.
        message_case{"A\xC0"
                     "B",
                     {1, 60, 0, 2}},
        message_case{"\xC0\xC1\xC2", {60, 0, 60, 1, 60, 2}},
        message_case{"\xC0\xC1\xC2\xC3", {60, 60, 0, 1, 2, 3, 63}},
        message_case{"\xE0\xE1\xE2\xE3\xFF", {61, 61, 0, 1, 2, 3, 36, 63}},
        message_case{"\x01\x02\x03\x04\x1B", {62, 62, 1, 2, 3, 4, 30, 63}},
        message_case{"\x01", {62, 1}}, message_case{"a\x80", {59, 1, 60, 48}},
        // From C: another of C, D, E shifts below two bytes and locks from
        // two; A and B are latched.
        message_case{"\xC0\xC1\xC2\xC3\xE0"
                     "B",
                     {60, 60, 0, 1, 2, 3, 61, 0, 58, 2}},
        message_case{"\xC0\xC1\xC2\xC3\xE0\xE1", {60, 60, 0, 1, 2, 3, 61, 61, 0, 1, 63}},
        message_case{"\xC0\xC1\xC2\xC3"
                     "b",
                     {60, 60, 0, 1, 2, 3, 63, 2}},
        // A space is in C; a comma is in A and B, whose look-aheads tie:
        // the later set, B, wins.
        message_case{"\xC0\xC1\xC2\xC3 \xC4", {60, 60, 0, 1, 2, 3, 59, 4, 63}},
        message_case{"\xC0\xC1\xC2\xC3,", {60, 60, 0, 1, 2, 3, 63, 48}},
        // FS, GS, RS are in A..D; in E they have other values.
        message_case{"\x1D", {29}}, message_case{"\x01\x1D", {62, 1, 29}}));

TEST(maxicode_message, structured_append_comes_first) {
    ASSERT_EQ(encode("3,5,4,,,,AB"), error_none);
    // (3 - 1) x 8 + (5 - 1) = 20.
    EXPECT_EQ(message_codewords(93), (bytes{33, 20, 1, 2}));
    ASSERT_EQ(encode("1,1,4,,,,AB"), error_none);
    EXPECT_EQ(message_codewords(93), (bytes{1, 2}));
}

TEST(maxicode_message, pads_fill_the_capacity) {
    ASSERT_EQ(encode("1,1,5,,,,AB"), error_none);
    EXPECT_EQ(workspace.message[2], 33);
    EXPECT_EQ(workspace.message[76], 33);
    // A walk that ends in C exactly at the capacity needs no latch.
    const std::string in_c = std::string(2, '\xC0') + std::string(73, '\xC1');
    ASSERT_EQ(encode("1,1,5,,,," + in_c), error_none);
    EXPECT_EQ(workspace.message[76], 1);
}

// -- Primary message ---------------------------------------------------------

TEST(maxicode_primary, modes_2_and_3_carry_the_structured_fields) {
    // Bits, least significant first: mode 4, postal code 30, its length 6,
    // country 10, service class 10; codeword 0 is the least significant.
    ASSERT_EQ(encode("1,1,2,12345,840,001,A"), error_none);
    EXPECT_EQ(bytes(workspace.codewords.begin(), workspace.codewords.begin() + 10),
              (bytes{18, 14, 48, 0, 0, 16, 1, 18, 7, 0}));
    ASSERT_EQ(encode("1,1,2,123456789,999,999,A"), error_none);
    EXPECT_EQ(bytes(workspace.codewords.begin(), workspace.codewords.begin() + 10),
              (bytes{18, 5, 13, 47, 53, 17, 50, 57, 31, 62}));
    // Only the first nine digits count.
    ASSERT_EQ(encode("1,1,2,1234567890,999,999,A"), error_none);
    EXPECT_EQ(workspace.codewords[1], 5);
    // Mode 3: six Code Set A values, space-padded, the first most significant.
    ASSERT_EQ(encode("1,1,3,B1050,056,999,A"), error_none);
    EXPECT_EQ(bytes(workspace.codewords.begin(), workspace.codewords.begin() + 10),
              (bytes{3, 8, 28, 13, 28, 44, 0, 14, 28, 62}));
    // The secondary message holds the message alone.
    EXPECT_EQ(message_codewords(84), (bytes{1}));
}

TEST(maxicode_primary, modes_4_to_6_carry_the_first_nine_message_codewords) {
    ASSERT_EQ(encode("1,1,4,,,,HELLO"), error_none);
    EXPECT_EQ(bytes(workspace.codewords.begin(), workspace.codewords.begin() + 10),
              (bytes{4, 8, 5, 12, 12, 15, 33, 33, 33, 33}));
    ASSERT_EQ(encode("1,1,6,,,,ABCDEFGHIJ"), error_none);
    EXPECT_EQ(bytes(workspace.codewords.begin(), workspace.codewords.begin() + 10),
              (bytes{6, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The tenth message codeword opens the secondary message.
    EXPECT_EQ(workspace.codewords[20], 10);
}

// -- Error correction ---------------------------------------------------------

// GF(64) over x^6 + x + 1, independently of the library's tables.
uint8_t gf_multiply(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    for (int bit = 0; bit < 6; ++bit) {
        if (b & (1 << bit)) product ^= a;
        a = static_cast<uint8_t>(a << 1);
        if (a & 64) a ^= 67;
    }
    return product;
}

// The codeword polynomial (first codeword highest) at alpha^1 .. alpha^n must
// vanish for a valid block with n check codewords.
bool block_is_valid(const bytes& block, int check_count) {
    uint8_t root = 1;
    for (int i = 1; i <= check_count; ++i) {
        root = gf_multiply(root, 2);
        uint8_t value = 0;
        for (const uint8_t c : block)
            value = static_cast<uint8_t>(gf_multiply(value, root) ^ c);
        if (value != 0) return false;
    }
    return true;
}

struct ec_case {
    const char* data;
    uint32_t secondary_data;
    int secondary_check;
};

class maxicode_error_correction : public ::testing::TestWithParam<ec_case> {};

TEST_P(maxicode_error_correction, blocks_are_codewords_of_the_generator) {
    const ec_case c = GetParam();
    ASSERT_EQ(encode(c.data), error_none);
    const auto& cw = workspace.codewords;
    EXPECT_TRUE(block_is_valid(bytes(cw.begin(), cw.begin() + 20), 10));
    for (uint32_t parity = 0; parity < 2; ++parity) {
        bytes half;
        for (uint32_t i = 20 + parity; i < 144; i += 2)
            half.push_back(cw[i]);
        ASSERT_EQ(half.size(), c.secondary_data / 2 + c.secondary_check);
        EXPECT_TRUE(block_is_valid(half, c.secondary_check)) << "half " << parity;
        // Its data are the message's codewords at even or odd positions.
        const uint32_t first = c.secondary_data == 84 && c.data[4] <= '3' ? 0 : 9;
        for (uint32_t i = 0; i < c.secondary_data / 2; ++i)
            EXPECT_EQ(half[i], workspace.message[first + 2 * i + parity]);
    }
}

INSTANTIATE_TEST_SUITE_P(modes, maxicode_error_correction,
                         ::testing::Values(ec_case{"1,1,2,12345,840,001,Hello", 84, 20},
                                           ec_case{"1,1,3,B1050,056,999,Hello", 84, 20},
                                           ec_case{"1,1,4,,,,The quick brown fox", 84, 20},
                                           ec_case{"1,1,5,,,,The quick brown fox", 68, 28},
                                           ec_case{"1,1,6,,,,The quick brown fox", 84, 20}));

TEST(maxicode_error_correction, a_zero_block_has_zero_checks) {
    // Mode 4 with 93 codewords of value 0: CR in Set A... except the mode.
    ASSERT_EQ(encode("1,1,4,,,," + std::string(93, '\r')), error_none);
    for (uint32_t i = 20; i < 144; ++i)
        EXPECT_EQ(workspace.codewords[i], 0) << i;
}

TEST(maxicode_error_correction, the_field_is_rebuilt_after_another_symbology) {
    ASSERT_EQ(encode("1,1,4,,,,HELLO"), error_none);
    const auto expected = workspace.codewords;
    ASSERT_EQ(rs_prepare(field, 301, 1, 5), error_none);
    ASSERT_EQ(encode("1,1,4,,,,HELLO"), error_none);
    EXPECT_EQ(workspace.codewords, expected);
}

// -- Placement ----------------------------------------------------------------

int module(uint32_t row, uint32_t column) {
    return workspace.modules[row * maxicode_columns + column];
}

TEST(maxicode_placement, orientation_modules_are_dark_and_the_centre_light) {
    ASSERT_EQ(encode("1,1,4,,,," + std::string(91, '\xFF')), error_none);
    const std::pair<int, int> orientation[] = {{0, 28},  {0, 29},  {9, 10},  {9, 11},  {10, 11},
                                               {15, 7},  {16, 8},  {16, 20}, {17, 20}, {22, 10},
                                               {22, 17}, {23, 10}, {23, 17}};
    for (const auto& [row, column] : orientation)
        EXPECT_EQ(module(row, column), 1) << row << "," << column;
    for (uint32_t row = 1; row < maxicode_rows; row += 2)
        EXPECT_EQ(module(row, 29), 0) << "odd rows have 29 modules";
    for (uint32_t column = 11; column <= 17; ++column)
        EXPECT_EQ(module(16, column), 0) << "the bullseye's row";
}

TEST(maxicode_placement, codeword_bits_land_by_the_module_sequence) {
    // Codeword 0 is the mode: 4 = 000100, its bits 1..6 at the modules the
    // standard's sequence gives bits 1..6.
    ASSERT_EQ(encode("1,1,4,,,,"), error_none);
    EXPECT_EQ(module(15, 19), 0); // bit 1
    EXPECT_EQ(module(17, 19), 0); // bit 2
    EXPECT_EQ(module(9, 16), 0);  // bit 3
    EXPECT_EQ(module(10, 16), 1); // bit 4
    EXPECT_EQ(module(11, 17), 0); // bit 5
    EXPECT_EQ(module(11, 16), 0); // bit 6
    ASSERT_EQ(encode("1,1,5,,,,"), error_none);
    EXPECT_EQ(module(10, 16), 1);
    EXPECT_EQ(module(11, 16), 1); // 5 = 000101
}

// -- Drawing --------------------------------------------------------------------

class maxicode_drawing : public ::testing::Test {
  protected:
    void SetUp() override {
        buffer_.assign(8192, 0);
        output_attach(buffer_);
    }
    std::string drawn(bool in_host_language) {
        output_rewind();
        draw_maxicode(workspace.modules,
                      {.in_host_language = in_host_language, .introducer = {'^', '#', '^'}});
        return {output.begin, output.cursor};
    }
    std::vector<uint8_t> buffer_;
};

std::vector<std::string> rows_of(const std::string& out) {
    std::vector<std::string> rows;
    const std::string open(maxicode_text::row_open);
    for (size_t at = out.find(open); at != std::string::npos; at = out.find(open, at + 1)) {
        const size_t start = at + open.size();
        rows.push_back(out.substr(start, out.find('"', start) - start));
    }
    return rows;
}

TEST_F(maxicode_drawing, rows_of_dark_and_light_glyphs) {
    ASSERT_EQ(encode("1,1,4,,,,HELLO"), error_none);
    const auto rows = rows_of(drawn(true));
    ASSERT_EQ(rows.size(), maxicode_rows);
    for (uint32_t row = 0; row < maxicode_rows; ++row) {
        ASSERT_EQ(rows[row].size(), row % 2 ? 29u : 30u);
        for (uint32_t column = 0; column < rows[row].size(); ++column)
            EXPECT_EQ(rows[row][column], module(row, column) ? 'M' : 'C');
    }
}

TEST_F(maxicode_drawing, frame_depends_on_the_context) {
    ASSERT_EQ(encode("1,1,4,,,,HELLO"), error_none);
    const std::string inside = drawn(true);
    EXPECT_EQ(inside.rfind(std::string(maxicode_text::setup), 0), 0u);
    EXPECT_TRUE(inside.ends_with(maxicode_text::close));
    const std::string outside = drawn(false);
    EXPECT_EQ(outside, std::string(maxicode_text::enter) + "^#^" + inside +
                           std::string(maxicode_text::leave));
    // Row steps: down 18 dots, across half a module, alternately.
    const std::string down = std::string(maxicode_text::row_close) +
                             std::string(maxicode_text::step_to_short_row) +
                             std::string(maxicode_text::row_open);
    size_t steps = 0;
    for (size_t at = inside.find(down); at != std::string::npos; at = inside.find(down, at + 1))
        ++steps;
    EXPECT_EQ(steps, 16u);
}

TEST_F(maxicode_drawing, a_full_buffer_is_reported_not_overrun) {
    ASSERT_EQ(encode("1,1,4,,,,HELLO"), error_none);
    output_attach(std::span<uint8_t>(buffer_.data(), 100));
    draw_maxicode(workspace.modules, {});
    EXPECT_TRUE(output.overflowed);
    EXPECT_EQ(output_length(), 100u);
}

// The dark glyph's rows, decoded: 21 dots across, 24 high, a hexagon with
// its points up and down: full width over its middle half, narrowing evenly
// to three dots at the points, left-right and top-bottom symmetric.
TEST(maxicode_glyph, is_a_hexagon) {
    std::string_view data = maxicode_text::dark_glyph;
    data.remove_prefix(data.find(';') + 1);
    std::vector<std::vector<int>> rows;
    for (int row = 0; row < 24; ++row) {
        std::vector<int> dots;
        for (int word = 0; word < 2; ++word) {
            uint32_t value = 0;
            for (;;) {
                const char c = data.front();
                data.remove_prefix(1);
                if (c >= '0' && c <= '?') {
                    value = value << 4 | uint32_t(c - '0');
                    break;
                }
                value = value << 6 | (c == '/' ? 63u : uint32_t(c - 64));
            }
            for (int bit = 15; bit >= 0; --bit)
                dots.push_back(value >> bit & 1);
        }
        rows.push_back(std::vector<int>(dots.begin(), dots.begin() + 21));
        EXPECT_EQ(std::count(dots.begin() + 21, dots.end(), 1), 0);
    }
    EXPECT_EQ(data, ";");
    const int widths[24] = {3,  5,  9,  13, 17, 19, 21, 21, 21, 21, 21, 21,
                            21, 21, 21, 21, 21, 21, 19, 17, 13, 9,  5,  3};
    for (int row = 0; row < 24; ++row) {
        const auto& dots = rows[row];
        EXPECT_EQ(std::count(dots.begin(), dots.end(), 1), widths[row]) << row;
        EXPECT_TRUE(std::equal(dots.begin(), dots.end(), dots.rbegin())) << row;
        EXPECT_EQ(dots, rows[23 - row]) << row;
    }
    // The light glyph is as large and empty.
    EXPECT_TRUE(maxicode_text::light_glyph.ends_with(";" + std::string(48, '0') + ";"));
}

} // namespace
