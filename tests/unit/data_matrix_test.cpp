#include "matrix/data_matrix.h"

#include <gtest/gtest.h>

#include <cstdint>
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

data_matrix_result encode(const bytes& data, const data_matrix_options& options = {}) {
    return encode_data_matrix(data, options, workspace, field);
}

// The data codewords of the last symbol, pads included.
bytes data_codewords(const data_matrix_result& result) {
    const auto capacity = data_matrix_size_attributes(result.size_number).data_capacity;
    return {workspace.data_codewords.begin(), workspace.data_codewords.begin() + capacity};
}

uint8_t module_at(const data_matrix_result& result, uint32_t row, uint32_t column) {
    return result.modules[row * result.width + column];
}

TEST(data_matrix_encodation, worked_values) {
    struct encodation_case {
        bytes data;
        uint32_t size_number;
        uint32_t encoded_length;
        bytes codewords; // with the pads
    };
    const encodation_case cases[] = {
        {of("123456"), 1, 3, {142, 164, 186}},
        {of("12345"), 1, 3, {142, 164, 54}},
        {{200}, 1, 2, {235, 73, 129}},
        {of("A"), 1, 1, {66, 129, 70}},
        {of("1A23b"), 2, 4, {50, 66, 153, 99, 129}},
        {{0, 127, 128, 255}, 3, 6, {1, 128, 235, 1, 235, 128, 129, 56}},
        {{}, 1, 0, {129, 175, 70}},
    };
    for (const auto& c : cases) {
        const auto result = encode(c.data);
        ASSERT_EQ(result.error, error_none);
        EXPECT_EQ(result.size_number, c.size_number);
        EXPECT_EQ(result.encoded_length, c.encoded_length);
        EXPECT_EQ(data_codewords(result), c.codewords);
    }
}

TEST(data_matrix_encodation, iso_example_codeword_stream) {
    // ISO/IEC 16022: "123456" in the 10 x 10 symbol.
    const auto result = encode(of("123456"));
    ASSERT_EQ(result.error, error_none);
    EXPECT_EQ(result.width, 10u);
    EXPECT_EQ(result.height, 10u);
    EXPECT_EQ(bytes(workspace.stream.begin(), workspace.stream.begin() + 8),
              (bytes{142, 164, 186, 114, 25, 5, 88, 102}));
}

TEST(data_matrix_encodation, pads_follow_the_253_state_rule) {
    // 30 data codewords (size 7): "A" then 129, then the randomised pads.
    data_matrix_options options;
    options.size_min = options.size_max = 7;
    const auto result = encode(of("A"), options);
    ASSERT_EQ(result.error, error_none);
    const auto codewords = data_codewords(result);
    EXPECT_EQ(codewords[1], 129);
    for (uint32_t position = 3; position <= 30; ++position) {
        uint32_t value = 129 + (149 * position) % 253 + 1;
        if (value > 254) value -= 254;
        EXPECT_EQ(codewords[position - 1], value) << position;
    }
}

TEST(data_matrix_limits, data_and_codeword_limits) {
    struct limit_case {
        bytes data;
        bool structured_append;
        error_code error;
        uint32_t size_number;
    };
    const auto repeated = [](size_t count, uint8_t byte) { return bytes(count, byte); };
    bytes almost_full = repeated(1557, 'A');
    almost_full.push_back(200); // 1,559 codewords
    bytes past_the_end = repeated(1558, 'A');
    past_the_end.push_back(255); // an Upper Shift pair after the last codeword
    past_the_end.push_back('A');
    const limit_case cases[] = {
        {repeated(3116, '7'), false, error_none, 24}, // 1,558 digit pairs
        {repeated(3117, '7'), false, error_target_too_long_matrix, 0},
        {repeated(1558, 'A'), false, error_none, 24},
        {repeated(1559, 'A'), false, error_target_too_long_matrix, 0},
        {repeated(3116, 'A'), false, error_target_too_long_matrix, 0},
        {repeated(3116, 255), false, error_target_too_long_matrix, 0},
        {almost_full, false, error_target_too_long_matrix, 0},
        {past_the_end, false, error_target_too_long_matrix, 0},
        {repeated(3108, '7'), true, error_none, 24}, // 4 + 1,554
        {repeated(3110, '7'), true, error_target_too_long_matrix, 0},
        {repeated(1305, 'A'), false, error_none, 24},
        {repeated(1304, 'A'), false, error_none, 23},
    };
    for (const auto& c : cases) {
        data_matrix_options options;
        options.structured_append = c.structured_append;
        options.position = 1;
        options.count = 2;
        options.file_id_1 = options.file_id_2 = 1;
        const auto result = encode(c.data, options);
        EXPECT_EQ(result.error, c.error) << c.data.size();
        EXPECT_EQ(result.size_number, c.size_number) << c.data.size();
        if (c.error != error_none) {
            EXPECT_TRUE(result.modules.empty());
        }
    }
}

