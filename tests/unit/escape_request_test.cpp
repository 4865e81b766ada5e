#include "parser_fixture.h"

using namespace bcfilt;

namespace {

class escape_request_test : public parser_fixture {
  protected:
    static bool has(const std::string& out, const std::string& text) {
        return out.find(text) != std::string::npos;
    }
};

TEST_F(escape_request_test, code_39_with_the_defaults) {
    const std::string out = feed(esc + "iT0BABC\\" + "x");
    EXPECT_TRUE(has(out, "SYM 24670;"));
    EXPECT_TRUE(has(out, esc + "&a+720H")) << "one inch of default extra offset";
    EXPECT_TRUE(has(out, esc + "*c9a340v0P")) << "12 mm is 34 points; narrow 8 + 1";
    EXPECT_TRUE(has(out, esc + "*c25a340v0P")) << "wide 24 + 1";
    EXPECT_FALSE(has(out, "&a-")) << "placed by its offsets, not raised to the bars";
    EXPECT_EQ(out.back(), 'x');
    EXPECT_FALSE(has(out, "ABC")) << "no text without R";
    EXPECT_FALSE(collecting_barcode_data());
    EXPECT_TRUE(has(feed(esc + "(s24672TA\r"), "&a-290V"))
        << "a font's symbol after it is raised to its bars";
}

TEST_F(escape_request_test, offsets_units_widths_and_text) {
    // Millimetres: X 10, Y 5, O 0, 20 mm high, 200 % wide, text on.
    const std::string out = feed(esc + "iU0X10Y5O0D20M200R1T0B*AB*\\");
    EXPECT_TRUE(has(out, esc + "&a+283H")) << "10 mm in decipoints";
    EXPECT_TRUE(has(out, esc + "&a+141V"));
    EXPECT_TRUE(has(out, esc + "*c17a560v0P")) << "narrow 16 + 1, 56 points high";
    EXPECT_TRUE(has(out, esc + "*c49a560v0P")) << "wide 48 + 1";
    EXPECT_TRUE(has(out, "*AB*")) << "code 0 text framed in stars";
    // Width style 1 and 3 change the wide bars; another value counts as 0.
    EXPECT_TRUE(has(feed(esc + "iS1BA\\"), esc + "*c17a340v0P"));
    EXPECT_TRUE(has(feed(esc + "iS3BA\\"), esc + "*c21a340v0P"));
    EXPECT_TRUE(has(feed(esc + "iS2BA\\"), esc + "*c25a340v0P"));
}

TEST_F(escape_request_test, refused_sequences_reach_the_host_as_received) {
    const std::string refused[] = {
        esc + "iT5B4006381333\\",   // 10 characters: error 43
        esc + "iT5B40063813\\",     // 8 counted... 9..11 are refused; here 8 is fine (see below)
        esc + "iM32677BX\\",        // magnification too large
        esc + "iT2BX\\",            // unknown code
        esc + "iT3BX\\",            // known but not printable
        esc + "iX5001BX\\",         // offset too large
        esc + "iD1001BX\\",         // height too large
        esc + "iO32768BX\\",        // extra offset too large
        esc + "iT5B12345678901234\\", // too long
        esc + "iT5B1234567\\",      // too short
        esc + "iT0E",               // E ends it at once
        esc + "iT0Q",               // an unknown letter
        esc + "iT999999999",        // a number that overflows
    };
    for (size_t i = 0; i < std::size(refused); ++i) {
        if (i == 1) continue;
        restart();
        EXPECT_EQ(feed(refused[i] + "z"), refused[i] + "z") << refused[i].substr(1);
    }
    restart();
    // A bad byte in the parameters: the part before it goes on, the byte is read afresh.
    EXPECT_EQ(feed(esc + "iT0;" + esc + "&u600D"), esc + "iT0;" + esc + "&u600D");
    EXPECT_EQ(stream.pcl_unit, 600u);
}

TEST_F(escape_request_test, skipped_data_vanishes_and_overlong_data_goes_to_the_host) {
    EXPECT_EQ(feed(esc + "iLBsecret\\\\still\\x"), "x") << "a doubled backslash does not end it";
    const std::string hundred(100, 'A');
    EXPECT_EQ(feed(esc + "iT0B" + hundred + "\\y"), esc + "iT0B" + hundred + "\\y");
    EXPECT_EQ(feed(esc + "iLB" + hundred + "\\y"), esc + "iLB" + hundred + "\\y");
    EXPECT_EQ(feed(esc + "iT0B" + std::string(99, 'A') + "\\").find("SYM ") != std::string::npos, true);
    EXPECT_EQ(feed(esc + "iT0B?\\z"), "z") << "nothing left after the '?'";
    EXPECT_EQ(feed(esc + "iT0B**\\w"), "w") << "nothing left after the stars";
}

TEST_F(escape_request_test, split_anywhere) {
    const std::string request = esc + "iU2X50T0R1BCODE\\" + "after";
    const std::string whole = feed(request);
    for (size_t size = 1; size < 8; ++size) {
        restart();
        EXPECT_EQ(feed_split(request, size), whole) << size;
    }
}

} // namespace
