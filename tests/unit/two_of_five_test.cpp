#include "linear_symbol_output.h"
#include "request_fixture.h"

#include "symbols/type_table.h"
#include "symbols/dispatch.h"

#include <algorithm>

using namespace bcfilt;
using namespace linear_output;

namespace {

const std::map<uint32_t, char> default_widths = {{6, 'n'}, {18, 'w'}};
const std::map<uint32_t, char> postal_widths = {{10, 'n'}, {30, 'w'}};

class two_of_five_test : public request_fixture {
  protected:
    // A request of `identifier` with `length` digits set up directly, past
    // the parser's length rules, to reach the buffer limits.
    uint32_t encode_digits(int32_t identifier, uint32_t length, int32_t p = 0) {
        output_rewind();
        job = {};
        job.type_identifier = identifier;
        job.requested_typeface = identifier;
        job.type_index = lookup_type(identifier);
        job.output_context = context_text;
        job.params[param_p].values[0] = p;
        job.params[param_p].count = 1;
        EXPECT_EQ(resolve_parameters(), 0u);
        for (uint32_t i = 0; i < length; ++i)
            work_arena->job_data[i] = uint8_t('0' + i % 10);
        job.job_length = length;
        return encode_current();
    }
};

// Start, the digit pairs, stop; the pairs as worked out by hand from the
// 2 of 5 digit patterns (bars from the first digit, spaces from the second).
TEST_F(two_of_five_test, itf_with_check_digit_worked_example) {
    // 1 2 3 4 5: a = 9, b = 6, check (10 - 33 mod 10) mod 10 = 7.
    const std::string pair_12 = "wnnwnnnnww", pair_34 = "wnwnnwnnnw", pair_57 = "wnnnwnnwnw";
    const std::string out = print("104p24641", "12345");
    EXPECT_EQ(classes(elements(out), default_widths), "nnnn" + pair_12 + pair_34 + pair_57 + "wnn");
    EXPECT_EQ(text_lines(out), std::vector<std::string>{"123457"}) << "P 104 shows the check digit";

    EXPECT_EQ(text_lines(print("4p24641", "12345")), std::vector<std::string>{"12345"});
    EXPECT_EQ(text_lines(print("24641", "12345")), std::vector<std::string>{})
        << "default P 1: no text";
    EXPECT_EQ(classes(elements(print("4p24640", "1234")), default_widths),
              "nnnn" + pair_12 + pair_34 + "wnn");
}

TEST_F(two_of_five_test, refusals_are_printed_in_place_of_the_symbol) {
    struct refusal {
        std::string fields, data, message;
    };
    // Counted data: spaces reach the data check, which removes them.
    const refusal cases[] = {
        {"24640", "123", "Number not even"},
        {"24641", "1234", "Number not odd"},
        {"24640", "12 3", "Number not even"},
        {"24642", "12345 6789012", "Data too short"}, // 13 bytes but 12 digits
        {"24643", "1234567890 ", "Data too short"},
        {"24650", "12a", "Wrong char:  97"},
    };
    for (const auto& c : cases) {
        const std::string out = print_counted(c.fields, c.data);
        EXPECT_EQ(note(out), c.message) << c.fields << " " << c.data;
        EXPECT_TRUE(elements(out).empty()) << "nothing drawn for " << c.data;
    }
}

TEST_F(two_of_five_test, postal_layouts_of_the_text) {
    // 12345678901: 4 x (1+3+5+7+9+1) + 9 x (2+4+6+8+0) = 284, check 6.
    std::string out = print("24643", "12345678901");
    EXPECT_EQ(text_lines(out), std::vector<std::string>{"12.345   678.901  6"});
    EXPECT_EQ(elements(out).size(), 4u + 12 * 5 + 3) << "11 digits and the check digit";
    EXPECT_EQ(classes(elements(out), postal_widths).find('?'), std::string::npos);

    // 1234567890123: 4 x 29 + 9 x 22 = 314, check 6. The second line
    // stands above the bars and ends with the first two digits.
    out = print("24642", "1234567890123");
    EXPECT_EQ(text_lines(out),
              (std::vector<std::string>{"12345.678.901.23  6", "Destination area: 12"}));
    const auto offsets = text_offsets(out);
    ASSERT_EQ(offsets.size(), 2u);
    EXPECT_GT(offsets[0], 0) << "first line below the bars (P 4)";
    request_type(24642);
    resolve_parameters();
    EXPECT_LT(offsets[1], -resolved.bar_height_dp) << "second line above the bars";

    EXPECT_TRUE(text_lines(print("1p24642", "1234567890123")).empty()) << "P 1: neither line";
    const auto lines = text_lines(print("24642", "1234567890123\r" + esc + "(s24643T12345678901"));
    ASSERT_EQ(lines.size(), 3u) << "the second line belongs to one symbol only";
    EXPECT_EQ(lines[2], "12.345   678.901  6");
}

TEST_F(two_of_five_test, industrial_bars_carry_the_digits) {
    // 1234: a = 1 + 3, b = 2 + 4, check (12 + 6) mod 10 = 8, not complemented.
    const std::string start = "wnwnnn", stop = "wnnnwn";
    const std::string digit_1 = "wnnnnnnnwn", digit_8 = "wnnnnnwnnn";
    std::string out = print("4p24651", "1234");
    const std::string with_check = classes(elements(out), default_widths);
    ASSERT_EQ(with_check.size(), start.size() + 5 * 10 + stop.size());
    EXPECT_EQ(with_check.substr(0, 16), start + digit_1);
    EXPECT_EQ(with_check.substr(6 + 40, 10), digit_8);
    EXPECT_EQ(with_check.substr(6 + 50), stop) << "ends with a narrow space after the last bar";
    EXPECT_EQ(text_lines(out), std::vector<std::string>{"1234"}) << "check digit not shown";

    out = print("24650", "1234");
    EXPECT_EQ(classes(elements(out), default_widths), with_check.substr(0, 46) + stop);
}

TEST_F(two_of_five_test, matrix_guards_are_one_and_a_half_wide_bars) {
    // Guard bar (3 x 18 + 1) / 2 = 27; 1234 with check 8.
    const std::map<uint32_t, char> names = {{6, 'n'}, {18, 'w'}, {27, 'g'}};
    const std::string start = "gnnnnn", stop = "gnnnn";
    std::string out = print("24661", "1234");
    const std::string digits_1_8 = "wnnnwn"
                                   "nwnnwn"
                                   "wwnnnn"
                                   "nnwnwn"
                                   "wnnwnn";
    EXPECT_EQ(classes(elements(out), names), start + digits_1_8 + stop) << "ends on its last bar";
    const std::string both = print("24661", "1234\r1234");
    const size_t second = both.find("SYM", both.find("SYM") + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(classes(elements(both.substr(second)), names), start + digits_1_8 + stop)
        << "the guard width is for the symbol only";

    out = print("6,19b24660", "1");
    // B 6,19: class 3 = 25 after resolution, the guard (57 + 1) / 2 = 29.
    EXPECT_EQ(elements(out).front(), 29u);
    request_type(24660);
    job.params[param_b] = {{6, 19}, {}, 2, 1};
    resolve_parameters();
    EXPECT_EQ(resolved.bar_widths[2].value, 25u);
}

TEST_F(two_of_five_test, itf_from_byte_pairs) {
    // "(" 40 and "2" 50 stand for 00 and 10. V 20 becomes 32 (x 96 / 60):
    // k = 12.8 rounded to 13, narrow 14, wide 40.
    const std::map<uint32_t, char> names = {{14, 'n'}, {40, 'w'}};
    const std::string pair_00 = "nnnnwwwwnn", pair_10 = "wnnnnwnwwn";
    std::string out = print("20v13001", "(2");
    EXPECT_EQ(classes(elements(out), names), "nnnn" + pair_00 + pair_10 + "wnn");
    EXPECT_EQ(text_lines(out), std::vector<std::string>{"0010"});

    out = print_counted("20v13000", "( #$2");
    EXPECT_EQ(classes(elements(out), names), "nnnn" + pair_00 + pair_10 + "wnn")
        << "' ', # and $ skipped";
    EXPECT_TRUE(text_lines(out).empty()) << "13000 prints no text";
    request_type(13000);
    resolve_parameters();
    EXPECT_EQ(resolved.bar_widths[0].value, 0u) << "the widths from V are for the symbol only";

    // V not given: the slot's 12 points, 19 after scaling, k = 8.
    out = print("13000", "\x8b");
    const std::string pair_99 = "nnwwnnwwnn";
    EXPECT_EQ(classes(elements(out), {{9, 'n'}, {25, 'w'}}), "nnnn" + pair_99 + "wnn")
        << "139 is 99";

    // The most the data check lets through: 3544 bytes, 7088 digits, written
    // over the bytes they stand for and no further.
    out = print_counted("13001", std::string(3544, '\x8b'));
    EXPECT_EQ(note(out), "");
    EXPECT_EQ(bcfilt::job.job_length, 0u) << "the collection is emptied after the symbol";
    EXPECT_EQ(std::count(work_arena->symbol_data, work_arena->symbol_data + 7088, '9'), 7088);
    EXPECT_EQ(work_arena->symbol_data[7088], 0);
}

// The check digit is the only growth of the data buffer; the postal texts
// have lines of their own. The byte after the buffer must stay untouched.
TEST_F(two_of_five_test, check_digit_stays_within_the_data_buffer) {
    uint8_t& after = work_arena->conversion_buffer[0];
    after = 0xA5;
    // The largest odd count: 0123456789... over 9999 digits, a = 20000 and
    // b = 24991, check (10 - 84991 mod 10) mod 10 = 9 in the last byte.
    EXPECT_EQ(encode_digits(24641, job_data_size - 1, 104), 0u);
    EXPECT_EQ(human_text.length, job_data_size) << "the text shows the check digit";
    EXPECT_EQ(work_arena->symbol_data[job_data_size - 1], '9');
    EXPECT_EQ(after, 0xA5);

    struct full_case {
        int32_t identifier;
        uint32_t error;
    };
    for (const auto& c : {full_case{24641, 16}, full_case{24651, 0}, full_case{24661, 0},
                          full_case{24642, 13}, full_case{24643, 13}}) {
        EXPECT_EQ(encode_digits(c.identifier, job_data_size), c.error) << c.identifier;
        EXPECT_EQ(job.job_length, job_data_size) << c.identifier;
        EXPECT_EQ(after, 0xA5) << c.identifier;
    }
}

} // namespace
