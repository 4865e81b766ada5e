// QR Code symbols from the encoder core, scanned by zxing-cpp and compared
// with libzint's symbols module for module.
#include "matrix/qr_code.h"
#include "sim/scan/scan.h"
#include "tests/scan/module_image.h"

#include <zint.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace bcfilt;

namespace {

using bytes = std::vector<uint8_t>;

qr_workspace workspace;
binary_field field;

bytes bytes_of(const std::string& text) {
    return {text.begin(), text.end()};
}

bytes operator+(bytes a, const bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

qr_options with(int32_t mode, int32_t level = 1, int32_t mask = -1, int32_t min = 1,
                int32_t max = 40) {
    qr_options o;
    o.mode = mode, o.ec_level = level, o.mask = mask, o.size_min = min, o.size_max = max;
    return o;
}

struct scanned {
    bool found = false;
    std::string text;
    bytes data;
};

scanned scan(const qr_symbol& symbol) {
    const auto image = bcfilt_sim::test::module_matrix_image(symbol.modules, int(symbol.side),
                                                             int(symbol.side), 3);
    const auto found = bcfilt_sim::scan_page(image, {.formats = {"QRCode"}});
    if (found.size() != 1) return {};
    return {true, found[0].text, found[0].bytes};
}

// Encodes, scans and compares the decoded bytes with the data; answers the version.
uint32_t expect_round_trip(const bytes& data, const qr_options& options, const std::string& what) {
    qr_symbol symbol;
    const error_code e = encode_qr_symbol(data, options, workspace, field, symbol);
    EXPECT_EQ(e, error_none) << what;
    if (e != error_none) return 0;
    const scanned s = scan(symbol);
    EXPECT_TRUE(s.found) << what << " (version " << symbol.version << ")";
    EXPECT_EQ(s.data, data) << what << " (version " << symbol.version << ")";
    return symbol.version;
}

// Data of `count` characters of a mode: digits, the 45 alphanumeric
// characters, all byte values, Kanji characters (Shift JIS pairs) from both
// ranges.
bytes characters(uint32_t mode, uint32_t count) {
    static const std::string alphanumeric = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    bytes out;
    for (uint32_t i = 0; i < count; ++i)
        switch (mode) {
        case qr_mode_numeric: out.push_back(uint8_t('0' + (i * 7) % 10)); break;
        case qr_mode_alphanumeric: out.push_back(uint8_t(alphanumeric[(i * 11) % 45])); break;
        case qr_mode_byte: out.push_back(uint8_t(i * 97 + 13)); break;
        default:
            // 0x889F..0x88FC (first Kanji level) and 0xE040..0xE07E.
            if (i % 2 == 0) {
                out.push_back(0x88);
                out.push_back(uint8_t(0x9F + (i / 2) % 0x5E));
            } else {
                out.push_back(0xE0);
                out.push_back(uint8_t(0x40 + (i / 2) % 0x3F));
            }
        }
    return out;
}

const char* const mode_names[] = {"automatic", "numeric", "alphanumeric", "byte", "Kanji"};

TEST(qr_scan, every_mode) {
    expect_round_trip(bytes_of("0123456789"), with(qr_mode_numeric), "numeric, 3 groups + 1");
    expect_round_trip(bytes_of("01234567890"), with(qr_mode_numeric), "numeric, 3 groups + 2");
    expect_round_trip(bytes_of("000"), with(qr_mode_numeric), "numeric zeros");
    expect_round_trip(bytes_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:"),
                      with(qr_mode_alphanumeric), "all 45 alphanumeric characters");
    expect_round_trip(bytes_of(":"), with(qr_mode_alphanumeric), "one alphanumeric character");
    expect_round_trip(bytes_of("https://example.com/?q=1"), with(qr_mode_byte), "byte");
    expect_round_trip(bytes_of("Mixed text: no Kanji at all"), with(qr_mode_automatic),
                      "automatic, bytes only");
}

TEST(qr_scan, bytes_0_to_255) {
    bytes all;
    for (int b = 0; b < 256; ++b)
        all.push_back(uint8_t(b));
    expect_round_trip(all, with(qr_mode_byte, 1), "byte mode");
    expect_round_trip(all, with(qr_mode_automatic, 1), "automatic mode");
}

TEST(qr_scan, shift_jis_kanji_reads_as_the_kanji) {
    // 点茗 (0x935F, 0xE4AA), the standard's example, and 漢字 (0x8ABF, 0x8E9A).
    const bytes data = {0x93, 0x5F, 0xE4, 0xAA, 0x8A, 0xBF, 0x8E, 0x9A};
    qr_symbol symbol;
    ASSERT_EQ(encode_qr_symbol(data, with(qr_mode_kanji), workspace, field, symbol), error_none);
    const scanned s = scan(symbol);
    ASSERT_TRUE(s.found);
    EXPECT_EQ(s.text, "\u70B9\u8317\u6F22\u5B57");
    EXPECT_EQ(s.data, data);
    // The edges of both ranges, and a second byte of 0xC0 and more.
    const bytes edges = {0x81, 0x40, 0x9F, 0xFC, 0xE0, 0x40, 0xEA, 0xA4, 0x88, 0xE0, 0x89, 0xFC};
    expect_round_trip(edges, with(qr_mode_kanji), "Kanji range edges");
}

TEST(qr_scan, automatic_mode_mixes_byte_and_kanji_segments) {
    const bytes kanji = characters(qr_mode_kanji, 20);
    const bytes data = bytes_of("Order 42: ") + kanji + bytes_of(" / ") +
                       bytes{kanji.begin(), kanji.begin() + 4} + bytes_of(" end");
    for (int32_t level = 0; level < 4; ++level)
        expect_round_trip(data, with(qr_mode_automatic, level), "automatic mixed");
    // Long enough for the count-field groups 1 and 2.
    bytes longer;
    for (int i = 0; i < 40; ++i)
        longer = longer + bytes_of("item ") + characters(qr_mode_kanji, 13);
    expect_round_trip(longer, with(qr_mode_automatic, 0), "automatic, group 1");
    expect_round_trip(longer, with(qr_mode_automatic, 0, -1, 27), "automatic, group 2");
}

// Each version filled to its capacity at level L (the modes in turn) scans;
// one character more takes the next version, or is refused after 40.
TEST(qr_scan, every_version_at_its_capacity) {
    for (uint32_t v = 1; v <= 40; ++v) {
        const uint32_t mode = 1 + v % 4;
        const uint32_t capacity = qr_capacity(v, 0, mode);
        const std::string what =
            std::string(mode_names[mode]) + " at 1-L capacity of version " + std::to_string(v);
        EXPECT_EQ(expect_round_trip(characters(mode, capacity), with(int32_t(mode), 0), what), v);
        qr_symbol symbol;
        const error_code e = encode_qr_symbol(characters(mode, capacity + 1),
                                              with(int32_t(mode), 0), workspace, field, symbol);
        if (v < 40) {
            EXPECT_EQ(e, error_none) << what;
            EXPECT_EQ(symbol.version, v + 1) << what;
        } else {
            EXPECT_EQ(e, error_target_too_long_matrix) << what;
        }
    }
}

TEST(qr_scan, first_version_of_each_group_at_every_level) {
    for (uint32_t v : {1u, 10u, 27u})
        for (int32_t level = 0; level < 4; ++level)
            for (uint32_t mode = 1; mode <= 4; ++mode) {
                const uint32_t capacity = qr_capacity(v, uint32_t(level), mode);
                const std::string what = std::string(mode_names[mode]) + " version " +
                                         std::to_string(v) + " level " + std::to_string(level);
                EXPECT_EQ(
                    expect_round_trip(characters(mode, capacity), with(int32_t(mode), level), what),
                    v);
                EXPECT_EQ(expect_round_trip(characters(mode, capacity + 1),
                                            with(int32_t(mode), level), what + " + 1"),
                          v + 1);
            }
}

uint32_t format_word(const qr_symbol& s) {
    const uint32_t n = s.side;
    uint32_t word = 0;
    for (uint32_t k = 0; k < 15; ++k) // the copy below the top-right finder, bit 0 at the right
        word |= uint32_t(k < 8 ? s.modules[8 * n + n - 1 - k] : s.modules[(n - 15 + k) * n + 8])
                << k;
    return word;
}

TEST(qr_scan, each_forced_mask) {
    for (int32_t mask = 0; mask < 8; ++mask) {
        qr_symbol symbol;
        const bytes data = bytes_of("MASK TEST " + std::to_string(mask));
        ASSERT_EQ(
            encode_qr_symbol(data, with(qr_mode_alphanumeric, 3, mask), workspace, field, symbol),
            error_none);
        // Format data bits: level H = 10, then the mask.
        EXPECT_EQ((format_word(symbol) ^ 0x5412) >> 10, 0x10u | uint32_t(mask));
        EXPECT_EQ(scan(symbol).data, data) << "mask " << mask;
    }
}

TEST(qr_scan, version_ranges) {
    EXPECT_EQ(expect_round_trip(bytes_of("small"), with(qr_mode_byte, 1, -1, 5, 5), "5..5"), 5u);
    EXPECT_EQ(expect_round_trip(bytes_of("small"), with(qr_mode_byte, 1, -1, 7, 9), "7..9"), 7u);
    EXPECT_EQ(
        expect_round_trip(characters(qr_mode_byte, 100), with(qr_mode_byte, 1, -1, 2, 9), "2..9"),
        6u);
    qr_symbol symbol;
    EXPECT_EQ(encode_qr_symbol(characters(qr_mode_byte, 200), with(qr_mode_byte, 1, -1, 2, 9),
                               workspace, field, symbol),
              error_wrong_data_size);
}

// With the same byte-mode data, version, level and mask, the symbol is
// libzint's, module for module, for every version and level.
TEST(qr_scan, matches_libzint_module_for_module) {
    for (uint32_t v = 1; v <= 40; ++v)
        for (uint32_t level = 0; level < 4; ++level) {
            const uint32_t mask = (v + level) % 8;
            std::string text;
            for (uint32_t i = 0; i < qr_capacity(v, level, qr_mode_byte); ++i)
                text += char('a' + (i * 7 + v) % 26); // lower case: byte mode for both
            qr_symbol symbol;
            ASSERT_EQ(encode_qr_symbol(bytes_of(text),
                                       with(qr_mode_byte, int32_t(level), int32_t(mask)), workspace,
                                       field, symbol),
                      error_none);
            ASSERT_EQ(symbol.version, v);
            zint_symbol* z = ZBarcode_Create();
            z->symbology = BARCODE_QRCODE;
            z->option_1 = int(level) + 1;
            z->option_2 = int(v);
            z->option_3 = int(mask + 1) << 8; // zint's mask selection
            const int rc = ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(text.data()),
                                           int(text.size()));
            ASSERT_LT(rc, ZINT_ERROR) << z->errtxt;
            ASSERT_EQ(uint32_t(z->width), symbol.side);
            uint32_t differing = 0;
            for (uint32_t r = 0; r < symbol.side; ++r)
                for (uint32_t c = 0; c < symbol.side; ++c)
                    differing += ((z->encoded_data[r][c >> 3] >> (c & 7)) & 1) !=
                                 symbol.modules[r * symbol.side + c];
            EXPECT_EQ(differing, 0u) << "version " << v << " level " << level;
            ZBarcode_Delete(z);
        }
}

} // namespace
