// Rectangles land on exact device pixels: an area from x to x+w covers
// pixels round(x) .. round(x+w)-1 at every resolution.
#include "render_test_support.h"

#include <cmath>
#include <vector>

using namespace render_test;

namespace {

struct rectangle_case {
    const char* name;
    std::string stream;
    int dpi;
    box expected;
};

class rectangle_test : public testing::TestWithParam<rectangle_case> {};

TEST_P(rectangle_test, covers_exact_pixels) {
    const rectangle_case& c = GetParam();
    EXPECT_EQ(only_box(render(c.stream, c.dpi)), c.expected);
}

const std::string e = esc;

INSTANTIATE_TEST_SUITE_P(
    rectangles, rectangle_test,
    testing::Values(
        // Default unit 300 per inch: 1 in, 2 in, 2 in wide, 1 in high.
        rectangle_case{"units_600", e + "*p300x600Y" + e + "*c600a300b0P", 600,
                       from_origin({600, 1200, 1800, 1800}, 600)},
        rectangle_case{"units_300", e + "*p300x600Y" + e + "*c600a300b0P", 300,
                       from_origin({300, 600, 900, 900}, 300)},
        rectangle_case{"unit_of_measure", e + "&u600D" + e + "*p100x100Y" + e + "*c7a5b0P", 600,
                       from_origin({100, 100, 107, 105}, 600)},
        // 53.5 and 52.5 pixels: halves round up.
        rectangle_case{"unit_of_measure_300", e + "&u600D" + e + "*p100x100Y" + e + "*c7a5b0P", 300,
                       from_origin({50, 50, 54, 53}, 300)},
        rectangle_case{"relative", e + "*p100x100Y" + e + "*p+50x-20Y" + e + "*c10a10b0P", 600,
                       from_origin({300, 160, 320, 180}, 600)},
        rectangle_case{"decipoints", e + "&a720h1440V" + e + "*c720h360v0P", 600,
                       from_origin({600, 1200, 1200, 1500}, 600)},
        rectangle_case{"decipoints_relative",
                       e + "&a720h1440V" + e + "&a+360h-720V" + e + "*c72h72v0P", 300,
                       from_origin({450, 300, 480, 330}, 300)},
        rectangle_case{"decimals", e + "&u600D" + e + "*p100.5x200Y" + e + "*c10.5a2b0P", 600,
                       from_origin({101, 200, 111, 202}, 600)},
        rectangle_case{"decimals_300", e + "&u600D" + e + "*p100.5x200Y" + e + "*c10.5a2b0P", 300,
                       from_origin({50, 100, 56, 101}, 300)},
        rectangle_case{"relative_decimals",
                       e + "&u600D" + e + "*p100x200Y" + e + "*p+12.5x+0.5Y" + e + "*c10a10b0P",
                       600, from_origin({113, 201, 123, 211}, 600)},
        // Three commands with one prefix; 290 decipoints are 241.67 pixels.
        rectangle_case{"combined", e + "*p100x100Y" + e + "*c6a290v0P", 600,
                       from_origin({200, 200, 212, 442}, 600)},
        rectangle_case{"push_pop",
                       e + "*p100x100Y" + e + "&f0S" + e + "*p500x500Y" + e + "&f1S" + e +
                           "*c10a10b0P",
                       600, from_origin({200, 200, 220, 220}, 600)},
        rectangle_case{"nested_push_pop",
                       e + "*p10x10Y" + e + "&f0S" + e + "*p20x20Y" + e + "&f0S" + e + "*p40x40Y" +
                           e + "&f1S" + e + "&f1S" + e + "*c3a3b0P",
                       300, from_origin({10, 10, 13, 13}, 300)},
        // 10 pitch columns are 1/10 in from the logical page's left edge; rows
        // of 6 lines per inch start at the first line, 3/4 of a line below the
        // top margin: 0.625 in down the paper.
        rectangle_case{
            "columns_rows", e + "&a5c2R" + e + "*c30a30b0P", 600, {150 + 300, 575, 150 + 360, 635}},
        rectangle_case{"other_fill_is_black", e + "*p30x30Y" + e + "*c30a30b2P", 300,
                       from_origin({30, 30, 60, 60}, 300)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(rectangles, white_fill_erases) {
    const std::string stream =
        esc + "*p300x300Y" + esc + "*c300a300b0P" + esc + "*p+100x+100Y" + esc + "*c100a100b1P";
    const auto result = render(stream, 300);
    ASSERT_EQ(result.pages.size(), 1u);
    const auto& page = result.pages[0];
    EXPECT_EQ(dark_box(page), from_origin({300, 300, 600, 600}, 300));
    EXPECT_EQ(dark_count(page), 300L * 300 - 100L * 100);
    EXPECT_EQ(dark_count(page, from_origin({400, 400, 500, 500}, 300)), 0);
}

TEST(rectangles, fill_does_not_move_the_cursor) {
    // The second fill starts where the first did and keeps its height.
    const std::string stream = esc + "*p30x30Y" + esc + "*c30a30b0P" + esc + "*c60a0P";
    EXPECT_EQ(only_box(render(stream, 300)), from_origin({30, 30, 90, 60}, 300));
}

// 100 bars and 100 spaces, each 6 units of 1/600 in: at 600 dpi every bar
// and every space is exactly 6 pixels; at 300 dpi 3.
TEST(rectangles, adjacent_bars_keep_their_widths) {
    std::string stream = esc + "&u600D" + esc + "*p1000x1000Y";
    for (int i = 0; i < 100; ++i)
        stream += esc + "*c6a100b0P" + esc + "*p+12X";
    for (const int dpi : {600, 300}) {
        const auto result = render(stream, dpi);
        ASSERT_EQ(result.pages.size(), 1u);
        const auto& page = result.pages[0];
        const int module = 6 * dpi / 600;
        const int start = origin_x(dpi) + 1000 * dpi / 600;
        const int row = origin_y(dpi) + 1000 * dpi / 600 + module;
        for (int x = start - 5; x < start + 200 * module + 5; ++x) {
            const bool in_bar =
                x >= start && x < start + 200 * module && (x - start) / module % 2 == 0;
            ASSERT_EQ(dark(page, x, row), in_bar) << "dpi " << dpi << " x " << x;
        }
    }
}

// Widths that are no whole number of pixels: each edge is rounded on its
// own, so bars and spaces share edges and the total never drifts.
TEST(rectangles, fractional_widths_round_each_edge) {
    const std::vector<double> widths = {3, 2.5, 4.25, 1, 7.75, 3.5, 2, 5.125};
    std::string stream = esc + "&u600D" + esc + "*p333.3x500Y";
    double x = 333.3;
    std::vector<std::pair<double, double>> bars;
    for (int repeat = 0; repeat < 10; ++repeat)
        for (size_t i = 0; i < widths.size(); ++i) {
            if (i % 2 == 0) {
                stream += esc + "*c" + std::to_string(widths[i]) + "a40b0P";
                bars.emplace_back(x, x + widths[i]);
            }
            stream += esc + "*p+" + std::to_string(widths[i]) + "X";
            x += widths[i];
        }
    for (const int dpi : {300, 600, 203, 72}) {
        const auto result = render(stream, dpi);
        ASSERT_EQ(result.pages.size(), 1u);
        const auto& page = result.pages[0];
        // On the paper: the logical page from a whole pixel a quarter inch
        // in, the top margin 300/600 in down.
        const auto edge = [&](double units) {
            return static_cast<int>(std::floor(units * dpi / 600 + 0.5));
        };
        std::vector<bool> expected(static_cast<size_t>(page.width), false);
        for (const auto& [from, to] : bars)
            for (int px = origin_x(dpi) + edge(from); px < origin_x(dpi) + edge(to); ++px)
                expected[static_cast<size_t>(px)] = true;
        const int row = edge(300 + 500) + 1;
        for (int px = 0; px < page.width; ++px)
            ASSERT_EQ(dark(page, px, row), expected[static_cast<size_t>(px)])
                << "dpi " << dpi << " x " << px;
    }
}

} // namespace
