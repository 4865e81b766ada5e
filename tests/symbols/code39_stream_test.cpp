// Code 39 as the print stream brings it: split across buffers, too long for
// the output, and with fractional widths that must leave the cursor exactly
// at the symbol's right edge.
#include "symbol_fixture.h"

#include <bcfilt/host_interface.h>

#include <tuple>

using namespace symbol_test;

namespace {

const std::string at_one_inch = esc + "*p300x300Y";
const std::string text_font = esc + "(s0p10h0s0b4099T";

size_t count_of(const std::vector<uint8_t>& stream, const std::string& text) {
    const std::string all(stream.begin(), stream.end());
    size_t count = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
        ++count;
    return count;
}

bool ends_with(const std::vector<uint8_t>& stream, const std::string& text) {
    return stream.size() >= text.size() &&
           std::equal(text.begin(), text.end(), stream.end() - std::ptrdiff_t(text.size()));
}

// -- data split across buffers -------------------------------------------------

struct split_job {
    const char* name;
    std::string job;
    size_t symbols;
    bool full_ascii = false;
};

const split_job split_jobs[] = {
    {"mod43_with_text", at_one_inch + esc + "(s114p24673TABC-123\r\n", 1},
    {"full_ascii_mod43", at_one_inch + esc + "(s4p24681TCode 39 full!\r\n", 1, true},
    {"compat_9012_stars", at_one_inch + esc + "(s9012T*ABC*DEF\r\n", 1},
    {"outer_spaces", at_one_inch + esc + "(s24671T  AB C  \r\n", 1},
    {"fractional", at_one_inch + esc + "(s104p30.5v6.5,19.5b6.5,19.5s24672TABC-123\r\n", 1},
    {"two_symbols_and_text",
     at_one_inch + esc + "(s4p24672TAB-1\r\n" + text_font + "between" + esc + "*p300x900Y" + esc +
         "(s5p24673TCD-2\r\n" + text_font + "after\r\n",
     2},
};

const bcfilt_sim::buffer_split splits[] = {
    {1, std::nullopt}, {7, std::nullopt}, {16, 1}, {16, 2}, {64, 3},
};

class code39_split_test : public testing::TestWithParam<split_job> {};

TEST_P(code39_split_test, gives_the_same_symbols_in_any_buffers) {
    const split_job& c = GetParam();
    const printed whole = print(c.job, 300, c.full_ascii);
    const auto& expected = whole.verified;
    ASSERT_EQ(expected.found.size(), c.symbols) << bcfilt_sim::verify_report(expected);
    EXPECT_TRUE(expected.every_symbol_decoded);
    EXPECT_TRUE(expected.notes.empty());

    for (const bcfilt_sim::buffer_split& split : splits) {
        SCOPED_TRACE("buffers of " + std::to_string(split.buffer_size) +
                     (split.random_seed ? " or less, seed " + std::to_string(*split.random_seed)
                                        : std::string()));
        const printed p = print(c.job, 300, c.full_ascii, split);
        EXPECT_EQ(p.stream, whole.stream) << "the filtered stream";
        const auto& v = p.verified;
        EXPECT_EQ(v.drawn.size(), expected.drawn.size());
        EXPECT_TRUE(v.notes.empty());
        ASSERT_EQ(v.found.size(), expected.found.size()) << bcfilt_sim::verify_report(v);
        for (size_t i = 0; i < v.found.size(); ++i) {
            EXPECT_EQ(v.found[i].format, expected.found[i].format);
            EXPECT_EQ(v.found[i].text, expected.found[i].text);
            EXPECT_DOUBLE_EQ(v.found[i].left_inch, expected.found[i].left_inch);
            EXPECT_DOUBLE_EQ(v.found[i].right_inch, expected.found[i].right_inch);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(code39, code39_split_test, testing::ValuesIn(split_jobs),
                         [](const auto& info) { return std::string(info.param.name); });

// -- very long data ------------------------------------------------------------

const bcfilt_sim::buffer_split long_splits[] = {
    {64, std::nullopt}, {4096, std::nullopt}, {BCF_MAX_INPUT_BUFFER, std::nullopt}};

// 7000 characters at the default sizes need some 670 KB of PCL: they fit the
// output buffer and are drawn, far wider than the page.
TEST(code39_long, seven_thousand_characters_are_drawn) {
    const std::string job =
        at_one_inch + esc + "(s24672T" + std::string(7000, 'A') + "\r\n" + text_font + "after\r\n";
    for (const bcfilt_sim::buffer_split& split : long_splits) {
        SCOPED_TRACE("buffers of " + std::to_string(split.buffer_size));
        const std::vector<uint8_t> stream = filter(job, split);
        EXPECT_EQ(count_of(stream, "SYM "), 1u);
        EXPECT_EQ(count_of(stream, "NOTE"), 0u);
        EXPECT_GT(stream.size(), 7000u * 90);
        EXPECT_TRUE(ends_with(stream, text_font + "after\r\n"));
    }
    // Drawn, but off the page: verify says so.
    bcfilt_sim::verify_options options;
    options.dpi = 100;
    const auto v = bcfilt_sim::verify_stream(filter(job), options);
    EXPECT_EQ(v.drawn.size(), 1u);
    EXPECT_TRUE(v.found.empty());
    EXPECT_FALSE(v.every_symbol_decoded);
}

// Where the drawing would not fit the output buffer, the symbol is refused
// with "Data too long" and the rest of the job still passes.
struct too_long_case {
    const char* name;
    std::string selection; // ESC is added
    std::string data;
};

const too_long_case too_long_cases[] = {
    // Long numbers: about 160 bytes of PCL per character, 1.1 MB in all.
    {"output_buffer", "(s1000v6.12345,19.12345b6.12345,19.12345s24672T", std::string(7000, 'A')},
    // Two characters per lower-case letter outgrow the conversion area.
    {"full_ascii_pairs", "(s24680T", std::string(7000, 'a')},
};

class code39_too_long_test : public testing::TestWithParam<too_long_case> {};

TEST_P(code39_too_long_test, prints_data_too_long) {
    const too_long_case& c = GetParam();
    const std::string job =
        at_one_inch + esc + c.selection + c.data + "\r\n" + text_font + "after\r\n";
    for (const bcfilt_sim::buffer_split& split : long_splits) {
        SCOPED_TRACE("buffers of " + std::to_string(split.buffer_size));
        const printed p = print(job, 100, false, split);
        const auto& v = p.verified;
        EXPECT_TRUE(v.drawn.empty());
        ASSERT_EQ(v.notes.size(), 1u);
        EXPECT_EQ(v.notes[0].text, "Data too long");
        // The message stands 10 points above the symbol's baseline.
        EXPECT_DOUBLE_EQ(v.notes[0].x_inch, origin_x_inch + 1);
        EXPECT_NEAR(v.notes[0].y_inch, origin_y_inch + 1 - 10.0 / 72, 1e-9);
        EXPECT_TRUE(ends_with(p.stream, text_font + "after\r\n"));
        EXPECT_LT(p.stream.size(), 1000u);
    }
}

INSTANTIATE_TEST_SUITE_P(code39, code39_too_long_test, testing::ValuesIn(too_long_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// -- fractional widths ------------------------------------------------------------

// An escape sequence ends the data; the next data starts a second symbol
// where the first left the cursor: exactly at its right edge, whatever the
// human-readable text did in between.
class code39_fractional_test : public testing::TestWithParam<std::string> {};

TEST_P(code39_fractional_test, cursor_ends_at_the_right_edge) {
    const std::string job =
        at_one_inch + esc + "(s" + GetParam() + "6.5,19.5b6.5,19.5s24672TAB" + esc + "*p+0XCD\r\n";
    const printed p = print(job, 300);
    const auto& v = p.verified;
    ASSERT_EQ(v.drawn.size(), 2u);
    // Start, A, B, stop: 4 * (3 * 19.5 + 6 * 6.5) + 3 gaps of 6.5 = 409.5 / 600 in.
    EXPECT_NEAR(v.drawn[1].x_inch - v.drawn[0].x_inch, 409.5 / 600, 1e-9);
    EXPECT_DOUBLE_EQ(v.drawn[1].y_inch, v.drawn[0].y_inch);
    EXPECT_DOUBLE_EQ(v.drawn[0].x_inch, origin_x_inch + 1);
}

INSTANTIATE_TEST_SUITE_P(code39, code39_fractional_test, testing::Values("", "4p", "114p", "5p"),
                         [](const auto& info) {
                             // The text option's digits, without the 'p'.
                             std::string name = "p";
                             if (info.param.empty()) return std::string("no_text");
                             name.append(info.param, 0, info.param.size() - 1);
                             return name;
                         });

} // namespace
