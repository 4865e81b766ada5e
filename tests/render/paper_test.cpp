// The papers and PCL 5's logical page on them: ESC*p0x0Y is the logical
// page's left edge at the top margin, wherever the paper and orientation put
// it on the sheet.
#include "render_test_support.h"

using namespace render_test;

namespace {

const std::string e = esc;

// HP's logical page tables, in dots of 1/300 inch: the sheet as fed (width
// across, length along the feed) and the logical page's inset from the
// sheet's edges in portrait and in landscape.
struct paper_case {
    const char* name;
    int code; // ESC&l#A
    int width, length;
    int portrait_inset, landscape_inset;
};

constexpr paper_case papers[] = {
    {"letter", 2, 2550, 3300, 75, 60},    {"legal", 3, 2550, 4200, 75, 60},
    {"executive", 1, 2175, 3150, 75, 60}, {"a4", 26, 2480, 3507, 71, 59},
    {"a5", 25, 1748, 2480, 71, 59},       {"com10", 81, 1237, 2850, 75, 60},
    {"monarch", 80, 1162, 2250, 75, 60},  {"dl", 90, 1299, 2598, 71, 59},
    {"c5", 91, 1913, 2704, 71, 59},       {"b5", 100, 2078, 2952, 71, 59},
};

// A 30 x 30 dot square at PCL's origin, the top margin half an inch (150
// dots) down the logical page: where it lies on the sheet.
box origin_square(const paper_case& p, int orientation) {
    constexpr int top = 150, side = 30;
    switch (orientation) {
    case 1: // turned a quarter anticlockwise: the page's top along the sheet's left edge
        return {top, p.length - p.landscape_inset - side, top + side, p.length - p.landscape_inset};
    case 2: // upside down
        return {p.width - p.portrait_inset - side, p.length - top - side,
                p.width - p.portrait_inset, p.length - top};
    case 3: // a quarter clockwise: the page's top along the sheet's right edge
        return {p.width - top - side, p.landscape_inset, p.width - top, p.landscape_inset + side};
    default: return {p.portrait_inset, top, p.portrait_inset + side, top + side};
    }
}

bcfilt_sim::render_result render_on(const std::string& stream, const std::string& paper,
                                    int dpi = 300) {
    bcfilt_sim::render_options options;
    options.dpi = dpi;
    options.paper = paper;
    return bcfilt_sim::render_stream(
        {reinterpret_cast<const uint8_t*>(stream.data()), stream.size()}, options);
}

class paper_test : public testing::TestWithParam<std::tuple<paper_case, int>> {};

TEST_P(paper_test, origin_square_lands_where_the_logical_page_table_says) {
    const auto& [p, orientation] = GetParam();
    const std::string square = e + "*p0x0Y" + e + "*c30a30b0P";
    const std::string turn = e + "&l" + std::to_string(orientation) + "O";
    // Chosen by the job, and as the paper after a reset (bcfilt-host --paper).
    for (const auto& result :
         {render_on(e + "&l" + std::to_string(p.code) + "A" + turn + square, "letter"),
          render_on(turn + square, p.name)}) {
        EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
        ASSERT_EQ(result.pages.size(), 1u);
        EXPECT_EQ(result.pages[0].width, p.width);
        EXPECT_EQ(result.pages[0].height, p.length);
        EXPECT_EQ(only_box(result), origin_square(p, orientation));
    }
}

INSTANTIATE_TEST_SUITE_P(papers, paper_test,
                         testing::Combine(testing::ValuesIn(papers), testing::Values(0, 1, 2, 3)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

// At 600 dpi every length doubles: Letter's quarter inch is 150 pixels.
TEST(paper, logical_page_at_600_dpi) {
    const auto result = render_on(e + "*p0x0Y" + e + "*c30a30b0P", "letter", 600);
    EXPECT_EQ(only_box(result), (box{150, 300, 210, 360}));
}

// Text turns with the page: in landscape a line runs up the sheet, its
// letters' tops towards the sheet's left edge.
TEST(paper, text_turns_with_the_page) {
    const auto portrait = render_on(e + "*p300x300YHHHHHHHH", "letter");
    const auto landscape = render_on(e + "&l1O" + e + "*p300x300YHHHHHHHH", "letter");
    ASSERT_EQ(portrait.pages.size(), 1u);
    ASSERT_EQ(landscape.pages.size(), 1u);
    const box across = dark_box(portrait.pages[0]);
    const box up = dark_box(landscape.pages[0]);
    EXPECT_NEAR(up.right - up.left, across.bottom - across.top, 1);
    EXPECT_NEAR(up.bottom - up.top, across.right - across.left, 1);
    // Baseline 1 in + the top margin from the sheet's left edge, the line
    // ending 1 in above where the logical page starts (60 dots up from the
    // bottom edge).
    EXPECT_NEAR(up.right, 150 + 300, 1);
    EXPECT_LE(up.bottom, 3300 - 60 - 300 + 1);
}

// A page size command prints the page so far and starts the new paper at
// its first line; one the printer does not have is a warning and changes
// nothing.
TEST(paper, page_size_and_orientation_print_the_page_so_far) {
    const std::string square = e + "*p0x0Y" + e + "*c30a30b0P";
    const auto result =
        render_on(square + e + "&l26A" + square + e + "&l1O" + square + e + "&l92A", "letter");
    ASSERT_EQ(result.pages.size(), 3u);
    EXPECT_EQ(result.pages[0].height, 3300);
    EXPECT_EQ(result.pages[1].height, 3507);
    EXPECT_EQ(dark_box(result.pages[1]), origin_square(papers[3], 0));
    EXPECT_EQ(dark_box(result.pages[2]), origin_square(papers[3], 1));
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_NE(result.warnings[0].find("page size 92"), std::string::npos) << result.warnings[0];
    EXPECT_THROW(render_on(square, "tabloid"), std::invalid_argument);
}

// A note's frame is recorded as its box on the paper, whichever way the
// page is turned: the box a report outlines.
TEST(paper, a_note_is_recorded_as_its_box_on_the_paper) {
    for (const int orientation : {0, 1, 2, 3}) {
        const auto result = render_on(e + "&l" + std::to_string(orientation) + "O" +
                                          "^/^MAP 1,2;NOTE 'Refused',6;EXIT;",
                                      "a4");
        ASSERT_EQ(result.notes.size(), 1u);
        const bcfilt_sim::note_record& note = result.notes[0];
        const box frame = dark_box(result.pages.at(0));
        EXPECT_NEAR(note.x_inch * 300, frame.left, 1) << orientation;
        EXPECT_NEAR(note.y_inch * 300, frame.bottom, 1) << orientation;
        EXPECT_NEAR(note.width_inch * 300, frame.right - frame.left, 1) << orientation;
        EXPECT_NEAR(note.height_inch * 300, frame.bottom - frame.top, 1) << orientation;
        // 6 mm tall as the page reads it: across the sheet when turned.
        EXPECT_NEAR((orientation % 2 == 0 ? note.height_inch : note.width_inch) * 25.4, 6, 0.1)
            << orientation;
    }
}

// Margins from the logical page's left edge; a left margin right of the
// right one is ignored, as is a top margin below the logical page.
TEST(paper, margins) {
    // 10 pitch: columns of 30 dots. Left margin at column 5, CR goes there.
    const std::string mark = e + "*c3a3b0P";
    EXPECT_EQ(only_box(render_on(e + "&a5L\r" + mark, "letter")).left, 75 + 150);
    EXPECT_EQ(only_box(render_on(e + "&a10M" + e + "&a20L\r" + mark, "letter")).left, 75)
        << "left of the right margin only";
    EXPECT_EQ(only_box(render_on(e + "&a20L" + e + "&a10M" + e + "9\r" + mark, "letter")).left, 75)
        << "ESC 9 clears them";
    // Top margin at line 6 (of 1/6 in): PCL's y = 0 is 300 dots down.
    EXPECT_EQ(only_box(render_on(e + "&l6E" + e + "*p0x0Y" + mark, "letter")).top, 300);
    EXPECT_EQ(only_box(render_on(e + "&l100E" + e + "*p0x0Y" + mark, "letter")).top, 150)
        << "100 lines do not fit on the page";
}

} // namespace
