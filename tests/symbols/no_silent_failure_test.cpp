// Requests that cannot be printed as asked say so on the page; requests that
// can are printed as asked.
#include "symbol_fixture.h"

namespace {

using namespace symbol_test;

struct outcome_case {
    const char* name;
    std::string job;
    std::string decoded; // the symbol's text, or empty when a note is expected
    std::string note;    // the note's text, or empty
};

void PrintTo(const outcome_case& c, std::ostream* os) {
    *os << c.name;
}

class outcome_test : public testing::TestWithParam<outcome_case> {};

TEST_P(outcome_test, printed_or_refused_on_the_page) {
    const outcome_case& c = GetParam();
    const printed p = print(esc + "E" + esc + "&a720h720V" + c.job, 300);
    const auto& v = p.verified;
    if (!c.note.empty()) {
        ASSERT_EQ(v.notes.size(), 1u) << bcfilt_sim::verify_report(v);
        EXPECT_EQ(v.notes[0].text, c.note);
        EXPECT_TRUE(v.found.empty());
        return;
    }
    EXPECT_TRUE(v.notes.empty()) << v.notes.front().text;
    ASSERT_EQ(v.found.size(), 1u) << bcfilt_sim::verify_report(v);
    EXPECT_EQ(v.found[0].text, c.decoded);
}

INSTANTIATE_TEST_SUITE_P(
    symbols, outcome_test,
    testing::Values(
        // EAN/UPC with their own check digit: right ones print, wrong ones are refused.
        outcome_case{"ean13_right_check_digit", esc + "(s24630T4006381333931\r", "4006381333931",
                     ""},
        outcome_case{"ean13_wrong_check_digit", esc + "(s24630T4006381333932\r", "",
                     "Wrong check dig."},
        outcome_case{"ean8_wrong_check_digit", esc + "(s24620T96385075\r", "", "Wrong check dig."},
        outcome_case{"upca_with_check_digit", esc + "(s24600T036000291452\r", "036000291452", ""},
        outcome_case{"upca_wrong_check_digit", esc + "(s24600T036000291453\r", "",
                     "Wrong check dig."},
        outcome_case{"upca_add_on_with_check_digit", esc + "(s24601T03600029145212\r",
                     "036000291452 12", ""},
        // UPC-E in 8 digits: the check digit of the UPC-A number it stands for.
        outcome_case{"upce_8_right_check_digit", esc + "(s24611T01234565\r", "01234565", ""},
        outcome_case{"upce_8_wrong_check_digit", esc + "(s24611T01234564\r", "",
                     "Wrong check dig."},
        outcome_case{"upce_8_short_form_3", esc + "(s24611T01234531\r", "01234531", ""},
        // The escape sequence: the same refusal; '?' asks for the digit.
        outcome_case{"escape_ean13_right", esc + "iT5B4006381333931\\", "4006381333931", ""},
        outcome_case{"escape_ean13_wrong", esc + "iT5B4006381333932\\", "", "Wrong check dig."},
        outcome_case{"escape_ean13_computed", esc + "iT5B400638133393?\\", "4006381333931", ""},
        // Hex escapes in linear data: '#' then two hex digits is one byte.
        outcome_case{"hex_escape_code128", esc + "**35H" + esc + "(s24700TA#42C\r", "ABC", ""},
        outcome_case{"hex_escape_code39", esc + "**35H" + esc + "(s24672T#41#42\r", "AB", ""},
        outcome_case{"hex_escape_escape_request", esc + "**35H" + esc + "iT12B#41#42\\", "AB", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Lower-case Code 39 data is encoded upper case; the text shows it so.
TEST(code39_text, shows_what_is_encoded) {
    const printed p = print(esc + "E" + esc + "&a720h720V" + esc + "(s4p24672Tabc\r", 600);
    ASSERT_EQ(p.verified.found.size(), 1u);
    EXPECT_EQ(p.verified.found[0].text, "ABC");
    const std::string stream(p.stream.begin(), p.stream.end());
    EXPECT_NE(stream.find("TABC"), std::string::npos) << "the text line, after its font's T";
    EXPECT_EQ(stream.find("abc"), std::string::npos);
}

} // namespace
