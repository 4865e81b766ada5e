// Code 93 and full-ASCII Code 93, printed and scanned.
#include "symbol_fixture.h"

#include <tuple>

using namespace symbol_test;

namespace {

// Every job places its symbol's baseline start at 1 in, 1 in.
const std::string at_one_inch = esc + "*p300x300Y";

// How a case is sent and read.
enum case_flags : unsigned {
    plain = 0,
    counted = 1,   // the data sent counted (ESC&p<n>X): control bytes stay data
    over_foot = 2, // text positions 2, 3: the white box cuts the bars' foot
};

struct code93_case {
    const char* name;
    std::string selection; // the font selection, e.g. "(s24690T"; ESC is added
    std::string data;      // what follows it, up to the CR
    std::string decoded;   // what zxing-cpp 1.4 reads
    // Checked when not 0: characters encoded (shift characters included, C
    // and K not), and the module in 1/600 in.
    int characters = 0;
    double module_dots = 6;
    unsigned flags = plain;
};

const std::string controls("\0\x01\x1b\x7f", 4);

// zxing-cpp 1.4 checks and strips C and K, and reads every pair of a shift
// character and a letter as full ASCII, in either identifier's symbols.
const code93_case code93_cases[] = {
    {"basic", "(s24690T", "TEST93", "TEST93", 6},
    {"basic_lower_case_as_capitals", "(s24690T", "test93", "TEST93", 6},
    {"basic_every_character", "(s24690T", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%",
     "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", 43},
    // Longer than 20 and than 15 characters: both check weights restart.
    {"basic_long", "(s24690T", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
     "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 36},
    {"full_ascii", "(s24691T", "Code 93 full!", "Code 93 full!", 21},
    {"full_ascii_lower_case", "(s24691T", "abcdefghijklmnopqrstuvwxyz",
     "abcdefghijklmnopqrstuvwxyz", 52},
    {"full_ascii_basic_punctuation", "(s24691T", "A$B%C+D/E", "A$B%C+D/E", 9},
    {"full_ascii_controls", "(s24691T", controls, controls, 8, 6, counted},
    {"full_ascii_punctuation", "(s24691T", "!\"#&'(),:;<=>?@[\\]^_`{|}~",
     "!\"#&'(),:;<=>?@[\\]^_`{|}~", 50},
    // Code page 850 umlauts as the German 7-bit characters.
    {"full_ascii_national", "(s24691T", "\x81\x84\x8e\x94\x99\x9a\xe1\xf5", "}{[|\\]~@", 16},
    // Text in every position, widths varied.
    {"text_inside", "(s2p24690T", "CODE-93", "CODE-93", 7, 6, over_foot},
    {"text_on_foot", "(s3p24690T", "CODE-93", "CODE-93", 7, 6, over_foot},
    {"text_below", "(s4p24691T", "Code-93", "Code-93", 10},
    {"text_above", "(s5p24690T", "CODE-93", "CODE-93", 7},
    {"module_8", "(s4p8,16,24,32b24690T", "CODE-93", "CODE-93", 7, 8},
    {"module_5_from_s", "(s5,10s24690T", "CODE-93", "CODE-93", 7, 5},
    {"module_fractional", "(s6.5,13b6.5,13s24690T", "CODE-93", "CODE-93", 7, 6.5},
    {"height_15", "(s15v4p24690T", "CODE-93", "CODE-93"},
};

class code93_test : public testing::TestWithParam<std::tuple<code93_case, int>> {};

TEST_P(code93_test, scans) {
    const auto& [c, dpi] = GetParam();
    const std::string data =
        (c.flags & counted) ? esc + "&p" + std::to_string(c.data.size()) + "X" + c.data : c.data;
    const printed p = print(at_one_inch + esc + c.selection + data + "\r\n", dpi);
    const bcfilt_sim::decoded_symbol* symbol = only_symbol(p);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->format, "Code93");
    EXPECT_EQ(symbol->text, c.decoded);
    const double pixel = 1.0 / dpi;
    EXPECT_NEAR(symbol->left_inch, origin_x_inch + 1, pixel);
    if ((c.flags & over_foot) == 0) {
        EXPECT_NEAR(symbol->bottom_inch, origin_y_inch + 1, pixel)
            << "the bars stand on the baseline";
    }
    if (c.characters > 0) {
        // 9 modules a character, C and K, start and stop, 1 for the termination bar.
        const double width = (9 * (c.characters + 4) + 1) * c.module_dots / 600;
        EXPECT_NEAR(symbol->right_inch - symbol->left_inch, width, 1.01 * pixel);
    }
}

INSTANTIATE_TEST_SUITE_P(code93, code93_test,
                         testing::Combine(testing::ValuesIn(code93_cases),
                                          testing::Values(600, 300)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

} // namespace
