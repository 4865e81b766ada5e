// The 2 of 5 family printed: Interleaved 2 of 5 scanned, Industrial and
// Matrix 2 of 5 (which zxing-cpp does not read) compared bar by bar with
// libzint's patterns for the same digits.
#include "bar_runs.h"
#include "symbol_fixture.h"

#include "sim/scan/zint_patterns.h"

#include <zint.h>

#include <map>
#include <tuple>

using namespace symbol_test;

namespace {

// Every job places its symbol's baseline start at 1 in, 1 in.
const std::string at_one_inch = esc + "*p300x300Y";

struct itf_case {
    const char* name;
    std::string selection; // e.g. "(s24641T"; ESC is added
    std::string data;      // up to the CR
    std::string decoded;   // what zxing-cpp 1.4 reads: the data with any check digit
    // The text on the foot of the bars (13001) clears their lowest part.
    bool text_on_bars = false;
};

// zxing-cpp 1.4 reads ITF of 6 digits or more (shorter ones are compared
// with libzint below) and checks no check digit.
// 12345: check 7. 1234567890123 and 12345678901 (weights 4 and 9): 6.
// 13000/13001: each byte b stands for the digits of b - 40.
const itf_case itf_cases[] = {
    {"plain", "(s24640T", "123456", "123456"},
    {"plain_long", "(s4p24640T", "0123456789012345678901234567890123456789",
     "0123456789012345678901234567890123456789"},
    {"check_3_1", "(s104p24641T", "12345", "123457"},
    {"check_3_1_long", "(s24641T", "9876543", "98765430"},
    {"thirteen_digits", "(s24642T", "1234567890123", "12345678901236"},
    {"eleven_digits", "(s24643T", "12345678901", "123456789016"},
    {"byte_pairs", "(s13000T", "(2<Z\x8b", "0010205099"},
    {"byte_pairs_text", "(s20v13001T", "(2<Z\x8b", "0010205099", true},
};

class itf_test : public testing::TestWithParam<std::tuple<itf_case, int>> {};

TEST_P(itf_test, scans) {
    const auto& [c, dpi] = GetParam();
    const printed p = print(at_one_inch + esc + c.selection + c.data + "\r\n", dpi);
    const bcfilt_sim::decoded_symbol* symbol = only_symbol(p);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->format, "ITF");
    EXPECT_EQ(symbol->text, c.decoded);
    EXPECT_NEAR(symbol->left_inch, origin_x_inch + 1, 1.0 / dpi);
    if (!c.text_on_bars) {
        EXPECT_NEAR(symbol->bottom_inch, origin_y_inch + 1, 1.0 / dpi)
            << "the bars stand on the baseline";
    }
}

INSTANTIATE_TEST_SUITE_P(two_of_five, itf_test,
                         testing::Combine(testing::ValuesIn(itf_cases), testing::Values(600, 300)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

// Symbols compared element by element with libzint's: the page row through
// the middle of the bars, each run named by its nearest width class.
struct pattern_case {
    const char* name;
    std::string selection;
    std::string data;
    double height_points; // V (default 29, 72 for the postal ITF)
    double narrow_dots;   // narrow element in 1/600 inch
    int zint_symbology;
    std::string zint_data;          // the digits the bars carry, any check digit included
    std::map<int, char> zint_names; // libzint's module counts as classes
};

const std::map<int, char> itf_modules = {{1, 'n'}, {3, 'w'}};
const std::map<int, char> matrix_modules = {{1, 'n'}, {3, 'w'}, {4, 'g'}};

// ITF shorter than zxing-cpp reads. The postal ITF symbols are libzint's
// Leitcode and Identcode, whose 4/9 check digit libzint computes itself.
// The check digit of Industrial and Matrix 2 of 5 is (3a + b) mod 10 over
// the digits at odd (a) and even (b) positions from the left, which libzint
// does not compute: the digits given to libzint include it (1234: 8,
// 9081726354: 5). Matrix 2 of 5 is libzint's "Standard 2 of 5", whose guard
// bar is 4 modules; ours is one and a half wide bars, (3 x 18 + 1) / 2 = 27.
const pattern_case pattern_cases[] = {
    {"itf_2_digits", "(s24640T", "12", 29, 6, BARCODE_C25INTER, "12", itf_modules},
    {"itf_4_digits", "(s24640T", "1234", 29, 6, BARCODE_C25INTER, "1234", itf_modules},
    {"itf_check_1_digit", "(s24641T", "5", 29, 6, BARCODE_C25INTER, "55", itf_modules},
    {"leitcode", "(s24642T", "1234567890123", 72, 10, BARCODE_DPLEIT, "1234567890123", itf_modules},
    {"leitcode_2", "(s24642T", "5060000000001", 72, 10, BARCODE_DPLEIT, "5060000000001",
     itf_modules},
    {"identcode", "(s24643T", "12345678901", 72, 10, BARCODE_DPIDENT, "12345678901", itf_modules},
    {"identcode_2", "(s24643T", "56310243031", 72, 10, BARCODE_DPIDENT, "56310243031", itf_modules},
    {"industrial", "(s24650T", "1234", 29, 6, BARCODE_C25IND, "1234", itf_modules},
    {"industrial_check", "(s24651T", "1234", 29, 6, BARCODE_C25IND, "12348", itf_modules},
    {"industrial_check_long", "(s24651T", "9081726354", 29, 6, BARCODE_C25IND, "90817263545",
     itf_modules},
    {"matrix", "(s24660T", "1234", 29, 6, BARCODE_C25STANDARD, "1234", matrix_modules},
    {"matrix_one_digit", "(s24660T", "7", 29, 6, BARCODE_C25STANDARD, "7", matrix_modules},
    {"matrix_check", "(s24661T", "1234", 29, 6, BARCODE_C25STANDARD, "12348", matrix_modules},
    {"matrix_check_long", "(s24661T", "9081726354", 29, 6, BARCODE_C25STANDARD, "90817263545",
     matrix_modules},
};

class pattern_test : public testing::TestWithParam<std::tuple<pattern_case, int>> {};

TEST_P(pattern_test, bars_match_libzint) {
    const auto& [c, dpi] = GetParam();
    const printed p = print(at_one_inch + esc + c.selection + c.data + "\r\n", dpi);
    EXPECT_TRUE(p.verified.notes.empty());
    ASSERT_EQ(p.verified.pages.size(), 1u);
    const double narrow = c.narrow_dots * dpi / 600;
    const std::string printed_classes =
        run_classes(bar_row(p.page(), c.height_points), {narrow, 3 * narrow, 4.5 * narrow}, "nwg");
    EXPECT_EQ(printed_classes,
              module_classes(bcfilt_sim::zint_linear_modules(c.zint_symbology, c.zint_data),
                             c.zint_names));
}

INSTANTIATE_TEST_SUITE_P(two_of_five, pattern_test,
                         testing::Combine(testing::ValuesIn(pattern_cases),
                                          testing::Values(600, 300)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

// At 600 dpi every element is exactly its width in 1/600 inch.
TEST(two_of_five, matrix_widths_at_600_dpi) {
    const printed p = print(at_one_inch + esc + "(s24660T" + "1" + "\r\n", 600);
    const std::vector<int> start = {27, 6, 6, 6, 6, 6}, digit_1 = {18, 6, 6, 6, 18, 6},
                           stop = {27, 6, 6, 6, 6};
    std::vector<int> expected = start;
    expected.insert(expected.end(), digit_1.begin(), digit_1.end());
    expected.insert(expected.end(), stop.begin(), stop.end());
    EXPECT_EQ(bar_row(p.page(), 29), expected);
}

} // namespace
