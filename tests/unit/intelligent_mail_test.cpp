#include "postal_letters.h"

#include "postal/intelligent_mail.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace bcfilt;
using namespace postal_test;

namespace {

constexpr const char* example_tracking = "01234567094987654321";

std::string encode(const std::string& digits) {
    std::array<bar_state, imail_bar_count> bars{};
    const postal_status status = imail_encode(bytes(digits), bars);
    EXPECT_EQ(status.error, error_none) << digits;
    return letters(bars);
}

// USPS-B-3200, appendix: the tracking code 01234567094987654321 with each
// form of routing code, and the published bar strings.
struct published_example {
    const char* routing;
    const char* bars;
};
constexpr std::array<published_example, 4> published = {{
    {"", "ATTFATTDTTADTAATTDTDTATTDAFDDFADFDFTFFFFFTATFAAAATDFFTDAADFTFDTDT"},
    {"01234", "DTTAFADDTTFTDTFTFDTDDADADAFADFATDDFTAAAFDTTADFAAATDFDTDFADDDTDFFT"},
    {"012345678", "ADFTTAFDTTTTFATTADTAAATFTFTATDAAAFDDADATATDTDTTDFDTDATADADTDFFTFA"},
    {"01234567891", "AADTFFDFTDADTAADAATFDTDDAAADDTDTTDAFADADDDTFFFDDTTTADFAAADFTDAADA"},
}};

TEST(intelligent_mail, published_examples_bar_for_bar) {
    for (const published_example& e : published)
        EXPECT_EQ(encode(std::string(example_tracking) + e.routing), e.bars)
            << "routing \"" << e.routing << "\"";
}

TEST(intelligent_mail, worked_example_steps) {
    imail_values v;
    ASSERT_EQ(imail_compute(bytes(example_tracking), v).error, error_none);
    EXPECT_EQ(v.binary, (std::array<uint8_t, 13>{0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x22, 0x10,
                                                 0x3B, 0x5C, 0x20, 0x04, 0xB1}));
    EXPECT_EQ(v.frame_check, 0x051);
    EXPECT_EQ(v.codewords, (std::array<uint16_t, 10>{0, 0, 0, 0, 559, 202, 508, 451, 124, 34}));
    EXPECT_EQ(v.characters, (std::array<uint16_t, 10>{0x1FE0, 0x001F, 0x001F, 0x001F, 0x0ADB,
                                                      0x01A3, 0x1BC3, 0x1838, 0x012B, 0x0076}));

    // With the 11-digit routing code: the binary value and a frame check
    // sequence whose bit 10 moves codeword A up by 659.
    ASSERT_EQ(imail_compute(bytes(std::string(example_tracking) + "01234567891"), v).error,
              error_none);
    EXPECT_EQ(v.binary, (std::array<uint8_t, 13>{0x01, 0x69, 0x07, 0xB2, 0xA2, 0x4A, 0xBC, 0x16,
                                                 0xA2, 0xE5, 0xC0, 0x04, 0xB1}));
    EXPECT_EQ(v.frame_check, 0x751);
    EXPECT_GE(v.codewords[0], 659);
}

TEST(intelligent_mail, largest_data_fits_the_13_bytes) {
    // Second digit at most 4, everything else 9: the largest value any data
    // gives still has the top two bits clear, and leaves 658 for codeword A.
    imail_values v;
    ASSERT_EQ(imail_compute(bytes("9499999999999999999999999999999"), v).error, error_none);
    EXPECT_EQ(v.binary, (std::array<uint8_t, 13>{0x3F, 0xBD, 0x72, 0x3A, 0xB5, 0xD7, 0xEF, 0x61,
                                                 0x33, 0x66, 0x87, 0xFF, 0xFF}));
    EXPECT_EQ(v.codewords[0] - ((v.frame_check & 0x400) ? 659 : 0), 658);
    for (const uint16_t c : v.codewords)
        EXPECT_LT(c, 1365);
    for (const uint16_t c : v.characters)
        EXPECT_LT(c, 1u << 13);
}

TEST(intelligent_mail, each_routing_length_its_own_range) {
    // Routing "00000" (5 digits) is not routing "" nor "000000000": the added
    // 1, 100001 and 1000100001 keep them apart.
    const std::string t = example_tracking;
    const std::array<std::string, 4> codes = {encode(t), encode(t + "00000"),
                                              encode(t + "000000000"), encode(t + "00000000000")};
    for (size_t i = 0; i < codes.size(); ++i)
        for (size_t j = i + 1; j < codes.size(); ++j)
            EXPECT_NE(codes[i], codes[j]);
}

TEST(intelligent_mail, refusals) {
    struct refusal {
        std::string data;
        error_code error;
        uint8_t byte;
    };
    const std::string t = example_tracking;
    const refusal cases[] = {
        {"", error_wrong_routing_code, 0},
        {"0", error_wrong_routing_code, 0}, // too short to hold the identifier's second digit
        {t.substr(0, 19), error_wrong_routing_code, 0},
        {t + "0", error_wrong_routing_code, 0},
        {t + "0123", error_wrong_routing_code, 0},
        {t + "012345", error_wrong_routing_code, 0},
        {t + "01234567", error_wrong_routing_code, 0},
        {t + "0123456789", error_wrong_routing_code, 0},
        {t + "012345678912", error_wrong_routing_code, 0},
        {"05234567094987654321", error_wrong_ident, '5'},
        {"09234567094987654321", error_wrong_ident, '9'},
        {"05234567094987654321012345", error_wrong_ident, '5'}, // identifier before length
        {"0123456709498765432 ", error_wrong_char, ' '},
        {"A", error_wrong_char, 'A'},
        {t + "0123-", error_wrong_char, '-'},
        {std::string("0123456709498765432\0", 20), error_wrong_char, 0},
        {"0123456709498765432\xff", error_wrong_char, 0xFF},
    };
    for (const refusal& r : cases) {
        std::array<bar_state, imail_bar_count> bars{};
        const postal_status s = imail_encode(bytes(r.data), bars);
        EXPECT_EQ(s.error, r.error) << '"' << r.data << '"';
        EXPECT_EQ(s.byte, r.byte) << '"' << r.data << '"';
    }
}

TEST(intelligent_mail, human_readable_groups) {
    const std::string t = example_tracking;
    const struct {
        std::string data;
        std::string text;
    } cases[] = {
        {t, "01 234 567094 987654321"},
        {t + "01234", "01 234 567094 987654321 01234"},
        {t + "012345678", "01 234 567094 987654321 01234 5678"},
        {t + "01234567891", "01 234 567094 987654321 01234 5678 91"},
        // A mailer identifier starting with 9 has 9 digits, the serial 6.
        {"00040912345678901234", "00 040 912345678 901234"},
        {"0004091234567890123412345678901", "00 040 912345678 901234 12345 6789 01"},
        {"", ""},
        {t + "0", ""},
        {t.substr(0, 19), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(imail_human_text(bytes(c.data)).view(), c.text) << c.data;
    EXPECT_EQ(imail_human_text(bytes(t + "01234567891")).length, imail_text::capacity);
}

} // namespace
