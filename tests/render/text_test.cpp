// PCL text: glyphs at the cursor, advances exact for fixed pitch.
#include "render_test_support.h"

using namespace render_test;

namespace {

const std::string e = esc;

// Renders `before`, then `text` from (1 in, 2 in), then a marker 0.2 in high
// at the cursor; answers how far the cursor moved, in pixels.
int measured_advance(const std::string& before, const std::string& text, int dpi) {
    const std::string stream = before + e + "*p300x600Y" + text + e + "*c1a60b0P";
    const auto result = render(stream, dpi);
    if (result.pages.size() != 1) {
        ADD_FAILURE() << result.pages.size() << " pages";
        return -1;
    }
    const auto& page = result.pages[0];
    // Below any descender: only the marker. (1 in, 2 in) from PCL's origin.
    const int x = origin_x(dpi) + dpi, y = origin_y(dpi) + 2 * dpi;
    const box marker = dark_box(page, {0, y + dpi / 10, page.width, y + dpi / 5});
    return marker.empty() ? -1 : marker.left - x;
}

struct advance_case {
    const char* name;
    std::string before;
    std::string text;
    int dpi;
    int advance;
};

class advance_test : public testing::TestWithParam<advance_case> {};

TEST_P(advance_test, moves_the_cursor_exactly) {
    const advance_case& c = GetParam();
    EXPECT_EQ(measured_advance(c.before, c.text, c.dpi), c.advance);
}

INSTANTIATE_TEST_SUITE_P(
    text, advance_test,
    testing::Values(
        // The default font: typeface 4099, 10 pitch, cells of 1/10 in.
        advance_case{"default_10_pitch", "", "HHHH", 600, 240},
        advance_case{"pitch_12_at_300", e + "(s0p12h0s0b4099T", "HHHHHH", 300, 150},
        advance_case{"condensed_4102", e + "(s0p20h0s0b4102T", "MMMM", 300, 60},
        advance_case{"height_selected_23590", e + "(s0p10v0s0b23590T", "HHHH", 300, 100},
        advance_case{"bold_keeps_advance", e + "(s0p10h0s3b4099T", "HHHH", 300, 120},
        advance_case{"italic_keeps_advance", e + "(s0p10h1s0b4099T", "HHHH", 300, 120},
        // 16.67 pitch: 17.997 pixels a cell.
        advance_case{"other_fixed_typeface", e + "(s0p16.67h0s0b5T", "HHH", 300, 54},
        advance_case{"hmi", e + "&k6H", "HHHH", 300, 60},
        advance_case{"secondary_font", e + ")s0p5h0s0b4099T",
                     "\x0e"
                     "HH"
                     "\x0f"
                     "H",
                     300, 150},
        advance_case{"transparent_data", "", e + "&p3X" + "H" + e + "H", 300, 90},
        advance_case{"c1_bytes_advance", "",
                     "\x7f"
                     "\x85"
                     "H",
                     300, 90},
        advance_case{"latin1", "", "\xc3\xa9", 300, 60},
        advance_case{"utf8", e + "&t83P", "\xc3\xa9\xc3\xa9", 300, 60},
        advance_case{"backspace", "", "HH\bX", 300, 60},
        // Tab stops every 8 columns: from 1.1 in to 1.6 in.
        advance_case{"tab", "", "H\t", 300, 180}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(text, glyph_sits_on_the_baseline_at_the_cursor) {
    const auto result = render(e + "*p300x600YH", 600);
    ASSERT_EQ(result.pages.size(), 1u);
    const box glyph = dark_box(result.pages[0]);
    // DejaVu Sans Mono 'H' at 12 points: about 73 pixels high, inside its cell.
    const int ox = origin_x(600), oy = origin_y(600);
    EXPECT_EQ(glyph.bottom, oy + 1200);
    EXPECT_NEAR(glyph.top, oy + 1200 - 73, 3);
    EXPECT_GT(glyph.left, ox + 600);
    EXPECT_LT(glyph.right, ox + 660);
}

TEST(text, glyphs_stay_in_their_cells) {
    const auto result = render(e + "*p300x600YHHHHHHHHHH", 600);
    ASSERT_EQ(result.pages.size(), 1u);
    const auto cells = [](int from, int to) {
        return from_origin({600 + from, 1100, 600 + to, 1200}, 600);
    };
    for (int cell = 0; cell <= 10; ++cell)
        EXPECT_EQ(dark_count(result.pages[0], cells(60 * cell, 1 + 60 * cell)), 0)
            << "cell edge " << cell;
    for (int cell = 0; cell < 10; ++cell)
        EXPECT_GT(dark_count(result.pages[0], cells(60 * cell, 60 + 60 * cell)), 500)
            << "cell " << cell;
}

TEST(text, carriage_return_and_line_feed) {
    // Back to the left margin (x 0: the logical page's edge), one line of
    // 1/6 in down.
    const auto result = render(e + "*p300x600YAB\r\n" + e + "*c1a60b0P", 600);
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_EQ(dark_box(result.pages[0], from_origin({0, 1200, 300, 1500}, 600)),
              from_origin({0, 1300, 2, 1420}, 600));
}

TEST(text, bold_is_darker) {
    const auto regular = render(e + "*p300x600YHHHH", 300);
    const auto bold = render(e + "(s3B" + e + "*p300x600YHHHH", 300);
    ASSERT_EQ(regular.pages.size(), 1u);
    ASSERT_EQ(bold.pages.size(), 1u);
    EXPECT_GT(dark_count(bold.pages[0]), dark_count(regular.pages[0]) * 11 / 10);
}

} // namespace
