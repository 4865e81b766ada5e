// PDF417 symbols from the encoder core, proven by zxing-cpp reading them back
// byte for byte and by libzint drawing the same codewords module for module.
#include "matrix/pdf417.h"
#include "sim/scan/scan.h"

#include <zint.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace bcfilt;
using bcfilt_sim::page_image;

pdf417_workspace work;

std::vector<uint8_t> bytes_of(const std::string& s) {
    return {s.begin(), s.end()};
}

// A module matrix as an image whose modules are `scale` pixels wide and as
// many rows high as the symbol's row height asks, with a quiet zone of four
// modules around it.
page_image image_of(const pdf417_symbol& symbol, int scale = 2) {
    const int quiet = 4 * scale;
    const int row_pixels = scale * int(symbol.row_height / symbol.module_width);
    page_image image;
    image.width = int(symbol.width) * scale + 2 * quiet;
    image.height = int(symbol.height) * row_pixels + 2 * quiet;
    image.gray.assign(size_t(image.width) * size_t(image.height), 255);
    for (uint32_t row = 0; row < symbol.height; ++row)
        for (uint32_t col = 0; col < symbol.width; ++col) {
            if (symbol.modules[row * symbol.width + col] == 0) continue;
            for (int y = 0; y < row_pixels; ++y)
                for (int x = 0; x < scale; ++x)
                    image.gray[size_t(quiet + int(row) * row_pixels + y) * size_t(image.width) +
                               size_t(quiet + int(col) * scale + x)] = 0;
        }
    return image;
}

// What zxing-cpp reads from the symbol; empty when it reads nothing.
std::vector<std::vector<uint8_t>> read(const pdf417_symbol& symbol) {
    const auto found = bcfilt_sim::scan_page(image_of(symbol), {.formats = {"PDF417"}});
    std::vector<std::vector<uint8_t>> all;
    for (const auto& s : found)
        all.push_back(s.bytes);
    return all;
}

void expect_reads(const std::vector<uint8_t>& data, const pdf417_options& options,
                  const std::string& why) {
    pdf417_symbol symbol;
    ASSERT_EQ(pdf417_encode(data, options, work, symbol), error_none) << why;
    const auto found = read(symbol);
    ASSERT_EQ(found.size(), 1u) << why << " (" << symbol.height << " x " << symbol.columns
                                << " level " << symbol.level << ")";
    EXPECT_EQ(found[0], data) << why;
}

void expect_reads(const std::string& data, const pdf417_options& options = {}) {
    expect_reads(bytes_of(data), options, data.substr(0, 60));
}

std::string repeat(const std::string& part, size_t times) {
    std::string s;
    for (size_t i = 0; i < times; ++i)
        s += part;
    return s;
}

std::string digits(size_t count) {
    std::string s;
    for (size_t i = 0; i < count; ++i)
        s += char('0' + (i * 7 + 3) % 10);
    return s;
}

TEST(Pdf417Scan, TextSubModesLatchesAndShifts) {
    for (const std::string data : {
             "ABC",
             "PDF417",
             "abc",
             "abCde",
             "abCDE",
             "A1",
             "ab1cd",
             "AB1CD",
             "A!B",
             "A!!!",
             "ab!!!cd",
             "ab!!!!cd",
             "a;b",
             "1!",
             "1!2",
             "1!A",
             "!!!ab",
             "a ,b",
             "A , B",
             "ab!!! cd",
             "ab!!!! cd",
             "12!!! 34",
             "Hello, World! Lower, UPPER, 12:30 - done.",
             "mixed & punct: #1 + 50% = {x} [y] <z> 'q' \"r\" ~_`|@\\?",
             "tabs\tand\r\nline ends;\tagain\r\n",
             " leading and trailing spaces ",
         })
        expect_reads(data);
    std::string printable;
    for (int c = 32; c < 127; ++c)
        printable += char(c);
    expect_reads(printable);
    expect_reads(repeat("The quick brown fox jumps over the lazy dog. ", 12));
}

