// QR Code's GS1 (FNC1 in first position, 0x81 in the data as FNC1) and ECI:
// the headers' bits, where they stand, what each mode does with FNC1, and
// the options that ask for them.
#include "matrix/qr_code.h"
#include "matrix/qr_segments.h"
#include "tests/unit/qr_stream_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace bcfilt;

namespace {

using bytes = std::vector<uint8_t>;

qr_workspace workspace;
binary_field field;

constexpr uint8_t fnc1 = qr_fnc1_byte;

bytes of(const std::string& text) {
    return {text.begin(), text.end()};
}
bytes operator+(bytes a, const bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
bytes digits(size_t n) {
    bytes out;
    for (size_t i = 0; i < n; ++i)
        out.push_back(uint8_t('0' + (i * 7 + 3) % 10));
    return out;
}

qr_options mode_options(int32_t mode, bool gs1 = false, uint32_t eci = 0) {
    qr_options o;
    o.mode = mode, o.ec_level = 0, o.gs1 = gs1, o.eci = eci;
    return o;
}

// The stream of the symbol's data codewords, which must read back as the data.
test::read_stream stream_of(const bytes& data, const qr_options& o, uint32_t& version) {
    qr_symbol symbol;
    const test::read_stream r = test::read_symbol_stream(data, o, workspace, field, symbol);
    version = symbol.version;
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.bytes, test::as_read(data, o.gs1));
    return r;
}

std::string bits_of(uint32_t eci, bool gs1) {
    std::array<uint8_t, 8> out{};
    qr_bit_writer writer(out);
    qr_write_prefix(writer, eci, gs1);
    const uint32_t count = writer.bit_count();
    EXPECT_EQ(count, qr_prefix_bits(eci, gs1));
    writer.put(0, (8 - count % 8) % 8);
    std::string text;
    for (uint32_t i = 0; i < count; ++i)
        text += (out[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
    return text;
}

TEST(qr_headers, eci_designators_and_fnc1) {
    EXPECT_EQ(bits_of(0, false), "");
    EXPECT_EQ(bits_of(0, true), "0101");
    EXPECT_EQ(bits_of(3, false), "0111"
                                 "00000011");
    EXPECT_EQ(bits_of(26, true), "0111"
                                 "00011010"
                                 "0101")
        << "the ECI before FNC1";
    EXPECT_EQ(bits_of(127, false), "0111"
                                   "01111111");
    EXPECT_EQ(bits_of(128, false), "0111"
                                   "10"
                                   "00000010000000");
    EXPECT_EQ(bits_of(16383, false), "0111"
                                     "10"
                                     "11111111111111");
    EXPECT_EQ(bits_of(16384, false), "0111"
                                     "110"
                                     "000000100000000000000");
    EXPECT_EQ(bits_of(999999, false), "0111"
                                      "110"
                                      "011110100001000111111");
}

TEST(qr_headers, every_mode_writes_them_first) {
    const bytes gs1_data = of("0112345678901231") + of("10AB%C") + bytes{fnc1} + of("21x");
    uint32_t version = 0;
    for (int32_t mode : {0, 3}) {
        const auto r = stream_of(gs1_data, mode_options(mode, true, 26), version);
        EXPECT_TRUE(r.gs1) << mode;
        EXPECT_EQ(r.eci, 26u) << mode;
    }
    const auto alpha =
        stream_of(of("AB%C") + bytes{fnc1} + of("D"), mode_options(2, true), version);
    EXPECT_EQ(alpha.segments, "A7") << "one segment of the mode given: '%' twice";
    const auto numeric = stream_of(of("0123"), mode_options(1, true, 3), version);
    EXPECT_EQ(numeric.segments, "N4");
    EXPECT_TRUE(numeric.gs1);
    EXPECT_EQ(numeric.eci, 3u);
    // Kanji mode reads its pairs as ever, 0x81 0x40 one of them.
    const bytes pairs = {0x81, 0x40, 0x93, 0x5F};
    qr_symbol symbol;
    const auto kanji =
        test::read_symbol_stream(pairs, mode_options(4, true), workspace, field, symbol);
    EXPECT_EQ(kanji.segments, "K2");
    EXPECT_EQ(kanji.bytes, pairs);
}

TEST(qr_headers, they_count_in_the_version_choice) {
    // Version 1-L holds 19 data codewords: 41 digits (4 + 10 + 137 bits).
    uint32_t version = 0;
    stream_of(digits(41), mode_options(1), version);
    EXPECT_EQ(version, 1u);
    for (const qr_options& o : {mode_options(1, true), mode_options(1, false, 3)}) {
        stream_of(digits(41), o, version);
        EXPECT_EQ(version, 2u) << "4 or 12 bits more";
        stream_of(digits(40), o, version);
        EXPECT_EQ(version, o.eci != 0 ? 2u : 1u) << "40 digits take 134 bits";
    }
    // The automatic split: 17 bytes fill 1-L (12 + 136 bits); FNC1 still fits.
    stream_of(of("abcdefghijklmnopq"), mode_options(0, true), version);
    EXPECT_EQ(version, 1u);
    stream_of(of("abcdefghijklmnopq"), mode_options(0, false, 26), version);
    EXPECT_EQ(version, 2u);
}

// ---------------------------------------------------------------- GS1 in the modes

TEST(qr_gs1, numeric_refuses_fnc1_the_others_carry_it) {
    uint32_t count = 0;
    uint8_t wrong = 0;
    const bytes data = of("12") + bytes{fnc1} + of("3%");
    EXPECT_EQ(qr_check_data(data, qr_mode_numeric, count, wrong, {.gs1 = true}), error_wrong_char);
    EXPECT_EQ(wrong, fnc1);
    EXPECT_EQ(qr_check_data(data, qr_mode_alphanumeric, count, wrong, {.gs1 = true}), error_none);
    EXPECT_EQ(count, 6u) << "FNC1 one character, '%' two";
    EXPECT_EQ(qr_check_data(data, qr_mode_alphanumeric, count, wrong), error_wrong_char)
        << "without GS1 0x81 is no alphanumeric character";
    // FNC1 before FNC1 or '%' would read back as '%': one segment cannot hold it.
    for (const bytes& ambiguous : {bytes{'1', fnc1, fnc1}, bytes{fnc1, '%'}}) {
        wrong = 0;
        EXPECT_EQ(qr_check_data(ambiguous, qr_mode_alphanumeric, count, wrong, {.gs1 = true}),
                  error_wrong_char);
        EXPECT_EQ(wrong, fnc1);
    }
    EXPECT_EQ(qr_check_data(bytes{'%', fnc1}, qr_mode_alphanumeric, count, wrong, {.gs1 = true}),
              error_none)
        << "\"%%%\": a '%', then FNC1";
    EXPECT_EQ(qr_check_data(data, qr_mode_byte, count, wrong, {.gs1 = true}), error_none);
    EXPECT_EQ(count, 5u);
    qr_symbol symbol;
    EXPECT_EQ(encode_qr_symbol(data, mode_options(1, true), workspace, field, symbol),
              error_wrong_char);
    EXPECT_EQ(symbol.wrong_char, fnc1);
}

TEST(qr_gs1, automatic_split_takes_no_fnc1_as_kanji) {
    // 0x81 0x40 is a Kanji pair; as GS1 data it is FNC1 and '@'.
    std::array<uint16_t, 8> entries{};
    uint32_t count = 0;
    bytes data;
    for (int i = 0; i < 6; ++i)
        data = data + bytes{fnc1, 0x40};
    EXPECT_EQ(qr_split_automatic(data, 0, entries, count), 12u + 6 * 13);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(entries[0], qr_kanji_segment_flag | 6);
    EXPECT_EQ(qr_split_automatic(data, 0, entries, count, {.gs1 = true}), 12u + 12 * 8);
    EXPECT_EQ(entries[0], 12u);
    const bytes kanji = {0x93, 0x5F, 0x93, 0x5F, 0x93, 0x5F, 0x93, 0x5F, 0x93, 0x5F};
    EXPECT_EQ(qr_split_automatic(kanji, 0, entries, count, {.kanji = false}), 12u + 10 * 8)
        << "an ECI's data take no Kanji";
    uint32_t version = 0;
    EXPECT_EQ(stream_of(kanji, mode_options(0, false, 26), version).segments, "B10");
    EXPECT_EQ(stream_of(kanji, mode_options(0, false, 20), version).segments, "K5")
        << "the Shift JIS ECI keeps them";
}

// ---------------------------------------------------------------- options

TEST(qr_gs1_eci_options, resolve_passes_them_and_checks_the_eci) {
    qr_given_options given;
    given.gs1 = true, given.eci = 999999;
    qr_options o;
    ASSERT_EQ(resolve_qr_options(given, o), error_none);
    EXPECT_TRUE(o.gs1);
    EXPECT_EQ(o.eci, 999999u);
    given.eci = 1000000;
    EXPECT_EQ(resolve_qr_options(given, o), error_invalid_e);
    qr_symbol symbol;
    o.eci = 1000000;
    EXPECT_EQ(encode_qr_symbol(of("1"), o, workspace, field, symbol), error_invalid_e);
    EXPECT_TRUE(symbol.modules.empty());
}

} // namespace
