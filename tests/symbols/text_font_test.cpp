// A symbol's human-readable text is printed in a font of its own in the
// primary slot; the text after the symbol is in the job's font again.
#include "symbol_fixture.h"

namespace {

using namespace symbol_test;

// The ink of one line of "HHHHHHHHHH" printed at the given place (1/720 in).
ink_box line_ink(const printed& p, int top_decipoints) {
    const int dpi = p.page().dpi;
    const int top = origin_y(dpi) + top_decipoints * dpi / 720 - dpi / 3;
    return dark_box(p.page(), 0, top, p.page().width, top + dpi / 3 + dpi / 20);
}

struct font_case {
    const char* name;
    std::string before;  // selects the job's font
    std::string request; // the symbol, ending where the job's text goes on
};

void PrintTo(const font_case& c, std::ostream* os) {
    *os << c.name;
}

class text_font_test : public testing::TestWithParam<font_case> {};

TEST_P(text_font_test, text_after_the_symbol_is_in_the_jobs_font) {
    const font_case& c = GetParam();
    const std::string line = "HHHHHHHHHH";
    const std::string job = esc + "E" + c.before + esc + "&a0h720V" + line + esc + "&a0h2160V" +
                            c.request + esc + "&a0h3600V" + line;
    const printed p = print(job, 300);
    const ink_box first = line_ink(p, 720);
    const ink_box after = line_ink(p, 3600);
    ASSERT_GT(first.right, 0);
    EXPECT_EQ(after.right - after.left, first.right - first.left) << "width of the line";
    EXPECT_EQ(after.bottom - after.top, first.bottom - first.top) << "height of the line";
    EXPECT_TRUE(p.verified.every_symbol_decoded) << bcfilt_sim::verify_report(p.verified);
}

const std::string courier_12 = esc + "(s0p12h10v0s0b4099T";
const std::string sans_18 = esc + "(s1p18v0s0b4148T";

INSTANTIATE_TEST_SUITE_P(
    symbols, text_font_test,
    testing::Values(
        font_case{"primary_font", courier_12, esc + "(s4p24672TABC" + esc + "(s0p12h10v0s0b4099T"},
        font_case{"secondary_barcode_font", sans_18,
                  esc + ")s4p24672TX\x0e"
                        "ABC\x0f"},
        font_case{"characteristics_one_at_a_time", esc + "(s1P" + esc + "(s18V" + esc + "(s4148T",
                  esc + ")s4p24672TX\x0e"
                        "ABC\x0f"},
        font_case{"default_font_after_a_reset", "",
                  esc + ")s4p24672TX\x0e"
                        "ABC\x0f"},
        font_case{"escape_request_with_text", sans_18, esc + "iT0R1BABC\\"}),
    [](const auto& info) { return std::string(info.param.name); });

// The font of the human-readable text, by H (style * 100 + font): each font
// in each style a job can ask for, as the host must receive it.
TEST(text_font_selection, every_font_in_every_style) {
    struct selection_case {
        int h;
        const char* selection; // after the size value
    };
    const selection_case cases[] = {
        {0, "h0s0b4099T"},   {100, "h1s0b4099T"},  {200, "h1s3b4099T"},  {400, "h0s3b4099T"},
        {1, "h0s0b4102T"},   {101, "h1s0b4102T"},  {201, "h1s3b4102T"},  {401, "h0s3b4102T"},
        {2, "v0s0b4148T"},   {102, "v1s0b4148T"},  {202, "v1s3b4148T"},  {402, "v0s3b4148T"},
        {3, "v0s0b4140T"},   {103, "v1s0b4140T"},  {203, "v1s3b4140T"},  {403, "v0s3b4140T"},
        {4, "v0s0b4101T"},   {104, "v1s0b4101T"},  {204, "v1s3b4101T"},  {404, "v0s3b4101T"},
        {5, "v0s0b23590T"},  {105, "v1s0b23590T"}, {205, "v1s3b23590T"}, {405, "v0s3b23590T"},
        {300, "h0s0b4099T"}, // style 3 is printed upright
    };
    for (const selection_case& c : cases) {
        const std::vector<uint8_t> out =
            filter(esc + "(s4p" + std::to_string(c.h) + "h24672TABC\r");
        const std::string text(out.begin(), out.end());
        const std::string spacing = c.h % 100 >= 2 && c.h % 100 <= 4 ? "1" : "0";
        const size_t at = text.find(esc + "(s" + spacing + "p");
        ASSERT_NE(at, std::string::npos) << "H " << c.h;
        const size_t end = text.find('T', at);
        ASSERT_NE(end, std::string::npos) << "H " << c.h;
        const std::string found = text.substr(at, end + 1 - at);
        EXPECT_TRUE(found.ends_with(c.selection)) << "H " << c.h << ": " << found.substr(1);
        EXPECT_NE(found.find_first_of("0123456789", 5), std::string::npos) << "H " << c.h;
    }
}

} // namespace
