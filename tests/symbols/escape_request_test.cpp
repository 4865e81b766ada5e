// Symbols requested by the barcode escape sequence, one per accepted code,
// printed at their offsets and scanned.
#include "symbol_fixture.h"

using namespace symbol_test;

namespace {

struct escape_case {
    const char* name;
    std::string request; // after "ESC i", up to the closing backslash
    std::string format;  // zxing-cpp's name
    std::string decoded;
};

const escape_case escape_cases[] = {
    {"code39", "T0R1B*CODE-39*", "Code39", "CODE-39"},
    {"code39_check", "T0BAB1?", "Code39", "AB1M"},
    {"itf_padded", "T1B12345", "ITF", "012345"},
    {"itf_check", "T1B1234?", "ITF", "012348"},
    // A given check digit must be right (a wrong one is refused: see
    // no_silent_failure_test.cpp).
    {"ean13_given_check", "T5B4006381333931", "EAN-13", "4006381333931"},
    {"ean13_asked_check", "T5B400638133393?", "EAN-13", "4006381333931"},
    {"upca", "T5B036000291452", "UPC-A", "036000291452"},
    {"ean8", "T5B12345670", "EAN-8", "12345670"},
    {"upce", "T6B123456", "UPC-E", "01234565"},
    {"codabar", "T9BA123B", "Codabar", "A123B"},
    {"codabar_check", "T9BA123B?", "Codabar", "A1239B"},
    {"code128_set_a", "T12BABC", "Code128", "ABC"},
    {"code128_set_b", "T13Babc", "Code128", "abc"},
    {"code128_pairs", "T14B\x01\x17", "Code128", "0123"},
    {"gs1_percent", "T132B%10109501101530003%110ABC", "Code128",
     "0109501101530003\x1d"
     "10ABC"},
    {"gs1_percent_133", "T133B%10109501101530003", "Code128", "0109501101530003"},
    {"gs1_pairs", std::string("T134B") + '\0' + "\x01\x09\x32", "Code128", "00010950"},
};

class escape_requests : public ::testing::TestWithParam<std::tuple<escape_case, int>> {};

TEST_P(escape_requests, print_at_their_offsets_and_scan) {
    const auto& [c, dpi] = GetParam();
    // One inch down and one and a half across from the cursor, which the
    // request does not move: the text after it starts where it stood.
    const std::string job = esc + "*p300x300Y" + esc + "iU1X5Y10" + c.request + "\\";
    const printed p = print(job, dpi);
    const auto* symbol = only_symbol(p);
    ASSERT_NE(symbol, nullptr) << c.name;
    EXPECT_EQ(symbol->format, c.format) << c.name;
    EXPECT_EQ(symbol->text, c.decoded) << c.name;
    // X 0.5 in plus the default extra offset of one inch (the host's own
    // symbols are moved 20 dots further left, as the host expects).
    EXPECT_NEAR(symbol->left_inch, origin_x_inch + 2.5, 0.05) << c.name;
}

INSTANTIATE_TEST_SUITE_P(codes, escape_requests,
                         ::testing::Combine(::testing::ValuesIn(escape_cases),
                                            ::testing::Values(600, 300)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

} // namespace
