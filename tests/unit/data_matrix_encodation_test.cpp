// Data Matrix's mixed encodation, GS1 and ECI: the codewords worked out by
// hand for each scheme and each end-of-data rule, the headers' order, and
// every answer read back by a strict reader of the codewords.

#include "matrix/data_matrix.h"
#include "tests/unit/data_matrix_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace bcfilt;

namespace {

using bytes = std::vector<uint8_t>;

data_matrix_workspace workspace;
binary_field field;

bytes of(const std::string& text) {
    return {text.begin(), text.end()};
}

bytes data_codewords(const data_matrix_result& result) {
    const auto capacity = data_matrix_size_attributes(result.size_number).data_capacity;
    return {workspace.data_codewords.begin(), workspace.data_codewords.begin() + capacity};
}

struct option_set {
    uint32_t size = 0; // 0: the squares
    bool gs1 = false;
    int64_t eci = -1;
};

data_matrix_options options_of(const option_set& set) {
    data_matrix_options options;
    options.all_encodations = true;
    options.size_min = set.size == 0 ? 1 : set.size;
    options.size_max = set.size == 0 ? 24 : set.size;
    options.gs1 = set.gs1;
    options.eci_given = set.eci >= 0;
    options.eci = set.eci >= 0 ? uint32_t(set.eci) : 0;
    return options;
}

// The pad at 1-based position p after the first.
uint8_t pad_at(uint32_t p) {
    uint32_t v = 129 + (149 * p) % 253 + 1;
    return uint8_t(v > 254 ? v - 254 : v);
}

struct codeword_case {
    const char* name;
    bytes data;
    option_set options;
    uint32_t size_number;
    bytes codewords; // every data codeword, pads included
};

void PrintTo(const codeword_case& c, std::ostream* os) {
    *os << c.name;
}

class data_matrix_codewords : public testing::TestWithParam<codeword_case> {};

TEST_P(data_matrix_codewords, as_worked_out) {
    const codeword_case& c = GetParam();
    const auto result = encode_data_matrix(c.data, options_of(c.options), workspace, field);
    ASSERT_EQ(result.error, error_none);
    EXPECT_EQ(result.size_number, c.size_number);
    EXPECT_EQ(data_codewords(result), c.codewords);
    const auto reading = data_matrix_test::read_codewords(data_codewords(result));
    EXPECT_TRUE(reading.ok);
    EXPECT_EQ(reading.bytes, c.data);
}

// C40 "AIM" is 1600 x 14 + 40 x 22 + 26 + 1 = 91 x 256 + 11; Text takes
// "aim" alike. X12 "ABC" "*DE" "F>G" "HI\r" are 14 15 16, 1 17 18, 19 2 20,
// 21 22 0. EDIFACT "ABC:" "DEF+" "GHI'" are the 6-bit values 1 2 3 58,
// 4 5 6 43, 7 8 9 39. Base256 adds (149 x position) mod 255 + 1 to each
// byte, its length included.
INSTANTIATE_TEST_SUITE_P(
    schemes, data_matrix_codewords,
    testing::Values(
        codeword_case{"c40", of("AIMAIMAIM"), {}, 3, {230, 91, 11, 91, 11, 91, 11, 129}},
        codeword_case{"text", of("aimaimaim"), {}, 3, {239, 91, 11, 91, 11, 91, 11, 129}},
        codeword_case{"x12",
                      of("ABC*DEF>GHI\r"),
                      {},
                      4,
                      {238, 89, 233, 8, 251, 119, 37, 134, 177, 254, 129, pad_at(12)}},
        // Two codewords left after the last group: ASCII without an unlatch.
        codeword_case{"edifact",
                      of("ABC:DEF+GHI'AB"),
                      {},
                      4,
                      {240, 4, 32, 250, 16, 81, 171, 28, 130, 103, 66, 67}},
        codeword_case{
            "base256", {200, 201, 202, 203, 204}, {}, 3, {231, 5 + 44, 137, 32, 182, 77, 228, 129}},
        codeword_case{"ascii_digits", of("123456"), {}, 1, {142, 164, 186}}));

INSTANTIATE_TEST_SUITE_P(
    ends, data_matrix_codewords,
    testing::Values(
        // The last triple fills the symbol: no unlatch.
        codeword_case{"c40_fills_the_symbol", of("AIMAIM"), {}, 2, {230, 91, 11, 91, 11}},
        // Two values left and two codewords: padded with Shift 1 (14 22 0).
        codeword_case{
            "c40_pad_shift", of("AIMAIMAI"), {3, true}, 3, {232, 230, 91, 11, 91, 11, 90, 241}},
        // One value left and one codeword: ASCII without an unlatch.
        codeword_case{"c40_last_byte_ascii",
                      of("AIMAIMA"),
                      {3, false, 3},
                      3,
                      {241, 4, 230, 91, 11, 91, 11, 66}},
        // Room after the last triple: unlatch, then the pads.
        codeword_case{"c40_unlatch_then_pads",
                      of("AIMAIMAIM"),
                      {4},
                      4,
                      {230, 91, 11, 91, 11, 91, 11, 254, 129, pad_at(10), pad_at(11), pad_at(12)}},
        codeword_case{"x12_last_byte_ascii",
                      of("ABC*DEF>GHI\rA"),
                      {26},
                      26,
                      {238, 89, 233, 8, 251, 119, 37, 134, 177, 66}},
        // One codeword left after the last group: a byte, then nothing.
        codeword_case{"edifact_one_left",
                      of("ABC:DEF+GHI'A"),
                      {4},
                      4,
                      {240, 4, 32, 250, 16, 81, 171, 28, 130, 103, 66, 129}}));

TEST(data_matrix_all_encodations, base256_lengths_and_randomising) {
    struct run_case {
        size_t length;
        uint32_t size_number;
        bytes leading; // latch and length, randomised
    };
    const run_case cases[] = {
        {249, 16, {231, 249 + 44 - 256}},
        {251, 16, {231, 250 + 44 - 256, 1 + 193}},
        {277, 16, {231, 250 + 44 - 256, 27 + 193}},
        // 278 fill the 280 codewords of size 16 only with the length 0,
        // "to the end of the symbol".
        {278, 16, {231, 0 + 44}},
        {279, 17, {231, 250 + 44 - 256, 29 + 193}},
    };
    for (const auto& c : cases) {
        const bytes data(c.length, 0xC8);
        const auto result = encode_data_matrix(data, options_of({}), workspace, field);
        ASSERT_EQ(result.error, error_none) << c.length;
        EXPECT_EQ(result.size_number, c.size_number) << c.length;
        const auto codewords = data_codewords(result);
        EXPECT_EQ(bytes(codewords.begin(), codewords.begin() + long(c.leading.size())), c.leading)
            << c.length;
        const uint32_t first_byte = uint32_t(c.leading.size()) + 1; // 1-based position
        EXPECT_EQ(codewords[first_byte - 1], uint8_t(0xC8 + (149 * first_byte) % 255 + 1));
        const auto reading = data_matrix_test::read_codewords(codewords);
        EXPECT_TRUE(reading.ok) << c.length;
        EXPECT_EQ(reading.bytes, data) << c.length;
    }
}

TEST(data_matrix_all_encodations, headers_in_order) {
    // Structured Append first, FNC1 fifth, the ECI after it, then the data.
    data_matrix_options options = options_of({0, true, 26});
    options.structured_append = true;
    options.position = 2;
    options.count = 3;
    options.file_id_1 = 7;
    options.file_id_2 = 9;
    for (const bool all : {false, true}) {
        options.all_encodations = all;
        const auto result = encode_data_matrix(of("10ABC"), options, workspace, field);
        ASSERT_EQ(result.error, error_none);
        const auto codewords = data_codewords(result);
        EXPECT_EQ(bytes(codewords.begin(), codewords.begin() + 9),
                  (bytes{233, 1 * 16 + 14, 7, 9, 232, 241, 27, 140, 66}))
            << all;
        const auto reading = data_matrix_test::read_codewords(codewords);
        EXPECT_TRUE(reading.structured_append && reading.fnc1_first);
        EXPECT_EQ(reading.eci, 26);
        EXPECT_EQ(reading.bytes, of("10ABC"));
    }
}

TEST(data_matrix_all_encodations, eci_designators) {
    struct eci_case {
        uint32_t eci;
        error_code error;
        bytes leading;
    };
    const eci_case cases[] = {
        {0, error_none, {241, 1}},
        {3, error_none, {241, 4}},
        {126, error_none, {241, 127}},
        {127, error_none, {241, 128, 1}},
        {16382, error_none, {241, 191, 254}},
        {16383, error_none, {241, 192, 1, 1}},
        {999999, error_none, {241, 207, 63, 129}},
        {1000000, error_invalid_e, {}},
    };
    for (const auto& c : cases)
        for (const bool all : {false, true}) {
            data_matrix_options options;
            options.all_encodations = all;
            options.eci_given = true;
            options.eci = c.eci;
            const auto result = encode_data_matrix(of("A"), options, workspace, field);
            EXPECT_EQ(result.error, c.error) << c.eci;
            if (c.error != error_none) {
                EXPECT_TRUE(result.modules.empty());
                continue;
            }
            const auto codewords = data_codewords(result);
            EXPECT_EQ(bytes(codewords.begin(), codewords.begin() + long(c.leading.size())),
                      c.leading)
                << c.eci;
            EXPECT_EQ(data_matrix_test::read_codewords(codewords).eci, int64_t(c.eci));
        }
}

TEST(data_matrix_all_encodations, fnc1_in_every_scheme_that_holds_it) {
    struct fnc1_case {
        bool gs1;
        bool all;
        bytes data;
        bytes codewords; // up to the pads
    };
    const fnc1_case cases[] = {
        // ASCII: 232 for every 0x81 with GS1; an ordinary byte without.
        {true,
         false,
         of("10A\x81"
            "21B"),
         {232, 140, 66, 232, 151, 67}},
        {false, false, of("A\x81"), {66, 235, 2}},
        // C40: FNC1 is Shift 2, 27 ("D" FNC1 = 1600 x 17 + 40 x 1 + 27 + 1);
        // sixteen codewords fill the 12 x 26 rectangle, so no unlatch.
        {true,
         true,
         of("ABCD\x81"
            "EFGHIJKLMNOPQRS"),
         {232, 230, 89, 233, 106, 132, 115, 141, 134, 200, 154, 3, 173, 62, 192, 121}},
    };
    for (const auto& c : cases) {
        data_matrix_options options;
        options.gs1 = c.gs1;
        options.all_encodations = c.all;
        const auto result = encode_data_matrix(c.data, options, workspace, field);
        ASSERT_EQ(result.error, error_none);
        const auto codewords = data_codewords(result);
        EXPECT_EQ(bytes(codewords.begin(), codewords.begin() + result.encoded_length), c.codewords);
        const auto reading = data_matrix_test::read_codewords(codewords);
        EXPECT_EQ(reading.fnc1_first, c.gs1);
        EXPECT_EQ(reading.bytes, c.data);
    }
}

// Random data of several kinds in every size, with and without the headers:
// every symbol reads back as its data; the size is the smallest of the
// range that holds it; never more codewords than ASCII in the same size.
TEST(data_matrix_all_encodations, random_data_reads_back_in_the_smallest_size) {
    std::mt19937 random(2024);
    const std::string alphabets[] = {
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ",
        "abcdefghijklmnopqrstuvwxyz 0123456789.",
        "ABC*>\r 0123456789",
        "ABCDEFGHIJ:+'?0123456789 ./",
        "0123456789",
        "aB1 \x81\xE9\x01",
    };
    uint32_t symbols = 0;
    for (uint32_t round = 0; round < 3000; ++round) {
        const std::string& alphabet = alphabets[round % 6];
        bytes data(random() % (round % 50 == 0 ? 700 : 45));
        for (auto& b : data)
            b = random() % 9 == 0 ? uint8_t(random())
                                  : uint8_t(alphabet[random() % alphabet.size()]);
        data_matrix_options options =
            options_of({uint32_t(random() % 4 == 0 ? 1 + random() % 30 : 0), random() % 3 == 0,
                        random() % 5 == 0 ? int64_t(random() % 1000000) : -1});
        if (random() % 6 == 0) {
            options.size_min = 1;
            options.size_max = 30;
        }
        options.structured_append = random() % 7 == 0;
        options.count = 4;
        options.position = 3;
        options.file_id_1 = options.file_id_2 = 100;
        const auto result = encode_data_matrix(data, options, workspace, field);
        options.all_encodations = false;
        const auto ascii = encode_data_matrix(data, options, workspace, field);
        if (ascii.error == error_none) {
            EXPECT_EQ(result.error, error_none);
        }
        if (result.error != error_none) continue;
        ++symbols;
        const auto capacity = data_matrix_size_attributes(result.size_number).data_capacity;
        if (ascii.error == error_none) {
            EXPECT_LE(capacity, data_matrix_size_attributes(ascii.size_number).data_capacity);
        }
        options.all_encodations = true;
        for (uint32_t smaller = options.size_min; smaller <= options.size_max; ++smaller) {
            if (data_matrix_size_attributes(smaller).data_capacity >= capacity) continue;
            data_matrix_options only = options;
            only.size_min = only.size_max = smaller;
            EXPECT_EQ(encode_data_matrix(data, only, workspace, field).error,
                      error_wrong_data_size);
        }
        const auto again = encode_data_matrix(data, options, workspace, field);
        const auto reading = data_matrix_test::read_codewords(data_codewords(again));
        ASSERT_TRUE(reading.ok) << round;
        EXPECT_EQ(reading.bytes, data) << round;
        EXPECT_EQ(reading.data_end, again.encoded_length) << round;
        EXPECT_EQ(reading.structured_append, options.structured_append);
        EXPECT_EQ(reading.fnc1_first, options.gs1);
        EXPECT_EQ(reading.eci, options.eci_given ? int64_t(options.eci) : -1);
    }
    EXPECT_GT(symbols, 2500u);
}

TEST(data_matrix_all_encodations, limits) {
    struct limit_case {
        bytes data;
        error_code error;
        uint32_t size_number;
    };
    const limit_case cases[] = {
        {bytes(3116, '7'), error_none, 24},
        {bytes(3117, '7'), error_target_too_long_matrix, 0},
        {bytes(2335, 'A'), error_none, 24}, // latch, 778 triples, the last A in ASCII
        {bytes(2336, 'A'), error_target_too_long_matrix, 0},
        {bytes(1555, 0xFF), error_none, 24}, // latch, two length bytes and the run
        {bytes(1556, 0xFF), error_none, 24}, // the length 0: to the end
        {bytes(1557, 0xFF), error_target_too_long_matrix, 0},
    };
    for (const auto& c : cases) {
        const auto result = encode_data_matrix(c.data, options_of({}), workspace, field);
        EXPECT_EQ(result.error, c.error) << c.data.size();
        EXPECT_EQ(result.size_number, c.size_number) << c.data.size();
        if (result.error == error_none) {
            const auto reading = data_matrix_test::read_codewords(data_codewords(result));
            EXPECT_TRUE(reading.ok && reading.bytes == c.data) << c.data.size();
        }
    }
}

} // namespace