TEST(data_matrix_sizes, choice_within_the_range) {
    struct size_case {
        uint32_t size_min;
        uint32_t size_max;
        bool override_on;
        size_t digits; // two per codeword
        error_code error;
        uint32_t size_number;
    };
    const size_case cases[] = {
        {25, 30, false, 12, error_none, 26}, // 6 codewords: 8 x 32, not 8 x 18
        {25, 30, false, 10, error_none, 25},
        {2, 25, false, 10, error_none, 2},  // capacity 5 twice: the lower number
        {6, 28, false, 44, error_none, 6},  // capacity 22 twice
        {25, 30, true, 12, error_none, 3},  // the override: squares only
        {25, 30, true, 90, error_none, 10}, // 45 codewords
        {0, 0, false, 98, error_none, 30},  // 49: 16 x 48 holds exactly 49
        {1, 1, false, 8, error_wrong_data_size, 0},
        {1, 24, false, 3118, error_target_too_long_matrix, 0},
        {25, 30, false, 100, error_wrong_data_size, 0},
        {5, 3, false, 2, error_wrong_data_size, 0},
        {31, 31, false, 2, error_wrong_data_size, 0},
        {1, 31, false, 2, error_wrong_data_size, 0},
        {31, 0, false, 2, error_wrong_data_size, 0},
        {31, 40, true, 2, error_none, 1},
        {0, 5, false, 6, error_none, 1},
        {3, 0, false, 2, error_none, 25}, // 3..30
        {24, 24, false, 2, error_none, 24},
    };
    for (const auto& c : cases) {
        data_matrix_options options;
        options.size_min = c.size_min;
        options.size_max = c.size_max;
        options.auto_size_override = c.override_on;
        const auto result = encode(bytes(c.digits, '1'), options);
        EXPECT_EQ(result.error, c.error) << c.size_min << "-" << c.size_max << " " << c.digits;
        EXPECT_EQ(result.size_number, c.size_number)
            << c.size_min << "-" << c.size_max << " " << c.digits;
    }
}

TEST(data_matrix_sizes, type_entry_range) {
    struct range_case {
        int32_t first;
        int32_t second;
        bool override_on;
        data_matrix_range expected;
    };
    const range_case cases[] = {
        {0, 0, false, {error_none, 1, 24}},      {25, 30, true, {error_none, 1, 24}},
        {0, 7, false, {error_none, 1, 7}},       {7, 0, false, {error_none, 7, 7}},
        {25, 30, false, {error_none, 25, 30}},   {30, 30, false, {error_none, 30, 30}},
        {31, 0, false, {error_invalid_h, 0, 0}}, {1, 31, false, {error_invalid_h, 0, 0}},
        {8, 7, false, {error_invalid_h, 0, 0}},  {-1, 5, false, {error_invalid_h, 0, 0}},
        {5, -1, false, {error_invalid_h, 0, 0}}, {31, 40, true, {error_none, 1, 24}},
    };
    for (const auto& c : cases) {
        const auto range = data_matrix_size_range(c.first, c.second, c.override_on);
        EXPECT_EQ(range.error, c.expected.error) << c.first << "," << c.second;
        EXPECT_EQ(range.size_min, c.expected.size_min) << c.first << "," << c.second;
        EXPECT_EQ(range.size_max, c.expected.size_max) << c.first << "," << c.second;
    }
}