TEST(Pdf417Scan, DigitRuns) {
    for (const size_t count : {13, 14, 44, 45, 100}) {
        expect_reads(digits(count));
        expect_reads("No. " + digits(count) + " end");
        expect_reads("x" + digits(count));
    }
    expect_reads(std::string(44, '0'));   // leading zeros in a group
    expect_reads("0" + digits(88) + "9"); // two whole groups and one of one
}

TEST(Pdf417Scan, Bytes) {
    expect_reads("AB\xC8"
                 "CD"); // 913
    expect_reads("\x80"
                 "ABCDEFG");            // 913 first
    expect_reads("Total \x80\x81 due"); // two shifted
    expect_reads("AB\x80\x81");         // 901, two at the end
    expect_reads("ABCDEFGH\x80\x81\x82"
                 "ABCDEFGH"); // 901 then 900
    expect_reads(std::string("\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B", 12)); // 924
    expect_reads(std::string("\0\0\0\0\0\x01\xFF\xFF\xFF\xFF\xFF\xFF", 12));           // 924
    expect_reads(digits(20) + "\xE9\xE8"); // after numeric
    std::mt19937 random(15438);
    for (const size_t length : {1, 5, 6, 7, 11, 12, 13, 100, 601}) {
        std::vector<uint8_t> data(length);
        for (auto& b : data)
            b = static_cast<uint8_t>(random());
        expect_reads(data, {}, "random bytes " + std::to_string(length));
    }
}

TEST(Pdf417Scan, TextThatGoesAsBytes) {
    const std::string high = "\x80\x81\x82\x83\x84\x85";
    expect_reads(high + "a" + high);
    expect_reads(high + "ab" + high);
    expect_reads(high + "abc" + high);
    expect_reads(high + "a\x86"
                        "cd");
    expect_reads("A\x80"
                 "B");
    expect_reads("\x80 \x81");
}

TEST(Pdf417Scan, RandomMixtures) {
    // Short pieces of every class in random order, so that every resolution rule and
    // sub-mode switch meets every neighbour.
    std::vector<std::string> pieces = {
        "ABC", "Q",     "abc", "z",    "0123", "7",        "12345678901234567",
        ",",   ", ",    " ",   "  ",   "!",    "!!!!",     ";",
        "&",   "#+%=^", "\t",  "\r\n", "\x80", "\xC8\xE9", "\x01",
        "@[]", "/.",    "-:",  "$*",   "{}",   "~",        "\xFF\xFE\xFD\xFC\xFB\xFA\xF9"};
    pieces.emplace_back(1, '\0');
    std::mt19937 random(2787);
    for (int i = 0; i < 400; ++i) {
        std::string data;
        const int count = 1 + int(random() % 12);
        for (int p = 0; p < count; ++p) {
            data += pieces[random() % pieces.size()];
        }
        expect_reads(bytes_of(data), {}, "mixture " + std::to_string(i));
    }
}

TEST(Pdf417Scan, Levels) {
    const std::string data = "Error correction levels 0 to 8: 0123456789";
    for (uint16_t level = 0; level <= 8; ++level) {
        pdf417_options options;
        options.level_rule = pdf417_level_rule::fixed;
        options.level = level;
        pdf417_symbol symbol;
        ASSERT_EQ(pdf417_encode(bytes_of(data), options, work, symbol), error_none);
        EXPECT_GE(symbol.level, level);
        expect_reads(bytes_of(data), options, "level " + std::to_string(level));
    }
    pdf417_options percent;
    percent.level_rule = pdf417_level_rule::percentage;
    for (const uint16_t p : {0, 25, 100, 400}) {
        percent.level = p;
        expect_reads(bytes_of(data), percent, "percentage " + std::to_string(p));
    }
}

