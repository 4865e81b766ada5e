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
        option_case{"pdf417_eci_above_its_range", "811800e24850T", "HELLO", "Invalid par. E"},
        // GS1 data checked (GS1-128 here; the element strings' rules are
        // the checker's own tests).
        option_case{"gs1_128_checked", "1x24720T",
                    "0109501101530003\x81"
                    "10ABC123",
                    ""},
        option_case{"gs1_128_check_digit", "1x24720T", "0109501101530004", "GS1 01: check digit"},
        option_case{"gs1_128_unknown_ai", "1x24720T", "2312345", "GS1 231: unknown AI"},
        option_case{"gs1_128_no_separator", "1x24720T",
                    "10ABC123"
                    "0109501101530003",
                    "GS1 10: separator"},
        option_case{"gs1_for_24710", "1x24710T", "0037612345000001234", "Invalid par. X"},
        option_case{"gs1_text_for_code128", "2x24700T", "0109501101530003", "Invalid par. X"},
        option_case{"gs1_data_matrix_length", "1x24820T", "01095011015300031", "GS1 1: unknown AI"},
        option_case{"qr_dense_with_a_mode", "3,3x3s24861T", "HELLO", "Invalid par. X"},
        option_case{"gs1_qr_check_digit", "1x24861T", "0109501101530004", "GS1 01: check digit"},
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

struct eci_case {
    const char* name;
    std::string selection; // between "ESC(s" and the data
    std::string data;
    std::string format;  // zxing-cpp's
    int eci;             // as read back
    std::string decoded; // UTF-8
};

void PrintTo(const eci_case& c, std::ostream* os) {
    *os << c.name;
}

class eci_test : public testing::TestWithParam<eci_case> {};

// The scanner reads the ECI and decodes the text in its character set,
// whatever the buffers the job came in.
TEST_P(eci_test, scans_in_its_character_set) {
    const eci_case& c = GetParam();
    const std::string job = esc + "E" + esc + "&a720h720V" + esc + "(s" + c.selection + c.data +
                            esc + "(s0p12h10v0s0b4099T";
    bcfilt_sim::buffer_split random;
    random.random_seed = 7;
    random.buffer_size = 5;
    for (const auto& split : {bcfilt_sim::buffer_split{}, random}) {
        const printed p = print(job, 300, false, split);
        ASSERT_EQ(p.verified.found.size(), 1u) << bcfilt_sim::verify_report(p.verified);
        const auto& symbol = p.verified.found[0];
        EXPECT_EQ(symbol.format, c.format);
        EXPECT_EQ(symbol.scanned.eci, c.eci);
        EXPECT_EQ(symbol.text, c.decoded);
    }
}

const std::string grusse_utf8 = "Gr\xc3\xbc\xc3\x9f"
                                "e \xe2\x82\xac";

INSTANTIATE_TEST_SUITE_P(
    options, eci_test,
    testing::Values(eci_case{"pdf417_utf8", "26e24850T", grusse_utf8, "PDF417", 26, grusse_utf8},
                    eci_case{"pdf417_latin1", "3e24850T",
                             "Gr\xfc\xdf"
                             "e",
                             "PDF417", 3,
                             "Gr\xc3\xbc\xc3\x9f"
                             "e"},
                    // Latin-2: the byte 0xB1 is a with ogonek there.
                    eci_case{"pdf417_latin2", "4e24850T", "\xb1", "PDF417", 4, "\xc4\x85"},
                    // The three forms of the ECI codewords: below 900, below 810900,
                    // above. zxing-cpp 1.4 reads the two larger forms without reporting
                    // them (the codewords are compared with libzint's in the scan tests).
                    eci_case{"pdf417_eci_899", "899e24850T", "ABC", "PDF417", 899, "ABC"},
                    eci_case{"pdf417_eci_900", "900e24850T", "ABC", "PDF417", -1, "ABC"},
                    eci_case{"pdf417_eci_810900", "810900e24850T", "ABC", "PDF417", -1, "ABC"}));

// The GS1-128 text with its AIs in brackets: written as the symbol's text,
// and the symbol the same as without the option.
TEST(extension_options, gs1_128_bracket_text) {
    const std::string data = "0109501101530003\x81"
                             "10ABC123";
    const auto stream = filter(esc + "(s4p2x24720T" + data + "\r");
    const std::string text(stream.begin(), stream.end());
    EXPECT_NE(text.find("(01)09501101530003(10)ABC123"), std::string::npos);
    const printed p =
        print(esc + "E" + esc + "&a720h720V" + esc + "(s4p2x24720T" + data + "\r", 300);
    ASSERT_EQ(p.verified.found.size(), 1u) << bcfilt_sim::verify_report(p.verified);
    EXPECT_EQ(p.verified.found[0].scanned.gs1_hri, "(01)09501101530003(10)ABC123");
}

