// Symbols drawn by the host's own barcode command: EAN/UPC through the
// plug-in, the host's drawing and the scanner; POSTNET (read by the postal
// bar reader) and the digit-only host types, which the scanner does not
// read, against libzint's patterns.
#include "symbol_fixture.h"

#include "sim/scan/zint_patterns.h"

#include <zint.h>

#include <tuple>

using namespace symbol_test;

namespace {

// Every job puts the cursor at 1 in, 1 in: the bars stand on that baseline.
const std::string at_one_inch = esc + "*p300x300Y";

struct ean_case {
    const char* name;
    std::string fields; // the font's fields and typeface, e.g. "24630" or "1p24630"
    std::string data;
    std::string format; // zxing-cpp's name
    std::string text;   // the main symbol's digits as read
    std::string add_on = "";
    int modules = 0; // the main symbol's width in modules of `module` dots; 0 unchecked
    int module = 8;
};

const ean_case ean_cases[] = {
    {"ean_8", "24620", "1234567", "EAN-8", "12345670", "", 67},
    {"ean_8_check_given", "24620", "96385074", "EAN-8", "96385074", "", 67},
    {"ean_8_add_on_2", "24621", "123456712", "EAN-8", "12345670", "12"},
    {"ean_8_add_on_5", "24622", "123456712345", "EAN-8", "12345670", "12345"},
    {"ean_13", "24630", "400638133393", "EAN-13", "4006381333931", "", 95},
    {"ean_13_check_given", "24630", "5901234123457", "EAN-13", "5901234123457", "", 95},
    {"ean_13_add_on_2", "24631", "40063813339312", "EAN-13", "4006381333931", "12"},
    {"ean_13_add_on_5", "24632", "40063813339312345", "EAN-13", "4006381333931", "12345"},
    {"ean_13_module_value", "6,12,18,24b24634", "400638133393", "EAN-13", "4006381333931", "", 95,
     6},
    {"ean_13_no_text", "1p24630", "400638133393", "EAN-13", "4006381333931", "", 95},
    {"ean_13_wide_and_low", "10,20,30,40b20v24630", "400638133393", "EAN-13", "4006381333931", "",
     95, 10},
    {"upc_a", "24600", "03600029145", "UPC-A", "036000291452", "", 95},
    {"upc_a_add_on_2", "24601", "0360002914512", "UPC-A", "036000291452", "12"},
    {"upc_a_add_on_5", "24602", "0360002914512345", "UPC-A", "036000291452", "12345"},
    {"upc_e", "24610", "123456", "UPC-E", "01234565", "", 51},
    {"upc_e_8_digits", "24611", "01234565", "UPC-E", "01234565", "", 51},
    {"upc_e_6_dots", "6,12,18,24b24611", "01234565", "UPC-E", "01234565", "", 51, 6},
};

class host_barcode_scan_test : public testing::TestWithParam<std::tuple<ean_case, int>> {};

TEST_P(host_barcode_scan_test, scans) {
    const auto& [c, dpi] = GetParam();
    const printed p = print(at_one_inch + esc + "(s" + c.fields + "T" + c.data + "\r\n", dpi);
    const bcfilt_sim::decoded_symbol* symbol = only_symbol(p);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->format, c.format);
    EXPECT_EQ(symbol->scanned.add_on, c.add_on);
    EXPECT_EQ(symbol->text, c.add_on.empty() ? c.text : c.text + " " + c.add_on);
    const double pixel = 1.0 / dpi;
    EXPECT_NEAR(symbol->left_inch, origin_x_inch + 1, pixel) << "the bars start at the cursor";
    EXPECT_LE(symbol->bottom_inch, origin_y_inch + 1 + 5.0 * c.module / 600 + pixel)
        << "standing on the baseline, guards 5 modules below";
    if (c.modules > 0) {
        EXPECT_NEAR(symbol->right_inch - symbol->left_inch, c.modules * c.module / 600.0, pixel);
    }
}

