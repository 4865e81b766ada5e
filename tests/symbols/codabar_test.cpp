// Codabar with and without its modulo-16 check character, printed and
// scanned.
#include "bar_runs.h"
#include "symbol_fixture.h"

#include "sim/scan/zint_patterns.h"

#include <zint.h>

#include <tuple>

using namespace symbol_test;

namespace {

// Every job places its symbol's baseline start at 1 in, 1 in.
const std::string at_one_inch = esc + "*p300x300Y";

struct codabar_case {
    const char* name;
    std::string selection; // e.g. "(s24751T"; ESC is added
    std::string data;      // up to the CR
    std::string decoded;   // what zxing-cpp 1.4 reads, start and stop included
};

// The check character stands before the stop letter and is read as data.
// A123B: 16 + 1 + 2 + 3 + 17 = 39, check 9. C-$:/.+D: 18 + 10 + 11 + 12 +
// 13 + 14 + 15 + 19 = 112, check 0. D5D: 19 + 5 + 19 = 43, check 5.
const codabar_case codabar_cases[] = {
    {"plain", "(s24750T", "A123B", "A123B"},
    {"shortest_read", "(s24750T", "A12B", "A12B"},
    {"shortest_read_check", "(s24751T", "A12B", "A12:B"},
    {"plain_every_character", "(s4p24750T", "B0123456789-$:/.+C", "B0123456789-$:/.+C"},
    {"plain_long", "(s24750T", "A123456789012345678901234567890D",
     "A123456789012345678901234567890D"},
    {"check", "(s4p24751T", "A123B", "A1239B"},
    {"check_punctuation", "(s24751T", "C-$:/.+D", "C-$:/.+0D"},
    {"check_short", "(s24751T", "D5D", "D55D"},
    {"widths_4_10", "(s4,10b4,10s24750T", "A40156B", "A40156B"},
};

class codabar_test : public testing::TestWithParam<std::tuple<codabar_case, int>> {};

TEST_P(codabar_test, scans) {
    const auto& [c, dpi] = GetParam();
    const printed p = print(at_one_inch + esc + c.selection + c.data + "\r\n", dpi);
    const bcfilt_sim::decoded_symbol* symbol = only_symbol(p);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->format, "Codabar");
    EXPECT_EQ(symbol->text, c.decoded);
    EXPECT_NEAR(symbol->left_inch, origin_x_inch + 1, 1.0 / dpi);
    EXPECT_NEAR(symbol->bottom_inch, origin_y_inch + 1, 1.0 / dpi)
        << "the bars stand on the baseline";
}

INSTANTIATE_TEST_SUITE_P(codabar, codabar_test,
                         testing::Combine(testing::ValuesIn(codabar_cases),
                                          testing::Values(600, 300)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

// A 7-element character of 2 wide and 5 narrow elements is 2 x 18 + 5 x 6 =
// 66 wide; A, 1, 2, 3, B have 2 or 3 wide elements (3 for the letters).
TEST(codabar, symbol_width) {
    const printed p = print(at_one_inch + esc + "(s24750T" + "A123B" + "\r\n", 600);
    const bcfilt_sim::decoded_symbol* symbol = only_symbol(p);
    ASSERT_NE(symbol, nullptr);
    const double width = 2 * (3 * 18 + 4 * 6) + 3 * (2 * 18 + 5 * 6) + 4 * 6;
    EXPECT_NEAR(symbol->right_inch - symbol->left_inch, width / 600, 1.01 / 600);
}

// Shorter than zxing-cpp reads (4 characters): compared with libzint's
// pattern (3 characters at least), which computes the modulo-16 check
// character itself when asked (option 1).
TEST(codabar, short_symbols_match_libzint) {
    struct short_case {
        std::string selection, data;
        int zint_option;
    };
    for (const auto& c : {short_case{"(s24750T", "A1B", 0}, short_case{"(s24751T", "A1B", 1},
                          short_case{"(s24751T", "C5D", 1}, short_case{"(s24751T", "D-C", 1}}) {
        const printed p = print(at_one_inch + esc + c.selection + c.data + "\r\n", 600);
        EXPECT_TRUE(p.verified.notes.empty()) << c.data;
        ASSERT_EQ(p.verified.pages.size(), 1u);
        const std::string printed_classes = run_classes(bar_row(p.page(), 29), {6, 18}, "nw");
        const auto modules =
            bcfilt_sim::zint_linear_modules(BARCODE_CODABAR, c.data, c.zint_option);
        EXPECT_EQ(printed_classes, module_classes(modules, {{1, 'n'}, {2, 'w'}, {3, 'w'}}))
            << c.selection << c.data;
    }
}

} // namespace
