// Data Matrix symbols from the encoder core, proven by zxing-cpp and
// compared module for module with libzint where both encode alike.

#include "matrix/data_matrix.h"
#include "sim/scan/scan.h"
#include "tests/scan/module_image.h"

#include <gtest/gtest.h>
#include <zint.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace bcfilt;
using bytes = std::vector<uint8_t>;

data_matrix_workspace workspace;
binary_field field;

bytes of(const std::string& text) {
    return {text.begin(), text.end()};
}

data_matrix_options in_size(uint32_t number) {
    data_matrix_options options;
    options.size_min = options.size_max = number;
    return options;
}

data_matrix_result encode(const bytes& data, const data_matrix_options& options = {}) {
    return encode_data_matrix(data, options, workspace, field);
}

std::vector<bcfilt_sim::found_symbol> scan(const data_matrix_result& result, int scale = 4) {
    const auto image = bcfilt_sim::test::module_matrix_image(result.modules, int(result.width),
                                                             int(result.height), scale, 4);
    return bcfilt_sim::scan_page(image, {.formats = {"DataMatrix"}});
}

// Encodes and scans: exactly one symbol carrying `data`.
void expect_round_trip(const bytes& data, const data_matrix_options& options = {},
                       uint32_t size_number = 0) {
    const auto result = encode(data, options);
    ASSERT_EQ(result.error, error_none) << data.size();
    if (size_number != 0) {
        EXPECT_EQ(result.size_number, size_number);
    }
    const auto found = scan(result);
    ASSERT_EQ(found.size(), 1u) << "size " << result.size_number << ", " << data.size() << " bytes";
    EXPECT_EQ(found[0].format, "DataMatrix");
    EXPECT_EQ(found[0].bytes, data) << "size " << result.size_number;
}

// Data of exactly `codewords` codewords: letters and control bytes (one
// each), digit pairs (one) and bytes from 128 up (two), mixed at random.
bytes data_of_codewords(uint32_t codewords, unsigned seed) {
    std::mt19937 random(seed);
    bytes data;
    for (uint32_t used = 0; used < codewords;) {
        const unsigned kind = random() % 4;
        if (kind == 0 && codewords - used >= 2) {
            data.push_back(uint8_t(128 + random() % 128));
            used += 2;
        } else if (kind == 1) {
            data.push_back(uint8_t('0' + random() % 10));
            data.push_back(uint8_t('0' + random() % 10));
            ++used;
        } else {
            uint8_t c = uint8_t(random() % 128);
            if (c >= '0' && c <= '9') c = uint8_t('A' + (c - '0'));
            data.push_back(c);
            ++used;
        }
    }
    return data;
}

TEST(data_matrix_scan, every_size_filled_to_capacity) {
    for (uint32_t number = 1; number <= data_matrix_size_count; ++number) {
        const uint32_t capacity = data_matrix_size_attributes(number).data_capacity;
        const bytes data = data_of_codewords(capacity, number);
        SCOPED_TRACE(number);
        ASSERT_EQ(encode(data, in_size(number)).encoded_length, capacity);
        expect_round_trip(data, in_size(number), number);

        // One codeword more: refused in this size, and the next larger
        // capacity of all sizes takes it (none after 144 x 144).
        bytes more = data;
        more.push_back('x');
        EXPECT_EQ(encode(more, in_size(number)).error, capacity == data_matrix_max_codewords
                                                           ? error_target_too_long_matrix
                                                           : error_wrong_data_size);
        uint32_t next = 0;
        for (uint32_t other = 1; other <= data_matrix_size_count; ++other) {
            const uint32_t c = data_matrix_size_attributes(other).data_capacity;
            if (c > capacity && (next == 0 || c < data_matrix_size_attributes(next).data_capacity))
                next = other;
        }
        if (next == 0) {
            EXPECT_EQ(encode(more).error, error_target_too_long_matrix);
        } else {
            expect_round_trip(more, {}, next);
        }
    }
}