struct gs1_symbol_case {
    const char* name;
    std::string selection;
    std::string format;
    std::string identifier; // the symbology identifier zxing-cpp reports
};

void PrintTo(const gs1_symbol_case& c, std::ostream* os) {
    *os << c.name;
}

class gs1_symbol_test : public testing::TestWithParam<gs1_symbol_case> {};

// GS1 element strings with a separator: read as GS1 (FNC1 first), the
// separator as GS, in every split of the job.
TEST_P(gs1_symbol_test, scans_as_gs1) {
    const gs1_symbol_case& c = GetParam();
    const std::string job = esc + "E" + esc + "&a720h720V" + esc + "(s" + c.selection +
                            "0109501101530003\x81"
                            "10ABC123\x81"
                            "2112345" +
                            esc + "(s0p12h10v0s0b4099T";
    bcfilt_sim::buffer_split one_byte;
    one_byte.buffer_size = 1;
    for (const auto& split : {bcfilt_sim::buffer_split{}, one_byte}) {
        const printed p = print(job, 300, false, split);
        ASSERT_EQ(p.verified.found.size(), 1u) << bcfilt_sim::verify_report(p.verified);
        const auto& symbol = p.verified.found[0];
        EXPECT_EQ(symbol.format, c.format);
        EXPECT_EQ(symbol.scanned.symbology_identifier, c.identifier);
        EXPECT_TRUE(symbol.scanned.gs1);
        EXPECT_EQ(symbol.text, "0109501101530003\x1d"
                               "10ABC123\x1d"
                               "2112345");
        EXPECT_EQ(symbol.scanned.gs1_hri, "(01)09501101530003(10)ABC123(21)12345");
        EXPECT_FALSE(symbol.gs1.has_value() && !symbol.gs1->ok())
            << "a valid combination of AIs: " << symbol.gs1->summary();
    }
}

INSTANTIATE_TEST_SUITE_P(
    options, gs1_symbol_test,
    testing::Values(gs1_symbol_case{"data_matrix", "1x24820T", "DataMatrix", "]d2"},
                    gs1_symbol_case{"data_matrix_dense", "1,3x24820T", "DataMatrix", "]d2"},
                    gs1_symbol_case{"qr", "1x24861T", "QRCode", "]Q3"},
                    gs1_symbol_case{"qr_dense", "1,3x24861T", "QRCode", "]Q3"}));

// The denser split: digits and capitals in their own segments make a
// smaller symbol than bytes alone.
TEST(extension_options, qr_dense_is_smaller) {
    const std::string data = "HTTPS://EXAMPLE.COM/PARTS/0123456789012345678901234567890";
    const auto width = [&](const std::string& options) {
        const printed p = print(esc + "E" + esc + "&a720h720V" + esc + "(s" + options + "24861T" +
                                    data + esc + "(s0p12h10v0s0b4099T",
                                300);
        EXPECT_EQ(p.verified.found.size(), 1u) << bcfilt_sim::verify_report(p.verified);
        if (p.verified.found.empty()) return 0.0;
        EXPECT_EQ(p.verified.found[0].text, data);
        return p.verified.found[0].right_inch - p.verified.found[0].left_inch;
    };
    EXPECT_LT(width("3x"), width(""));
}

// Lower-case text in Text encodation: a smaller Data Matrix than ASCII.
TEST(extension_options, data_matrix_dense_is_smaller) {
    const std::string data = "lower case text packs three letters in two codewords";
    const auto width = [&](const std::string& options) {
        const printed p = print(esc + "E" + esc + "&a720h720V" + esc + "(s" + options + "24820T" +
                                    data + esc + "(s0p12h10v0s0b4099T",
                                300);
        EXPECT_EQ(p.verified.found.size(), 1u) << bcfilt_sim::verify_report(p.verified);
        if (p.verified.found.empty()) return 0.0;
        EXPECT_EQ(p.verified.found[0].text, data);
        return p.verified.found[0].right_inch - p.verified.found[0].left_inch;
    };
    EXPECT_LT(width("3x"), width(""));
}

} // namespace
