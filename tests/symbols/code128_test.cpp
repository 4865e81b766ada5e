// Code 128 and GS1-128 in every typeface the plug-in serves, printed and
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

// How a case is sent and read.
enum case_flags : unsigned {
    plain = 0,
    counted = 1,   // the data sent counted (ESC&p<n>X): control bytes stay data
    gs1 = 2,       // read as GS1 (FNC1 right after the start)
    over_foot = 4, // text positions 2, 3: the white box cuts the bars' foot
};

struct code128_case {
    const char* name;
    std::string selection; // the font selection, e.g. "(s24700T"; ESC is added
    std::string data;      // what follows it, up to the CR
    std::string decoded;   // what zxing-cpp 1.4 reads (GS1: FNC1 as 0x1D)
    // Checked when not 0: values from start to stop, and the module in 1/600 in.
    int values = 0;
    double module_dots = 6;
    unsigned flags = plain;
    std::string gs1_hri = {}; // checked when not empty
};

// Bytes 128..135 are Code 128's function characters: 129 FNC1, 130 FNC2,
// 131 FNC3; 132 is left out; 245 is taken as "@" (set A preferred only:
// the other fonts' data checks refuse it).
const code128_case code128_cases[] = {
    // START B, A, B, C, check, STOP.
    {"auto_letters", "(s24700T", "ABC", "ABC", 6},
    {"auto_code_c", "(s24700T", "AB1234", "AB1234", 8},
    {"auto_short_run_in_b", "(s24700T", "AB123", "AB123", 8},
    {"auto_final_run", "(s24700T", "12345", "12345", 7},
    {"auto_first_run", "(s24700T", "12345A", "12345A", 8},
    {"auto_inner_odd_run", "(s24700T", "A12345B", "A12345B", 10},
    {"auto_long_digits", "(s24700T", "1234567890123456", "1234567890123456", 11},
    {"auto_printable", "(s24700T", "!\"#&'()*+,-./:;<=>?@[\\]^_`{|}~ az",
     "!\"#&'()*+,-./:;<=>?@[\\]^_`{|}~ az"},
    {"auto_shift_to_a", "(s24700T", "a\tb", "a\tb", 7, 6, counted},
    {"auto_shift_to_b", "(s24700T", "\tb\t", "\tb\t", 7, 6, counted},
    {"auto_code_a_and_back", "(s24700T", "a\t\tb", "a\t\tb", 9, 6, counted},
    {"auto_fnc1_inside", "(s24700T",
     "AB\x81"
     "CD",
     "AB\x1d"
     "CD"},
    {"auto_fnc2_fnc3", "(s24700T",
     "AB\x82"
     "CD\x83",
     "ABCD"},
    {"auto_removed", "(s24700T",
     "A\x84"
     "B",
     "AB", 5},
    {"set_a_upper_cases", "(s24701T", "abc", "ABC", 6},
    {"set_a_at", "(s24701T", "AB\xf5", "AB@"},
    {"set_a_controls", "(s24701T", "AB\tCD\r", "AB\tCD\r", 0, 6, counted},
    {"set_b", "(s24702T", "Hello 1234", "Hello 1234", 13},
    {"pairs_leading_zero", "(s24703T", "123", "0123", 5},
    {"pairs_24704", "(s24704T", "123456", "123456", 6},
    // FNC1 after two digits would mark an application; after four it is data.
    {"pairs_fnc1_inside", "(s24703T",
     "1234\x81"
     "56",
     "1234\x1d"
     "56"},
    // FNC1 after the start: GS1. AI 10 is of variable length: FNC1 ends it.
    {"gs1", "(s24720T",
     "10ABC123\x81"
     "0112345678901231",
     "10ABC123\x1d"
     "0112345678901231",
     0, 6, gs1, "(10)ABC123(01)12345678901231"},
    {"gs1_digits", "(s24720T", "0112345678901231", "0112345678901231", 12, 6, gs1,
     "(01)12345678901231"},
    // SSCC: 00, then 17 digits: 3 x (4 + 2 + 0 + 0 + 0 + 4 + 2 + 6 + 3) +
    // (3 + 1 + 0 + 0 + 5 + 3 + 1 + 7) = 63 + 20 = 83, check 7. The text
    // stands above the bars with the check digit (P 105) by default.
    {"gs1_check_sscc", "(s24710T", "0037612345000001234", "00376123450000012347", 14, 6, gs1,
     "(00)376123450000012347"},
    // 17 digits: sum 48, check 2; START C, FNC1, 9 pairs, check, STOP.
    {"gs1_check_17_digits", "(s24710T", "00012345600000001", "000123456000000012", 13, 6, gs1},
    // The symbol values themselves: byte - 32 (9002, module V / 2), byte - 33 (11000).
    {"raw_9002", "(s20v9002T",
     "\x88"
     "ABC!\x8a",
     "ABC", 6, 10},
    {"raw_11000", "(s11000T",
     "\x89"
     "BCD\"\x8b",
     "ABC", 6, 8},
    // Latin-1 through FNC4 (option 4): one FNC4 before a single letter,
    // two to latch for a run of them; FNC1 stays FNC1. zxing-cpp reads the
    // letters as Latin-1, given here in UTF-8.
    // START B, C, a, f, FNC4, i, check, STOP.
    {"latin1_single", "(s4x24700T", "Caf\xe9", "Caf\xc3\xa9", 8},
    // START B, FNC4, FNC4, i, h, `, g, check, STOP.
    {"latin1_latched", "(s4x24700T", "\xe9\xe8\xe0\xe7",
     "\xc3\xa9\xc3\xa8\xc3\xa0\xc3\xa7", 9},
    // START B, FNC4, E, CODE C, 12, 34, check, STOP.
    {"latin1_then_pairs", "(s4x24700T", "\xc5"
                                        "1234",
     "\xc3\x85"
     "1234",
     8},
    // Set B preferred keeps its digits single: START B, 1, 2, 3, 4, FNC4, i, check, STOP.
    {"latin1_set_b", "(s4x24702T", "1234\xe9", "1234\xc3\xa9", 9},
    {"latin1_fnc1_stays", "(s4x24700T",
     "AB\x81"
     "C\xfc",
     "AB\x1d"
     "C\xc3\xbc"},
    {"latin1_control_and_128", "(s4x24700T", "A\x85\x80\t", "A\xc2\x85\xc2\x80\t", 0, 6,
     counted},
    // Text in every position, widths varied.
    {"text_inside", "(s2p24700T", "ABC-123", "ABC-123", 10, 6, over_foot},
    {"text_on_foot", "(s3p24700T", "ABC-123", "ABC-123", 10, 6, over_foot},
    {"text_below", "(s4p24700T", "ABC-123", "ABC-123", 10},
    {"text_above", "(s5p24720T", "10ABC123", "10ABC123", 0, 6, gs1, "(10)ABC123"},
    {"module_8", "(s4p8,16,24,32b24700T", "ABC-123", "ABC-123", 10, 8},
    {"module_5_from_s", "(s5,10s24700T", "ABC-123", "ABC-123", 10, 5},
    {"module_fractional", "(s6.5,13b6.5,13s24700T", "ABC-123", "ABC-123", 10, 6.5},
    {"height_15", "(s15v4p24700T", "ABC-123", "ABC-123"},
};