TEST(data_matrix_scan, kinds_of_data) {
    bytes high;
    for (int c = 128; c < 256; ++c)
        high.push_back(uint8_t(c));
    bytes control;
    for (int c = 0; c < 32; ++c)
        control.push_back(uint8_t(c));
    control.push_back(127);
    bytes all;
    for (int c = 0; c < 256; ++c)
        all.push_back(uint8_t(c));
    const bytes cases[] = {
        of("123456"),
        of("0123456789012345678901234567890123456789"),
        of("1"),
        of("12a34b5c678d9"),
        of("Hello, World! Data Matrix ECC 200 with {braces} and ~tildes~."),
        of("lower case text and UPPER CASE TEXT"),
        high,
        control,
        all,
        bytes{0},
        bytes{},
    };
    for (const auto& data : cases)
        expect_round_trip(data);
}

TEST(data_matrix_scan, rectangles) {
    const std::string texts[] = {"AB12",
                                 "Rect 8x32",
                                 "Twelve by 26 ok",
                                 "12x36 rectangle 1234567",
                                 "16x36: 0123456789 rectangle data",
                                 "16 x 48 rectangle, the largest"
                                 " one: 0123456789"};
    for (uint32_t number = 25; number <= 30; ++number) {
        data_matrix_options options;
        options.size_min = number;
        options.size_max = 30;
        SCOPED_TRACE(number);
        expect_round_trip(of(texts[number - 25]), options, number);
    }
}

TEST(data_matrix_scan, structured_append) {
    std::string first_id;
    for (int position = 1; position <= 3; ++position) {
        data_matrix_options options;
        options.structured_append = true;
        options.position = position;
        options.count = 3;
        options.file_id_1 = 17;
        options.file_id_2 = 42;
        const bytes data = of("part " + std::to_string(position));
        const auto found = scan(encode(data, options));
        ASSERT_EQ(found.size(), 1u) << position;
        EXPECT_EQ(found[0].bytes, data);
        EXPECT_EQ(found[0].sequence_index, position - 1);
        EXPECT_EQ(found[0].sequence_size, 3);
        if (position == 1) first_id = found[0].sequence_id;
        EXPECT_EQ(found[0].sequence_id, first_id);
    }
    EXPECT_FALSE(first_id.empty());

    data_matrix_options other_file;
    other_file.structured_append = true;
    other_file.position = 2;
    other_file.count = 16;
    other_file.file_id_1 = 254;
    other_file.file_id_2 = 1;
    const auto found = scan(encode(of("part 2"), other_file));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].sequence_index, 1);
    EXPECT_EQ(found[0].sequence_size, 16);
    EXPECT_NE(found[0].sequence_id, first_id);

    // Disabled (the command arrived inside a host-language block): no header.
    other_file.structured_append = false;
    const auto plain = scan(encode(of("part 2"), other_file));
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].sequence_index, -1);
}

// libzint encodes digits in ASCII too: the same codewords, so the same
// modules, in every size (its size numbers are ours).
TEST(data_matrix_scan, digits_match_libzint_module_for_module) {
    for (uint32_t number = 1; number <= data_matrix_size_count; ++number) {
        const uint32_t capacity = data_matrix_size_attributes(number).data_capacity;
        for (const uint32_t pairs : {capacity, capacity / 2 + 1}) {
            std::string digits;
            for (uint32_t i = 0; i < 2 * pairs - (pairs % 2); ++i)
                digits += char('0' + (i * 7 + number) % 10);
            const auto result = encode(of(digits), in_size(number));
            ASSERT_EQ(result.error, error_none) << number;

            zint_symbol* z = ZBarcode_Create();
            z->symbology = BARCODE_DATAMATRIX;
            z->input_mode = DATA_MODE;
            z->option_2 = int(number);
            ASSERT_LT(ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(digits.data()),
                                      int(digits.size())),
                      ZINT_ERROR)
                << z->errtxt;
            ASSERT_EQ(uint32_t(z->width), result.width) << number;
            ASSERT_EQ(uint32_t(z->rows), result.height) << number;
            int differences = 0;
            for (uint32_t row = 0; row < result.height; ++row)
                for (uint32_t column = 0; column < result.width; ++column)
                    differences += ((z->encoded_data[row][column >> 3] >> (column & 7)) & 1) !=
                                   result.modules[row * result.width + column];
            EXPECT_EQ(differences, 0) << "size " << number << ", " << digits.size() << " digits";
            ZBarcode_Delete(z);
        }
    }
}

} // namespace
