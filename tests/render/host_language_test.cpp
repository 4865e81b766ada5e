// The host command language of docs/host-language.md.
#include "render_test_support.h"

using namespace render_test;

namespace {

const std::string e = esc;

struct box_case {
    const char* name;
    std::string stream;
    box expected; // at 300 dpi, on the paper
    int host_unit = 0;
};

class host_box_test : public testing::TestWithParam<box_case> {};

TEST_P(host_box_test, draws_the_box) {
    const box_case& c = GetParam();
    const auto result = render(c.stream, 300, c.host_unit);
    EXPECT_EQ(only_box(result), c.expected);
    EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
}

INSTANTIATE_TEST_SUITE_P(
    host_language, host_box_test,
    testing::Values(
        box_case{"inch", "^/^UNIT I;MAP 1,2;BLK 0.5,0.25;EXIT;",
                 from_origin({300, 600, 450, 675}, 300)},
        box_case{"centimetre", "^/^UNIT C;MAP 2.54,5.08;BLK 1.27,0.635;EXIT;",
                 from_origin({300, 600, 450, 675}, 300)},
        box_case{"dots", "^/^UNIT D;MAP 600,1200;BLK 300,150;EXIT;",
                 from_origin({300, 600, 450, 675}, 300)},
        box_case{"points", "^/^UNIT P;MAP 72,144;BLK 36,18;EXIT;",
                 from_origin({300, 600, 450, 675}, 300)},
        box_case{"host_default_unit", "^/^MAP 600,1200;BLK 6,6;EXIT;",
                 from_origin({300, 600, 303, 603}, 300), 2},
        box_case{"relative", "^/^MAP 1,1;MRP 0.5,-0.25;MRP 0.01, 0;BLK 0.1,0.1;EXIT;",
                 from_origin({453, 225, 483, 255}, 300)},
        box_case{"left_margin", "^/^MAP 1,1;MZP;BLK 0.1,0.1;EXIT;",
                 from_origin({0, 300, 30, 330}, 300)},
        box_case{"lower_case_no_separator", "^/^unitd;map600,600;Blk 6,6;exit;",
                 from_origin({300, 300, 303, 303}, 300)},
        box_case{"white_space", "^/^ \r\n\tMAP\t1 , 1 ;\r\nBLK 0.1,0.1\n;EXIT;",
                 from_origin({300, 300, 330, 330}, 300)},
        // The data terminator ends a command whose ';' was lost.
        box_case{"data_terminator", "^/^UNIT D;MAP 600,600~endBLK 6,6;EXIT;",
                 from_origin({300, 300, 303, 303}, 300)},
        // An introducer inside a command restarts recognition.
        box_case{"introducer_restarts", "^/^MAP 1,1;BLK 5^/^BLK 0.1,0.1;EXIT;",
                 from_origin({300, 300, 330, 330}, 300)},
        box_case{"exit_to_pcl", "^/^MAP 1,1;EXIT;" + e + "*c30a30b0P",
                 from_origin({300, 300, 330, 330}, 300)},
        // One cursor stack for both languages.
        box_case{"shared_stack",
                 e + "*p300x300Y" + e + "&f0S^/^MAP 5,5;EXIT;" + e + "&f1S" + e + "*c30a30b0P",
                 from_origin({300, 300, 330, 330}, 300)},
        box_case{"host_pops_pcl_move", "^/^MAP 1,1;EXIT;" + e + "*p+300X^/^BLK 0.1,0.1;EXIT;",
                 from_origin({600, 300, 630, 330}, 300)},
        box_case{"pcl_unit", "^/^UOM 600;EXIT;" + e + "*p600x600Y" + e + "*c60a60b0P",
                 from_origin({300, 300, 330, 330}, 300)},
        box_case{"pcl_reset", e + "&u600D^/^SEM;EXIT;" + e + "*p300x300Y" + e + "*c30a30b0P",
                 from_origin({300, 300, 330, 330}, 300)},
        box_case{"macro_stored", "^/^MCRO m1;MAP 3,3;BLK 1,1;EXIT;ENDM;MAP 1,1;BLK 0.1,0.1;EXIT;",
                 from_origin({300, 300, 330, 330}, 300)},
        box_case{"raster_skipped",
                 "^/^GRRD 8,2;\x1b"
                 "E;^/^BLK 1,1;\x0c~EORMAP 1,1;BLK 0.1,0.1;EXIT;",
                 from_origin({300, 300, 330, 330}, 300)},
        box_case{"passed_on_commands",
                 "^/^API 1;SHNR;FSET 2;STR 300;SYN;SCPL;RPPL;MAP 1,1;BLK 0.1,0.1;EXIT;",
                 from_origin({300, 300, 330, 330}, 300)},
        box_case{"state_restored", "^/^UNIT I;SCPL;UNIT D;RPPL;MAP 1,1;BLK 0.1,0.1;EXIT;",
                 from_origin({300, 300, 330, 330}, 300)},
        box_case{"language_reset", "^/^UNIT D;RES;MAP 1,1;BLK 0.1,0.1;EXIT;",
                 from_origin({300, 300, 330, 330}, 300)}),
    [](const auto& info) { return std::string(info.param.name); });

// TEXT moves the cursor to the text's end: a marker box drawn there shows
// how many characters the string had (font 0 at 10 points: 25 pixels each).
struct string_case {
    const char* name;
    std::string param;
    int characters;
};

class host_string_test : public testing::TestWithParam<string_case> {};

TEST_P(host_string_test, prints_the_string) {
    const std::string stream =
        "^/^UNIT D;MAP 600,1200;TEXT " + GetParam().param + ";MRP 0,60;BLK 6,60;EXIT;";
    const auto result = render(stream, 300);
    ASSERT_EQ(result.pages.size(), 1u);
    const box marker = dark_box(result.pages[0], from_origin({0, 625, 2475, 665}, 300));
    const int end = 300 + 25 * GetParam().characters;
    EXPECT_EQ(marker, from_origin({end, 630, end + 3, 660}, 300));
    EXPECT_TRUE(result.warnings.empty());
}

INSTANTIATE_TEST_SUITE_P(host_language, host_string_test,
                         testing::Values(string_case{"single_quotes", "'abc'", 3},
                                         string_case{"double_quotes", "\"abcd\"", 4},
                                         string_case{"semicolon_inside", "'a;b'", 3},
                                         string_case{"doubled_quote", "'it''s'", 4},
                                         string_case{"doubled_double_quote", "\"say \"\"hi\"\"\"",
                                                     8},
                                         string_case{"other_quote_inside", "\"it's\"", 4},
                                         string_case{"comma_and_introducer_inside", "'a,^/^b'", 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(host_language, text_is_drawn_at_the_cursor) {
    const auto result = render("^/^UNIT D;MAP 600,1200;TEXT 'HHHH';EXIT;", 300);
    ASSERT_EQ(result.pages.size(), 1u);
    const box text = dark_box(result.pages[0]);
    const int ox = origin_x(300), oy = origin_y(300);
    EXPECT_EQ(text.bottom, oy + 600);
    EXPECT_GT(text.left, ox + 300);
    EXPECT_LT(text.right, ox + 400);
    EXPECT_NEAR(text.top, oy + 600 - 30, 2); // capitals of 10 points
}

TEST(host_language, right_and_centred_text) {
    const auto right = render("^/^UNIT D;MAP 1200,1200;RTXT 'HHHH';EXIT;", 300);
    const auto centred = render("^/^UNIT D;MAP 1200,1200;CTXT 'HHHH';EXIT;", 300);
    const auto left = render("^/^UNIT D;MAP 1000,1200;TEXT 'HHHH';EXIT;", 300);
    ASSERT_EQ(right.pages.size(), 1u);
    ASSERT_EQ(centred.pages.size(), 1u);
    ASSERT_EQ(left.pages.size(), 1u);
    const box l = dark_box(left.pages[0]);
    // Four cells of 25 pixels: ending at 600, or centred on it.
    EXPECT_EQ(dark_box(right.pages[0]), l);
    EXPECT_EQ(dark_box(centred.pages[0]), (box{l.left + 50, l.top, l.right + 50, l.bottom}));
}

TEST(host_language, rotated_text_reads_upwards) {
    const auto result = render("^/^UNIT D;MAP 1200,1200;RTTX 'HHHH';EXIT;", 300);
    ASSERT_EQ(result.pages.size(), 1u);
    const box text = dark_box(result.pages[0]);
    // Four cells of 25 pixels up from the cursor, capitals left of it.
    const int ox = origin_x(300), oy = origin_y(300);
    EXPECT_EQ(text.right, ox + 600);
    EXPECT_NEAR(text.left, ox + 600 - 30, 2);
    EXPECT_LT(text.bottom, oy + 600);
    EXPECT_GT(text.top, oy + 500);
}

TEST(host_language, note_is_drawn_and_recorded) {
    const auto result = render("^/^MAP 1,2;NOTE 'Refused: 3 of 9',6;EXIT;" + e +
                                   "\x0c^/^MAP 0.5,1;NOTE \"page 2\",5;EXIT;",
                               300);
    ASSERT_EQ(result.pages.size(), 2u);
    ASSERT_EQ(result.notes.size(), 2u);
    EXPECT_EQ(result.notes[0].page, 0);
    // On the paper: PCL's origin a quarter inch in, half an inch down.
    EXPECT_DOUBLE_EQ(result.notes[0].x_inch, 1.25);
    EXPECT_DOUBLE_EQ(result.notes[0].y_inch, 2.5);
    EXPECT_EQ(result.notes[0].text, "Refused: 3 of 9");
    EXPECT_EQ(result.notes[1].page, 1);
    EXPECT_EQ(result.notes[1].text, "page 2");
    // The frame: bottom left corner at the cursor, 6 mm (70.9 pixels) high,
    // the text inside it.
    const box frame = dark_box(result.pages[0]);
    const int ox = origin_x(300), oy = origin_y(300);
    EXPECT_EQ(frame.left, ox + 300);
    EXPECT_EQ(frame.bottom, oy + 600);
    EXPECT_EQ(frame.top, oy + 600 - 71);
    EXPECT_GT(frame.right, ox + 300 + 15 * 25);
    EXPECT_GT(dark_count(result.pages[0], {ox + 305, oy + 535, frame.right - 5, oy + 595}), 250);
    // The recorded size is the frame's, as drawn.
    EXPECT_NEAR(result.notes[0].width_inch * 300, frame.right - frame.left, 1);
    EXPECT_NEAR(result.notes[0].height_inch * 300, frame.bottom - frame.top, 1);
    EXPECT_NEAR(result.notes[1].height_inch, 5 / 25.4, 1e-9);
}

TEST(host_language, drawn_symbols_are_counted) {
    // SYM; announces each symbol the plug-in draws; otherwise it is SYN;.
    const auto result = render("^/^UNIT D;MAP 600,1200;SCPL;SYM;EXIT;" + e + "*c6a60b0P" +
                                   "^/^SYN;RPPL;EXIT;\x0c^/^MAP 300,300;sym;SYM;BLK 6,6;EXIT;",
                               300);
    EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
    ASSERT_EQ(result.pages.size(), 2u);
    ASSERT_EQ(result.drawn.size(), 3u);
    EXPECT_EQ(result.drawn[0].page, 0);
    EXPECT_DOUBLE_EQ(result.drawn[0].x_inch, 1.25); // on the paper
    EXPECT_DOUBLE_EQ(result.drawn[0].y_inch, 2.5);
    EXPECT_EQ(result.drawn[0].command, "SYM");
    EXPECT_EQ(result.drawn[1].page, 1);
    EXPECT_DOUBLE_EQ(result.drawn[1].x_inch, 0.75);
    EXPECT_DOUBLE_EQ(result.drawn[1].y_inch, 1.0);
    EXPECT_EQ(result.drawn[2].page, 1);
    // The marks themselves draw nothing.
    EXPECT_EQ(dark_box(result.pages[0]), from_origin({300, 600, 306, 660}, 300));
    EXPECT_EQ(dark_box(result.pages[1]), from_origin({150, 150, 153, 153}, 300));
}

TEST(host_language, changed_introducer) {
    // After SCRC '#' only ^#^ starts commands; RES sets '/' back.
    const auto result = render(
        "^/^SCRC '#';EXIT;^#^MAP 1,1;BLK 0.1,0.1;RES;EXIT;^/^MAP 2,2;BLK 0.1,0.1;EXIT;", 300);
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_EQ(dark_count(result.pages[0]), 2 * 30 * 30);
    EXPECT_EQ(dark_box(result.pages[0]), from_origin({300, 300, 630, 630}, 300));

    // ...and ^/^ is printed as text.
    const auto text = render("^/^SCRC #;EXIT;" + e + "*p300x300Y^/^", 300);
    ASSERT_EQ(text.pages.size(), 1u);
    const box printed = dark_box(text.pages[0]);
    EXPECT_GE(printed.left, origin_x(300) + 300);
    EXPECT_LE(printed.right, origin_x(300) + 390);
    EXPECT_LE(printed.bottom, origin_y(300) + 320); // the slash descends a little
}

TEST(host_language, unknown_commands_are_skipped_with_a_warning) {
    const auto result = render("^/^FROB 'x;y',3;MAP 1,1;BLK 0.1,0.1;EXIT;", 300);
    EXPECT_EQ(only_box(result), from_origin({300, 300, 330, 330}, 300));
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_NE(result.warnings[0].find("FROB"), std::string::npos);
}

TEST(host_language, page_breaks) {
    const auto result = render("^/^PAGE;MAP 1,1;BLK 0.1,0.1;PAGE;PAGE;MAP 2,2;BLK 0.1,0.1;"
                               "EJCT;EJCT;FOOT 'the end';EXIT;",
                               300);
    ASSERT_EQ(result.pages.size(), 4u);
    EXPECT_EQ(dark_box(result.pages[0]), from_origin({300, 300, 330, 330}, 300));
    EXPECT_EQ(dark_box(result.pages[1]), from_origin({600, 600, 630, 630}, 300));
    EXPECT_EQ(dark_count(result.pages[2]), 0);
    // FOOT: the last line, baseline half an inch above the logical page's
    // bottom edge (in portrait the paper's).
    const box foot = dark_box(result.pages[3]);
    EXPECT_NEAR(foot.bottom, 3150, 10);
    EXPECT_GT(foot.top, 3100);
}

} // namespace