TEST(Pdf417Scan, RowsAndColumns) {
    const std::string data = repeat("Rows and columns 0123456789 ", 3);
    struct layout_case {
        uint8_t rows, columns;
    };
    for (const auto& [rows, columns] : std::vector<layout_case>{
             {0, 1}, {0, 5}, {0, 30}, {3, 0}, {20, 0}, {90, 0}, {12, 6}, {30, 30}}) {
        pdf417_options options;
        options.exact_rows = rows;
        options.exact_columns = columns;
        pdf417_symbol symbol;
        ASSERT_EQ(pdf417_encode(bytes_of(data), options, work, symbol), error_none);
        EXPECT_TRUE(rows == 0 || symbol.height == rows);
        EXPECT_TRUE(columns == 0 || symbol.columns == columns);
        expect_reads(bytes_of(data), options,
                     "exact " + std::to_string(rows) + " x " + std::to_string(columns));
    }
    pdf417_options limits;
    limits.row_limit = 10;
    limits.column_limit = 8;
    pdf417_symbol symbol;
    ASSERT_EQ(pdf417_encode(bytes_of(data), limits, work, symbol), error_none);
    EXPECT_LE(symbol.height, 10u);
    EXPECT_LE(symbol.columns, 8u);
    expect_reads(bytes_of(data), limits, "limits 10 x 8");
}

TEST(Pdf417Scan, AspectRatiosAndSizes) {
    const std::string data = repeat("Aspect ratio ", 10);
    struct ratio_case {
        uint32_t height, width;
        uint8_t row_height, mils;
    };
    for (const auto& c : std::vector<ratio_case>{{2, 3, 3, 10},
                                                 {1, 1, 3, 10},
                                                 {4, 1, 3, 10},
                                                 {1, 5, 3, 10},
                                                 {1, 2, 10, 10},
                                                 {2, 3, 2, 15},
                                                 {2, 3, 5, 40}}) {
        pdf417_options options;
        options.ratio_height = c.height;
        options.ratio_width = c.width;
        options.row_height = c.row_height;
        options.module_mils = c.mils;
        expect_reads(bytes_of(data), options,
                     "ratio " + std::to_string(c.height) + ":" + std::to_string(c.width) +
                         " row height " + std::to_string(c.row_height));
    }
}

TEST(Pdf417Scan, LargestSymbols) {
    std::mt19937 random(928);
    std::vector<uint8_t> bytes(1108);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(0x80 | random());
    expect_reads(bytes, {}, "1108 bytes: 926 data codewords");
    expect_reads(digits(2710));
}

TEST(Pdf417Scan, TruncatedForm) {
    pdf417_options options;
    options.form = pdf417_form::truncated;
    const std::vector<std::string> all = {"PDF417", "Truncated rows, 0123456789012345",
                                          repeat("compact ", 30)};
    for (const auto& data : all) {
        pdf417_symbol symbol;
        ASSERT_EQ(pdf417_encode(bytes_of(data), options, work, symbol), error_none);
        const auto found = read(symbol);
        ASSERT_EQ(found.size(), 1u) << data;
        EXPECT_EQ(found[0], bytes_of(data));
    }
}

std::vector<std::vector<uint8_t>> rows_of(const pdf417_symbol& symbol) {
    std::vector<std::vector<uint8_t>> rows;
    for (uint32_t r = 0; r < symbol.height; ++r)
        rows.emplace_back(symbol.modules.begin() + r * symbol.width,
                          symbol.modules.begin() + (r + 1) * symbol.width);
    return rows;
}

TEST(Pdf417Scan, BareFormsCarryTheNormalFormsColumns) {
    // Forms 2 and 3 have no row indicators, so no reader takes them: their rows must hold the
    // data columns of the normal form, which reads. (Columns are given: the ratio fit counts
    // each form's own width.)
    for (const std::string& data :
         std::vector<std::string>{"Bare", repeat("Bare rows 0123456789012345 \xE9", 8)}) {
        pdf417_options options;
        options.exact_columns = 4;
        pdf417_symbol normal;
        ASSERT_EQ(pdf417_encode(bytes_of(data), options, work, normal), error_none);
        const auto want = rows_of(normal);
        const auto found = read(normal);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], bytes_of(data));
        for (const auto form : {pdf417_form::bare, pdf417_form::start_only}) {
            options.form = form;
            pdf417_symbol symbol;
            ASSERT_EQ(pdf417_encode(bytes_of(data), options, work, symbol), error_none);
            ASSERT_EQ(symbol.height, normal.height);
            ASSERT_EQ(symbol.columns, normal.columns);
            const size_t data_modules = 17 * size_t(normal.columns);
            const size_t from = form == pdf417_form::bare ? 0 : 17;
            const auto rows = rows_of(symbol);
            for (size_t r = 0; r < rows.size(); ++r) {
                EXPECT_TRUE(std::equal(want[r].begin() + 34, want[r].begin() + 34 + data_modules,
                                       rows[r].begin() + from))
                    << "form " << int(form) << " row " << r;
                EXPECT_TRUE(std::equal(want[r].begin(), want[r].begin() + from, rows[r].begin()));
                EXPECT_EQ(rows[r].size(), from + data_modules + 1);
                EXPECT_EQ(rows[r].back(), 1);
            }
        }
    }
}

