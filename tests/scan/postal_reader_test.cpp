// The postal bar reader on synthetic pages: libzint's bar states drawn with the postal
// standards' bar widths, pitches and heights, among other marks.
#include "sim/scan/postal_reader.h"
#include "sim/scan/zint_patterns.h"
#include "tests/scan/page_fixture.h"

#include <zint.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace bcfilt_sim {
namespace {

using test::letter_page;

// Bar geometry in inches.
struct geometry {
    double width, pitch, full, tracker; // two-height codes: tracker is the short bar
};
constexpr geometry imail_geometry = {0.020, 1 / 22.0, 0.145, 0.050};
constexpr geometry rm4scc_geometry = {0.022, 1 / 22.0, 0.200, 0.060};
constexpr geometry auspost_geometry = {0.020, 1 / 23.0, 0.197, 0.059};
constexpr geometry postnet_geometry = {0.020, 1 / 22.0, 0.125, 0.050};

int px(double inches, int dpi) {
    return int(std::lround(inches * dpi));
}

void fill(page_image& page, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            page.gray[size_t(y) * size_t(page.width) + size_t(x)] = 0;
}

struct drawn {
    std::string bars;
    bool four_state;
    int left, top, right, bottom;
    int width, full, tracker;
    double pitch;
};

// Four-state letters F, A, D, T around a centred tracker; two-height letters T, S on a
// common foot.
drawn draw(page_image& page, double x_in, double y_in, const std::string& bars, const geometry& g,
           bool four_state = true) {
    const int dpi = page.dpi;
    const int x0 = px(x_in, dpi), y0 = px(y_in, dpi), w = px(g.width, dpi);
    const int full = px(g.full, dpi), tracker = px(g.tracker, dpi);
    const int tracker_top = y0 + px((g.full - g.tracker) / 2, dpi);
    const int tracker_foot = tracker_top + tracker;
    for (size_t i = 0; i < bars.size(); ++i) {
        const int left = x0 + px(double(i) * g.pitch, dpi);
        const char b = bars[i];
        if (four_state) {
            fill(page, left, b == 'F' || b == 'A' ? y0 : tracker_top, left + w,
                 b == 'F' || b == 'D' ? y0 + full : tracker_foot);
        } else {
            fill(page, left, b == 'T' ? y0 : y0 + full - tracker, left + w, y0 + full);
        }
    }
    const int right = x0 + px(double(bars.size() - 1) * g.pitch, dpi) + w;
    return {bars, four_state, x0, y0, right, y0 + full, w, full, tracker, g.pitch * dpi};
}

// A row of thin bars all of one height, like a ruler: no postal code.
void draw_comb(page_image& page, double x_in, double y_in, int count) {
    const int dpi = page.dpi;
    for (int i = 0; i < count; ++i) {
        const int left = px(x_in + i / 22.0, dpi);
        fill(page, left, px(y_in, dpi), left + px(0.02, dpi), px(y_in + 0.15, dpi));
    }
}

void expect_found_once(const std::vector<postal_symbol>& found, const drawn& d) {
    int matches = 0;
    for (const postal_symbol& s : found) {
        if (std::abs(s.left - d.left) > 1 || std::abs(s.top - d.top) > 1) continue;
        ++matches;
        EXPECT_EQ(s.bars, d.bars);
        EXPECT_EQ(s.four_state, d.four_state);
        EXPECT_NEAR(s.right, d.right, 1);
        EXPECT_NEAR(s.bottom, d.bottom, 1);
        EXPECT_NEAR(s.bar_width, d.width, 1);
        EXPECT_NEAR(s.pitch, d.pitch, 0.5);
        EXPECT_NEAR(s.full_height, d.full, 1);
        EXPECT_NEAR(s.tracker_height, d.tracker, 1);
        if (d.four_state) {
            EXPECT_NEAR(s.ascender_height, (d.full + d.tracker) / 2, 2);
            EXPECT_NEAR(s.descender_height, (d.full + d.tracker) / 2, 2);
        }
    }
    EXPECT_EQ(matches, 1) << d.bars << " at " << d.left << "," << d.top;
}

class postal_reader : public testing::TestWithParam<int> {};

TEST_P(postal_reader, finds_each_symbol_once_with_its_bars) {
    page_image page = letter_page(GetParam());
    std::vector<drawn> symbols;
    const auto four = [](int symbology, const std::string& data) {
        return zint_four_state(symbology, data);
    };
    // Two on one row, text close under the first.
    symbols.push_back(draw(page, 0.8, 0.8,
                           four(BARCODE_USPS_IMAIL, "01234567094987654321-01234567891"),
                           imail_geometry));
    symbols.push_back(
        draw(page, 4.6, 0.8, four(BARCODE_USPS_IMAIL, "00040912345678901234"), imail_geometry));
    test::place_text(page, px(0.8, page.dpi), px(1.05, page.dpi), px(3.5, page.dpi), 2, 3);
    symbols.push_back(draw(page, 0.8, 1.9, four(BARCODE_RM4SCC, "SN34RD1A"), rm4scc_geometry));
    symbols.push_back(draw(page, 4.6, 1.9, four(BARCODE_RM4SCC, "123456"), rm4scc_geometry));
    symbols.push_back(draw(page, 0.8, 2.8, four(BARCODE_AUSPOST, "39987520"), auspost_geometry));
    symbols.push_back(draw(page, 4.6, 2.8, four(BARCODE_AUSREPLY, "12345678"), auspost_geometry));
    symbols.push_back(
        draw(page, 0.8, 3.4, four(BARCODE_AUSPOST, "12345678ABCDE"), auspost_geometry));
    symbols.push_back(
        draw(page, 4.6, 3.4, four(BARCODE_AUSPOST, "12345678123456789012345"), auspost_geometry));
    symbols.push_back(
        draw(page, 0.8, 4.2, zint_bar_heights(BARCODE_POSTNET, "12345"), postnet_geometry, false));
    symbols.push_back(draw(page, 4.6, 4.2, zint_bar_heights(BARCODE_POSTNET, "12345678901"),
                           postnet_geometry, false));

    // Marks that are no postal code: text, a ruler, a Code 128 and a QR Code.
    test::place_text(page, px(0.8, page.dpi), px(5.0, page.dpi), px(6.5, page.dpi), 8, 5);
    draw_comb(page, 0.8, 7.0, 40);
    test::place(page, px(0.8, page.dpi), px(7.6, page.dpi),
                {.symbology = BARCODE_CODE128, .data = "POSTAL 0123456789", .module_px = 2});
    test::place(page, px(4.6, page.dpi), px(7.6, page.dpi),
                {.symbology = BARCODE_QRCODE, .data = "not a postal code", .module_px = 4});

    const auto found = find_postal_symbols(page);
    EXPECT_EQ(found.size(), symbols.size());
    for (const drawn& d : symbols)
        expect_found_once(found, d);
    // Ordered top to bottom, then left to right.
    for (size_t i = 1; i < found.size(); ++i)
        EXPECT_LE(found[i - 1].top, found[i].top);
}

INSTANTIATE_TEST_SUITE_P(dpi, postal_reader, testing::Values(600, 300));

TEST(postal_reader_input, empty_and_mismatched_pages) {
    page_image page = letter_page(300);
    EXPECT_TRUE(find_postal_symbols(page).empty());
    page.gray.pop_back();
    EXPECT_THROW(find_postal_symbols(page), std::invalid_argument);
}

TEST(postal_reader_input, a_symbol_at_the_page_edge) {
    page_image page = letter_page(300);
    const std::string bars = zint_four_state(BARCODE_RM4SCC, "000000");
    const drawn d = draw(page, 0, 0, bars, rm4scc_geometry);
    const auto found = find_postal_symbols(page);
    ASSERT_EQ(found.size(), 1u);
    expect_found_once(found, d);
}

TEST(postal_reader_zint, bars_compared_with_libzint) {
    const std::string imail = "AADTFFDFTDADTAADAATFDTDDAAADDTDTTDAFADADDDTFFFDDTTTADFAAADFTDAADA";
    EXPECT_EQ(zint_postal_bars_equal(BARCODE_USPS_IMAIL, "0123456709498765432101234567891", imail),
              true);
    EXPECT_EQ(zint_postal_bars_equal(BARCODE_USPS_IMAIL, "01234567094987654321-01234567891", imail),
              true);
    std::string changed = imail;
    changed[30] = 'T';
    EXPECT_EQ(
        zint_postal_bars_equal(BARCODE_USPS_IMAIL, "0123456709498765432101234567891", changed),
        false);
    EXPECT_EQ(zint_postal_bars_equal(BARCODE_USPS_IMAIL, "0123", imail), std::nullopt);

    const std::string auspost = zint_four_state(BARCODE_AUSPOST, "12345678ABCDE");
    EXPECT_EQ(zint_postal_bars_equal(BARCODE_AUSPOST, "12345678,ABCDE", auspost), true);
    EXPECT_EQ(zint_postal_bars_equal(BARCODE_AUSPOST, "12345678,ABCDF", auspost), false);
    EXPECT_EQ(zint_postal_bars_equal(BARCODE_AUSREPLY, "12345678",
                                     zint_four_state(BARCODE_AUSREPLY, "12345678")),
              true);
    EXPECT_EQ(zint_postal_bars_equal(BARCODE_RM4SCC, "000000",
                                     "1"
                                     "330033003300330033003300"
                                     "0033"
                                     "0"),
              false)
        << "bar letters, not state digits";
    EXPECT_EQ(zint_postal_bars_equal(BARCODE_RM4SCC, "000000",
                                     "A"
                                     "TTFFTTFFTTFFTTFFTTFFTTFF"
                                     "FFTT"
                                     "F"),
              true);
    EXPECT_EQ(zint_postal_bars_equal(BARCODE_POSTNET, "12345",
                                     zint_bar_heights(BARCODE_POSTNET, "12345")),
              true);
}

} // namespace
} // namespace bcfilt_sim
