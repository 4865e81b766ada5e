// Code 39 in every typeface the plug-in serves, printed and scanned.
#include "symbol_fixture.h"

#include <map>
#include <tuple>

using namespace symbol_test;

namespace {

// Every job places its symbol's baseline start at 1 in, 1 in.
const std::string at_one_inch = esc + "*p300x300Y";

struct code39_case {
    const char* name;
    std::string selection; // the font selection, e.g. "(s24672T"; ESC is added
    std::string data;      // what follows it, up to the CR
    std::string decoded;   // what zxing-cpp 1.4 reads
    bool full_ascii = false;
    // Checked when not 0: the bars from first to last in 1/600 inch, and
    // their height in points.
    double width_dots = 0;
    double height_points = 0;
    // The symbol's left edge from the cursor, in inches (leading spaces).
    double shift_inch = 0;
};

// Widths from start to stop: characters * (3 wide + 6 narrow) + gaps.
constexpr double width_of(int characters, double narrow, double wide) {
    return characters * (3 * wide + 6 * narrow) + (characters - 1) * narrow;
}

// zxing-cpp 1.4 does not strip a mod 43 check character: it reads it as
// the last character of the data (and, in full-ASCII mode, as a plain one).
const code39_case code39_cases[] = {
    {"plain", "(s24672T", "ABC-123", "ABC-123", false, width_of(9, 6, 18), 29},
    {"plain_every_character", "(s24672T", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%",
     "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%"},
    {"plain_lower_case_as_capitals", "(s24672T", "abc", "ABC"},
    {"mod43", "(s24673T", "ABC-123", "ABC-123W", false, width_of(10, 6, 18)},
    {"mod43_zero_sum", "(s24673T", "0", "00"},
    {"full_ascii", "(s24680T", "Code 39 full!", "Code 39 full!", true},
    {"full_ascii_read_plain", "(s24680T", "Code 39 full!", "C+O+D+E 39 +F+U+L+L/A"},
    {"full_ascii_mod43", "(s24681T", "Code 39 full!", "Code 39 full!G", true},
    {"full_ascii_punctuation", "(s24680T", "a@b[c]{x}~", "a@b[c]{x}~", true},
    // The leading spaces print in the renderer's stand-in for the barcode
    // font: 10 pitch.
    {"outer_spaces_printed", "(s24670T", "  AB C  ", "AB C", false, 0, 0, 0.2},
    {"outer_spaces_printed_mod43", "(s24671T", "  AB C  ", "AB CS", false, 0, 0, 0.2},
    {"compat_9012", "(s9012T", "*ABC*", "ABC"},
    {"compat_9012_ends_at_second_star", "(s9012T", "*ABC*DEF", "ABC"},
    {"compat_9012_height", "(s20v9012T", "*ABC*", "ABC"},
    {"compat_10000", "(s10000T", "*ABC*", "ABC"},
    {"compat_10000_height", "(s20v10000T", "*ABC*", "ABC"},
    {"compat_10001", "(s10001T", "ABC", "ABC"},
    {"compat_10001_height", "(s20v10001T", "ABC", "ABC"},
    {"compat_10003", "(s10003T", "AB@C,D", "AB C D"},
    {"compat_10003_height", "(s20v10003T", "ABC", "ABC"},
    {"compat_10004", "(s10004T", "ABC", "ABC"},
    {"compat_10004_height", "(s20v10004T", "ABC", "ABC"},
    {"compat_10008", "(s10008T", "*ABC*", "ABC"},
    {"compat_10008_height", "(s20v10008T", "*ABC*", "ABC"},
    {"compat_32772", "(s32772T", "ABC", "ABC"},
    {"compat_32772_height", "(s20v32772T", "ABC", "ABC"},
    // Each leading space moves the symbol 4 V / 600 in right (V = 10 here).
    {"compat_32772_outer_spaces", "(s32772T", "  ABC  ", "ABC", false, 0, 0, 80.0 / 600},
    {"widths_6_15", "(s6,15b6,15s24672T", "ABC-123", "ABC-123", false, width_of(9, 6, 15)},
    {"widths_4_8", "(s4,8b4,8s24672T", "ABC-123", "ABC-123", false, width_of(9, 4, 8)},
    {"widths_12_36", "(s12,36b12,36s24672T", "ABC-123", "ABC-123", false, width_of(9, 12, 36)},
    {"widths_from_s_only", "(s6,15s24672T", "ABC-123", "ABC-123", false, width_of(9, 6, 15)},
    {"widths_fractional", "(s6.5,19.5b6.5,19.5s24672T", "ABC-123", "ABC-123", false,
     width_of(9, 6.5, 19.5)},
    {"height_20", "(s20v24672T", "ABC-123", "ABC-123", false, 0, 20},
    {"height_60", "(s60v24672T", "ABC-123", "ABC-123", false, 0, 60},
    {"height_5", "(s5v24672T", "ABC-123", "ABC-123", false, 0, 5},
    {"height_fractional", "(s20.5v24672T", "ABC-123", "ABC-123", false, 0, 20.5},
};

class code39_test : public testing::TestWithParam<std::tuple<code39_case, int>> {};

TEST_P(code39_test, scans) {
    const auto& [c, dpi] = GetParam();
    const printed p = print(at_one_inch + esc + c.selection + c.data + "\r\n", dpi, c.full_ascii);
    const bcfilt_sim::decoded_symbol* symbol = only_symbol(p);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->format, "Code39");
    EXPECT_EQ(symbol->text, c.decoded);
    const double pixel = 1.0 / dpi;
    EXPECT_NEAR(symbol->left_inch, origin_x_inch + 1 + c.shift_inch, pixel);
    if (c.width_dots > 0) {
        EXPECT_NEAR(symbol->right_inch - symbol->left_inch, c.width_dots / 600, 1.01 * pixel);
    }
    if (c.height_points > 0) {
        EXPECT_NEAR(symbol->bottom_inch - symbol->top_inch, c.height_points / 72, 1.01 * pixel);
        EXPECT_NEAR(symbol->bottom_inch, origin_y_inch + 1, pixel)
            << "the bars stand on the baseline";
    }
}

