#include "request_fixture.h"

#include "symbols/type_table.h"
#include "symbols/dispatch.h"
#include "symbols/messages.h"

using namespace bcfilt;

namespace {

struct values {
    std::initializer_list<int32_t> list;
    uint32_t places = 0;
};

class dispatch_test : public request_fixture {
  protected:
    // A request of type `identifier` as a font would give it.
    void request(int32_t identifier, int32_t requested = 0) { request_type(identifier, requested); }
    void give(parameter p, values v) {
        job_parameter& target = job.params[p];
        uint32_t i = 0;
        for (const int32_t value : v.list) {
            target.values[i] = value;
            target.places[i] = i == 0 ? v.places : 0;
            ++i;
        }
        target.count = i;
    }
    static std::array<uint32_t, 4> widths(const std::array<width_value, 4>& table) {
        return {table[0].value, table[1].value, table[2].value, table[3].value};
    }
};

TEST_F(dispatch_test, text_options_from_p) {
    struct p_case {
        int32_t identifier;
        values p;
        uint32_t error, position;
        bool check_digit, stars;
    };
    const p_case cases[] = {
        {24672, {{114}}, 0, 4, true, true}, {24672, {{16}}, 3, 0, false, false},
        {24672, {{7}}, 3, 0, false, false}, {24672, {{2}, 1}, 3, 0, false, false},
        {24672, {{0}}, 0, 1, false, false}, {24672, {{5}}, 0, 5, false, false},
        {24672, {{-4}}, 3, 0, false, false}, {24710, {{0}}, 0, 5, true, false},
        {24770, {{4}}, 0, 1, false, false}, {24786, {{3}}, 3, 0, false, false},
        {24861, {{5}}, 3, 0, false, false}, {24642, {{0}}, 0, 4, false, false},
    };
    for (const auto& c : cases) {
        request(c.identifier);
        give(param_p, c.p);
        EXPECT_EQ(resolve_parameters(), c.error) << c.identifier << " P " << *c.p.list.begin();
        if (c.error != 0) continue;
        EXPECT_EQ(resolved.text_position, c.position) << c.identifier << " P " << *c.p.list.begin();
        EXPECT_EQ(resolved.text_check_digit, c.check_digit) << c.identifier;
        EXPECT_EQ(resolved.show_stars, c.stars) << c.identifier;
    }
}

TEST_F(dispatch_test, text_font_from_h) {
    struct h_case {
        values h;
        uint32_t error, font, style;
        bool fixed;
    };
    for (const auto& c : {h_case{{{7}}, 4, 0, 0, true}, h_case{{{2}}, 0, 2, 0, false},
                          h_case{{{205}}, 0, 5, 2, true}, h_case{{{304}}, 0, 4, 0, false},
                          h_case{{{1}, 1}, 4, 0, 0, true}, h_case{{{-1}}, 4, 0, 0, true},
                          h_case{{{413}}, 0, 3, 4, false}}) {
        request(24672);
        give(param_h, c.h);
        EXPECT_EQ(resolve_parameters(), c.error) << *c.h.list.begin();
        if (c.error != 0) continue;
        EXPECT_EQ(resolved.text_font, c.font) << *c.h.list.begin();
        EXPECT_EQ(resolved.text_style, c.style) << *c.h.list.begin();
        EXPECT_EQ(resolved.fixed_pitch, c.fixed) << *c.h.list.begin();
    }
    // Font 9: the font the slot held before the barcode font.
    printing.slot_font_before[param_t] = 4148;
    printing.slot_font_before[param_s] = 1;
    request(24672);
    give(param_h, {{109}});
    EXPECT_EQ(resolve_parameters(), 0u);
    EXPECT_EQ(resolved.text_font, 2u);
    EXPECT_EQ(resolved.text_style, 1u);
    printing.slot_font_before[param_t] = 23590;
    request(24672);
    give(param_h, {{9}});
    resolve_parameters();
    EXPECT_EQ(resolved.text_font, 5u);
}

TEST_F(dispatch_test, bar_height_from_v) {
    request(24672);
    give(param_v, {{29}});
    EXPECT_EQ(resolve_parameters(), 0u);
    EXPECT_EQ(resolved.bar_height_dp, 290);
    EXPECT_EQ(resolved.bar_rise_dp, 290);
    EXPECT_EQ(resolved.bar_height_units, 242u);
    request(24672);
    give(param_v, {{1}, 1});
    EXPECT_EQ(resolve_parameters(), 5u) << "0.1 point is 1 decipoint";
    request(24672);
    give(param_v, {{1001}});
    EXPECT_EQ(resolve_parameters(), 5u);
    request(24672);
    give(param_v, {{-5}});
    EXPECT_EQ(resolve_parameters(), 5u);
    request(24672);
    EXPECT_EQ(resolve_parameters(), 0u);
    EXPECT_EQ(resolved.bar_height_dp, 290) << "the type's default";
    request(24772);
    give(param_v, {{40}});
    resolve_parameters();
    EXPECT_EQ(resolved.bar_height_dp, 90) << "postal codes are always 9 points";
    request(10000);
    give(param_v, {{12}});
    EXPECT_EQ(resolve_parameters(), 0u);
    EXPECT_EQ(resolved.bar_height_dp, 190) << "12 x 96 / 60 points, whole";
    EXPECT_EQ(resolved.bar_rise_dp, 143) << "three quarters, rounded half up";
    EXPECT_EQ(widths(resolved.bar_widths), (std::array<uint32_t, 4>{9, 23, 32, 46}));
    request(24672, 32772);
    give(param_v, {{20}});
    resolve_parameters();
    EXPECT_EQ(resolved.bar_rise_dp, 140);
}

TEST_F(dispatch_test, widths_from_b_and_s) {
    struct width_case {
        values b;
        uint32_t error;
        std::array<uint32_t, 4> bars;
    };
    const width_case cases[] = {
        {{{6, 18}}, 0, {6, 18, 24, 36}},     {{{9}}, 0, {6, 18, 18, 18}},
        {{{0, 20}}, 0, {6, 20, 26, 40}},     {{{8, 16, 30}}, 0, {8, 16, 30, 32}},
        {{{5, 0, 0, 7}}, 0, {5, 18, 18, 7}}, {{{1, 18}}, 6, {}},
        {{{101, 18}}, 6, {}},                {{{6, 201}}, 6, {}},
        {{{6, 18, 18, 401}}, 6, {}},
    };
    for (const auto& c : cases) {
        request(24672);
        give(param_b, c.b);
        EXPECT_EQ(resolve_parameters(), c.error) << *c.b.list.begin();
        if (c.error != 0) continue;
        EXPECT_EQ(widths(resolved.bar_widths), c.bars) << *c.b.list.begin();
        EXPECT_EQ(widths(resolved.space_widths), c.b.list.size() % 2 == 0 ? c.bars : (std::array<uint32_t, 4>{6, 18, 18, 18}));
    }
    // Mixed decimals: class 3 at the finer scale, class 4 at class 2's.
    request(24672);
    give(param_b, {{65, 18}, 1});
    EXPECT_EQ(resolve_parameters(), 0u);
    EXPECT_EQ(resolved.bar_widths[2].value, 245u);
    EXPECT_EQ(resolved.bar_widths[2].places, 1u);
    EXPECT_EQ(resolved.bar_widths[3].value, 36u);
    request(24672);
    give(param_b, {{6, 18}});
    give(param_s, {{6, 18, 1, 9}});
    EXPECT_EQ(resolve_parameters(), 7u);
    // Compatibility fonts.
    request(24672, 10004);
    resolve_parameters();
    EXPECT_EQ(widths(resolved.bar_widths), (std::array<uint32_t, 4>{13, 41, 41, 41}));
    request(24672, 10001);
    give(param_b, {{20, 40}});
    resolve_parameters();
    EXPECT_EQ(widths(resolved.bar_widths), (std::array<uint32_t, 4>{13, 26, 39, 52}));
}

TEST_F(dispatch_test, compatibility_fonts_write_their_pitch) {
    request(9002);
    give(param_v, {{20}});
    write_font_pitch(request_fixture::request());
    EXPECT_EQ(resolve_parameters(), 0u);
    EXPECT_EQ(std::string(output.begin, output.cursor), esc + "&k20H");
    EXPECT_EQ(widths(resolved.bar_widths), (std::array<uint32_t, 4>{10, 20, 30, 40}));
    output_rewind();
    request(9012);
    give(param_v, {{20}});
    EXPECT_EQ(resolve_parameters(), 0u);
    EXPECT_EQ(widths(resolved.bar_widths), (std::array<uint32_t, 4>{11, 22, 33, 44})) << "9 x 20 / 16 rounded";
    EXPECT_EQ(resolved.bar_height_dp, 250) << "22 x 20 / 17 points";
}

TEST_F(dispatch_test, matrix_options) {
    request(24861);
    give(param_v, {{3}});
    EXPECT_EQ(resolve_parameters(), 5u);
    request(24861);
    give(param_b, {{1001}});
    EXPECT_EQ(static_cast<int32_t>(resolve_parameters()), -5);
    request(24861);
    give(param_s, {{5}});
    EXPECT_EQ(resolve_parameters(), 7u);
    request(24861);
    give(param_p, {{4}});
    give(param_h, {{2, 10, 3}});
    EXPECT_EQ(resolve_parameters(), 0u);
    EXPECT_EQ(resolved.qr_level, 4u);
    EXPECT_EQ(resolved.matrix_size_max, 10u);
    EXPECT_EQ(resolved.qr_mask, 3) << "mask 2";
    EXPECT_EQ(resolved.matrix_module_size, 10u);
    EXPECT_EQ(job.max_length, 7089u);
    request(24860);
    resolve_parameters();
    EXPECT_EQ(job.max_length, 1167u);
}

struct check_case {
    int32_t identifier;
    std::string data;
    uint32_t error;
    std::string after; // the data after the check (on success)
    uint8_t wrong = 0;
    uint32_t context = context_text;
};

TEST_F(dispatch_test, data_checks_by_class) {
    const check_case cases[] = {
        {24630, "12 34\r", 0, "1234"},
        {24630, "12a4", 15, "", 'a'},
        {24672, "ab-. $/+%", 0, "ab-. $/+%"},
        {24672, "A*B", 15, "", '*'},
        {24672, "A\x07" "B", 0, "AB"},
        {24672, "A\x07" "B", 15, "", 7, context_transparent},
        {24672, "\x01\x02", 0, ""},
        {24672, "*AB*", 15, "", '*'},
        {24672, "*AB*", 0, "AB", 0, context_text},
        {10003, "A@,B", 0, "A@,B"},
        {24680, "a\x81\xf5", 0, "a\x81\xf5"},
        {24680, "\x80", 15, "", 0x80},
        {24700, "A\x80\x87", 0, "A\x80\x87"},
        {24700, "\x88", 15, "", 0x88},
        {24701, "ab\x8e", 0, "AB\x8e"},
        {24701, "`", 15, "", '`'},
        {24703, "12\x81", 0, "12\x81"},
        {24703, "1A", 15, "", 'A'},
        {24750, "A12-$:/.+B", 0, "A12-$:/.+B"},
        {24750, "A1F", 15, "", 'F'},
        {24820, "\x01\xff", 0, "\x01\xff"},
        {11000, "!\x8b", 0, "!\x8b"},
        {11000, " ", 15, "", ' '},
        {9002, " \x8a", 0, " \x8a"},
        {9002, "\x8b", 15, "", 0x8b},
        {13000, " (#2$", 0, "(2"},
        {13000, "'", 15, "", '\''},
    };
    for (const auto& c : cases) {
        request(c.identifier);
        if (c.identifier == 24672 && c.data == "*AB*" && c.context == context_text && c.error == 0)
            job.compat_mode = true;
        resolve_parameters();
        job.output_context = static_cast<output_context>(c.context);
        std::copy(c.data.begin(), c.data.end(), work_arena->job_data);
        job.job_length = static_cast<uint32_t>(c.data.size());
        EXPECT_EQ(check_data(), c.error) << c.identifier << " " << c.data;
        if (c.error == 0) {
            const auto data = job_data_bytes();
            const std::string after(data.begin(), data.end());
            if (c.identifier == 13000)
                EXPECT_EQ(after.size(), 4u) << "each byte stands for two digits";
            else
                EXPECT_EQ(after, c.after) << c.identifier << " " << c.data;
        } else {
            EXPECT_EQ(error_message(15).substr(12), std::string(3 - std::to_string(c.wrong).size(), ' ') + std::to_string(c.wrong));
        }
    }
}

TEST_F(dispatch_test, postal_customer_data) {
    struct postal_case {
        std::string data;
        int32_t p;
        uint32_t error;
    };
    for (const auto& c : {postal_case{"12345678", 0, 0}, postal_case{"12345678,AB #1", 0, 0},
                          postal_case{"12345678X", 0, 18}, postal_case{"12345678 A", 0, 20},
                          postal_case{"1234567A", 0, 19}, postal_case{"12345678,A,B", 0, 15},
                          postal_case{"12345678,12A", 2, 21}, postal_case{"12345678,1-", 0, 15}}) {
        request(24786);
        give(param_p, {{c.p}});
        resolve_parameters();
        std::copy(c.data.begin(), c.data.end(), work_arena->job_data);
        job.job_length = static_cast<uint32_t>(c.data.size());
        EXPECT_EQ(check_data(), c.error) << c.data;
    }
}

TEST_F(dispatch_test, encoding_skips_empty_data_and_digit_pairs_are_bounded) {
    request(24672);
    resolve_parameters();
    job.job_length = 0;
    EXPECT_EQ(encode_current(), 0u);
    request(13000);
    resolve_parameters();
    job.job_length = 4000;
    std::fill_n(work_arena->job_data, 4000, '(');
    EXPECT_EQ(check_data(), 13u) << "8000 digits would not fit";
}

TEST(error_messages, texts_and_wrong_char_padding) {
    EXPECT_EQ(error_message(-4), "Target too long");
    EXPECT_EQ(error_message(23), "Target too long");
    EXPECT_EQ(error_message(8), "Internal error");
    EXPECT_EQ(error_message(1), "Internal error");
    EXPECT_EQ(error_message(40), "Not supported");
    // The first and the last of the list, and the codes beside them.
    EXPECT_EQ(error_message(-5), "Module too big");
    EXPECT_EQ(error_message(-6), "Internal error");
    EXPECT_EQ(error_message(45), "Output full");
    EXPECT_EQ(error_message(46), "Invalid par. X");
    EXPECT_EQ(error_message(47), "Invalid par. E");
    EXPECT_EQ(error_message(49), "Internal error");
    EXPECT_EQ(error_message(300), "Internal error") << "a code that fits no byte";
    record_wrong_char(123);
    EXPECT_EQ(error_message(15), "Wrong char: 123");
    record_wrong_char(7);
    EXPECT_EQ(error_message(15), "Wrong char:   7");
    record_wrong_char(45);
    EXPECT_EQ(error_message(15), "Wrong char:  45");
    record_wrong_char(0);
    EXPECT_EQ(error_message(15), "Wrong char:   0");
    record_wrong_char(200);
    EXPECT_EQ(error_message(15), "Wrong char: 200");
}

TEST_F(dispatch_test, report_writes_one_host_command) {
    request(24672);
    report_error(request_fixture::request(), 0);
    EXPECT_EQ(output_length(), 0u);
    report_error(request_fixture::request(), 14);
    EXPECT_EQ(std::string(output.begin, output.cursor),
              "^/^SCPL;SYN;UNIT P;MRP 0,-10;FONT 1,7;NOTE \"Data too short\",3.0;MRP 0,10;SYN;RPPL;EXIT;");
    output_rewind();
    request(24787);
    job.escape_barcode_mode = true;
    report_error(request_fixture::request(), 13);
    EXPECT_EQ(std::string(output.begin, output.cursor),
              "^/^SCPL;SYN;UNIT P;FONT 1,7;NOTE \"Data too long\",7.73;SYN;RPPL;EXIT;");
}

} // namespace
