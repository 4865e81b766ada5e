// QR Code's dense automatic mode, scanned by zxing-cpp on both sides of the
// count-width changes, and compared with libzint's symbols module for
// module where both write the same segments.
#include "matrix/qr_code.h"
#include "sim/scan/scan.h"
#include "tests/scan/qr_scan_fixture.h"
#include "tests/unit/qr_stream_reader.h"

#include <zint.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace bcfilt;

namespace {

using namespace qr_scan_test;

struct zint_case {
    const char* what;
    bytes data;        // ours: FNC1 as 0x81
    std::string input; // libzint's: GS1 with bracketed AIs
    bool gs1;
    uint32_t eci;
    int32_t level;
    const char* segments; // ours, read back from the data codewords
};

// Symbols on both sides of 9/10 and 26/27, where the count fields widen
// and the split changes with them, scan at every level.
TEST(qr_dense_scan, both_sides_of_the_count_width_changes) {
    const bytes piece = of("AB1234567890123CDx") + bytes{0x93, 0x5F, 0xE4, 0xAA};
    for (int32_t level = 0; level < 4; ++level) {
        std::vector<uint32_t> seen;
        bytes data;
        for (int n = 0; n < 90; ++n) {
            data = data + piece;
            qr_symbol symbol;
            if (encode_qr_symbol(data, with(0, true, false, 0, level), workspace, field, symbol) !=
                error_none)
                break;
            const uint32_t v = symbol.version;
            if ((v != 9 && v != 10 && v != 26 && v != 27) ||
                std::find(seen.begin(), seen.end(), v) != seen.end())
                continue;
            seen.push_back(v);
            const scanned s = encode_and_scan(data, with(0, true, false, 0, level));
            ASSERT_TRUE(s.found) << "version " << v << ", level " << level;
            EXPECT_EQ(s.symbol.bytes, data) << "version " << v << ", level " << level;
        }
        EXPECT_GE(seen.size(), 3u) << "level " << level;
    }
}

// The same segments give the same symbol: our version and mask forced on
// libzint, whose automatic mode finds the same split here.
TEST(qr_dense_scan, matches_libzint_module_for_module) {
    const bytes kanji = {0x8A, 0xBF, 0x8E, 0x9A, 0x93, 0x5F, 0xE4, 0xAA};
    bytes sjis = of("abc");
    for (int i = 0; i < 3; ++i)
        sjis = sjis + kanji;
    sjis = sjis + of("xyz");
    const std::vector<zint_case> cases = {
        {"digits, capitals", of("12345678901234567890ABCDEFGHIJKLMNOP"), "", false, 0, 0,
         "N20 A16"},
        {"upper-case URL", of("HTTPS://EXAMPLE.COM/ITEM/1234567890123"), "", false, 0, 1,
         "A25 N13"},
        {"digits among lower case", of("invoice 20270001234567 total"), "", false, 0, 2,
         "B8 N14 B6"},
        {"Kanji among bytes", sjis, "", false, 0, 3, "B3 K12 B3"},
        {"GS1",
         of("0109501101530003"
            "10ABC123") +
             bytes{fnc1} + of("2112345"),
         "[01]09501101530003[10]ABC123[21]12345", true, 0, 1, "N18 A7 N7"},
        {"ECI 26", of("Gr\u00FC\u00DFe \u20AC 12345678901234"), "", false, 26, 1, "B12 N14"},
    };
    for (const auto& c : cases) {
        for (int32_t mask = 0; mask < 8; mask += 3) {
            qr_options o = with(0, true, c.gs1, c.eci, c.level);
            o.mask = mask;
            qr_symbol symbol;
            ASSERT_EQ(encode_qr_symbol(c.data, o, workspace, field, symbol), error_none) << c.what;
            const uint32_t codewords = qr_data_codewords(symbol.version, uint32_t(c.level));
            const auto stream =
                test::read_qr_stream(std::span(workspace.data_codewords).first(codewords),
                                     codewords * 8, qr_count_group(symbol.version));
            EXPECT_EQ(stream.segments, c.segments) << c.what;
            zint_symbol* z = ZBarcode_Create();
            z->symbology = BARCODE_QRCODE;
            z->input_mode = c.gs1 ? GS1_MODE : DATA_MODE;
            z->option_1 = c.level + 1;
            z->option_2 = int(symbol.version);
            z->option_3 = ZINT_FULL_MULTIBYTE | (mask + 1) << 8;
            z->eci = int(c.eci);
            const std::string input = c.gs1 ? c.input : std::string(c.data.begin(), c.data.end());
            const int rc = ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(input.data()),
                                           int(input.size()));
            ASSERT_LT(rc, ZINT_ERROR) << c.what << ": " << z->errtxt;
            ASSERT_EQ(uint32_t(z->width), symbol.side) << c.what;
            uint32_t differing = 0;
            for (uint32_t r = 0; r < symbol.side; ++r)
                for (uint32_t col = 0; col < symbol.side; ++col)
                    differing += ((z->encoded_data[r][col >> 3] >> (col & 7)) & 1) !=
                                 symbol.modules[r * symbol.side + col];
            EXPECT_EQ(differing, 0u)
                << c.what << ", version " << symbol.version << ", mask " << mask;
            ZBarcode_Delete(z);
        }
    }
}

} // namespace