INSTANTIATE_TEST_SUITE_P(code39, code39_test,
                         testing::Combine(testing::ValuesIn(code39_cases),
                                          testing::Values(600, 300)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

// The human-readable text, in every position P gives, must leave the symbol
// readable; it is drawn by the renderer, so the scan sees it in place.
// P: + 100 shows the check character, + 10 frames the text in stars, then
// 1 no text, 2 inside the bars at their foot, 3 over the foot, 4 below,
// 5 above (0: the type's default, no text). Inside and on the foot the
// text stands in a white box cut out of the bars.
enum class text_place { none, inside, on_foot, below, above };

struct text_case {
    int p;
    text_place place;
};

const text_case text_cases[] = {
    {1, text_place::none},      {2, text_place::inside},    {3, text_place::on_foot},
    {4, text_place::below},     {5, text_place::above},     {11, text_place::none},
    {12, text_place::inside},   {13, text_place::on_foot},  {14, text_place::below},
    {15, text_place::above},    {100, text_place::none},    {101, text_place::none},
    {102, text_place::inside},  {103, text_place::on_foot}, {104, text_place::below},
    {105, text_place::above},   {111, text_place::none},    {112, text_place::inside},
    {113, text_place::on_foot}, {114, text_place::below},   {115, text_place::above},
};

std::string text_job(int p) {
    return at_one_inch + esc + "(s" + std::to_string(p) + "p24673TABC-123\r\n";
}

// The same symbol without text, once per resolution.
const bcfilt_sim::page_image& page_without_text(int dpi) {
    static std::map<int, printed> pages;
    auto it = pages.find(dpi);
    if (it == pages.end()) it = pages.emplace(dpi, print(text_job(1), dpi)).first;
    return it->second.page();
}

class code39_text_test : public testing::TestWithParam<std::tuple<text_case, int>> {};

TEST_P(code39_text_test, leaves_the_symbol_readable) {
    const auto& [c, dpi] = GetParam();
    const printed p = print(text_job(c.p), dpi);
    const bcfilt_sim::decoded_symbol* symbol = only_symbol(p);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->format, "Code39");
    EXPECT_EQ(symbol->text, "ABC-123W");

    // Compared within the inch around the symbol.
    const auto& page = p.page();
    const auto& bare = page_without_text(dpi);
    const int top = origin_y(dpi) + dpi / 2, bottom = origin_y(dpi) + dpi * 3 / 2,
              right = origin_x(dpi) + dpi * 3;
    const long ink = dark_count(page, 0, top, right, bottom);
    const long bare_ink = dark_count(bare, 0, top, right, bottom);
    const ink_box box = dark_box(page, 0, top, right, bottom);
    const ink_box bars = dark_box(bare, 0, top, right, bottom);
    switch (c.place) {
    case text_place::none: EXPECT_EQ(ink, bare_ink) << "no text"; break;
    case text_place::inside:
        EXPECT_NE(ink, bare_ink) << "text inside the bars";
        EXPECT_EQ(box.top, bars.top);
        // Round letters overshoot their baseline, the bars' foot, a little.
        EXPECT_LE(box.bottom, bars.bottom + dpi / 300);
        break;
    case text_place::on_foot:
        EXPECT_NE(ink, bare_ink);
        EXPECT_EQ(box.top, bars.top);
        EXPECT_GT(box.bottom, bars.bottom + dpi / 300) << "text across the bars' foot";
        break;
    case text_place::below:
        EXPECT_GT(ink, bare_ink);
        EXPECT_GT(box.bottom, bars.bottom) << "text below the bars";
        break;
    case text_place::above:
        EXPECT_GT(ink, bare_ink);
        EXPECT_LT(box.top, bars.top) << "text above the bars";
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(code39, code39_text_test,
                         testing::Combine(testing::ValuesIn(text_cases), testing::Values(600, 300)),
                         [](const auto& info) {
                             std::string name = "p";
                             name += std::to_string(std::get<0>(info.param).p);
                             name += '_';
                             name += std::to_string(std::get<1>(info.param));
                             return name;
                         });

} // namespace
