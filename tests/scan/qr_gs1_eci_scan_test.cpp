// QR Code's GS1 and ECI, scanned by zxing-cpp: the symbology identifier,
// the element strings with GS at the separators, the text in the ECI's
// character set.
#include "matrix/qr_code.h"
#include "sim/scan/scan.h"
#include "tests/scan/qr_scan_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace bcfilt;

namespace {

using namespace qr_scan_test;

const char* const mode_names[] = {"automatic", "numeric", "alphanumeric", "byte", "Kanji"};

TEST(qr_gs1_scan, element_strings_with_gs_at_the_separators) {
    // (01) fixed length, (10) and (21) variable: FNC1 after (10)'s value.
    const bytes data = of("0109501101530003"
                          "10ABC123") +
                       bytes{fnc1} + of("2112345");
    const std::string text = "0109501101530003"
                             "10ABC123\x1D"
                             "2112345";
    for (const auto& [mode, dense] : {std::pair{0, false}, {0, true}, {2, false}, {3, false}}) {
        const std::string what = std::string(mode_names[mode]) + (dense ? ", dense" : "");
        const scanned s = encode_and_scan(data, with(mode, dense, true));
        ASSERT_TRUE(s.found) << what;
        EXPECT_EQ(s.symbol.symbology_identifier, "]Q3") << what;
        EXPECT_TRUE(s.symbol.gs1) << what;
        EXPECT_EQ(s.symbol.text, text) << what;
        EXPECT_EQ(s.symbol.gs1_hri, "(01)09501101530003(10)ABC123(21)12345") << what;
    }
    // Numeric mode takes the digits of a single fixed-length field.
    const scanned numeric = encode_and_scan(of("0109501101530003"), with(1, false, true));
    ASSERT_TRUE(numeric.found);
    EXPECT_EQ(numeric.symbol.symbology_identifier, "]Q3");
    EXPECT_EQ(numeric.symbol.gs1_hri, "(01)09501101530003");
    // Without GS1 the same bytes are data: 0x81 one of them.
    const scanned plain = encode_and_scan(data, with(0, true));
    ASSERT_TRUE(plain.found);
    EXPECT_EQ(plain.symbol.symbology_identifier, "]Q1");
    EXPECT_EQ(plain.symbol.bytes, data);
}

TEST(qr_gs1_scan, percent_and_fnc1_in_alphanumeric_segments) {
    // A '%' of the data ("%%"), FNC1 next to it and to another FNC1.
    const bytes data = of("01095011015300031010%ABC") + bytes{fnc1} + of("91%") + bytes{fnc1} +
                       bytes{fnc1} + of("92X%%Y") + bytes{fnc1} + of("%93Z");
    bytes read = data;
    for (uint8_t& b : read)
        if (b == fnc1) b = 0x1D;
    for (bool dense : {false, true})
        for (int32_t level = 0; level < 4; ++level) {
            const scanned s = encode_and_scan(data, with(0, dense, true, 0, level));
            ASSERT_TRUE(s.found) << level;
            EXPECT_EQ(s.symbol.bytes, read) << level << (dense ? ", dense" : "");
        }
    // Alphanumeric mode keeps its one segment: this zxing-cpp reads a "%%"
    // right only at the segment's end (it drops what follows).
    const scanned alpha =
        encode_and_scan(of("ABC") + bytes{fnc1} + of("10%"), with(2, false, true));
    ASSERT_TRUE(alpha.found);
    EXPECT_EQ(alpha.symbol.text, "ABC\x1D"
                                 "10%");
}

TEST(qr_eci_scan, utf8_and_latin1_text) {
    // "こ" (E3 81 93) over and over is all Shift JIS Kanji pairs, which no
    // automatic split takes under ECI 26 (this zxing-cpp would join a Kanji
    // segment's bytes to the UTF-8 ones; other readers take it as Shift JIS).
    const std::string german = "Gr\u00FC\u00DFe \u20AC 100",
                      japanese = "\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8 "
                                 "\u3053\u3053\u3053\u3053\u3053\u3053\u3053\u3053 2027";
    for (const auto& [mode, dense] : {std::pair{0, false}, {0, true}, {3, false}}) {
        const std::string what = std::string(mode_names[mode]) + (dense ? ", dense" : "");
        for (const std::string& text : {german, japanese}) {
            const scanned s = encode_and_scan(of(text), with(mode, dense, false, 26));
            ASSERT_TRUE(s.found) << what;
            EXPECT_EQ(s.symbol.text, text) << what;
            // This zxing-cpp decodes the ECI's character set itself and
            // reports no ECI in the identifier.
            EXPECT_EQ(s.symbol.symbology_identifier, "]Q1") << what;
        }
    }
    // ECI 3: Latin-1 bytes.
    const bytes latin1 = {'G',  'r', 0xFC, 0xDF, 'e', ' ', 0xE0, ' ',
                          0xE9, '1', '2',  '3',  '4', '5', '6',  '7'};
    const scanned s = encode_and_scan(latin1, with(0, true, false, 3));
    ASSERT_TRUE(s.found);
    EXPECT_EQ(s.symbol.text, "Gr\u00FC\u00DFe \u00E0 \u00E9"
                             "1234567");
    // ECI 7: ISO 8859-5, which no reader would guess: "Привет".
    const bytes cyrillic = {0xBF, 0xE0, 0xD8, 0xD2, 0xD5, 0xE2};
    const scanned c = encode_and_scan(cyrillic, with(0, true, false, 7));
    ASSERT_TRUE(c.found);
    EXPECT_EQ(c.symbol.text, "\u041F\u0440\u0438\u0432\u0435\u0442");
    EXPECT_EQ(c.symbol.bytes, cyrillic);
    const scanned guessed = encode_and_scan(cyrillic, with(0, true));
    ASSERT_TRUE(guessed.found);
    EXPECT_NE(guessed.symbol.text, c.symbol.text) << "without the ECI";
    // ECI 20 keeps Kanji segments: Shift JIS 漢字.
    const scanned sjis = encode_and_scan(bytes{0x8A, 0xBF, 0x8E, 0x9A, 0x8A, 0xBF, 0x8E, 0x9A},
                                         with(0, true, false, 20));
    ASSERT_TRUE(sjis.found);
    EXPECT_EQ(sjis.symbol.text, "\u6F22\u5B57\u6F22\u5B57");
}

TEST(qr_eci_scan, with_gs1) {
    const bytes data = of("0109501101530003"
                          "10ABC");
    const scanned s = encode_and_scan(data, with(0, true, true, 26));
    ASSERT_TRUE(s.found);
    EXPECT_TRUE(s.symbol.gs1);
    EXPECT_EQ(s.symbol.gs1_hri, "(01)09501101530003(10)ABC");
    EXPECT_EQ(s.symbol.symbology_identifier, "]Q3");
}

} // namespace
