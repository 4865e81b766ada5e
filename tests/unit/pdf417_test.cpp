#include "matrix/pdf417.h"
#include "matrix/pdf417_patterns.h"
#include "matrix/pdf417_stages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace bcfilt;

namespace {

pdf417_workspace work;

std::span<const uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The resolved runs as "A3 m3": class letter and length.
std::string runs_of(const std::string& data) {
    const uint32_t count = pdf417_build_runs(bytes_of(data), work);
    static constexpr char letters[] = "dsAlDmpbnB";
    std::string text;
    for (uint32_t i = 0; i < count; ++i) {
        if (!text.empty()) text += ' ';
        text += letters[work.run_class[i]];
        text += std::to_string(work.run_length[i]);
    }
    return text;
}

// The data codewords after the length descriptor.
std::vector<uint16_t> data_codewords(const std::string& data) {
    const uint32_t runs = pdf417_build_runs(bytes_of(data), work);
    uint32_t count = 0;
    EXPECT_EQ(pdf417_compact(bytes_of(data), runs, work, count), error_none) << data;
    return {work.codewords.begin() + 1, work.codewords.begin() + count};
}

std::string repeat(const std::string& part, size_t times) {
    std::string s;
    for (size_t i = 0; i < times; ++i)
        s += part;
    return s;
}

const std::string six_high = "\x80\x81\x82\x83\x84\x85";

struct run_case {
    const char* why;
    std::string data;
    const char* runs;
};

TEST(Pdf417Runs, ClassesAndResolutions) {
    const std::vector<run_case> cases = {
        {"letters and few digits", "PDF417", "A3 m3"},
        {"13 digits stay mixed", "1234567890123", "m13"},
        {"14 digits are numeric", "12345678901234", "n14"},
        {"a mixed character joins the digits", "&12", "m3"},
        {"dual first: mixed", ",abc", "m1 l3"},
        {"dual last after lower: mixed", "abc,", "l3 m1"},
        {"dual last after punct: punct", "ab!,", "l2 p2"},
        {"one dual among letters: punct", "ab,cd", "l2 p1 l2"},
        {"two duals among letters: mixed", "ab,,cd", "l2 m2 l2"},
        {"dual beside mixed: mixed", "!,&", "p1 m2"},
        {"dual beside punct and letters: punct", "ab,!cd", "l2 p2 l2"},
        {"dual after space takes the letters after", "a ,b", "l2 p1 l1"},
        {"dual between spaces: mixed", "A , B", "A2 m2 A1"},
        {"space first: alpha", " ab", "A1 l2"},
        {"space between lower: lower", "ab cd", "l5"},
        {"space after alpha: alpha", "AB cd", "A3 l2"},
        {"space after mixed: mixed", "12 ab", "m3 l2"},
        {"space last after punct: alpha", "ab! ", "l2 p1 A1"},
        {"space last after numeric: alpha", "12345678901234 ", "n14 A1"},
        {"space after a first punct run takes what follows", "!! ab", "p2 l3"},
        {"space after short punct after lower: lower", "ab!!! cd", "l2 p3 l3"},
        {"space after 4 punct after lower: alpha", "ab!!!! cd", "l2 p4 A1 l2"},
        {"space after 2 punct after mixed: mixed", "12!! 34", "m2 p2 m3"},
        {"space after 3 punct after mixed: alpha", "12!!! 34", "m2 p3 A1 m2"},
        {"space after bytes before lower: lower", "\x80 abc", "B1 l4"},
        {"a space between bytes goes as bytes", "\x80 \x81", "b3"},
        {"one text character between bytes goes as bytes", six_high + "a" + six_high, "b13"},
        {"two text characters between bytes go as bytes", six_high + "ab" + six_high, "b14"},
        {"three stay text", six_high + "abc" + six_high, "b6 l3 b6"},
        {"a lone byte before text keeps its text",
         six_high + "a\x86"
                    "cd",
         "b6 l1 b3"},
        {"a byte between letter pairs is shifted",
         "AB\x80"
         "CD",
         "A2 B1 A2"},
        {"a lone letter after a byte goes with it as bytes",
         "A\x80"
         "B",
         "A1 b2"},
        {"two bytes inside text are shifted",
         "AB\x80\x81"
         "CD",
         "A2 B2 A2"},
        {"two bytes at the end are latched", "AB\x80\x81", "A2 b2"},
        {"one byte at the end is shifted", "AB\x80", "A2 B1"},
        {"three bytes are latched",
         "ABCDEFGH\x80\x81\x82"
         "ABCDEFGH",
         "A8 b3 A8"},
        {"a byte after numeric is latched", "12345678901234\x80", "n14 b1"},
        {"a byte first is shifted",
         "\x80"
         "ABCDEFG",
         "B1 A7"},
        {"bytes alone", "\x80\x81", "b2"},
        {"nothing", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runs_of(c.data), c.runs) << c.why;
}

struct codeword_case {
    const char* why;
    std::string data;
    std::vector<uint16_t> words;
};

TEST(Pdf417Codewords, Compaction) {
    const std::vector<codeword_case> cases = {
        {"no latch at the start, pad 29", "ABC", {1, 89}},
        {"ISO/IEC 15438 example", "PDF417", {453, 178, 121, 239}},
        {"numeric: ISO/IEC 15438 example", "000213298174000", {902, 1, 624, 434, 632, 282, 200}},
        {"14 digits", "12345678901234", {902, 171, 209, 269, 12, 434}},
        {"44 digits: one group",
         "12345678901234567890123456789012345678901234",
         {902, 491, 81, 137, 450, 302, 67, 15, 174, 492, 862, 667, 475, 869, 12, 434}},
        {"45 digits: a second group of one",
         "123456789012345678901234567890123456789012345",
         {902, 491, 81, 137, 450, 302, 67, 15, 174, 492, 862, 667, 475, 869, 12, 434, 15}},
        {"100 digits: groups of 44, 44, 12",
         repeat("0123456789", 10),
         {902, 442, 468, 658, 254, 249, 833, 72, 640, 676, 489, 54,  267, 648, 11,  223, 636, 717,
          883, 177, 859, 97,  540, 504, 190, 1,  556, 544, 895, 316, 167, 2,   792, 685, 674, 189}},
        {"six bytes: 924 and one group", six_high, {924, 215, 318, 502, 193, 33}},
        {"six 255s", "\xFF\xFF\xFF\xFF\xFF\xFF", {924, 429, 11, 71, 222, 855}},
        {"six bytes of value 1", std::string("\0\0\0\0\0\x01", 6), {924, 0, 0, 0, 0, 1}},
        {"fourteen bytes: 901, two groups, two single",
         six_high + "ab\x86\x87\x88\x89\x8a\x8b",
         {901, 215, 318, 502, 193, 33, 163, 180, 335, 409, 437, 138, 139}},
        {"byte 200 between letters is shifted",
         "AB\xC8"
         "CD",
         {1, 913, 200, 63}},
        {"two bytes at the end are latched", "AB\x80\x81", {1, 901, 128, 129}},
        {"text after latched bytes starts with 900",
         "ABCDEFGH\x80\x81\x82"
         "ABCDEFGH",
         {1, 63, 125, 187, 901, 128, 129, 130, 900, 1, 63, 125, 187}},
        {"text after numeric starts with 900",
         "12345678901234A",
         {902, 171, 209, 269, 12, 434, 900, 29}},
        {"latch lower", "abc", {810, 32}},
        {"space in lower", "ab cd", {810, 56, 63}},
        {"shift alpha from lower for one letter", "abCde", {810, 57, 63, 149}},
        {"latch alpha from lower for three letters", "abCDE", {810, 58, 842, 94}},
        {"latch mixed from alpha", "A1", {28, 59}},
        {"latch mixed from lower and back", "ab1cd", {810, 58, 57, 63}},
        {"latch alpha from mixed", "AB1CD", {1, 841, 842, 119}},
        {"shift punct from alpha", "A!B", {29, 301}},
        {"latch punct from alpha at the end", "A!!!", {28, 760, 310}},
        {"shift punct from lower before lower", "ab!!!cd", {810, 59, 329, 329, 302, 119}},
        {"latch punct from lower for four before lower",
         "ab!!!!cd",
         {810, 58, 760, 310, 329, 812, 119}},
        {"one punct in lower is shifted", "a;b", {810, 870, 59}},
        {"latch punct from mixed at the end", "1!", {841, 760}},
        {"shift punct from mixed before mixed", "1!2", {841, 880, 89}},
        {"latch punct from mixed before alpha", "1!A", {841, 760, 870}},
        {"latch lower from punct", "!!!ab", {865, 310, 329, 810, 59}},
        {"a single byte alone", "\x80", {913, 128}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(data_codewords(c.data), c.words) << c.why;
}

TEST(Pdf417Codewords, DataCodewordLimitIs926) {
    uint32_t count = 0;
    // Latched bytes: 901, 5 per six bytes and one per remaining byte.
    for (const auto& [length, error] : std::vector<std::pair<size_t, error_code>>{
             {1108, error_none}, {1109, error_target_too_long}}) {
        const std::string data(length, '\x80');
        const uint32_t runs = pdf417_build_runs(bytes_of(data), work);
        EXPECT_EQ(pdf417_compact(bytes_of(data), runs, work, count), error) << length;
        if (error == error_none) {
            EXPECT_EQ(count, 926u);
        }
    }
    // Digits: 2710 fill 926 codewords exactly.
    for (const auto& [length, error] : std::vector<std::pair<size_t, error_code>>{
             {2710, error_none}, {2711, error_target_too_long}}) {
        const std::string data(length, '7');
        const uint32_t runs = pdf417_build_runs(bytes_of(data), work);
        EXPECT_EQ(pdf417_compact(bytes_of(data), runs, work, count), error) << length;
        if (error == error_none) {
            EXPECT_EQ(count, 926u);
        }
    }
}

TEST(Pdf417Levels, Requested) {
    pdf417_options automatic;
    for (const auto& [n, level] : std::vector<std::pair<uint32_t, uint32_t>>{
             {1, 1}, {40, 1}, {41, 2}, {160, 2}, {161, 3}, {320, 3}, {321, 4}, {926, 4}})
        EXPECT_EQ(pdf417_requested_level(n, automatic), level) << n;

    pdf417_options percent;
    percent.level_rule = pdf417_level_rule::percentage;
    percent.level = 10;
    // e = n x 10 / 100 rounded half up: 2 -> 0, 3 -> 1, 5 -> 1, 6 -> 2, 11 -> 2, 12 -> 3, ...
    for (const auto& [n, level] : std::vector<std::pair<uint32_t, uint32_t>>{{24, 0},
                                                                             {25, 1},
                                                                             {54, 1},
                                                                             {55, 2},
                                                                             {114, 2},
                                                                             {115, 3},
                                                                             {234, 3},
                                                                             {235, 4},
                                                                             {474, 4},
                                                                             {475, 5},
                                                                             {926, 5}})
        EXPECT_EQ(pdf417_requested_level(n, percent), level) << n;
    percent.level = 400;
    for (const auto& [n, level] : std::vector<std::pair<uint32_t, uint32_t>>{
             {23, 5}, {24, 6}, {47, 6}, {48, 7}, {95, 7}, {96, 8}, {926, 8}})
        EXPECT_EQ(pdf417_requested_level(n, percent), level) << n;
    percent.level = 0;
    EXPECT_EQ(pdf417_requested_level(926, percent), 0u);

    pdf417_options fixed;
    fixed.level_rule = pdf417_level_rule::fixed;
    fixed.level = 5;
    EXPECT_EQ(pdf417_requested_level(3, fixed), 5u);
}

pdf417_options exact(uint8_t rows, uint8_t columns) {
    pdf417_options options;
    options.exact_rows = rows;
    options.exact_columns = columns;
    return options;
}

TEST(Pdf417Layout, ExactRowsAndColumns) {
    pdf417_layout layout;
    EXPECT_EQ(pdf417_fit(100, exact(10, 10), layout), error_none);
    EXPECT_EQ(pdf417_fit(101, exact(10, 10), layout), error_wrong_data_size);
    // Rows only: columns follow; 3 x 30 is the most three rows hold.
    EXPECT_EQ(pdf417_fit(37, exact(5, 0), layout), error_none);
    EXPECT_EQ(layout.columns, 8u);
    EXPECT_EQ(pdf417_fit(90, exact(3, 0), layout), error_none);
    EXPECT_EQ(pdf417_fit(91, exact(3, 0), layout), error_wrong_data_size);
    EXPECT_EQ(pdf417_fit(901, exact(31, 0), layout), error_row_column_range); // 31 x 30
    // Columns only: rows follow, at least 3.
    EXPECT_EQ(pdf417_fit(5, exact(0, 4), layout), error_none);
    EXPECT_EQ(layout.rows, 3u);
    EXPECT_EQ(pdf417_fit(928, exact(0, 29), layout), error_none); // 32 x 29
    EXPECT_EQ(layout.rows, 32u);
    EXPECT_EQ(pdf417_fit(901, exact(0, 30), layout), error_row_column_range); // 31 x 30
    EXPECT_EQ(pdf417_fit(181, exact(0, 2), layout), error_wrong_data_size);   // 90 x 2
    // A narrower limit of the other dimension holds too.
    auto narrow = exact(0, 2);
    narrow.row_limit = 10;
    EXPECT_EQ(pdf417_fit(20, narrow, layout), error_none);
    EXPECT_EQ(pdf417_fit(21, narrow, layout), error_wrong_data_size);
    narrow = exact(4, 0);
    narrow.column_limit = 5;
    EXPECT_EQ(pdf417_fit(20, narrow, layout), error_none);
    EXPECT_EQ(pdf417_fit(21, narrow, layout), error_wrong_data_size);
}

TEST(Pdf417Layout, RatioFit) {
    pdf417_layout layout;
    pdf417_options options; // 2:3, 10 mils (6 dots), rows 18 dots high
    // 4 columns x 25 rows are 1.827 wide for 1; 3 x 34 are 1.176: 1.5 - 1.176 is the smaller miss.
    ASSERT_EQ(pdf417_fit(100, options, layout), error_none);
    EXPECT_EQ(layout.columns, 3u);
    EXPECT_EQ(layout.rows, 34u);
    // Few codewords: even one column is wider than 3:2.
    ASSERT_EQ(pdf417_fit(9, options, layout), error_none);
    EXPECT_EQ(layout.columns, 1u);
    EXPECT_EQ(layout.rows, 9u);
    // Square, 1:1: 2 x 50 (0.687) misses by more than 3 x 34 (1.176) exceeds, so the wider
    // candidate is taken.
    options.ratio_height = 1;
    options.ratio_width = 1;
    ASSERT_EQ(pdf417_fit(100, options, layout), error_none);
    EXPECT_EQ(layout.columns, 3u);
    EXPECT_EQ(layout.rows, 34u);
    // Tall, 3:1: every layout is wider; one column would need 100 rows, so the search stops
    // and the last candidate, 2 x 50, is taken.
    options.ratio_height = 3;
    ASSERT_EQ(pdf417_fit(100, options, layout), error_none);
    EXPECT_EQ(layout.columns, 2u);
    EXPECT_EQ(layout.rows, 50u);
    // A wide ratio meets the column limit first.
    options.ratio_height = 1;
    options.ratio_width = 1000;
    options.column_limit = 12;
    ASSERT_EQ(pdf417_fit(100, options, layout), error_none);
    EXPECT_EQ(layout.columns, 12u);
    EXPECT_EQ(layout.rows, 9u);
    // The row limit ends the search: no candidate is left.
    options.row_limit = 3;
    EXPECT_EQ(pdf417_fit(100, options, layout), error_wrong_data_size);
}

TEST(Pdf417Layout, DefaultSymbolIsAboutHalfAgainAsWideAsHigh) {
    const std::string data = repeat("The quick brown fox jumps over the lazy dog. ", 6);
    pdf417_symbol symbol;
    ASSERT_EQ(pdf417_encode(bytes_of(data), {}, work, symbol), error_none);
    const double ratio =
        double(symbol.width * symbol.module_width) / double(symbol.height * symbol.row_height);
    EXPECT_GT(ratio, 1.2);
    EXPECT_LT(ratio, 1.8);
}

TEST(Pdf417Layout, LevelChoice) {
    pdf417_layout layout;
    // Exact 3 rows: 98 data codewords fit no level (100 > 90 even at level 0).
    EXPECT_EQ(pdf417_choose_layout(98, exact(3, 0), layout), error_wrong_data_size);
    // Room left raises the level: 10 x 10 for 50 at level 2 leaves 42 -> level 4, 18 pads.
    auto options = exact(10, 10);
    options.level_rule = pdf417_level_rule::fixed;
    options.level = 2;
    ASSERT_EQ(pdf417_choose_layout(50, options, layout), error_none);
    EXPECT_EQ(layout.level, 4u);
    EXPECT_EQ(layout.pads, 18u);
    // A fixed level too big for the rows is lowered until it fits.
    options = exact(3, 30);
    options.level_rule = pdf417_level_rule::fixed;
    options.level = 8;
    ASSERT_EQ(pdf417_choose_layout(50, options, layout), error_none);
    EXPECT_EQ(layout.level, 4u);
    EXPECT_EQ(layout.pads, 8u);
    // 926 codewords leave room for level 0 only.
    options.exact_rows = options.exact_columns = 0;
    ASSERT_EQ(pdf417_choose_layout(926, options, layout), error_none);
    EXPECT_EQ(layout.level, 0u);
    EXPECT_EQ(layout.rows * layout.columns, 928u);
    // Automatic: 41 codewords ask for level 2.
    ASSERT_EQ(pdf417_choose_layout(41, exact(7, 7), layout), error_none);
    EXPECT_EQ(layout.level, 2u); // 49 cells: 41 + 8
    EXPECT_EQ(layout.pads, 0u);
}

struct parameter_case {
    const char* why;
    pdf417_parameters given;
    error_code error;
};

pdf417_parameters with_p(int32_t p) {
    pdf417_parameters given;
    given.p_given = true;
    given.p = p;
    return given;
}
pdf417_parameters with_s(std::array<int32_t, 4> s, uint32_t order = 1) {
    pdf417_parameters given;
    given.s = s;
    given.s_order = order;
    return given;
}
pdf417_parameters with_b(std::array<int32_t, 4> b, uint32_t order = 1) {
    pdf417_parameters given;
    given.b = b;
    given.b_order = order;
    return given;
}

TEST(Pdf417Parameters, Errors) {
    const std::vector<parameter_case> cases = {
        {"P 0", with_p(0), error_none},
        {"P 8", with_p(8), error_none},
        {"P 9", with_p(9), error_invalid_p},
        {"P 999", with_p(999), error_invalid_p},
        {"P 1000", with_p(1000), error_none},
        {"P 1400", with_p(1400), error_none},
        {"P 1401", with_p(1401), error_invalid_p},
        {"P -1", with_p(-1), error_invalid_p},
        {"ratio 1:0", with_s({0, 1, 0, 0}), error_wrong_ratio},
        {"ratio 0:1", with_s({0, 0, 1, 0}), error_wrong_ratio},
        {"ratio -1:2", with_s({0, -1, 2, 0}), error_wrong_ratio},
        {"exact rows 2", with_b({2, 0, 1, 0}), error_row_column_range},
        {"exact rows 3", with_b({3, 0, 1, 0}), error_none},
        {"exact rows 90", with_b({90, 0, 1, 0}), error_none},
        {"exact rows 91", with_b({91, 0, 1, 0}), error_row_column_range},
        {"exact rows -3", with_b({-3, 0, 1, 0}), error_row_column_range},
        {"exact columns 30", with_b({0, 30, 1, 0}), error_none},
        {"exact columns 31", with_b({0, 31, 1, 0}), error_row_column_range},
        {"exact columns -1", with_b({0, -1, 1, 0}), error_row_column_range},
        {"30 x 30", with_b({30, 30, 1, 0}), error_none},
        {"32 x 29 = 928", with_b({32, 29, 1, 0}), error_none},
        {"31 x 30 = 930", with_b({31, 30, 1, 0}), error_row_column_range},
        {"limits are clipped", with_b({91, 31, 0, 0}), error_none},
    };
    for (const auto& c : cases) {
        pdf417_options options;
        EXPECT_EQ(pdf417_resolve_parameters(c.given, options), c.error) << c.why;
    }
}

TEST(Pdf417Parameters, Values) {
    pdf417_options options;
    ASSERT_EQ(pdf417_resolve_parameters({}, options), error_none);
    EXPECT_EQ(options.level_rule, pdf417_level_rule::automatic);
    EXPECT_EQ(options.row_height, 3);
    EXPECT_EQ(options.ratio_height, 2u);
    EXPECT_EQ(options.ratio_width, 3u);
    EXPECT_EQ(options.module_mils, 10);
    EXPECT_EQ(options.row_limit, 90);
    EXPECT_EQ(options.column_limit, 30);
    EXPECT_EQ(options.form, pdf417_form::normal);

    ASSERT_EQ(pdf417_resolve_parameters(with_p(1250), options), error_none);
    EXPECT_EQ(options.level_rule, pdf417_level_rule::percentage);
    EXPECT_EQ(options.level, 250);
    ASSERT_EQ(pdf417_resolve_parameters(with_p(0), options), error_none);
    EXPECT_EQ(options.level_rule, pdf417_level_rule::fixed);
    EXPECT_EQ(options.level, 0);

    ASSERT_EQ(pdf417_resolve_parameters(with_s({11, 4, 5, 101}), options), error_none);
    EXPECT_EQ(options.row_height, 10);
    EXPECT_EQ(options.ratio_height, 4u);
    EXPECT_EQ(options.ratio_width, 5u);
    EXPECT_EQ(options.module_mils, 100);
    ASSERT_EQ(pdf417_resolve_parameters(with_s({-4, 0, 0, -7}), options), error_none);
    EXPECT_EQ(options.row_height, 3);
    EXPECT_EQ(options.module_mils, 10);

    ASSERT_EQ(pdf417_resolve_parameters(with_b({2, 40, 0, 3}), options), error_none);
    EXPECT_EQ(options.row_limit, 3);
    EXPECT_EQ(options.column_limit, 30);
    EXPECT_EQ(options.exact_rows, 0);
    EXPECT_EQ(options.form, pdf417_form::start_only);
    ASSERT_EQ(pdf417_resolve_parameters(with_b({100, 5, 2, 4}), options), error_none);
    EXPECT_EQ(options.row_limit, 90);
    EXPECT_EQ(options.column_limit, 5);
    EXPECT_EQ(options.form, pdf417_form::normal);
    ASSERT_EQ(pdf417_resolve_parameters(with_b({0, 0, 0, -1}), options), error_none);
    EXPECT_EQ(options.form, pdf417_form::normal);
    ASSERT_EQ(pdf417_resolve_parameters(with_b({12, 7, 1, 1}), options), error_none);
    EXPECT_EQ(options.exact_rows, 12);
    EXPECT_EQ(options.exact_columns, 7);
    EXPECT_EQ(options.form, pdf417_form::truncated);
}

struct order_case {
    const char* why;
    std::array<int32_t, 4> s;
    std::array<int32_t, 4> b;
    uint32_t s_order, b_order;
    uint32_t ratio_height, ratio_width;
    uint8_t rows, columns;
};

TEST(Pdf417Parameters, OrderOfSAndB) {
    const std::vector<order_case> cases = {
        {"B after S resets the ratio", {0, 1, 1, 0}, {10, 5, 1, 0}, 1, 2, 2, 3, 10, 5},
        {"S after B drops exact rows and columns", {0, 1, 1, 0}, {10, 5, 1, 0}, 2, 1, 1, 1, 0, 0},
        {"S after B with 2:3 keeps them", {0, 2, 3, 0}, {10, 5, 1, 0}, 2, 1, 2, 3, 10, 5},
        {"4:6 is 2:3", {0, 4, 6, 0}, {10, 5, 1, 0}, 2, 1, 4, 6, 10, 5},
        {"B limits after S still reset the ratio", {0, 1, 1, 0}, {10, 5, 0, 0}, 1, 2, 2, 3, 0, 0},
        {"S without a ratio after B keeps them", {5, 0, 0, 0}, {10, 5, 1, 0}, 2, 1, 2, 3, 10, 5},
        {"ratio alone", {0, 1, 4, 0}, {}, 1, 0, 1, 4, 0, 0},
        {"exact alone", {}, {10, 5, 1, 0}, 0, 1, 2, 3, 10, 5},
    };
    for (const auto& c : cases) {
        pdf417_parameters given;
        given.s = c.s;
        given.b = c.b;
        given.s_order = c.s_order;
        given.b_order = c.b_order;
        pdf417_options options;
        ASSERT_EQ(pdf417_resolve_parameters(given, options), error_none) << c.why;
        EXPECT_EQ(options.ratio_height, c.ratio_height) << c.why;
        EXPECT_EQ(options.ratio_width, c.ratio_width) << c.why;
        EXPECT_EQ(options.exact_rows, c.rows) << c.why;
        EXPECT_EQ(options.exact_columns, c.columns) << c.why;
    }
}

TEST(Pdf417Patterns, FourBarsFourSpacesOfTheirCluster) {
    for (uint32_t cluster = 0; cluster < 3; ++cluster) {
        std::set<uint16_t> seen;
        for (uint32_t codeword = 0; codeword < pdf417_codeword_values; ++codeword) {
            const uint16_t pattern = pdf417_patterns[cluster * pdf417_codeword_values + codeword];
            ASSERT_TRUE(seen.insert(pattern).second) << cluster << " " << codeword;
            // 17 modules: the 16 bits and a closing space.
            std::vector<int> widths;
            int previous = -1;
            for (int bit = 16; bit >= 0; --bit) {
                const int module = bit == 0 ? 0 : pattern >> (bit - 1) & 1;
                if (module == previous)
                    ++widths.back();
                else
                    widths.push_back(1);
                previous = module;
            }
            ASSERT_EQ(pattern >> 15, 1) << codeword;
            ASSERT_EQ(widths.size(), 8u) << cluster << " " << codeword;
            for (const int w : widths)
                ASSERT_LE(w, 6);
            const int k = (widths[0] - widths[2] + widths[4] - widths[6] + 9) % 9;
            ASSERT_EQ(k, int(3 * cluster)) << codeword;
        }
    }
}

// The symbol's modules of one row, as a string of '0'/'1'.
std::string row_text(const pdf417_symbol& symbol, uint32_t row) {
    std::string text;
    for (uint32_t i = 0; i < symbol.width; ++i)
        text += char('0' + symbol.modules[row * symbol.width + i]);
    return text;
}

std::string codeword_text(uint32_t cluster, uint32_t codeword) {
    const uint16_t pattern = pdf417_patterns[cluster * pdf417_codeword_values + codeword];
    std::string text;
    for (int bit = 15; bit >= 0; --bit)
        text += char('0' + (pattern >> bit & 1));
    return text + "0";
}

const std::string start_text = "11111111010101000";
const std::string stop_text = "111111101000101001";

TEST(Pdf417Symbol, NormalRows) {
    // "PDF417" at level 1 in 1 column: 9 codewords, 9 rows.
    pdf417_symbol symbol;
    ASSERT_EQ(pdf417_encode(bytes_of("PDF417"), {}, work, symbol), error_none);
    ASSERT_EQ(symbol.height, 9u);
    ASSERT_EQ(symbol.columns, 1u);
    EXPECT_EQ(symbol.level, 1u);
    EXPECT_EQ(symbol.width, 17u + 69u);
    EXPECT_EQ(symbol.module_width, 6u);
    EXPECT_EQ(symbol.row_height, 18u);
    EXPECT_EQ(std::vector<uint16_t>(symbol.codewords.begin(), symbol.codewords.end()),
              (std::vector<uint16_t>{5, 453, 178, 121, 239, 452, 327, 657, 619}));
    // Indicators for 9 rows, 1 column, level 1: (R-1)/3 = 2, 3L + (R-1)%3 = 5, C-1 = 0.
    const uint32_t left[3] = {2, 5, 0};
    const uint32_t right[3] = {0, 2, 5};
    for (uint32_t row = 0; row < 9; ++row) {
        const uint32_t k = row % 3;
        const uint32_t x = 30 * (row / 3);
        EXPECT_EQ(row_text(symbol, row), start_text + codeword_text(k, x + left[k]) +
                                             codeword_text(k, symbol.codewords[row]) +
                                             codeword_text(k, x + right[k]) + stop_text)
            << row;
    }
}

TEST(Pdf417Symbol, FormsShareTheDataColumns) {
    const std::string data = "Forms 0 to 3 carry the same codewords: 1234567890123456";
    std::array<pdf417_symbol, 4> symbols;
    std::array<std::vector<uint8_t>, 4> matrices;
    for (uint8_t form = 0; form < 4; ++form) {
        auto options = exact(0, 4);
        options.form = static_cast<pdf417_form>(form);
        ASSERT_EQ(pdf417_encode(bytes_of(data), options, work, symbols[form]), error_none);
        matrices[form].assign(symbols[form].modules.begin(), symbols[form].modules.end());
        EXPECT_EQ(symbols[form].width,
                  17 * 4 + pdf417_extra_modules(static_cast<pdf417_form>(form)));
    }
    const uint32_t data_start[4] = {34, 34, 0, 17};
    for (uint32_t row = 0; row < symbols[0].height; ++row)
        for (uint8_t form = 1; form < 4; ++form) {
            const auto& a = matrices[0];
            const auto& b = matrices[form];
            const uint32_t wa = symbols[0].width;
            const uint32_t wb = symbols[form].width;
            // Same data columns, a closing bar after them.
            ASSERT_TRUE(std::equal(a.begin() + row * wa + 34, a.begin() + row * wa + 34 + 68,
                                   b.begin() + row * wb + data_start[form]))
                << int(form) << " " << row;
            EXPECT_EQ(b[row * wb + wb - 1], 1);
            // Forms 1 and 0 share start and left indicator; form 3 has the start only.
            const uint32_t shared = form == 1 ? 34 : form == 3 ? 17 : 0;
            EXPECT_TRUE(std::equal(a.begin() + row * wa, a.begin() + row * wa + shared,
                                   b.begin() + row * wb));
        }
    EXPECT_EQ(symbols[2].width, 17u * 4 + 1); // bare: no start, stop or indicators
}

TEST(Pdf417Symbol, LargestMatrixFits) {
    // 90 rows of 10 columns: 90 x 239 modules, the most a normal symbol has.
    pdf417_symbol symbol;
    const std::string data(500, 'x');
    ASSERT_EQ(pdf417_encode(bytes_of(data), exact(90, 10), work, symbol), error_none);
    EXPECT_EQ(symbol.modules.size(), 90u * 239u);
    EXPECT_LE(symbol.modules.size(), pdf417_matrix_size);
    EXPECT_EQ(symbol.codewords.size(), 900u);
    EXPECT_TRUE(std::all_of(symbol.modules.begin(), symbol.modules.end(),
                            [](uint8_t m) { return m <= 1; }));
}

TEST(Pdf417Symbol, DataLimits) {
    pdf417_symbol symbol;
    // 1108 bytes: 926 data codewords and 2 check words fill 928 cells.
    const std::string most(1108, '\xF0');
    ASSERT_EQ(pdf417_encode(bytes_of(most), {}, work, symbol), error_none);
    EXPECT_EQ(symbol.level, 0u);
    EXPECT_EQ(symbol.codewords.size(), 928u);
    EXPECT_EQ(symbol.codewords[0], 926u);
    EXPECT_EQ(pdf417_encode(bytes_of(most + "\xF0"), {}, work, symbol), error_target_too_long);
    EXPECT_TRUE(symbol.modules.empty());
    // The most bytes looked at, and one more.
    const std::string alternating = repeat("a1", 2500);
    EXPECT_EQ(pdf417_build_runs(bytes_of(alternating), work), 5000u);
    EXPECT_EQ(pdf417_encode(bytes_of(alternating), {}, work, symbol), error_target_too_long);
    EXPECT_EQ(pdf417_encode(bytes_of(alternating + "a"), {}, work, symbol), error_target_too_long);
    // Digits: 2710 fit.
    ASSERT_EQ(pdf417_encode(bytes_of(std::string(2710, '3')), {}, work, symbol), error_none);
    EXPECT_EQ(pdf417_encode(bytes_of(std::string(2711, '3')), {}, work, symbol),
              error_target_too_long);
}

TEST(Pdf417Symbol, OptionErrors) {
    pdf417_symbol symbol;
    const auto data = bytes_of("ABC");
    auto check = [&](auto change, error_code error) {
        pdf417_options options;
        change(options);
        EXPECT_EQ(pdf417_encode(data, options, work, symbol), error);
    };
    check(
        [](auto& o) {
            o.level_rule = pdf417_level_rule::fixed;
            o.level = 9;
        },
        error_invalid_p);
    check(
        [](auto& o) {
            o.level_rule = pdf417_level_rule::percentage;
            o.level = 401;
        },
        error_invalid_p);
    check([](auto& o) { o.ratio_width = 0; }, error_wrong_ratio);
    check([](auto& o) { o.ratio_height = 0x80000000; }, error_wrong_ratio);
    check([](auto& o) { o.ratio_height = 0x7FFFFFFF; }, error_none);
    check([](auto& o) { o.module_mils = 0; }, error_invalid_s);
    check([](auto& o) { o.module_mils = 101; }, error_invalid_s);
    check([](auto& o) { o.row_height = 11; }, error_invalid_s);
    check([](auto& o) { o.exact_rows = 2; }, error_row_column_range);
    check([](auto& o) { o.exact_columns = 31; }, error_row_column_range);
    check(
        [](auto& o) {
            o.exact_rows = 31;
            o.exact_columns = 30;
        },
        error_row_column_range);
    check([](auto& o) { o.row_limit = 91; }, error_row_column_range);
    check([](auto& o) { o.column_limit = 0; }, error_row_column_range);
    check([](auto& o) { o.form = static_cast<pdf417_form>(7); }, error_none);
    EXPECT_EQ(symbol.width, 17u + 69u); // an unknown form draws the normal one
    // Exact 3 rows for 98 data codewords.
    EXPECT_EQ(pdf417_encode(bytes_of(repeat("\xF1", 115)), exact(3, 0), work, symbol),
              error_wrong_data_size);
}

TEST(Pdf417Symbol, ModuleSizes) {
    pdf417_symbol symbol;
    for (const auto& [mils, height, dots] : std::vector<std::tuple<uint8_t, uint8_t, uint32_t>>{
             {1, 1, 1}, {10, 3, 6}, {15, 2, 9}, {25, 10, 15}, {100, 4, 60}}) {
        pdf417_options options;
        options.module_mils = mils;
        options.row_height = height;
        ASSERT_EQ(pdf417_encode(bytes_of("ABC"), options, work, symbol), error_none);
        EXPECT_EQ(symbol.module_width, dots) << int(mils);
        EXPECT_EQ(symbol.row_height, dots * height) << int(mils);
    }
}

TEST(Pdf417Symbol, EmptyDataMakesAnEmptySymbol) {
    pdf417_symbol symbol;
    ASSERT_EQ(pdf417_encode({}, {}, work, symbol), error_none);
    EXPECT_EQ(symbol.codewords[0], symbol.codewords.size() - 4u); // level 1: 4 check words
}

} // namespace
