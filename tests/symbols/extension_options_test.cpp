// The options beyond the classic font parameters (`x` option codes, `e` an
// ECI number): refused on the page where they do not apply, and without
// them (or with 0) every symbol is the one it always was.
#include "symbol_fixture.h"

namespace {

using namespace symbol_test;

struct option_case {
    const char* name;
    std::string selection; // between "ESC(s" and the data
    std::string data;
    std::string note; // expected note, or empty for a symbol
};

void PrintTo(const option_case& c, std::ostream* os) {
    *os << c.name;
}

class option_refusal_test : public testing::TestWithParam<option_case> {};

TEST_P(option_refusal_test, refused_with_a_note_or_printed) {
    const option_case& c = GetParam();
    const std::string job = esc + "E" + esc + "&a720h720V" + esc + "(s" + c.selection + c.data +
                            esc + "(s0p12h10v0s0b4099T";
    const printed p = print(job, 300);
    const auto& v = p.verified;
    if (!c.note.empty()) {
        ASSERT_EQ(v.notes.size(), 1u) << bcfilt_sim::verify_report(v);
        EXPECT_EQ(v.notes[0].text, c.note);
        EXPECT_TRUE(v.found.empty());
    } else {
        EXPECT_TRUE(v.notes.empty()) << v.notes.front().text;
        EXPECT_EQ(v.found.size(), 1u) << bcfilt_sim::verify_report(v);
    }
}

INSTANTIATE_TEST_SUITE_P(
    options, option_refusal_test,
    testing::Values(
        option_case{"unknown_code", "9x24820T", "HELLO", "Invalid par. X"},
        option_case{"code_with_decimals", "1.5x24820T", "HELLO", "Invalid par. X"},
        option_case{"negative_code", "-1x24820T", "HELLO", "Invalid par. X"},
        option_case{"one_unknown_in_a_list", "0,7x24820T", "HELLO", "Invalid par. X"},
        option_case{"gs1_for_code39", "1x24672T", "HELLO", "Invalid par. X"},
        option_case{"latin1_for_code39", "4x24672T", "HELLO", "Invalid par. X"},
        option_case{"dense_for_pdf417", "3x24850T", "HELLO", "Invalid par. X"},
        option_case{"eci_for_code39", "26e24672T", "HELLO", "Invalid par. E"},
        option_case{"eci_too_large", "1000000e24820T", "HELLO", "Invalid par. E"},
        option_case{"eci_with_decimals", "26.5e24820T", "HELLO", "Invalid par. E"},
        option_case{"eci_for_maxicode", "26e24800T", "HELLO", "Invalid par. E"},
        // 0 asks for nothing, as for every letter.
        option_case{"zero_option", "0x24672T", "HELLO", ""},
        option_case{"zero_eci", "0e24672T", "HELLO", ""},
        // A later list replaces an earlier one.
        option_case{"last_list_counts", "9x0x24672T", "HELLO", ""}));

// With nothing asked, the symbol's bytes are those of the selection without
// the letters, for every front of the reading (whole and byte by byte).
TEST(extension_options, zero_options_change_no_byte) {
    const std::string plain = esc + "(s24820THELLO" + esc + "(s0p12h10v0s0b4099T";
    const std::string zeros = esc + "(s0x0e24820THELLO" + esc + "(s0p12h10v0s0b4099T";
    const auto expected = filter(plain);
    bcfilt_sim::buffer_split one_byte;
    one_byte.buffer_size = 1;
    EXPECT_EQ(filter(zeros), expected);
    EXPECT_EQ(filter(zeros, one_byte), expected);
}

} // namespace
