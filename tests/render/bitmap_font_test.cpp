// Downloaded bitmap fonts and rings of the host command language.
#include "render_test_support.h"

#include <cmath>

using namespace render_test;

namespace {

// Font 5 at 600 dpi: 'A' 16 dots wide, two rows: all dark, then dot 5 alone
// (0x0400, written "A@0"); 'B' 3 dots wide, one dark row (0xE000, "x@0").
const std::string font_5 =
    "^/^UNIT I;FDEF 5,600;GDEF 5,65,16,2;//?A@0;GDEF 5,66,3,1;x@0;FONT 5;MAP 1,1;";

TEST(bitmap_font, prints_dot_for_dot_at_600_dpi) {
    const auto result = render(font_5 + "STXT 'A';EXIT;", 600);
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
    const auto& page = result.pages[0];
    EXPECT_EQ(dark_box(page), (box{600, 600, 616, 602}));
    EXPECT_EQ(dark_count(page), 17);
    EXPECT_TRUE(dark(page, 605, 601));
}

TEST(bitmap_font, prints_every_second_dot_at_300_dpi) {
    const auto result = render(font_5 + "STXT 'A';EXIT;", 300);
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_EQ(dark_box(result.pages[0]), (box{300, 300, 308, 301}));
}

TEST(bitmap_font, stxt_keeps_the_cursor_and_text_advances) {
    // STXT twice prints in one place; TEXT moves by each glyph's width, and
    // a character without a glyph takes no room.
    auto result = render(font_5 + "STXT 'B';STXT 'B';BLK 0.01,0.01;EXIT;", 600);
    EXPECT_EQ(dark_box(result.pages[0]), (box{600, 600, 606, 606}));
    result = render(font_5 + "TEXT 'BZB';BLK 0.01,0.01;EXIT;", 600);
    EXPECT_EQ(dark_box(result.pages[0]), (box{600, 600, 612, 606}));
    EXPECT_TRUE(dark(result.pages[0], 605, 600));
    EXPECT_FALSE(dark(result.pages[0], 603, 603));
    EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
}

TEST(bitmap_font, rpp_restores_the_font_selected_before) {
    const auto result = render(
        "^/^UNIT I;FDEF 5,600;GDEF 5,65,16,1;//?//?;SCPL;FONT 5;RPPL;MAP 1,1;STXT 'A';EXIT;", 600);
    // Font 0 prints the letter A, not a 16-dot bar.
    EXPECT_NE(dark_box(result.pages[0]), (box{600, 600, 616, 601}));
}

struct warning_case {
    const char* name;
    std::string stream;
    const char* warning; // part of the first warning
};

class bitmap_font_warning : public testing::TestWithParam<warning_case> {};

TEST_P(bitmap_font_warning, warns_and_goes_on) {
    const warning_case& c = GetParam();
    const auto result = render(c.stream + "MAP 2,2;BLK 0.1,0.1;EXIT;", 300);
    ASSERT_FALSE(result.warnings.empty()) << c.name;
    EXPECT_NE(result.warnings[0].find(c.warning), std::string::npos) << result.warnings[0];
    // The commands after it still run.
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_EQ(dark_count(result.pages[0], {600, 600, 630, 630}), 900);
}

INSTANTIATE_TEST_SUITE_P(
    cases, bitmap_font_warning,
    testing::Values(
        warning_case{"used before definition", "^/^UNIT I;FONT 1841;STXT 'MC';", "1841"},
        warning_case{"glyph for no font", "^/^UNIT I;GDEF 7,65,16,1;//?;", "not defined"},
        warning_case{"deleted while selected",
                     "^/^UNIT I;FDEF 7,600;GDEF 7,65,16,1;//?;FONT 7;DELF 7;STXT 'A';",
                     "no longer defined"},
        warning_case{"bad row character", "^/^UNIT I;FDEF 7,600;GDEF 7,65,16,1;#;", "row encoding"},
        warning_case{"rows not ended", "^/^UNIT I;FDEF 7,600;GDEF 7,65,16,1;//?//?;", "not ended"},
        warning_case{"no size", "^/^UNIT I;FDEF 7,600;GDEF 7,65;", "width and a height"},
        warning_case{"bad resolution", "^/^UNIT I;FDEF 7,5;", "resolution"}));

TEST(ring, fills_the_band_between_its_circles) {
    // 100 and 50 dots across at 600 dpi: pi / 4 x (100^2 - 50^2) pixels.
    const auto result = render("^/^UNIT D;MAP 1200,1200;RING 100,50;EXIT;", 600);
    ASSERT_EQ(result.pages.size(), 1u);
    const auto& page = result.pages[0];
    EXPECT_EQ(dark_box(page), (box{1150, 1150, 1250, 1250}));
    EXPECT_NEAR(dark_count(page), std::acos(-1.0) / 4 * 7500, 7500 * 0.02);
    EXPECT_FALSE(dark(page, 1200, 1200));
    EXPECT_TRUE(dark(page, 1200 + 37, 1200));
    EXPECT_TRUE(dark(page, 1200, 1200 - 37));
    const auto disc = render("^/^UNIT D;MAP 1200,1200;RING 100,0;EXIT;", 600);
    EXPECT_NEAR(dark_count(disc.pages[0]), std::acos(-1.0) / 4 * 10000, 10000 * 0.02);
}

} // namespace
