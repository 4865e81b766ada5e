#include "request_fixture.h"

#include "linear/code39.h"
#include "linear/drawing.h"
#include "linear/human_text.h"

#include <array>
#include <cstdint>
#include <vector>

using namespace bcfilt;

namespace {

class drawing_test : public request_fixture {
  protected:
    void SetUp() override {
        request_fixture::SetUp();
        pen();
    }
    static bool has(const std::string& out, const std::string& text) {
        return out.find(text) != std::string::npos;
    }
    std::string written() const { return {output.begin, output.cursor}; }
};

TEST_F(drawing_test, bars_and_spaces) {
    resolved.bar_widths = {width_value{6, 0}, {18, 0}, {18, 0}, {18, 0}};
    resolved.space_widths = {width_value{6, 0}, {18, 0}, {65, 1}, {18, 0}};
    resolved.bar_height_dp = 290;
    draw_bar(1);
    draw_space(2);
    draw_bar(1);
    draw_space(3);
    EXPECT_EQ(written(), esc + "*c6a290v0P" + esc + "*p+24X" + esc + "*c6a290v0P" + esc + "*p+12.5X");
}

// Each bar's and space's command is formatted once and then copied: other
// widths or another bar height make it anew, in the same symbol or the next.
TEST_F(drawing_test, bars_and_spaces_follow_changed_widths) {
    resolved.bar_widths = {width_value{6, 0}, {18, 0}, {18, 0}, {18, 0}};
    resolved.space_widths = {width_value{6, 0}, {12, 0}, {18, 0}, {24, 0}};
    resolved.bar_height_dp = 290;
    for (int symbol = 0; symbol < 2; ++symbol) {
        draw_bar(1);
        draw_space(2);
    }
    resolved.bar_widths[0] = {65, 1};
    draw_bar(1);
    draw_space(2);
    resolved.space_widths[1] = {7, 0};
    resolved.bar_height_dp = 100;
    draw_bar(1);
    draw_space(2);
    const std::string first = esc + "*c6a290v0P" + esc + "*p+18X";
    EXPECT_EQ(written(), first + first + esc + "*c6.5a290v0P" + esc + "*p+18.5X" + esc +
                             "*c6.5a100v0P" + esc + "*p+13.5X");
}

// A command the output could not take whole is not kept as the command.
TEST_F(drawing_test, a_bar_cut_short_is_written_whole_next_time) {
    resolved.bar_widths = {width_value{77, 0}, {78, 0}, {79, 0}, {80, 0}};
    resolved.bar_height_dp = 1234;
    output.limit = output.cursor + 5;
    draw_bar(1);
    EXPECT_TRUE(output.overflowed);
    output_rewind();
    draw_bar(1);
    EXPECT_EQ(written(), esc + "*c77a1234v0P");
}

// A string of six-element patterns is drawn as its elements one by one
// would be: the same bytes, width, bar edges and last bar, with whole and
// with decimal widths, past the 550 recorded bars, and at every output limit
// (near the limit the copies give way to the element writers).
TEST_F(drawing_test, pattern_strings_draw_as_their_elements_do) {
    constexpr std::array<std::array<uint8_t, 6>, 3> table = {{
        {2, 1, 2, 2, 2, 2}, {1, 1, 4, 1, 3, 1}, {4, 2, 1, 3, 1, 1}}};
    constexpr std::array<uint16_t, 3> packed = {
        pack_six_elements("212222"), pack_six_elements("114131"), pack_six_elements("421311")};
    struct drawn {
        std::string bytes;
        bool overflowed;
        uint64_t width;
        uint32_t places;
        std::vector<int32_t> starts, ends;
        uint32_t last_bar;
        bool operator==(const drawn&) const = default;
    };
    uint64_t start_width = 0;
    const auto draw = [&](std::span<const uint8_t> values, size_t room, bool by_elements) {
        output_rewind();
        drawing = {};
        pen();
        drawing.width.value = start_width;
        output.limit = output.begin + std::min<size_t>(room, output.end - output.begin);
        if (by_elements) {
            for (const uint8_t value : values)
                for (int i = 0; i < 6; i += 2) {
                    draw_bar(table[value % 3][i]);
                    draw_space(table[value % 3][i + 1]);
                }
        } else {
            draw_pattern_string(values, packed);
        }
        return drawn{written(), output.overflowed, drawing.width.value, drawing.width.places,
                     {bar_starts().begin(), bar_starts().end()}, {bar_ends().begin(), bar_ends().end()},
                     drawing.last_bar.value};
    };
    std::vector<uint8_t> values;
    for (int i = 0; i < 200; ++i) values.push_back(static_cast<uint8_t>(i * 7 % 3));
    // The last set makes the longest commands (28 and 16 bytes).
    const std::array<std::array<width_value, 4>, 3> width_sets = {{
        {width_value{6, 0}, {12, 0}, {18, 0}, {24, 0}},
        {width_value{65, 1}, {13, 0}, {195, 1}, {26, 0}},
        {width_value{4294967295, 0}, {4294967294, 0}, {4294967293, 0}, {4294967292, 0}}}};
    for (const auto& widths : width_sets) {
        resolved.bar_height_dp = widths[0].value > 1000 ? 2147483647 : 290;
        resolved.bar_widths = widths;
        resolved.space_widths = {widths[1], widths[0], widths[3], widths[2]};
        const drawn whole = draw(values, SIZE_MAX, true);
        EXPECT_FALSE(whole.overflowed);
        EXPECT_EQ(whole.starts.size(), 550u);
        EXPECT_EQ(whole.ends.back(), widths[0].value > 1000 ? 0x7FFFFFFE : whole.ends.back());
        EXPECT_EQ(draw(values, SIZE_MAX, false), whole);
        for (size_t room = 0; room < 2 * 6 * 32; ++room) {
            const std::span<const uint8_t> few = std::span(values).first(3);
            ASSERT_EQ(draw(few, room, false), draw(few, room, true)) << room;
        }
        for (size_t room = whole.bytes.size() - 400; room <= whole.bytes.size() + 1; ++room)
            ASSERT_EQ(draw(values, room, false), draw(values, room, true)) << room;
    }
    // A symbol already almost 2^31 units wide: its bar edges stop growing
    // there.
    resolved.bar_widths = width_sets[0];
    resolved.space_widths = width_sets[0];
    start_width = 0x7FFFFFFF - 20 * 24;
    const drawn near_limit = draw(values, SIZE_MAX, false);
    EXPECT_EQ(near_limit.ends.back(), 0x7FFFFFFE);
    EXPECT_EQ(near_limit, draw(values, SIZE_MAX, true));
}

TEST_F(drawing_test, a_font_symbol_balances_and_ends_at_its_right_edge) {
    const std::string out = feed(esc + "(s6.5,19.5b6.5,19.5s24672TA\r");
    // Opening: into the host language and back, unit 600, pushes, up to the bars.
    const std::string opening = "^/^SCPL;SYM 24672;EXIT;" + esc + "&u600D" + esc + "&f0S" + esc + "*p0P" + esc + "&a-290V";
    EXPECT_EQ(out.substr(0, opening.size()), opening);
    // Start, A, stop: 18 narrow and 9 wide elements plus 2 narrow gaps,
    // 20 x 6.5 + 9 x 19.5 = 305.5 units exactly.
    const std::string closing = esc + "&a+290V" + esc + "&f1S" + esc + "*p+305.5X" + esc + "&f0S" +
                                "^/^SYN;RPPL;EXIT;" + esc + "&u300D" + esc + "&f1S" + esc + "*p1P" + "\r";
    EXPECT_EQ(out.substr(out.size() - closing.size()), closing);
    EXPECT_EQ(std::count(out.begin(), out.end(), 'P') - std::count(opening.begin(), opening.end(), 'P') -
                  std::count(closing.begin(), closing.end(), 'P'),
              3 * 5) << "one rectangle per bar";
}

TEST_F(drawing_test, restores_what_the_stream_had_set) {
    // Unit 600 needs no restoring; a symbol set and a text method do.
    const std::string out = feed(esc + "&u600D" + esc + "(10U" + esc + "&t83P" + esc + "(s4p24672TA\r");
    EXPECT_TRUE(has(out, esc + "&t0P^/^SCPL;"));
    EXPECT_FALSE(has(out, esc + "&u300D"));
    // The text's font gives way to the stream's (the default font: nothing
    // was selected since the reset), then the symbol set.
    EXPECT_TRUE(has(out, esc + "*p1P" + esc + "(3@" + esc + "(10U" + esc + "&t83P\r"));
}

TEST_F(drawing_test, more_than_550_bars_print_but_only_550_are_recorded) {
    const std::string data(200, '1'); // 202 characters of five bars each
    const std::string out = feed(esc + "(s24672T" + data + "\r");
    EXPECT_EQ(drawing.bar_count, 550u);
    size_t bars = 0;
    for (size_t at = 0; (at = out.find("a290v0P", at)) != std::string::npos; ++at) ++bars;
    EXPECT_EQ(bars, 202u * 5);
}

TEST_F(drawing_test, text_size_and_place_under_a_code39_symbol) {
    const std::string out = feed(esc + "(s4p24672TABC\r");
    // 474 units wide; A = 3 x 1229; N = 1135 (10.57 pitch); T = 170.
    EXPECT_TRUE(has(out, esc + "&f1s0S" + esc + "&a+97V" + esc + "*p+152X" + esc + "(s0p10.57h0s0b4099TABC"));
    text_layout layout;
    const uint8_t text[] = {'A', 'B', 'C'};
    ASSERT_TRUE(layout_symbol_text(text, options_of(24672, 4), false, layout));
    EXPECT_EQ(layout.advance, 3u * 1229);
    EXPECT_EQ(layout.size, 1135);
    EXPECT_EQ(layout.text_width, 170);
    EXPECT_EQ(layout.size_value, 1057);
}

TEST_F(drawing_test, long_text_on_a_short_symbol_starts_left_of_it) {
    feed(esc + "(s4p24672T1\r");
    text_layout layout;
    const std::string text(30, 'W');
    ASSERT_TRUE(layout_symbol_text({reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                                   options_of(24672, 4), false, layout));
    EXPECT_EQ(layout.size, 500) << "never below 5 points";
    EXPECT_LT(layout.text_x, 0);
    EXPECT_EQ(layout.text_x, (symbol_width() - layout.print_width - 1) / 2);
}

TEST_F(drawing_test, text_above_rises_more_with_descenders) {
    text_layout plain, low;
    feed(esc + "(s5p24672TABC\r");
    const uint8_t abc[] = {'A', 'B', 'C'};
    const uint8_t abg[] = {'A', 'B', 'g'};
    layout_symbol_text(abc, options_of(24672, 5), false, plain);
    layout_symbol_text(abg, options_of(24672, 5), false, low);
    EXPECT_EQ(plain.text_y, -290 - 23 - 15);
    EXPECT_EQ(low.text_y, -290 - 58 - 15);
}

TEST_F(drawing_test, white_box_grows_to_whole_bars) {
    feed(esc + "(s2p24672TABCD\r");
    text_layout layout;
    const uint8_t text[] = {'A', 'B', 'C', 'D'};
    ASSERT_TRUE(layout_symbol_text(text, options_of(24672, 2), false, layout));
    const auto starts = bar_starts();
    const auto ends = bar_ends();
    // Neither box edge falls inside a bar.
    for (size_t i = 0; i < starts.size(); ++i) {
        EXPECT_FALSE(layout.box_x > starts[i] && layout.box_x <= ends[i]) << i;
        const int32_t right = layout.box_x + layout.box_width - 1;
        EXPECT_FALSE(right >= starts[i] && right < ends[i]) << i;
    }
    EXPECT_GE(layout.box_width, layout.text_width);
    EXPECT_EQ(layout.box_height, 720 * 580 / 7200) << "limited by the bar height";
}

TEST_F(drawing_test, controls_in_the_text_print_as_transparent_data_between_si_and_so) {
    // Full ASCII takes control bytes as data when they come counted.
    feed(esc + ")s4p24680T\x0e");
    const std::string out = feed(esc + "&p3XA\nB\r");
    EXPECT_TRUE(has(out, std::string("\x0f") + esc + "(s0p"));
    EXPECT_TRUE(has(out, "T" + esc + "&p3XA\nB\x0e"));
}

TEST_F(drawing_test, an_empty_text_prints_nothing) {
    feed(esc + "(s4p24672TA\r");
    text_layout layout;
    EXPECT_FALSE(layout_symbol_text({}, options_of(24672, 4), false, layout));
    human_text = {work_arena->job_data, 0};
    output_rewind();
    print_symbol_text(request(), work);
    EXPECT_EQ(output_length(), 0u);
}

TEST_F(drawing_test, a_symbol_that_does_not_fit_prints_its_message_and_the_text_still_passes) {
    const std::string text(BCF_MAX_INPUT_BUFFER - 8000, 't');
    const std::string out =
        feed(esc + "(s24672T" + std::string(7000, 'A') + "\r" + esc + "(s3T" + text);
    EXPECT_TRUE(has(out, "NOTE \"Output full\""));
    EXPECT_FALSE(has(out, "SYM "));
    ASSERT_GT(out.size(), text.size());
    EXPECT_EQ(out.substr(out.size() - text.size() - 6), "\r" + esc + "(s3T" + text);
}

struct code39_case {
    std::string request;
    std::string expected; // in the output
};

TEST_F(drawing_test, code39_variants) {
    const code39_case cases[] = {
        // Check character W for CODE39, shown with the stars.
        {esc + "(s114p24673TCODE39\r", "*CODE39W*"},
        {esc + "(s14p24672TAB\r", "*AB*"},
        // Outer spaces kept as spaces, the text without them.
        {esc + "(s4p24670T  AB \r", "  ^/^SCPL;"},
        {esc + "(s4p24670T  AB \r", "TAB" + esc + "&f1S"},
        {esc + "(s4p24670T  AB \r", esc + "*p1P" + esc + "(3@ \r"},
        // 10003: narrow 5 x 12 / 8 = 7, gaps before and after.
        {esc + "(s12v10003T A \r", esc + "&a+73H^/^SCPL;"},
        {esc + "(s12v10003T A \r", esc + "*c7a"},
        {esc + "(s12v10003T A \r", "*p1P" + esc + "&a+73H\r"},
        // 10008: V doubled to 24, k = 7, narrow 8, wide 15.
        {esc + "(s12v10008T*AB*\r", esc + "*c15a"},
        // 32772: one leading space moves the symbol 4 x 1 x V.
        {esc + "(s10v32772T AB\r", esc + "*p+40X"},
    };
    for (const auto& c : cases) {
        restart();
        const std::string out = feed(c.request);
        EXPECT_TRUE(has(out, c.expected)) << c.request.substr(1) << " lacks " << c.expected;
    }
}

TEST(code39_tables, values_and_full_ascii) {
    EXPECT_EQ(code39_value('0'), 0);
    EXPECT_EQ(code39_value('a'), 10);
    EXPECT_EQ(code39_value('Z'), 35);
    EXPECT_EQ(code39_value('%'), 42);
    EXPECT_EQ(code39_value('*'), 43);
    EXPECT_EQ(code39_value('#'), -1);
    auto text = [](uint8_t byte) {
        const auto s = code39_full_ascii(byte);
        return std::string(s.begin(), s.end());
    };
    EXPECT_EQ(text(0), "%U");
    EXPECT_EQ(text(1), "$A");
    EXPECT_EQ(text(27), "%A");
    EXPECT_EQ(text('!'), "/A");
    EXPECT_EQ(text(','), "/L");
    EXPECT_EQ(text('/'), "/O");
    EXPECT_EQ(text(':'), "/Z");
    EXPECT_EQ(text('?'), "%J");
    EXPECT_EQ(text('@'), "%V");
    EXPECT_EQ(text('_'), "%O");
    EXPECT_EQ(text('`'), "%W");
    EXPECT_EQ(text('a'), "+A");
    EXPECT_EQ(text(127), "%T");
    EXPECT_EQ(text('-'), "-");
    EXPECT_EQ(text('Q'), "Q");
}

TEST_F(drawing_test, full_ascii_that_outgrows_its_area_is_refused) {
    const std::string out = feed(esc + "(s24680T" + std::string(4000, 'a') + "\r");
    EXPECT_TRUE(has(out, "NOTE \"Data too long\""));
}

} // namespace