INSTANTIATE_TEST_SUITE_P(host_barcode, host_barcode_scan_test,
                         testing::Combine(testing::ValuesIn(ean_cases), testing::Values(600, 300)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

// Escape requests (code 5) are placed by their horizontal offset, here the
// default inch, less 20 dots, from the cursor at 1 in; the host prints no
// digits, the plug-in a line of its own with the check digit.
TEST(host_barcode_escape, ean_13_and_upc_a_scan) {
    for (const int dpi : {600, 300}) {
        for (const auto& [data, format, text] :
             {std::tuple{"4006381333931", "EAN-13", "4006381333931"},
              std::tuple{"400638133393?", "EAN-13", "4006381333931"},
              std::tuple{"036000291452", "UPC-A", "036000291452"},
              std::tuple{"12345670", "EAN-8", "12345670"}}) {
            const printed p = print(at_one_inch + esc + "iT5B" + data + "\\", dpi);
            const bcfilt_sim::decoded_symbol* symbol = only_symbol(p);
            ASSERT_NE(symbol, nullptr) << data << " at " << dpi;
            EXPECT_EQ(symbol->format, format);
            EXPECT_EQ(symbol->text, text);
            EXPECT_NEAR(symbol->left_inch, origin_x_inch + 1 + 580.0 / 600, 1.0 / dpi) << data;
            EXPECT_GE(symbol->top_inch, origin_y_inch + 1 - 1.0 / dpi)
                << data << ": hangs from the cursor";
            // The data line below the bars (22 mm = 517 dots; the line's
            // baseline 75 dots lower).
            const int below = origin_y(dpi) + int(dpi * (1 + 517.0 / 600)) + 2;
            const auto line = dark_box(p.page(), 0, below, p.page().width, origin_y(dpi) + dpi * 3);
            EXPECT_NEAR(line.bottom, origin_y(dpi) + dpi * (1 + 592.0 / 600), 2) << data;
        }
    }
}

// The tall and short bars of the page, left to right, along the baseline
// at 1 in: a bar is tall when it reaches above half the tallest.
std::string bar_heights(const bcfilt_sim::page_image& page) {
    // One pixel below the bars' foot, 1 in below PCL's origin.
    const int baseline = origin_y(page.dpi) + page.dpi;
    std::vector<int> tops;
    const uint8_t* row = page.gray.data() + size_t(baseline - 1) * size_t(page.width);
    for (int x = 0; x < page.width; ++x) {
        if (row[x] >= 128 || (x > 0 && row[x - 1] < 128)) continue;
        int top = baseline - 1;
        while (top > 0 && page.gray[size_t(top - 1) * size_t(page.width) + size_t(x)] < 128)
            --top;
        tops.push_back(baseline - top);
    }
    const int tallest = tops.empty() ? 0 : *std::max_element(tops.begin(), tops.end());
    std::string heights;
    for (const int h : tops)
        heights += 2 * h > tallest ? 'T' : 'S';
    return heights;
}

class postnet_test : public testing::TestWithParam<std::tuple<const char*, int>> {};

// POSTNET is read by the postal bar reader, not by the scanner: the verify
// decodes it, and the bars' heights are compared with zint's here too, and
// their size with what the host draws (9 points, 40 % short bars).
TEST_P(postnet_test, bars_are_zints) {
    const auto& [data, dpi] = GetParam();
    const std::string identifier = std::string(data).size() == 5   ? "24770"
                                   : std::string(data).size() == 9 ? "24771"
                                                                   : "24772";
    const printed p = print(at_one_inch + esc + "(s" + identifier + "T" + data + "\r\n", dpi);
    const auto& v = p.verified;
    ASSERT_EQ(v.pages.size(), 1u);
    EXPECT_TRUE(v.warnings.empty()) << v.warnings.front();
    EXPECT_EQ(v.drawn.size(), 1u);
    const bcfilt_sim::decoded_symbol* symbol = only_symbol(p);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->format, "POSTNET");
    EXPECT_EQ(symbol->text, data);
    EXPECT_EQ(bar_heights(p.page()), bcfilt_sim::zint_bar_heights(BARCODE_POSTNET, data));
    // 1 in right of and below PCL's origin.
    const auto box = dark_box(p.page());
    EXPECT_EQ(box.bottom, origin_y(dpi) + dpi) << "standing on the baseline";
    EXPECT_NEAR(box.bottom - box.top, dpi / 8.0, 1) << "9 points";
    EXPECT_EQ(box.left, origin_x(dpi) + dpi);
}

INSTANTIATE_TEST_SUITE_P(host_barcode, postnet_test,
                         testing::Combine(testing::Values("12345", "123456789", "12345678901"),
                                          testing::Values(600, 300)),
                         [](const auto& info) {
                             return "digits_" +
                                    std::to_string(std::string(std::get<0>(info.param)).size()) +
                                    "_" + std::to_string(std::get<1>(info.param));
                         });

// The runs of dark and light pixels along the middle of the bars, from the
// first bar to the last.
std::vector<int> runs_at(const bcfilt_sim::page_image& page, int y) {
    const uint8_t* row = page.gray.data() + size_t(y) * size_t(page.width);
    std::vector<int> runs;
    int last_bar_end = 0;
    for (int x = 0; x < page.width; ++x) {
        const bool is_dark = row[x] < 128;
        if (runs.empty() && !is_dark) continue;
        if (runs.empty() || (runs.size() % 2 == 1) != is_dark)
            runs.push_back(1);
        else
            ++runs.back();
        if (is_dark) last_bar_end = int(runs.size());
    }
    runs.resize(size_t(last_bar_end));
    return runs;
}

class digit_type_test : public testing::TestWithParam<std::tuple<int, int>> {};

// Host types 15..18 (MSI Plessey with one or two mod-10 check digits, Code 11
// with one or two check digits), which the scanner does not read: the bars
// and spaces are zint's modules at the types' default widths, 6 dots for
// one module and 12 for two, standing on the baseline, 29 points high.
TEST_P(digit_type_test, runs_are_zints_modules) {
    const auto& [host_type, dpi] = GetParam();
    const std::string data = "1234567";
    const int symbology = host_type <= 16 ? BARCODE_MSI_PLESSEY : BARCODE_CODE11;
    const int option_2 = host_type == 15 ? 1 : host_type == 16 ? 2 : host_type == 17 ? 1 : 0;
    const printed p = print(
        at_one_inch + esc + "(s" + std::to_string(24745 + host_type) + "T" + data + "\r\n", dpi);
    const auto& v = p.verified;
    ASSERT_EQ(v.pages.size(), 1u);
    EXPECT_TRUE(v.warnings.empty()) << v.warnings.front();
    EXPECT_EQ(v.drawn.size(), 1u);
    std::vector<int> want;
    for (const int modules : bcfilt_sim::zint_linear_modules(symbology, data, option_2))
        want.push_back(modules * 6 * dpi / 600);
    EXPECT_EQ(runs_at(p.page(), origin_y(dpi) + dpi - dpi / 10), want);
    const auto box = dark_box(p.page());
    EXPECT_EQ(box.left, origin_x(dpi) + dpi);
    EXPECT_EQ(box.bottom, origin_y(dpi) + dpi);
    EXPECT_NEAR(box.bottom - box.top, 242 * dpi / 600, 1);
}

INSTANTIATE_TEST_SUITE_P(host_barcode, digit_type_test,
                         testing::Combine(testing::Values(15, 16, 17, 18),
                                          testing::Values(600, 300)),
                         [](const auto& info) {
                             return "host_type_" + std::to_string(std::get<0>(info.param)) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

} // namespace
