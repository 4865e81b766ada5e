// MaxiCode symbols from the encoder core, drawn as true hexagons around the
// bullseye and proven by zxing-cpp (tests/render/maxicode_render_test.cpp
// prints the library's drawing). zxing-cpp 1.4 reads MaxiCode only from an
// image holding nothing else; scan_page() gives it the symbol's region alone.

#include "matrix/maxicode.h"
#include "sim/scan/scan.h"
#include "tests/scan/maxicode_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace bcfilt;

maxicode_workspace workspace;
binary_field field;

error_code encode(const std::string& data, bool from_host_language = false) {
    return encode_maxicode({reinterpret_cast<const uint8_t*>(data.data()), data.size()},
                           {.from_host_language = from_host_language}, workspace, field);
}

// zxing-cpp reports the bytes as Latin-1 turned into UTF-8.
std::string utf8_of_latin1(const std::string& latin1) {
    std::string out;
    for (const char c : latin1) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | byte >> 6);
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

std::vector<bcfilt_sim::found_symbol> scan(const bcfilt_sim::page_image& image) {
    return bcfilt_sim::scan_page(image, {.formats = {"MaxiCode"}});
}

struct scan_case {
    const char* name;
    std::string fields;
    std::string text; // what the decoder reads (Latin-1)
};

// zxing-cpp puts the primary message of modes 2 and 3 before the secondary
// one: postal code, country and service class, each followed by GS.
const std::string gs = "\x1D";
const std::string rs = "\x1E";

std::vector<scan_case> scan_cases() {
    const std::string latin_c = "\xC0\xC9\xD6\xDC\xAA\xB1\x80\x89";
    const std::string latin_d = "\xE0\xE9\xF6\xFC\xA1\xBF\x8A\x94";
    const std::string set_e = std::string("\x01\x02\x1B\x1F\x9F\xA0\xB6\x95", 8);
    return {
        {"mode 2, five-digit postal code", "1,1,2,12345,840,1,Hello World",
         "12345" + gs + "840" + gs + "001" + gs + "Hello World"},
        {"mode 2, nine digits", "1,1,2,123456789,840,001,ABC",
         "123456789" + gs + "840" + gs + "001" + gs + "ABC"},
        {"mode 2, leading zeros", "1,1,2,01234,056,999,x",
         "01234" + gs + "056" + gs + "999" + gs + "x"},
        // A message opening with the transport header "[)>" RS "01" GS and a
        // two-digit year gets the primary message after that header.
        {"mode 2, header", "1,1,2,12345,840,001,[)>" + rs + "01" + gs + "96TRACK",
         "[)>" + rs + "01" + gs + "96" + "12345" + gs + "840" + gs + "001" + gs + "TRACK"},
        {"mode 3", "1,1,3,B1050,056,999,abcdEFGH 123456789 xyz",
         "B1050 " + gs + "056" + gs + "999" + gs + "abcdEFGH 123456789 xyz"},
        {"mode 3, six characters", "1,1,3,V6E4K2,124,100,Vancouver",
         "V6E4K2" + gs + "124" + gs + "100" + gs + "Vancouver"},
        {"mode 4", "1,1,4,,,,HELLO", "HELLO"},
        {"mode 4, full", "1,1,4,,,," + std::string(93, 'Z'), std::string(93, 'Z')},
        {"mode 5", "1,1,5,,,,The quick brown fox jumps over the lazy dog",
         "The quick brown fox jumps over the lazy dog"},
        {"mode 6", "1,1,6,,,,READER SETUP 12", "READER SETUP 12"},
        {"commas in the message", "1,1,4,,,,a,b.c:d/e f", "a,b.c:d/e f"},
        {"nine-digit runs", "1,1,4,,,,123456789012345678901234567X98765432",
         "123456789012345678901234567X98765432"},
        {"digits in Set B", "1,1,4,,,,abc123456789def", "abc123456789def"},
        {"Set B latched and shifted", "1,1,4,,,,Ab aBcDeF gHIJK{|}~", "Ab aBcDeF gHIJK{|}~"},
        {"two and three shift A", "1,1,4,,,,abCDe fgHIJk", "abCDe fgHIJk"},
        {"Set C shift and lock",
         "1,1,4,,,,A\xC0"
         "B" +
             latin_c,
         "A\xC0"
         "B" +
             latin_c},
        {"Set D shift and lock",
         "1,1,4,,,,a\xE9"
         "b" +
             latin_d,
         "a\xE9"
         "b" +
             latin_d},
        {"Set E shift and lock",
         "1,1,5,,,,A\x01"
         "B" +
             set_e,
         "A\x01"
         "B" +
             set_e},
        {"locks between C, D and E", "1,1,4,,,," + latin_c + latin_d + set_e + "end",
         latin_c + latin_d + set_e + "end"},
        {"space and comma after a lock", "1,1,4,,,,\xC0\xC1\xC2\xC3 \xC4,x",
         "\xC0\xC1\xC2\xC3 \xC4,x"},
        {"FS GS RS in every set",
         "1,1,4,,,,A\x1C"
         "b\x1D\xC0\xC1\xC2\xC3\x1E",
         "A\x1C"
         "b\x1D\xC0\xC1\xC2\xC3\x1E"},
    };
}