// zint's module rows of `data` as BARCODE_PDF417 or BARCODE_PDF417COMP.
std::vector<std::vector<uint8_t>> zint_rows(int symbology, const std::vector<uint8_t>& data,
                                            int level, int columns, int eci = 0) {
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> s(ZBarcode_Create(), ZBarcode_Delete);
    s->symbology = symbology;
    s->eci = eci;
    s->option_1 = level;
    s->option_2 = columns;
    s->input_mode = DATA_MODE;
    EXPECT_LT(ZBarcode_Encode(s.get(), data.data(), int(data.size())), ZINT_ERROR) << s->errtxt;
    std::vector<std::vector<uint8_t>> rows(size_t(s->rows));
    for (int r = 0; r < s->rows; ++r)
        for (int c = 0; c < s->width; ++c)
            rows[size_t(r)].push_back((s->encoded_data[r][c >> 3] >> (c & 7)) & 1);
    return rows;
}

TEST(Pdf417Scan, SameModulesAsZint) {
    // Bytes only, so that both latch byte compaction the same way; rows x columns hold the
    // codewords exactly, so that no pads raise the level.
    std::mt19937 random(417);
    struct zint_case {
        size_t length;
        uint16_t level;
        uint8_t columns;
    };
    for (const auto& c : std::vector<zint_case>{{60, 2, 5}, {61, 3, 3}, {150, 5, 7}, {1, 0, 1}}) {
        std::vector<uint8_t> data(c.length);
        for (auto& b : data)
            b = static_cast<uint8_t>(0x80 | random());
        for (const auto form : {pdf417_form::normal, pdf417_form::truncated}) {
            pdf417_options options;
            options.level_rule = pdf417_level_rule::fixed;
            options.level = c.level;
            options.exact_columns = c.columns;
            options.form = form;
            pdf417_symbol symbol;
            ASSERT_EQ(pdf417_encode(data, options, work, symbol), error_none);
            ASSERT_EQ(symbol.level, c.level) << c.length;
            const int zint_type = form == pdf417_form::normal ? BARCODE_PDF417 : BARCODE_PDF417COMP;
            EXPECT_EQ(rows_of(symbol), zint_rows(zint_type, data, c.level, c.columns))
                << c.length << " bytes, form " << int(form);
        }
    }
}

// An ECI in each of its three codeword forms (927 n; 926 and two; 925 n),
// as libzint writes it; zxing-cpp 1.4 reports only the first form.
TEST(Pdf417Scan, EciCodewordsAsZint) {
    const std::vector<uint8_t> data(20, 0xE9); // bytes: both latch byte compaction alike
    for (const uint32_t eci : {3u, 899u, 900u, 810899u, 810900u, 811799u}) {
        pdf417_options options;
        options.level_rule = pdf417_level_rule::fixed;
        options.level = 2;
        options.exact_columns = 4;
        options.eci_given = true;
        options.eci = eci;
        pdf417_symbol symbol;
        ASSERT_EQ(pdf417_encode(data, options, work, symbol), error_none) << eci;
        EXPECT_EQ(rows_of(symbol), zint_rows(BARCODE_PDF417, data, 2, 4, int(eci))) << eci;
    }
    pdf417_options beyond;
    beyond.eci_given = true;
    beyond.eci = pdf417_highest_eci + 1;
    pdf417_symbol symbol;
    EXPECT_EQ(pdf417_encode(data, beyond, work, symbol), error_invalid_e);
}

} // namespace
