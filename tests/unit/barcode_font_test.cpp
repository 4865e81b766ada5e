#include "parser_fixture.h"

using namespace bcfilt;

namespace {

class barcode_font_test : public parser_fixture {
  protected:
    static bool has(const std::string& out, const std::string& text) {
        return out.find(text) != std::string::npos;
    }
};

TEST_F(barcode_font_test, selection_values_go_to_their_parameters) {
    EXPECT_EQ(feed(esc + "(s0p12.00h18v0s3b24672T"), "");
    EXPECT_TRUE(collecting_barcode_data());
    EXPECT_EQ(job.type_identifier, 24672);
    const job_parameter& h = job.params[param_h];
    EXPECT_EQ(h.values[0], 12);
    EXPECT_EQ(h.places[0], 0u) << "trailing zeros after the point are dropped";
    EXPECT_EQ(job.params[param_v].values[0], 18);
    EXPECT_EQ(job.params[param_s].count, 1u);
    EXPECT_EQ(job.params[param_b].values[0], 3);
    EXPECT_EQ(job.params[param_p].order, 1u);
    EXPECT_EQ(job.params[param_t].order, 6u);

    restart();
    feed(esc + "(s6,18,6,18,99s-2.5,1.25v24672T");
    const job_parameter& s = job.params[param_s];
    EXPECT_EQ(s.count, 4u);
    EXPECT_EQ(s.values, (std::array<int32_t, 4>{6, 18, 6, 18}));
    const job_parameter& v = job.params[param_v];
    EXPECT_EQ(v.values[0], -25);
    EXPECT_EQ(v.places[0], 1u);
    EXPECT_EQ(v.count, 2u) << "two values stood before the letter";

    restart();
    const std::string out = feed(esc + "(s1234567890v24672TA\r");
    EXPECT_EQ(job.params[param_v].values[0], 0) << "an overflowing value reads as 0";
    EXPECT_NE(out.find("a290v0P"), std::string::npos) << "the default height";
}

TEST_F(barcode_font_test, data_ends_at_a_terminator_which_still_reaches_the_host) {
    EXPECT_EQ(feed(esc + "(s24672T\r\n"), "\r\n") << "no data, nothing printed";
    restart();
    const std::string out = feed(esc + "(s24672T" + "A;B\r" + "x");
    EXPECT_TRUE(has(out, "NOTE \"Wrong char:  59\""));
    EXPECT_FALSE(has(out, "A;B"));
    EXPECT_FALSE(has(out, "24672"));
    EXPECT_EQ(out.back(), '\r') << "x is the next data, not yet ended";
    EXPECT_TRUE(collecting_barcode_data());
}

TEST_F(barcode_font_test, any_other_font_selection_or_reset_ends_collection) {
    const std::string endings[] = {esc + "(s3T", esc + "(10U", esc + "&l0H", esc + "&t0P", esc + "E"};
    for (const std::string& ending : endings) {
        restart();
        const std::string out = feed(esc + "(s24672T" + "AB" + ending + "CD\r");
        EXPECT_EQ(out.substr(out.size() - ending.size() - 3), ending + "CD\r") << ending.substr(1);
        EXPECT_FALSE(collecting_barcode_data()) << ending.substr(1);
    }
    // A form feed ends the data and the collection.
    restart();
    const std::string out = feed(esc + "(s24672T" + "AB\f" + "CD\r");
    EXPECT_EQ(out.substr(out.size() - 4), "\fCD\r");
    // Other sequences inside the data end the data but not the collection.
    restart();
    feed(esc + "(s24672T" + "AB" + esc + "*p100X" + "CD");
    EXPECT_TRUE(collecting_barcode_data());
    EXPECT_EQ(job.job_length, 2u);
}

TEST_F(barcode_font_test, secondary_slot_prints_between_shift_out_and_shift_in) {
    const std::string job_bytes =
        esc + ")s24672T" + "AB\r" + "\x0e" + "CD\r" + "\x0f" + "EF\r" + "\x0e" + "GH" + "\x0f" + "IJ";
    for (const size_t split : {job_bytes.size(), size_t{1}}) {
        restart();
        const std::string out = feed_split(job_bytes, split);
        EXPECT_TRUE(has(out, "AB\r\x0e")) << "the primary font still prints text";
        EXPECT_FALSE(has(out, "CD"));
        EXPECT_TRUE(has(out, "\x0f" "EF\r"));
        EXPECT_FALSE(has(out, "GH"));
        EXPECT_EQ(out.substr(out.size() - 3), "\x0f" "IJ") << "SI ends the data and switches back";
        EXPECT_EQ(job_fonts.active_slot, 0);
    }
}

TEST_F(barcode_font_test, length_limits) {
    // Codabar takes at most 32 bytes.
    const std::string longest = "A" + std::string(30, '1') + "B";
    EXPECT_FALSE(has(feed(esc + "(s24750T" + longest + "\r"), "Data too long"));
    EXPECT_TRUE(has(feed(longest + "1\r"), "Data too long"));
    EXPECT_TRUE(has(feed(esc + "(s24630T" + "12345\r"), "Data too short"));
    restart();
    EXPECT_TRUE(has(feed(esc + "(s24672T" + std::string(7090, 'A') + "\r"), "Data too long"));
    EXPECT_FALSE(has(feed(std::string(100, 'A') + "\r"), "Data too long")) << "the next data is fresh";
}

TEST_F(barcode_font_test, transparent_data_is_data_whatever_the_bytes) {
    std::string out = feed(esc + "(s24672T" + esc + "&p3XA;B" + "\r");
    EXPECT_TRUE(has(out, "Wrong char:  59"));
    EXPECT_FALSE(has(out, "A;B"));
    EXPECT_TRUE(collecting_barcode_data());
    // Data Matrix: SO, SI, ESC and the introducer are data.
    restart();
    out = feed(esc + "(s24820T" + esc + "&p6X" + "A\x0e\x1b^/^" + "x");
    EXPECT_TRUE(has(out, "SYM 24820;")) << "the six bytes make one Data Matrix";
    EXPECT_FALSE(has(out, "A\x0e"));
    EXPECT_EQ(job_fonts.active_slot, 0);
    EXPECT_EQ(pump.parser_state, stream_watch);
    // More than the symbol may hold: refused at once, and the bytes go to
    // the host as its transparent print data; the font stays selected.
    restart();
    const std::string long_data = esc + "&p20000X" + std::string(20000, 'Q');
    out = feed(esc + "(s24672T" + long_data + "\r");
    EXPECT_TRUE(has(out, "Data too long"));
    EXPECT_TRUE(has(out, long_data)) << out.substr(0, 200);
    EXPECT_TRUE(collecting_barcode_data());
    // Without a barcode font it is an ordinary counted transfer.
    restart();
    EXPECT_EQ(feed(esc + "&p3XA;B"), esc + "&p3XA;B");
}

TEST_F(barcode_font_test, matrix_types_end_only_at_escape) {
    std::string out = feed(esc + "(s24820T" + "A B\r\nC\x0e" + esc + "*p0X");
    EXPECT_TRUE(has(out, "SYM 24820;"));
    EXPECT_FALSE(has(out, "A B"));
    // Only line ends and a form feed before the escape: not a symbol.
    restart();
    out = feed(esc + "(s24820T" + "\r\n\f" + esc + "*p0X" + "text");
    EXPECT_EQ(out, "\r\n\f" + esc + "*p0X" + "text");
    EXPECT_FALSE(collecting_barcode_data());
}

// A font's symbols keep the parameters of its selection while its data
// continue after an escape sequence, whatever that sequence reads on the way:
// an escape request that is given up, a font selection that never completes.
TEST_F(barcode_font_test, symbols_keep_their_font_parameters_past_other_sequences) {
    const auto font_lines = [](const std::string& out) {
        std::vector<std::string> lines;
        for (size_t at = 0; (at = out.find("BFNT", at)) != std::string::npos; ++at)
            lines.push_back(out.substr(at, out.find(';', at) - at));
        return lines;
    };
    // Rows 4 modules high, modules of 20 mils (12 dots).
    for (const std::string& between : {esc + "iQ", esc + "(s0p1dW", esc + "*p0X"}) {
        restart();
        const std::string out =
            feed(esc + "(s4,0,0,20s24850T" + "ABC" + esc + "*p0X" + between + "ABC" + esc + "*p0X");
        const auto lines = font_lines(out);
        ASSERT_EQ(lines.size(), 2u) << between.substr(1);
        EXPECT_EQ(lines[0], "BFNT 1841,0,'bcfilt 2x2 block',12,48,41,16") << between.substr(1);
        EXPECT_EQ(lines[1], lines[0]) << between.substr(1);
    }
}

TEST_F(barcode_font_test, typeface_substitutions) {
    struct substitution_case {
        std::string selection;
        int32_t identifier;
        bool compat;
        int32_t p, v;
        std::array<int32_t, 4> s;
        int32_t h;
    };
    const substitution_case cases[] = {
        {"(s10001T", 24672, true, 0, 0, {}, 0},
        {"(s10003T", 10003, true, 0, 0, {}, 0},
        {"(s20v10004T", 24672, true, 3, 15, {}, 0},
        {"(s20v10002T", 24750, false, 1, 25, {9, 27, 0, 0}, 0},
        {"(s32772T", 24672, true, 14, 0, {6, 18, 0, 0}, 300},
    };
    for (const auto& c : cases) {
        restart();
        feed(esc + c.selection);
        EXPECT_EQ(job.type_identifier, c.identifier) << c.selection;
        EXPECT_EQ(job.requested_typeface, std::stoi(c.selection.substr(c.selection.size() - 6, 5)));
        EXPECT_EQ(job.compat_mode, c.compat) << c.selection;
        EXPECT_EQ(job.params[param_p].values[0], c.p) << c.selection;
        EXPECT_EQ(job.params[param_s].values, c.s) << c.selection;
        EXPECT_EQ(job.params[param_h].values[0], c.h) << c.selection;
        EXPECT_TRUE(collecting_barcode_data()) << c.selection;
    }
}

TEST_F(barcode_font_test, raw_value_fonts_suspend_the_introducer) {
    feed(esc + "(s9002T" + "^/^SHNR;EXIT;\r");
    EXPECT_FALSE(status_count_flag);
    feed(esc + "(s3T" + "^/^SHNR;EXIT;");
    EXPECT_TRUE(status_count_flag);
}

TEST_F(barcode_font_test, pitch_469_without_typeface) {
    EXPECT_EQ(feed(esc + "(s0p4.69h12v0s0b0T" + "x"), esc + "(s0p4.6h12v0s0b0T" + "x");
    EXPECT_EQ(feed(esc + "(s46.9h12vT" + "y"), "y") << "the selection is dropped";
    EXPECT_EQ(feed(esc + "(s4.69h11vT" + "z"), "z");
}

TEST_F(barcode_font_test, malformed_and_long_selections_reach_the_host) {
    const std::string broken = esc + "(s12h\x01" + "24672T";
    EXPECT_EQ(feed(broken), broken);
    EXPECT_FALSE(collecting_barcode_data());
    // Too long to be replayed at SO/SI: an ordinary font selection.
    restart();
    const std::string padded = esc + "(s" + std::string(100, ' ') + "24672T" + "AB\r";
    EXPECT_EQ(feed(padded), padded);
    // A font download carries its bytes.
    restart();
    const std::string download = esc + "(s6W" + esc + "(s24672T" + "AB";
    EXPECT_EQ(feed(download), download);
}

} // namespace
