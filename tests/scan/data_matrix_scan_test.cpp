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
        const bytes data = of("piece " + std::to_string(position));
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
    const auto found = scan(encode(of("piece 2"), other_file));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].sequence_index, 1);
    EXPECT_EQ(found[0].sequence_size, 16);
    EXPECT_NE(found[0].sequence_id, first_id);

    // Disabled (the command arrived inside a host-language block): no header.
    other_file.structured_append = false;
    const auto plain = scan(encode(of("piece 2"), other_file));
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

#include "tests/scan/page_fixture.h"

namespace {

struct pasted {
    std::string text;
    bcfilt_sim::test::placed where;
};

// Pastes a symbol of the core onto the page with its quiet zone's top left
// corner at (x, y), `quiet` modules wide.
pasted paste(bcfilt_sim::page_image& page, int x, int y, const std::string& text,
             const data_matrix_options& options, int scale, int quiet = 4) {
    const auto result = encode(of(text), options);
    EXPECT_EQ(result.error, error_none) << text;
    const auto image = bcfilt_sim::test::module_matrix_image(result.modules, int(result.width),
                                                             int(result.height), scale, quiet);
    for (int row = 0; row < image.height; ++row)
        for (int column = 0; column < image.width; ++column)
            page.gray[size_t(y + row) * size_t(page.width) + size_t(x + column)] =
                image.gray[size_t(row) * size_t(image.width) + size_t(column)];
    return {text, {x, y, x + image.width, y + image.height}};
}

TEST(data_matrix_scan, symbols_anywhere_on_a_letter_page) {
    using namespace bcfilt_sim::test;
    auto page = letter_page();
    std::string long_text;
    for (int i = 0; long_text.size() < 1200; ++i)
        long_text += "line " + std::to_string(i) + ": the largest symbol's data. ";
    std::vector<pasted> want = {
        paste(page, 20, 20, "corner", {}, 4),                // 12 x 12 at the page's corner
        paste(page, 2400, 150, "rect 8x32", in_size(26), 6), // beside the top edge
        paste(page, 200, 2900, "thirty-two by thirty-two, size ten", {}, 6),
        paste(page, 1300, 1500, "left twin", {}, 5),                 // two side by side,
        paste(page, 1300 + 120 + 5 * 20, 1500, "right twin", {}, 5), // a few mm apart
        paste(page, 4300, 5800, long_text, {}, 5),                   // 144 x 144, bottom right
        paste(page, 2000, 3000, "near text", in_size(28), 5),
        paste(page, 4900, 3300, "edge", {}, 4), // at the right edge
    };
    // Small symbols in the middle of ink: text a millimetre away, a bar
    // code of the same height beside one, a symbol stacked on a bar code.
    // (The symbol spans 1016..1056; glyphs reach up to 48 pixels past the text's width.)
    place_text(page, 200, 4300, 740, 3, 5);
    place_text(page, 1080, 4300, 900, 3, 6);
    want.push_back(paste(page, 1000, 4400, "987654", in_size(1), 4));
    want.push_back(paste(page, 3000, 6200, "by bars", {}, 5));
    want.push_back(paste(page, 3600, 5200, "stacked", {}, 8));
    place_text(page, 2000, 3250, 2500, 4, 3);
    place_text(page, 200, 3700, 1500, 5, 4);
    std::vector<std::pair<std::string, placed>> zint_symbols = {
        {"INV-2024-00017", place(page, 300, 800, {BARCODE_CODE128, "INV-2024-00017"})},
        {"5901234123457", place(page, 2600, 900, {BARCODE_EANX, "590123412345", 8})},
        {"qr off centre", place(page, 3800, 2000, {BARCODE_QRCODE, "qr off centre", 6})},
        {"pdf417 at the bottom",
         place(page, 300, 5900, {BARCODE_PDF417, "pdf417 at the bottom", 4})},
        {"zint dm", place(page, 2400, 4800, {BARCODE_DATAMATRIX, "zint dm", 6})},
        {"BESIDE", place(page, 3120, 6200, {BARCODE_CODE128, "BESIDE", 4})},
        {"UNDER", place(page, 3500, 5420, {BARCODE_CODE39, "UNDER", 4})},
    };
    for (const auto& [text, where] : zint_symbols)
        want.push_back({text, where});

    const auto found = bcfilt_sim::scan_page(page);
    for (const auto& w : want) {
        const auto count = std::count_if(found.begin(), found.end(),
                                         [&](const auto& s) { return s.text == w.text; });
        EXPECT_EQ(count, 1) << w.text;
        for (const auto& s : found)
            if (s.text == w.text) {
                EXPECT_GE(s.left, w.where.left - 3) << w.text;
                EXPECT_GE(s.top, w.where.top - 3) << w.text;
                EXPECT_LE(s.right, w.where.right + 3) << w.text;
                EXPECT_LE(s.bottom, w.where.bottom + 3) << w.text;
            }
    }
    EXPECT_EQ(found.size(), want.size());
}

// Symbols set into running text with a quiet zone of one module, however
// small: the reader must not take the words around as part of them.
TEST(data_matrix_scan, symbols_close_to_text) {
    using namespace bcfilt_sim::test;
    auto page = letter_page();
    place_text(page, 200, 200, 4700, 60, 21);
    struct tight {
        int x, y;
        std::string text;
        uint32_t size_number;
        int scale;
    };
    const tight symbols[] = {
        {300, 400, "12345", 1, 3},
        {1200, 400, "tight", 2, 4},
        {2200, 700, "rect", 25, 5},
        {3300, 1000, "in the text", 5, 6},
        {400, 2500, "size ten, 32 x 32", 10, 4},
        {2000, 3400, "16x48 rectangle", 30, 4},
        {3800, 4000, "eighteen", 5, 8},
    };
    std::vector<pasted> want;
    for (const auto& t : symbols)
        want.push_back(paste(page, t.x, t.y, t.text, in_size(t.size_number), t.scale, 1));

    const auto found = bcfilt_sim::scan_page(page, {.formats = {"DataMatrix"}});
    EXPECT_EQ(found.size(), want.size());
    for (const auto& w : want) {
        const auto at = std::find_if(found.begin(), found.end(),
                                     [&](const auto& s) { return s.text == w.text; });
        ASSERT_NE(at, found.end()) << w.text;
        EXPECT_GE(at->left, w.where.left) << w.text;
        EXPECT_LE(at->right, w.where.right) << w.text;
    }
}

// One symbol inside a block of text, the text cleared only `gap` pixels
// around its modules.
TEST(data_matrix_scan, symbol_inside_a_block_of_text) {
    using namespace bcfilt_sim::test;
    for (const int scale : {3, 4, 6})
        for (const int gap : {4, 8, 16}) {
            auto page = letter_page();
            place_text(page, 200, 2700, 4000, 12, 7);
            const int x = 1500, y = 3000, side = 12 * scale;
            for (int row = y - gap; row < y + side + gap; ++row)
                for (int column = x - gap; column < x + side + gap; ++column)
                    page.gray[size_t(row) * size_t(page.width) + size_t(column)] = 255;
            paste(page, x, y, "probe", in_size(2), scale, 0);
            const auto found = bcfilt_sim::scan_page(page, {.formats = {"DataMatrix"}});
            ASSERT_EQ(found.size(), 1u) << "scale " << scale << ", gap " << gap;
            EXPECT_EQ(found[0].text, "probe");
        }
}

} // namespace