TEST(data_matrix_structured_append, header_and_errors) {
    struct append_case {
        bool enabled;
        int32_t position;
        int32_t count;
        int32_t id_1;
        int32_t id_2;
        error_code error;
        bytes leading; // the first codewords
    };
    const append_case cases[] = {
        {true, 1, 2, 1, 1, error_none, {233, 15, 1, 1, 66}},
        {true, 16, 16, 254, 254, error_none, {233, 241, 254, 254, 66}},
        {true, 3, 7, 0x10001, 0x200FE, error_none, {233, 42, 1, 254, 66}}, // low 16 bits
        {true, 5, 1, 0, 0, error_none, {66, 129}}, // 0 or 1 symbols: no header
        {true, 0, 0, 999, 0, error_none, {66, 129}},
        {false, 0, 17, 0, 0, error_none, {66, 129}}, // not read when disabled
        {true, 1, 17, 1, 1, error_structured_append, {}},
        {true, 1, -1, 1, 1, error_structured_append, {}},
        {true, 0, 2, 1, 1, error_structured_append, {}},
        {true, 3, 2, 1, 1, error_structured_append, {}},
        {true, 1, 2, 255, 1, error_wrong_file_id, {}},
        {true, 1, 2, 1, 0, error_wrong_file_id, {}},
        {true, 1, 2, 0x10000, 1, error_wrong_file_id, {}},
        {true, 1, 2, -1, 1, error_wrong_file_id, {}},
    };
    for (const auto& c : cases) {
        data_matrix_options options;
        options.structured_append = c.enabled;
        options.position = c.position;
        options.count = c.count;
        options.file_id_1 = c.id_1;
        options.file_id_2 = c.id_2;
        const auto result = encode(of("A"), options);
        EXPECT_EQ(result.error, c.error) << c.position << "/" << c.count;
        if (c.error == error_none) {
            EXPECT_EQ(
                bytes(workspace.data_codewords.begin(),
                      workspace.data_codewords.begin() + static_cast<ptrdiff_t>(c.leading.size())),
                c.leading)
                << c.position << "/" << c.count;
        }
    }
    // The data length is checked before the header.
    data_matrix_options bad;
    bad.structured_append = true;
    bad.count = 17;
    EXPECT_EQ(encode(bytes(3117, 'A'), bad).error, error_target_too_long_matrix);
}

// Fills size `number` to its capacity with digit pairs (and one letter when
// needed), so every data codeword carries data.
data_matrix_result encode_full(uint32_t number) {
    const uint32_t capacity = data_matrix_size_attributes(number).data_capacity;
    data_matrix_options options;
    options.size_min = options.size_max = number;
    return encode(bytes(2 * capacity, '9'), options);
}

TEST(data_matrix_placement, fixed_corner_and_first_codeword) {
    // Sizes 2, 4, 6, 8: mapping matrices 10, 14, 18, 22 square, one region,
    // so mapping module (r, c) is symbol module (r + 1, c + 1).
    for (const uint32_t number : {2u, 4u, 6u, 8u}) {
        // First codewords 142 ("12") and 113 ("p"): every bit both ways.
        for (const std::string data : {"12", "p"}) {
            data_matrix_options options;
            options.size_min = options.size_max = number;
            const auto result = encode(of(data), options);
            ASSERT_EQ(result.error, error_none);
            const uint32_t n = result.width - 2;
            EXPECT_EQ(module_at(result, n, n), 1) << number;
            EXPECT_EQ(module_at(result, n - 1, n - 1), 1) << number;
            EXPECT_EQ(module_at(result, n, n - 1), 0) << number;
            EXPECT_EQ(module_at(result, n - 1, n), 0) << number;

            // The first codeword's utah shape sits at (4, 0); its modules
            // left of the edge wrap to the right edge, 4 - (n + 4) % 8 rows
            // down: 2 up for sides 10 and 18, 2 down for 14 and 22.
            const uint32_t top = n % 8 == 2 ? 0 : 4; // where row 2 lands
            const uint32_t position[8][2] = {{top, n - 2},     {top, n - 1}, {top + 1, n - 2},
                                             {top + 1, n - 1}, {3, 0},       {top + 2, n - 2},
                                             {top + 2, n - 1}, {4, 0}};
            const uint8_t first = workspace.data_codewords[0];
            EXPECT_EQ(first, data == "12" ? 142 : 113);
            for (uint32_t bit = 0; bit < 8; ++bit)
                EXPECT_EQ(module_at(result, position[bit][0] + 1, position[bit][1] + 1),
                          (first >> (7 - bit)) & 1)
                    << number << " " << data << " bit " << bit;
        }
    }
}

