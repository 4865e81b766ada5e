#include "sim/scan/zint_patterns.h"

#include <zint.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>

namespace bcfilt_sim {
namespace {

// Industrial 2 of 5: the bars carry the data, narrow 1 and wide 3 modules as zint draws them;
// every space is narrow.
std::vector<int> industrial_2_of_5(const std::string& digits) {
    static const char* const bars[10] = {"NNWWN", "WNNNW", "NWNNW", "WWNNN", "NNWNW",
                                         "WNWNN", "NWWNN", "NNNWW", "WNNWN", "NWNWN"};
    std::vector<int> runs = {3, 1, 3, 1, 1, 1}; // start: wide, wide, narrow bars
    for (char d : digits)
        for (const char* b = bars[d - '0']; *b; ++b) {
            runs.push_back(*b == 'W' ? 3 : 1);
            runs.push_back(1);
        }
    for (int r : {3, 1, 1, 1, 3}) // stop: wide, narrow, wide bars
        runs.push_back(r);
    return runs;
}

TEST(zint_patterns, industrial_2_of_5_matches_the_hand_derived_runs) {
    EXPECT_EQ(zint_linear_modules(BARCODE_C25IND, "123"), industrial_2_of_5("123"));
    EXPECT_EQ(zint_linear_modules(BARCODE_C25IND, "9087"), industrial_2_of_5("9087"));
}

TEST(zint_patterns, matrix_2_of_5_is_zints_c25standard) {
    // Three bars and three spaces per digit, two of them wide; start and stop 411111/41111.
    const auto runs = zint_linear_modules(BARCODE_C25STANDARD, "123");
    ASSERT_EQ(runs.size(), 6u + 3 * 6 + 5);
    EXPECT_EQ(std::vector<int>(runs.begin(), runs.begin() + 6),
              (std::vector<int>{4, 1, 1, 1, 1, 1}));
    EXPECT_EQ(std::vector<int>(runs.end() - 5, runs.end()), (std::vector<int>{4, 1, 1, 1, 1}));
    for (int digit = 0; digit < 3; ++digit) {
        const auto from = runs.begin() + 6 + 6 * digit;
        EXPECT_EQ(std::count(from, from + 6, 3), 2) << digit; // two wide elements of six
    }
}

// UPC/EAN digit codes as space-bar-space-bar widths (set A, odd parity).
const int set_a[10][4] = {{3, 2, 1, 1}, {2, 2, 2, 1}, {2, 1, 2, 2}, {1, 4, 1, 1}, {1, 1, 3, 2},
                          {1, 2, 3, 1}, {1, 1, 1, 4}, {1, 3, 1, 2}, {1, 2, 1, 3}, {3, 1, 1, 2}};

TEST(zint_patterns, upc_a_with_two_digit_add_on) {
    std::vector<int> want = {1, 1, 1};
    const std::string digits = "123456789012"; // check digit 2
    for (int i = 0; i < 12; ++i) {
        for (int w : set_a[digits[size_t(i)] - '0'])
            want.push_back(w);
        if (i == 5)
            for (int w : {1, 1, 1, 1, 1})
                want.push_back(w);
    }
    for (int w : {1, 1, 1})
        want.push_back(w);
    const auto runs = zint_linear_modules(BARCODE_UPCA, "12345678901+12");
    ASSERT_GT(runs.size(), want.size());
    // The main symbol ends with a bar; then the gap; then the add-on, "12" (12 mod 4 = 0:
    // both digits from set A): start 1-1-2, digit, separator 1-1, digit.
    EXPECT_EQ(std::vector<int>(runs.begin(), runs.begin() + long(want.size())), want);
    EXPECT_GE(runs[want.size()], 7);
    const std::vector<int> add_on = {1, 1, 2, 2, 2, 2, 1, 1, 1, 2, 1, 2, 2};
    EXPECT_EQ(std::vector<int>(runs.begin() + long(want.size()) + 1, runs.end()), add_on);
    EXPECT_EQ(std::accumulate(runs.begin(), runs.end(), 0), 95 + runs[want.size()] + 20);
}

TEST(zint_patterns, ean13_and_upce_with_add_ons) {
    const auto ean = zint_linear_modules(BARCODE_EANX, "590123412345+51234");
    const auto upce = zint_linear_modules(BARCODE_UPCE, "123456+12");
    const auto sum = [](const std::vector<int>& r) {
        return std::accumulate(r.begin(), r.end(), 0);
    };
    // The add-on gap is the one space of seven modules or more.
    const auto gap = [](const std::vector<int>& r) {
        return size_t(std::find_if(r.begin(), r.end(), [](int w) { return w >= 7; }) - r.begin());
    };
    EXPECT_EQ(sum(std::vector<int>(ean.begin(), ean.begin() + long(gap(ean)))), 95);
    EXPECT_EQ(sum(std::vector<int>(ean.begin() + long(gap(ean)) + 1, ean.end())), 47);
    EXPECT_EQ(sum(std::vector<int>(upce.begin(), upce.begin() + long(gap(upce)))), 51);
    EXPECT_EQ(sum(std::vector<int>(upce.begin() + long(gap(upce)) + 1, upce.end())), 20);
}

TEST(zint_patterns, postnet_bar_heights) {
    // Frame bar, five bars per digit (two tall), check digit 5 (1+2+3+4+5 = 15), frame bar.
    EXPECT_EQ(zint_bar_heights(BARCODE_POSTNET, "12345"), "T"
                                                          "SSSTT"
                                                          "SSTST"
                                                          "SSTTS"
                                                          "STSST"
                                                          "STSTS"
                                                          "STSTS"
                                                          "T");
    EXPECT_THROW(zint_linear_modules(BARCODE_POSTNET, "12345"), std::runtime_error);
}

TEST(zint_patterns, four_state_codes) {
    const auto imail = zint_four_state(BARCODE_USPS_IMAIL, "01234567094987654321");
    EXPECT_EQ(imail.size(), 65u);
    EXPECT_EQ(imail.find_first_not_of("FADT"), std::string::npos);
    EXPECT_EQ(zint_four_state(BARCODE_ONECODE, "01234567094987654321-01234567891").size(), 65u);

    const auto rm4scc = zint_four_state(BARCODE_RM4SCC, "SN34RD1A");
    EXPECT_EQ(rm4scc.front(), 'A'); // start: ascender
    EXPECT_EQ(rm4scc.back(), 'F');  // stop: full bar
    EXPECT_EQ(rm4scc.size(), 2 + 4 * (8 + 1u));

    const auto auspost = zint_four_state(BARCODE_AUSPOST, "12345678");
    EXPECT_EQ(auspost.substr(0, 2), "AT"); // start and stop bars: ascender, tracker
    EXPECT_EQ(auspost.substr(auspost.size() - 2), "AT");
    EXPECT_EQ(auspost.size(), 37u);
    EXPECT_EQ(zint_four_state(BARCODE_AUSREPLY, "12345678").size(), 37u);

    EXPECT_THROW(zint_four_state(BARCODE_CODE128, "A"), std::runtime_error);
    EXPECT_THROW(zint_four_state(BARCODE_RM4SCC, "lower case!"), std::runtime_error);
}

TEST(zint_patterns, ean13_guard_bars) {
    const auto row = zint_modules(BARCODE_EANX, "590123412345");
    ASSERT_EQ(row.modules.size(), 95u);
    ASSERT_EQ(row.long_bar.size(), 95u);
    std::vector<size_t> guards;
    for (size_t i = 0; i < row.long_bar.size(); ++i)
        if (row.long_bar[i]) guards.push_back(i);
    EXPECT_EQ(guards, (std::vector<size_t>{0, 2, 46, 48, 92, 94}));
    EXPECT_EQ(row.text, "5901234123457");
}

TEST(zint_patterns, upca_long_bars_include_the_outer_digits) {
    const auto row = zint_modules(BARCODE_UPCA, "01234567890");
    ASSERT_EQ(row.modules.size(), 95u);
    for (size_t i : {0u, 2u, 46u, 48u, 92u, 94u})
        EXPECT_TRUE(row.long_bar[i]) << i;
    // First digit 0 (space 3, bar 2, space 1, bar 1): its bars at modules 6-7 and 9.
    EXPECT_TRUE(row.long_bar[6] && row.long_bar[7] && row.long_bar[9]);
    EXPECT_FALSE(row.long_bar[12]);
}

TEST(zint_patterns, postnet_modules_mark_the_tall_bars) {
    const auto row = zint_modules(BARCODE_POSTNET, "12345");
    const auto heights = zint_bar_heights(BARCODE_POSTNET, "12345");
    std::string from_modules;
    for (size_t i = 0; i < row.modules.size(); ++i)
        if (row.modules[i]) from_modules += row.long_bar[i] ? 'T' : 'S';
    EXPECT_EQ(from_modules, heights);
}

TEST(zint_patterns, code128_has_no_long_bars) {
    const auto row = zint_modules(BARCODE_CODE128, "ABC");
    EXPECT_EQ(std::count(row.long_bar.begin(), row.long_bar.end(), 1), 0);
    EXPECT_EQ(row.modules.front(), 1);
    EXPECT_THROW(zint_modules(BARCODE_EANX, "not digits"), std::runtime_error);
}

} // namespace
} // namespace bcfilt_sim