class maxicode_scan : public ::testing::TestWithParam<scan_case> {};

TEST_P(maxicode_scan, decodes_to_the_fields) {
    const scan_case& c = GetParam();
    ASSERT_EQ(encode(c.fields), error_none);
    for (const int dpi : {600, 300}) {
        const auto found = scan(bcfilt_sim::test::maxicode_grid_image(workspace.modules, dpi));
        ASSERT_EQ(found.size(), 1u) << c.name << " at " << dpi;
        EXPECT_EQ(found[0].format, "MaxiCode");
        EXPECT_EQ(found[0].text, utf8_of_latin1(c.text)) << c.name << " at " << dpi;
        EXPECT_EQ(found[0].sequence_size, -1);
    }
}

INSTANTIATE_TEST_SUITE_P(cases, maxicode_scan, ::testing::ValuesIn(scan_cases()));

TEST(maxicode_scan_structured_append, position_and_count_reach_the_decoder) {
    for (const auto& [fields, index, size] :
         {std::tuple{"1,2,4,,,,FIRST", 0, 2}, std::tuple{"2,2,4,,,,SECOND", 1, 2},
          std::tuple{"5,8,5,,,,FIFTH", 4, 8}, std::tuple{"8,8,2,12345,840,001,LAST", 7, 8}}) {
        ASSERT_EQ(encode(fields), error_none) << fields;
        const auto found = scan(bcfilt_sim::test::maxicode_grid_image(workspace.modules));
        ASSERT_EQ(found.size(), 1u) << fields;
        EXPECT_EQ(found[0].sequence_index, index) << fields;
        EXPECT_EQ(found[0].sequence_size, size) << fields;
    }
    // From the host language, position and count 0 make one symbol.
    ASSERT_EQ(encode("0,0,4,,,,ONE", true), error_none);
    const auto found = scan(bcfilt_sim::test::maxicode_grid_image(workspace.modules));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, "ONE");
    EXPECT_EQ(found[0].sequence_size, -1);
}

// zxing-cpp 1.4 reads value 0 of Set A as LF; ISO/IEC 16023 has CR there.
// In Set E, CR is 13 and reads as CR.
TEST(maxicode_scan_carriage_return, reads_as_the_decoder_maps_it) {
    ASSERT_EQ(encode("1,1,4,,,,A\rB"), error_none);
    auto found = scan(bcfilt_sim::test::maxicode_grid_image(workspace.modules));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, "A\nB");
    ASSERT_EQ(encode("1,1,4,,,,\x01\x02\x03\r\x04"), error_none);
    found = scan(bcfilt_sim::test::maxicode_grid_image(workspace.modules));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, "\x01\x02\x03\r\x04");
}

} // namespace
