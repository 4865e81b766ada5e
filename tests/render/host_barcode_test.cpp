// The host's own barcode command BARC: libzint's module patterns drawn at
// the widths and heights the command gives. Positions are pixels from PCL's
// origin (MAP 0,0).
#include "render_test_support.h"

#include "sim/scan/zint_patterns.h"

#include <zint.h>

#include <numeric>
#include <vector>

using namespace render_test;

namespace {

// Widths in pixels of the dark and light runs along row y (from PCL's
// origin), from the first dark pixel at or right of x to the last one.
std::vector<int> runs_on_row(const bcfilt_sim::page_image& page, int y, int x = 0) {
    std::vector<int> runs;
    const uint8_t* row = row_of(page, origin_y(page.dpi) + y);
    while (x < page.width && row[x] >= 128)
        ++x;
    int last_dark = x;
    for (int i = x; i < page.width; ++i) {
        const bool is_dark = row[i] < 128;
        if (runs.empty() || (runs.size() % 2 == 1) != is_dark)
            runs.push_back(1);
        else
            ++runs.back();
        if (is_dark) last_dark = i;
    }
    // Drop the light run after the last bar.
    int covered = 0;
    size_t keep = 0;
    while (keep < runs.size() && x + covered <= last_dark)
        covered += runs[keep++];
    runs.resize(keep);
    return runs;
}

// zint's runs of modules at a run of n modules = class n of the bars or
// spaces (in pixels at 600 dpi: dots); longer runs n of class 1.
std::vector<int> expected_runs(const std::vector<int>& modules, const std::array<int, 4>& bars,
                               const std::array<int, 4>& spaces) {
    std::vector<int> widths;
    for (size_t i = 0; i < modules.size(); ++i) {
        const auto& table = i % 2 == 0 ? bars : spaces;
        const int n = modules[i];
        widths.push_back(n <= 4 ? table[size_t(n - 1)] : n * table[0]);
    }
    return widths;
}

std::string barc(const std::string& type, const std::string& flag, const std::string& data,
                 const std::string& sizes = "300, 300, 8, 16, 24, 32, 8, 16, 24, 32") {
    return "^/^UNIT D;MAP 600,1200;BARC " + type + ", " + flag + ", \"" + data + "\", " + sizes +
           ";EXIT;";
}

struct pattern_case {
    const char* name;
    std::string type;
    std::string data;
    int zint_symbology;
    std::string zint_data;
    int option_2 = 0;
};

class host_barcode_pattern_test : public testing::TestWithParam<pattern_case> {};

// Bars 6, 12, 18, 24 and spaces 9, 18, 27, 36 dots: every run of n modules
// takes class n of its kind, so the row shows zint's pattern exactly.
TEST_P(host_barcode_pattern_test, runs_are_zints_modules_at_the_given_widths) {
    const pattern_case& c = GetParam();
    const auto result =
        render(barc(c.type, "N", c.data, "300, 300, 6, 12, 18, 24, 9, 18, 27, 36"), 600);
    ASSERT_TRUE(result.warnings.empty()) << result.warnings.front();
    ASSERT_EQ(result.pages.size(), 1u);
    const auto modules = bcfilt_sim::zint_linear_modules(c.zint_symbology, c.zint_data, c.option_2);
    const auto want = expected_runs(modules, {6, 12, 18, 24}, {9, 18, 27, 36});
    EXPECT_EQ(runs_on_row(result.pages[0], 1200 + 150), want);
    // Top left corner of the bars at the cursor; no text asked, so every bar
    // (guards and add-on included) is 300 dots high.
    const box bars = origin_dark_box(result.pages[0]);
    EXPECT_EQ(bars, (box{600, 1200, 600 + std::accumulate(want.begin(), want.end(), 0), 1500}));
}

INSTANTIATE_TEST_SUITE_P(
    host_barcode, host_barcode_pattern_test,
    testing::Values(
        pattern_case{"upc_a", "0", "03600029145", BARCODE_UPCA, "03600029145"},
        pattern_case{"upc_a_check_given", "0", "036000291452", BARCODE_UPCA, "03600029145"},
        pattern_case{"upc_a_add_on_2", "1", "0360002914512", BARCODE_UPCA, "03600029145+12"},
        pattern_case{"upc_a_add_on_5", "2", "0360002914512345", BARCODE_UPCA, "03600029145+12345"},
        pattern_case{"upc_e", "8", "123456", BARCODE_UPCE, "123456"},
        pattern_case{"upc_e_8_digits", "9", "01234565", BARCODE_UPCE, "123456"},
        pattern_case{"ean_8", "11", "1234567", BARCODE_EANX, "1234567"},
        pattern_case{"ean_8_add_on_2", "35", "123456712", BARCODE_EANX, "1234567+12"},
        pattern_case{"ean_8_add_on_5", "36", "123456712345", BARCODE_EANX, "1234567+12345"},
        pattern_case{"ean_13", "12", "400638133393", BARCODE_EANX, "400638133393"},
        pattern_case{"ean_13_check_given", "12", "4006381333931", BARCODE_EANX, "400638133393"},
        pattern_case{"ean_13_add_on_2", "37", "40063813339312", BARCODE_EANX, "400638133393+12"},
        pattern_case{"ean_13_add_on_5", "38", "40063813339312345", BARCODE_EANX,
                     "400638133393+12345"},
        pattern_case{"msi_plessey_mod_10", "15", "1234567", BARCODE_MSI_PLESSEY, "1234567", 1},
        pattern_case{"msi_plessey_two_mod_10", "16", "1234567", BARCODE_MSI_PLESSEY, "1234567", 2},
        pattern_case{"code_11_one_check", "17", "12345678901234", BARCODE_CODE11, "12345678901234",
                     1},
        pattern_case{"code_11_two_checks", "18", "1", BARCODE_CODE11, "1", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// With text (Y): the guard bars reach 5 modules below the others, the digits
// stand under the bars, an add-on's bars start lower to leave room for its
// digits above them. Module 8 dots, h 300.
TEST(host_barcode, ean_13_with_text_and_add_on) {
    const auto plain = render(barc("12", "N", "400638133393"), 600);
    const auto text = render(barc("12", "Y", "400638133393"), 600);
    const auto add_on = render(barc("38", "Y", "40063813339312345"), 600);
    for (const auto* r : {&plain, &text, &add_on}) {
        ASSERT_TRUE(r->warnings.empty()) << r->warnings.front();
        ASSERT_EQ(r->pages.size(), 1u);
    }
    const auto& page = text.pages[0];
    // Left guard: modules 0 and 2 (x 600..608, 616..624) down to 300 + 40.
    EXPECT_EQ(origin_dark_box(page, {600, 1200, 608, 1700}), (box{600, 1200, 608, 1540}));
    // A data bar (modules 6 and 7: the first digit, 0, is 0001101) ends at h.
    EXPECT_EQ(origin_dark_box(page, {648, 1200, 664, 1505}).bottom, 1500);
    // Digits: the first one left of the bars, the others under them, their
    // tops a module below the bars and about 8 modules tall.
    const box first_digit = origin_dark_box(page, {500, 1500, 598, 1700});
    EXPECT_GT(first_digit.left, 600 - 8 * 8);
    EXPECT_NEAR(first_digit.top, 1508, 6);
    EXPECT_NEAR(first_digit.bottom, 1572, 6);
    const box left_group = origin_dark_box(page, {624, 1501, 600 + 45 * 8, 1700});
    EXPECT_GT(left_group.left, 600 + 3 * 8);
    EXPECT_NEAR(left_group.top, 1508, 6);
    // Without text only the bars.
    EXPECT_EQ(origin_dark_box(plain.pages[0]), (box{600, 1200, 600 + 95 * 8, 1500}));

    // The add-on after a gap of 7 modules: digits above, bars from 9 modules
    // down to the guards' foot.
    const int add_on_left = 600 + (95 + 7) * 8;
    const box add_on_bars = origin_dark_box(add_on.pages[0], {add_on_left, 1266, 3000, 1700});
    EXPECT_EQ(add_on_bars, (box{add_on_left, 1200 + 9 * 8, add_on_left + 47 * 8, 1540}));
    const box add_on_digits = origin_dark_box(add_on.pages[0], {add_on_left, 1150, 3000, 1266});
    EXPECT_NEAR(add_on_digits.top, 1200, 2);
    EXPECT_NEAR(add_on_digits.bottom, 1200 + 8 * 8, 6);
}

// The second height is the add-on's: from the same top, so a smaller one
// gives shorter add-on bars.
TEST(host_barcode, add_on_height) {
    const auto result =
        render(barc("37", "N", "40063813339312", "300, 200, 8, 16, 24, 32, 8, 16, 24, 32"), 600);
    ASSERT_EQ(result.pages.size(), 1u);
    const int add_on_left = 600 + (95 + 7) * 8;
    EXPECT_EQ(origin_dark_box(result.pages[0], {0, 1100, add_on_left, 1700}).bottom, 1500);
    EXPECT_EQ(origin_dark_box(result.pages[0], {add_on_left, 1100, 3000, 1700}),
              (box{add_on_left, 1200, add_on_left + 20 * 8, 1400}));
}

// UPC-A's outer digits' bars are as long as the guards, and its first and
// last digits stand beside the bars; UPC-E's check digit to the right.
TEST(host_barcode, upc_text_beside_the_bars) {
    for (const auto& [type, data, modules] :
         {std::tuple{"0", "03600029145", 95}, std::tuple{"8", "123456", 51}}) {
        const auto result = render(barc(type, "Y", data), 600);
        ASSERT_EQ(result.pages.size(), 1u) << type;
        const int right = 600 + modules * 8;
        const box outside_left = origin_dark_box(result.pages[0], {400, 1400, 599, 1700});
        const box outside_right =
            origin_dark_box(result.pages[0], {right + 1, 1400, 900 + right, 1700});
        EXPECT_FALSE(outside_left.empty()) << type;
        EXPECT_FALSE(outside_right.empty()) << type;
        EXPECT_LT(outside_right.right, right + 9 * 8) << type;
    }
    const auto upc_a = render(barc("0", "Y", "03600029145"), 600);
    // First digit 0: space 3, bar 2 (modules 6, 7), space 1, bar 1 (module 9).
    EXPECT_EQ(origin_dark_box(upc_a.pages[0], {600 + 6 * 8, 1200, 600 + 8 * 8, 1560}).bottom, 1540);
}

// POSTNET stands on the cursor: tall bars h high, short ones 40 % of it,
// bars of class 2 every class 2 + space class 3 dots, tall and short as zint
// says.
TEST(host_barcode, postnet_tall_and_short_bars) {
    const auto result =
        render(barc("39", "N", "12345", "75, 75, 6, 12, 18, 24, 6, 12, 18, 24"), 600);
    ASSERT_TRUE(result.warnings.empty()) << result.warnings.front();
    ASSERT_EQ(result.pages.size(), 1u);
    const auto& page = result.pages[0];
    const std::string want = bcfilt_sim::zint_bar_heights(BARCODE_POSTNET, "12345");
    EXPECT_EQ(origin_dark_box(page), (box{600, 1200 - 75, 600 + int(want.size()) * 30 - 18, 1200}));
    std::string heights;
    for (size_t i = 0; i < want.size(); ++i) {
        const int x = 600 + int(i) * 30;
        const box bar = origin_dark_box(page, {x, 1000, x + 30, 1300});
        EXPECT_EQ(bar.right - bar.left, 12) << i;
        EXPECT_EQ(bar.bottom, 1200) << i;
        heights += bar.top == 1200 - 75 ? 'T' : bar.top == 1200 - 30 ? 'S' : '?';
    }
    EXPECT_EQ(heights, want);
}

// The command leaves the cursor where it was; the host unit applies.
TEST(host_barcode, cursor_and_units) {
    const auto dots = render("^/^UNIT D;MAP 600,1200;BARC 12,N,\"400638133393\",300,300,6,12,18,"
                             "24,6,12,18,24;MRP 0,-20;BLK 6,6;EXIT;",
                             600);
    const auto inches = render("^/^UNIT I;MAP 1,2;BARC 12,N,'400638133393',0.5,0.5,0.01,0.02,0.03,"
                               "0.04,0.01,0.02,0.03,0.04;UNIT D;MRP 0,-20;BLK 6,6;EXIT;",
                               600);
    ASSERT_EQ(dots.pages.size(), 1u);
    ASSERT_EQ(inches.pages.size(), 1u);
    EXPECT_EQ(dots.pages[0].gray, inches.pages[0].gray);
    EXPECT_EQ(origin_dark_box(dots.pages[0], {590, 1170, 700, 1199}), (box{600, 1180, 606, 1186}));
    EXPECT_TRUE(dots.warnings.empty() && inches.warnings.empty());
}

// What the host cannot draw is skipped with a warning; the rest of the
// stream goes on.
TEST(host_barcode, refused_commands_draw_nothing) {
    const std::string refused[] = {
        barc("7", "Y", "12345"),          // not a host type
        barc("12", "Y", "4006381333932"), // wrong check digit
        barc("12", "Y", "1234567"),       // EAN-13 needs 12 or 13 digits
        barc("37", "Y", "400638133393"),  // no add-on digits
        barc("0", "Y", "0360002914A"),
        barc("17", "Y", "12-34"), // Code 11 could, the host's type 17 does not // not a digit
        barc("12", "Y", "400638133393", "300, 300, 8, 16, 24"), // widths missing
        barc("12", "Y", "400638133393", "0, 300, 8, 16, 24, 32, 8, 16, 24, 32"),
        barc("12.5", "Y", "400638133393"),
        barc("99999999999999999999", "Y", "400638133393"),
    };
    for (const std::string& stream : refused) {
        const auto result = render(stream + "^/^UNIT I;MAP 1,1;BLK 0.01,0.01;EXIT;", 600);
        ASSERT_EQ(result.pages.size(), 1u) << stream;
        EXPECT_EQ(origin_dark_box(result.pages[0]), (box{600, 600, 606, 606})) << stream;
        ASSERT_EQ(result.warnings.size(), 1u) << stream;
        EXPECT_NE(result.warnings[0].find("BARC at byte 23"), std::string::npos)
            << result.warnings[0];
    }
}

// BMV, the module value after a barcode, draws nothing.
TEST(host_barcode, module_value_is_accepted) {
    const auto result = render("^/^UNIT D;MAP 600,600;BMV 620,517;BLK 6,6;EXIT;", 600);
    EXPECT_TRUE(result.warnings.empty());
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_EQ(origin_dark_box(result.pages[0]), (box{600, 600, 606, 606}));
}

} // namespace
