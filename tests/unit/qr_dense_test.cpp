// QR Code's dense automatic mode (numeric, alphanumeric, byte and Kanji
// segments of the shortest stream): the split's segments and bits, its
// optimum against a split found another way, the version it chooses, with
// GS1 and ECI too.
#include "matrix/qr_code.h"
#include "matrix/qr_mixed.h"
#include "matrix/qr_segments.h"
#include "tests/unit/qr_stream_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

using namespace bcfilt;

namespace {

using bytes = std::vector<uint8_t>;

qr_workspace workspace;
binary_field field;
std::array<uint8_t, qr_mixed_scratch_bytes> scratch;

constexpr uint8_t fnc1 = qr_fnc1_byte;
const bytes kanji_ten = {0x93, 0x5F}; // a Shift JIS Kanji

bytes of(const std::string& text) {
    return {text.begin(), text.end()};
}
bytes operator+(bytes a, const bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
bytes times(size_t n, const bytes& piece) {
    bytes out;
    for (size_t i = 0; i < n; ++i)
        out = out + piece;
    return out;
}
bytes digits(size_t n) {
    bytes out;
    for (size_t i = 0; i < n; ++i)
        out.push_back(uint8_t('0' + (i * 7 + 3) % 10));
    return out;
}

struct split_result {
    uint32_t bits = 0;
    std::string segments; // as the stream reads back
    bool reads_back = false;
};

// Splits, writes the segments and reads them back.
split_result split(const bytes& data, uint32_t group, qr_data_form form = {}) {
    split_result r;
    r.bits = qr_split_mixed(data, group, form, scratch);
    bytes stream(data.size() * 4 + 64);
    qr_bit_writer writer(stream);
    qr_write_prefix(writer, 0, form.gs1); // for the reader to know GS1
    qr_write_mixed(writer, data, group, form.gs1, std::span(scratch).first(data.size()));
    const uint32_t written = writer.bit_count();
    writer.put(0, (8 - written % 8) % 8);
    const test::read_stream read = test::read_qr_stream(stream, written, group);
    r.segments = read.segments;
    r.reads_back = read.ok && written == r.bits + qr_prefix_bits(0, form.gs1) &&
                   read.bytes == test::as_read(data, form.gs1);
    return r;
}

struct split_case {
    const char* what;
    bytes data;
    uint32_t group;
    bool gs1;
    const char* segments;
    uint32_t bits;
};

// Bits by hand: a header is 4 bits and the count (numeric 10/12/14,
// alphanumeric 9/11/13, byte 8/16/16, Kanji 8/10/12 by group); 3 digits
// take 10 bits, 2 take 7, 1 takes 4; 2 alphanumeric characters 11, 1 takes
// 6; a byte 8; a Kanji 13.
TEST(qr_dense_split, segments_and_bits) {
    const std::vector<split_case> cases = {
        {"empty", {}, 0, false, "", 0},
        {"digits", of("0123456789"), 0, false, "N10", 14 + 34},
        {"capitals", of("ABCDEF"), 0, false, "A6", 13 + 33},
        {"lower case", of("abc"), 0, false, "B3", 12 + 24},
        // 13 digits between capitals: a numeric segment saves 1 bit with
        // group 0's counts, and costs 3 with group 1's.
        {"13 digits, 1-9", of("AB") + digits(13) + of("CD"), 0, false, "A2 N13 A2", 24 + 58 + 24},
        {"13 digits, 10-26", of("AB") + digits(13) + of("CD"), 1, false, "A17", 15 + 94},
        // 15 digits: the same between groups 1 and 2.
        {"15 digits, 10-26", of("AB") + digits(15) + of("CD"), 1, false, "A2 N15 A2", 26 + 66 + 26},
        {"15 digits, 27-40", of("AB") + digits(15) + of("CD"), 2, false, "A19", 17 + 105},
        // 11 Kanji between bytes: a Kanji segment with group 0's counts only.
        {"11 Kanji, 1-9", of("a") + times(11, kanji_ten) + of("b"), 0, false, "B1 K11 B1",
         20 + 155 + 20},
        {"11 Kanji, 10-26", of("a") + times(11, kanji_ten) + of("b"), 1, false, "B24", 20 + 192},
        {"Kanji first", times(5, kanji_ten) + of("x"), 0, false, "K5 B1", 77 + 20},
        {"digits among lower case", of("abc123456def"), 0, false, "B3 N6 B3", 36 + 34 + 36},
        {"too few digits", of("abc12345def"), 0, false, "B11", 12 + 88},
        // GS1: FNC1 is an alphanumeric '%', never numeric.
        {"GS1 fields", of("10ABC") + bytes{fnc1} + of("2112345"), 0, true, "A6 N7", 46 + 38},
        {"GS1 between digits", of("123456") + bytes{fnc1} + of("789012"), 0, true, "A13", 13 + 72},
        {"GS1 in bytes", of("abc") + bytes{fnc1} + of("def"), 0, true, "B7", 12 + 56},
        // A '%' is written twice, and ends its segment.
        {"GS1 percent", of("ABCDEF%GHIJKL"), 0, true, "A8 A6", 57 + 46},
        {"percent without GS1", of("ABCDEF%GHIJKL"), 0, false, "A13", 13 + 72},
        // FNC1 before FNC1 or '%' ends its segment: "%%" would read as '%'.
        {"GS1 two FNC1", of("ABCDEF") + bytes{fnc1, fnc1} + of("GHIJKL"), 0, true, "A7 A7",
         2 * (13 + 39)},
        {"GS1 FNC1, then '%'", of("ABCDEF") + bytes{fnc1} + of("%GHIJK"), 0, true, "A7 B6",
         13 + 39 + 12 + 48},
        {"0x81 without GS1", of("ab") + bytes{0x81, 0x81}, 0, false, "B4", 12 + 32},
    };
    for (const auto& c : cases) {
        const split_result r = split(c.data, c.group, {.gs1 = c.gs1});
        EXPECT_EQ(r.segments, c.segments) << c.what;
        EXPECT_EQ(r.bits, c.bits) << c.what;
        EXPECT_TRUE(r.reads_back) << c.what;
    }
}

// Random data of every kind of character: the split's bits are the fewest
// any split has, and its stream reads back as the data.
TEST(qr_dense_split, fewest_bits_of_any_split) {
    std::mt19937 random(18004);
    const std::string pieces = "0123456789AZ $%:az\x81\x1d";
    for (int round = 0; round < 3000; ++round) {
        bytes data;
        for (uint32_t n = random() % 40; n > 0; --n) {
            if (random() % 5 == 0) {
                // Shift JIS pairs, some no Kanji, and lone lead bytes.
                const uint8_t lead = std::array<uint8_t, 4>{0x81, 0x88, 0x9F, 0xE4}[random() % 4];
                data.push_back(lead);
                if (random() % 4 != 0) data.push_back(uint8_t(0x30 + random() % 0xD0));
            } else {
                data.push_back(uint8_t(pieces[random() % pieces.size()]));
            }
        }
        const qr_data_form form{.gs1 = random() % 2 == 0, .kanji = random() % 4 != 0};
        const uint32_t group = random() % 3;
        const split_result r = split(data, group, form);
        ASSERT_EQ(r.bits, test::reference_split_bits(data, group, form))
            << "round " << round << ": " << r.segments;
        ASSERT_TRUE(r.reads_back) << "round " << round << ": " << r.segments << " gs1 " << form.gs1
                                  << " " << testing::PrintToString(data);
    }
}

TEST(qr_dense_split, longest_data) {
    // Every digit of the largest symbol; one more fits no version.
    const bytes most = digits(qr_max_data_length);
    EXPECT_EQ(split(most, 2).segments, "N7089");
    EXPECT_EQ(qr_split_mixed(digits(qr_max_data_length + 1), 2, {}, scratch), qr_split_overflow);
    EXPECT_EQ(qr_split_mixed(most, 2, {}, std::span(scratch).first(100)), qr_split_overflow);
}

// ---------------------------------------------------------------- headers

qr_options mode_options(int32_t mode, bool dense = false, bool gs1 = false, uint32_t eci = 0) {
    qr_options o;
    o.mode = mode, o.ec_level = 0, o.dense = dense, o.gs1 = gs1, o.eci = eci;
    return o;
}

test::read_stream stream_of(const bytes& data, const qr_options& o, uint32_t& version) {
    qr_symbol symbol;
    const test::read_stream r = test::read_symbol_stream(data, o, workspace, field, symbol);
    version = symbol.version;
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.bytes, test::as_read(data, o.gs1));
    return r;
}

TEST(qr_dense_headers, before_the_segments_and_in_the_version_choice) {
    const bytes gs1_data = of("0112345678901231") + of("10AB%C") + bytes{fnc1} + of("21x");
    uint32_t version = 0;
    const auto dense = stream_of(gs1_data, mode_options(0, true, true, 899), version);
    EXPECT_EQ(dense.segments, "N18 B8") << "the AI's digits with the GTIN";
    EXPECT_TRUE(dense.gs1);
    EXPECT_EQ(dense.eci, 899u);
    // Version 1-L holds 19 data codewords: 41 digits (4 + 10 + 137 bits).
    for (const qr_options& o : {mode_options(0, true, true), mode_options(0, true, false, 3)}) {
        stream_of(digits(41), o, version);
        EXPECT_EQ(version, 2u) << "4 or 12 bits more";
        stream_of(digits(40), o, version);
        EXPECT_EQ(version, o.eci != 0 ? 2u : 1u) << "40 digits take 134 bits";
    }
    // Japanese as UTF-8 under ECI 26: bytes only, though "こ" (E3 81 93) over
    // and over is all Kanji pairs: E381, 93E3, 8193, ...
    std::string japanese;
    for (int i = 0; i < 10; ++i)
        japanese += "\u3053";
    EXPECT_EQ(stream_of(of(japanese), mode_options(0, true, false, 26), version).segments, "B30");
    EXPECT_EQ(stream_of(of(japanese), mode_options(0, true), version).segments, "K15")
        << "without the ECI";
}

// ---------------------------------------------------------------- options

TEST(qr_dense_options, resolve_passes_it_on) {
    qr_given_options given;
    given.dense = true;
    qr_options o;
    ASSERT_EQ(resolve_qr_options(given, o), error_none);
    EXPECT_TRUE(o.dense);
    EXPECT_EQ(o.mode, qr_mode_automatic);
    given.dense = false;
    ASSERT_EQ(resolve_qr_options(given, o), error_none);
    EXPECT_FALSE(o.dense);
}

TEST(qr_dense_options, dense_leaves_the_given_modes_alone) {
    for (int32_t mode : {1, 2, 3}) {
        qr_symbol plain, dense;
        const bytes data = of("0123456789");
        ASSERT_EQ(encode_qr_symbol(data, mode_options(mode), workspace, field, plain), error_none);
        const bytes kept(plain.modules.begin(), plain.modules.end());
        ASSERT_EQ(encode_qr_symbol(data, mode_options(mode, true), workspace, field, dense),
                  error_none);
        EXPECT_EQ(bytes(dense.modules.begin(), dense.modules.end()), kept) << mode;
    }
}

// The version is the smallest whose own group's split fits: across 9/10 and
// 26/27 the split changes with the count widths.
TEST(qr_dense_options, smallest_version_for_its_groups_split) {
    const bytes piece = of("AB") + digits(13) + of("CD") + of("x") + times(3, kanji_ten);
    std::array<uint32_t, 4> crossed{}; // levels whose symbols went past 9 and past 26
    for (uint32_t n = 1; n <= 70; ++n) {
        const bytes data = times(n, piece);
        std::array<uint32_t, qr_group_count> bits{};
        for (uint32_t g = 0; g < qr_group_count; ++g)
            bits[g] = test::reference_split_bits(data, g, {});
        for (uint32_t level = 0; level < 4; ++level) {
            uint32_t expected = 0;
            for (uint32_t v = 1; v <= 40 && expected == 0; ++v)
                if (qr_data_codewords(v, level) * 8 >= bits[qr_count_group(v)]) expected = v;
            qr_options o = mode_options(0, true);
            o.ec_level = int32_t(level);
            qr_symbol symbol;
            const error_code e = encode_qr_symbol(data, o, workspace, field, symbol);
            EXPECT_EQ(e, expected == 0 ? error_target_too_long_matrix : error_none) << n;
            EXPECT_EQ(symbol.version, expected) << n << " pieces, level " << level;
            crossed[level] |= (expected >= 10 ? 1 : 0) | (expected >= 27 ? 2 : 0);
        }
    }
    EXPECT_EQ(crossed, (std::array<uint32_t, 4>{3, 3, 3, 3}));
}

TEST(qr_dense_options, version_range_errors) {
    qr_symbol symbol;
    qr_options o = mode_options(0, true);
    o.size_min = 1, o.size_max = 2;
    EXPECT_EQ(encode_qr_symbol(digits(200), o, workspace, field, symbol), error_wrong_data_size);
    EXPECT_EQ(encode_qr_symbol(digits(7090), o, workspace, field, symbol),
              error_target_too_long_matrix);
    o.size_min = 5, o.size_max = 5;
    ASSERT_EQ(encode_qr_symbol(digits(3), o, workspace, field, symbol), error_none);
    EXPECT_EQ(symbol.version, 5u);
}

} // namespace