TEST(data_matrix_placement, finder_and_clock_patterns) {
    for (uint32_t number = 1; number <= data_matrix_size_count; ++number) {
        const auto s = data_matrix_size_attributes(number);
        const auto result = encode_full(number);
        ASSERT_EQ(result.error, error_none) << number;
        ASSERT_EQ(result.width, s.columns);
        ASSERT_EQ(result.height, s.rows);
        const uint32_t region_height = s.rows / s.regions_vertical;
        const uint32_t region_width = s.columns / s.regions_horizontal;
        for (uint32_t row = 0; row < s.rows; ++row)
            for (uint32_t column = 0; column < s.columns; ++column) {
                const uint32_t r = row % region_height;
                const uint32_t c = column % region_width;
                const uint8_t m = module_at(result, row, column);
                int expected = -1; // data
                if (r == region_height - 1 || c == 0)
                    expected = 1;
                else if (r == 0)
                    expected = int((c + 1) % 2);
                else if (c == region_width - 1)
                    expected = int(r % 2);
                if (expected >= 0) {
                    EXPECT_EQ(m, expected) << number << " " << row << "," << column;
                }
            }
    }
}

TEST(data_matrix_blocks, largest_symbol_check_codeword_order) {
    const auto result = encode(bytes(3116, '5'));
    ASSERT_EQ(result.error, error_none);
    ASSERT_EQ(result.size_number, 24u);
    constexpr uint32_t data = 1558;
    constexpr uint32_t check = 62;
    const auto check_of = [](uint32_t block, uint32_t j) {
        return workspace.check_codewords[block * check + j];
    };
    // Check codeword 0 of blocks 8 and 9, then j of blocks 0..7 and j + 1 of
    // blocks 8 and 9, and last codeword 61 of blocks 0..7.
    std::vector<uint8_t> expected = {check_of(8, 0), check_of(9, 0)};
    for (uint32_t j = 0; j <= 60; ++j) {
        for (uint32_t block = 0; block < 8; ++block)
            expected.push_back(check_of(block, j));
        expected.push_back(check_of(8, j + 1));
        expected.push_back(check_of(9, j + 1));
    }
    for (uint32_t block = 0; block < 8; ++block)
        expected.push_back(check_of(block, 61));
    ASSERT_EQ(expected.size(), 620u);
    EXPECT_EQ(bytes(workspace.stream.begin() + data, workspace.stream.begin() + data + 620),
              expected);

    // Block 9 holds data codewords 9, 19, ..., 1549: 155 of them.
    bytes block_9;
    for (uint32_t i = 9; i < data; i += 10)
        block_9.push_back(workspace.data_codewords[i]);
    ASSERT_EQ(block_9.size(), 155u);
    binary_field reference;
    ASSERT_EQ(rs_prepare(reference, 301, 1, check), error_none);
    const auto b = rs_encode(reference, check, std::span<const uint8_t>{block_9});
    for (uint32_t j = 0; j < check; ++j)
        EXPECT_EQ(check_of(9, j), b[check - 1 - j]) << j;
}

TEST(data_matrix_blocks, plain_interleaving) {
    // Size 17: 4 blocks of 92 data and 36 check codewords.
    const auto result = encode_full(17);
    ASSERT_EQ(result.error, error_none);
    for (uint32_t j = 0; j < 36; ++j)
        for (uint32_t block = 0; block < 4; ++block)
            EXPECT_EQ(workspace.stream[368 + j * 4 + block],
                      workspace.check_codewords[block * 36 + j]);
}

TEST(data_matrix_field, tables_rebuilt_after_another_field) {
    ASSERT_EQ(rs_prepare(field, 67, 1, 5), error_none);
    const auto result = encode(of("123456"));
    ASSERT_EQ(result.error, error_none);
    EXPECT_EQ(bytes(workspace.stream.begin() + 3, workspace.stream.begin() + 8),
              (bytes{114, 25, 5, 88, 102}));
}

TEST(data_matrix_sizes, attributes_of_unknown_numbers_are_empty) {
    EXPECT_EQ(data_matrix_size_attributes(0).rows, 0);
    EXPECT_EQ(data_matrix_size_attributes(31).rows, 0);
    EXPECT_EQ(data_matrix_size_attributes(24).data_capacity, 1558);
}

} // namespace