class code128_test : public testing::TestWithParam<std::tuple<code128_case, int>> {};

TEST_P(code128_test, scans) {
    const auto& [c, dpi] = GetParam();
    const std::string data =
        (c.flags & counted) ? esc + "&p" + std::to_string(c.data.size()) + "X" + c.data : c.data;
    const printed p = print(at_one_inch + esc + c.selection + data + "\r\n", dpi);
    const bcfilt_sim::decoded_symbol* symbol = only_symbol(p);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->format, "Code128");
    EXPECT_EQ(symbol->text, c.decoded);
    EXPECT_EQ(symbol->scanned.gs1, (c.flags & gs1) != 0);
    if (!c.gs1_hri.empty()) {
        EXPECT_EQ(symbol->scanned.gs1_hri, c.gs1_hri);
    }
    const double pixel = 1.0 / dpi;
    EXPECT_NEAR(symbol->left_inch, origin_x_inch + 1, pixel);
    if ((c.flags & over_foot) == 0) {
        EXPECT_NEAR(symbol->bottom_inch, origin_y_inch + 1, pixel)
            << "the bars stand on the baseline";
    }
    if (c.values > 0) {
        // 11 modules a value, 2 more for the stop's final bar.
        const double width = (11 * c.values + 2) * c.module_dots / 600;
        EXPECT_NEAR(symbol->right_inch - symbol->left_inch, width, 1.01 * pixel);
    }
}

INSTANTIATE_TEST_SUITE_P(code128, code128_test,
                         testing::Combine(testing::ValuesIn(code128_cases),
                                          testing::Values(600, 300)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

// Latin-1 data: no wider than libzint's symbol for the same bytes, and the
// same modules where both choose the same values (libzint shifts each of
// four letters in a row, where two FNC4 latch them for one value less).
TEST(code128, latin1_matches_libzint) {
    struct latin1_case {
        std::string data;
        bool same_values;
    };
    for (const auto& c : {latin1_case{"Caf\xe9", true}, latin1_case{"\xe9\xe8\xe0\xe7", false},
                          latin1_case{"Stra\xdf"
                                      "e 12345678",
                                      true},
                          latin1_case{"\xc0\xc1\xc2"
                                      "abc\xe0\xe1\xe2",
                                      false}}) {
        const printed p = print(at_one_inch + esc + "(s4x24700T" + c.data + "\r\n", 600);
        EXPECT_TRUE(p.verified.notes.empty()) << c.data;
        ASSERT_EQ(p.verified.pages.size(), 1u);
        const std::vector<int> runs = bar_row(p.page(), 29);
        const auto modules = bcfilt_sim::zint_linear_modules(BARCODE_CODE128, c.data, 0);
        int ours = 0, theirs = 0;
        for (const int r : runs)
            ours += r;
        for (const int m : modules)
            theirs += m * 6;
        EXPECT_LE(ours, theirs) << c.data;
        if (c.same_values) {
            EXPECT_EQ(run_classes(runs, {6, 12, 18, 24}, "1234"),
                      module_classes(modules, {{1, '1'}, {2, '2'}, {3, '3'}, {4, '4'}}))
                << c.data;
        }
    }
}

} // namespace
