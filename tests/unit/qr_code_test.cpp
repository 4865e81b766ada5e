#include "matrix/qr_code.h"
#include "matrix/qr_matrix.h"
#include "matrix/qr_segments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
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

// Shift JIS characters of the standard's Kanji example.
const bytes kanji_ten = {0x93, 0x5F}; // 13-bit value 0xD9F
const bytes kanji_mei = {0xE4, 0xAA}; // 13-bit value 0x1AAA

// Pieces of test data: text, or `count` copies of a Shift JIS pair.
bytes operator+(bytes a, const bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
bytes kanji(size_t count, const bytes& pair = kanji_ten) {
    bytes out;
    for (size_t i = 0; i < count; ++i)
        out = out + pair;
    return out;
}

// The bits one segment writes, as '0'/'1' text.
std::string segment_bits(const bytes& data, uint32_t mode, uint32_t group) {
    std::array<uint8_t, 64> out{};
    qr_bit_writer writer(out);
    qr_write_segment(writer, data, mode, group);
    const uint32_t count = writer.bit_count();
    writer.put(0, (8 - count % 8) % 8);
    std::string text;
    for (uint32_t i = 0; i < count; ++i)
        text += (out[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
    return text;
}

error_code encode(const bytes& data, qr_options options, qr_symbol& symbol) {
    return encode_qr_symbol(data, options, workspace, field, symbol);
}

qr_options with(int32_t mode, int32_t level = 1, int32_t mask = -1, int32_t min = 1,
                int32_t max = 40) {
    qr_options o;
    o.mode = mode;
    o.ec_level = level;
    o.mask = mask;
    o.size_min = min;
    o.size_max = max;
    return o;
}

// ---------------------------------------------------------------- tables

TEST(qr_tables, versions_follow_the_standard) {
    // ISO/IEC 18004 total codewords by version.
    constexpr std::array<uint16_t, 40> totals = {
        26,   44,   70,   100,  134,  172,  196,  242,  292,  346,  404,  466,  532,  581,
        655,  733,  815,  901,  991,  1085, 1156, 1258, 1364, 1474, 1588, 1706, 1828, 1921,
        2051, 2185, 2323, 2465, 2611, 2761, 2876, 3034, 3196, 3362, 3532, 3706};
    constexpr std::array<uint8_t, 40> remainders = {0, 7, 7, 7, 7, 7, 0, 0, 0, 0, 0, 0, 0, 3,
                                                    3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 3,
                                                    3, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0};
    for (uint32_t v = 1; v <= 40; ++v) {
        const qr_version_info& info = qr_versions[v];
        EXPECT_EQ(info.side, 17 + 4 * v);
        EXPECT_EQ(info.total_codewords, totals[v - 1]) << v;
        EXPECT_EQ(info.remainder_bits, remainders[v - 1]) << v;
        EXPECT_EQ(info.count_group, v <= 9 ? 0 : v <= 26 ? 1 : 2) << v;
        EXPECT_EQ(info.format_modules, v <= 6 ? 31 : 67);
        EXPECT_EQ(info.data_modules, info.total_codewords * 8 + info.remainder_bits);
    }
    EXPECT_EQ(qr_versions[2].function_modules, 235); // one alignment pattern
}

TEST(qr_tables, alignment_coordinates_are_the_standards) {
    // ISO/IEC 18004 annex: row/column coordinates of the alignment pattern centres.
    const std::vector<std::vector<uint8_t>> table = {
        {},
        {6, 18},
        {6, 22},
        {6, 26},
        {6, 30},
        {6, 34},
        {6, 22, 38},
        {6, 24, 42},
        {6, 26, 46},
        {6, 28, 50},
        {6, 30, 54},
        {6, 32, 58},
        {6, 34, 62},
        {6, 26, 46, 66},
        {6, 26, 48, 70},
        {6, 26, 50, 74},
        {6, 30, 54, 78},
        {6, 30, 56, 82},
        {6, 30, 58, 86},
        {6, 34, 62, 90},
        {6, 28, 50, 72, 94},
        {6, 26, 50, 74, 98},
        {6, 30, 54, 78, 102},
        {6, 28, 54, 80, 106},
        {6, 32, 58, 84, 110},
        {6, 30, 58, 86, 114},
        {6, 34, 62, 90, 118},
        {6, 26, 50, 74, 98, 122},
        {6, 30, 54, 78, 102, 126},
        {6, 26, 52, 78, 104, 130},
        {6, 30, 56, 82, 108, 134},
        {6, 34, 60, 86, 112, 138},
        {6, 30, 58, 86, 114, 142},
        {6, 34, 62, 90, 118, 146},
        {6, 30, 54, 78, 102, 126, 150},
        {6, 24, 50, 76, 102, 128, 154},
        {6, 28, 54, 80, 106, 132, 158},
        {6, 32, 58, 84, 110, 136, 162},
        {6, 26, 54, 82, 110, 138, 166},
        {6, 30, 58, 86, 114, 142, 170},
    };
    for (uint32_t v = 1; v <= 40; ++v) {
        const qr_version_info& info = qr_versions[v];
        const std::vector<uint8_t> got(info.alignment.begin(),
                                       info.alignment.begin() + info.alignment_count);
        EXPECT_EQ(got, table[v - 1]) << "version " << v;
    }
}

TEST(qr_tables, capacities_follow_the_standard) {
    struct row {
        uint32_t version, level, data_codewords, blocks;
        std::array<uint32_t, 4> capacity; // numeric, alphanumeric, byte, Kanji
    };
    const row rows[] = {
        {1, 0, 19, 1, {41, 25, 17, 10}},
        {1, 1, 16, 1, {34, 20, 14, 8}},
        {1, 2, 13, 1, {27, 16, 11, 7}},
        {1, 3, 9, 1, {17, 10, 7, 4}},
        {9, 0, 232, 2, {552, 335, 230, 141}},
        {10, 1, 216, 5, {513, 311, 213, 131}},
        {26, 0, 1370, 12, {3283, 1990, 1367, 842}},
        {27, 0, 1468, 12, {3517, 2132, 1465, 902}},
        {27, 3, 628, 40, {1501, 910, 625, 385}},
        {40, 0, 2956, 25, {7089, 4296, 2953, 1817}},
        {40, 1, 2334, 49, {5596, 3391, 2331, 1435}},
        {40, 2, 1666, 68, {3993, 2420, 1663, 1024}},
        {40, 3, 1276, 81, {3057, 1852, 1273, 784}},
    };
    for (const row& r : rows) {
        const qr_blocks b = qr_block_structure(r.version, r.level);
        EXPECT_EQ(b.data_codewords, r.data_codewords) << r.version << "/" << r.level;
        EXPECT_EQ(b.blocks, r.blocks) << r.version << "/" << r.level;
        for (uint32_t mode = 1; mode <= 4; ++mode)
            EXPECT_EQ(qr_capacity(r.version, r.level, mode), r.capacity[mode - 1])
                << r.version << "/" << r.level << " mode " << mode;
    }
    // 5-Q: two blocks of 15 and two of 16 data codewords, 18 check codewords each.
    const qr_blocks b = qr_block_structure(5, 2);
    EXPECT_EQ(b.short_length, 15u);
    EXPECT_EQ(b.long_blocks, 2u);
    EXPECT_EQ(b.check_per_block, 18u);
}

TEST(qr_tables, format_and_version_words) {
    // ISO/IEC 18004 annex values.
    EXPECT_EQ(qr_format_word(1, 0), 0x5412u); // M, mask 0
    EXPECT_EQ(qr_format_word(0, 7), 0x6976u); // L, mask 7
    EXPECT_EQ(qr_format_word(2, 3), 0x3A06u); // Q, mask 3
    EXPECT_EQ(qr_format_word(3, 5), 0x0255u); // H, mask 5
    EXPECT_EQ(qr_version_word(7), 0x07C94u);
    EXPECT_EQ(qr_version_word(21), 0x15683u);
    EXPECT_EQ(qr_version_word(40), 0x28C69u);
}

// ---------------------------------------------------------------- data encoding

TEST(qr_segments, numeric_worked_example) {
    // 0001, count 8 in 10 bits, 012, 345 in 10 bits each, 67 in 7.
    EXPECT_EQ(segment_bits(bytes_of("01234567"), qr_mode_numeric, 0), "0001"
                                                                      "0000001000"
                                                                      "0000001100"
                                                                      "0101011001"
                                                                      "1000011");
    // A final single digit takes 4 bits; larger groups widen the count.
    EXPECT_EQ(segment_bits(bytes_of("0009"), qr_mode_numeric, 1), "0001"
                                                                  "000000000100"
                                                                  "0000000000"
                                                                  "1001");
}

TEST(qr_segments, alphanumeric_worked_example) {
    // (10, 12) = 462, (41, 4) = 1849 in 11 bits, the single 2 in 6 bits.
    EXPECT_EQ(segment_bits(bytes_of("AC-42"), qr_mode_alphanumeric, 0), "0010"
                                                                        "000000101"
                                                                        "00111001110"
                                                                        "11100111001"
                                                                        "000010");
    // The edge characters: ' ' 36 and ':' 44 give 36 x 45 + 44 = 1664.
    EXPECT_EQ(segment_bits(bytes_of(" :"), qr_mode_alphanumeric, 2), "0010"
                                                                     "0000000000010"
                                                                     "11010000000");
}

TEST(qr_segments, byte_and_kanji) {
    EXPECT_EQ(segment_bits(bytes_of("Ab"), qr_mode_byte, 1), "0100"
                                                             "0000000000000010"
                                                             "01000001"
                                                             "01100010");
    // 0x935F -> 0xD9F and 0xE4AA -> 0x1AAA, the standard's example.
    EXPECT_EQ(segment_bits(kanji_ten + kanji_mei, qr_mode_kanji, 0), "1000"
                                                                     "00000010"
                                                                     "0110110011111"
                                                                     "1101010101010");
}

TEST(qr_segments, kanji_values_at_and_beyond_the_table_edges) {
    struct row {
        uint8_t first, second;
        uint32_t value;
    };
    const row rows[] = {
        {0x81, 0x40, 0},
        {0x9F, 0xFC, 0x1E * 0xC0 + 0xBC},
        {0xE0, 0x40, 0x1F * 0xC0},
        {0xEB, 0xBF, 0x1FFF},
        {0x89, 0xC0, 0x08 * 0xC0 + 0x80},
        {0x81, 0x3F, qr_no_kanji},
        {0x9F, 0xFD, qr_no_kanji},
        {0xA0, 0x40, qr_no_kanji},
        {0xE0, 0x3F, qr_no_kanji},
        {0xEB, 0xC0, qr_no_kanji},
        {0x00, 0x00, qr_no_kanji},
        {0xFF, 0xFF, qr_no_kanji},
        // In range, but the second byte below 0x40 would read back as another pair.
        {0x82, 0x30, qr_no_kanji},
        {0xE1, 0x30, qr_no_kanji},
    };
    for (const row& r : rows)
        EXPECT_EQ(qr_kanji_value(r.first, r.second), r.value)
            << std::hex << int(r.first) << " " << int(r.second);
    EXPECT_FALSE(qr_is_kanji_character(0x89, 0xC0)) << "automatic mode stops at 0xBF";
    EXPECT_TRUE(qr_is_kanji_character(0x89, 0xBF));
}

TEST(qr_segments, data_checks_of_each_mode) {
    struct row {
        uint32_t mode;
        bytes data;
        error_code error;
        uint32_t count;
        uint8_t wrong;
    };
    const row rows[] = {
        {qr_mode_numeric, bytes_of("0123456789"), error_none, 10, 0},
        {qr_mode_numeric, bytes_of("12/4"), error_wrong_char, 0, '/'},
        {qr_mode_numeric, bytes_of("12:"), error_wrong_char, 0, ':'},
        {qr_mode_alphanumeric, bytes_of("0189AZ $%*+-./:"), error_none, 15, 0},
        {qr_mode_alphanumeric, bytes_of("ABa"), error_wrong_char, 0, 'a'},
        {qr_mode_alphanumeric, bytes_of("A#"), error_wrong_char, 0, '#'},
        {qr_mode_alphanumeric, bytes{'A', 0xC1}, error_wrong_char, 0, 0xC1},
        {qr_mode_byte, bytes{0, 255, 10}, error_none, 3, 0},
        // Counts past the largest capacity (7,089) stop one above it.
        {qr_mode_byte, bytes(9000, 'x'), error_none, 7090, 0},
        {qr_mode_kanji, kanji(8000), error_none, 7090, 0},
        {qr_mode_kanji, kanji(3), error_none, 3, 0},
        {qr_mode_kanji, kanji(2) + bytes{0x93}, error_number_not_even, 0, 0},
        {qr_mode_kanji, kanji(2) + bytes{0xA0, 0x40}, error_unknown_kanji, 0, 0},
        {qr_mode_kanji, bytes{0x89, 0xC0}, error_none, 1,
         0}, // second byte 0xC0: Kanji mode takes it
        {qr_mode_kanji, bytes{0x82, 0x30}, error_unknown_kanji, 0, 0},
    };
    for (const row& r : rows) {
        uint32_t count = 0;
        uint8_t wrong = 0;
        EXPECT_EQ(qr_check_data(r.data, r.mode, count, wrong), r.error) << r.mode;
        if (r.error == error_none) {
            EXPECT_EQ(count, r.count);
        }
        if (r.error == error_wrong_char) {
            EXPECT_EQ(wrong, r.wrong);
        }
    }
}

// Segment lists as "b<count>" and "k<count>" words.
std::string split_text(const bytes& data, uint32_t group, uint32_t* bits = nullptr) {
    std::array<uint16_t, qr_max_segments> entries{};
    uint32_t count = 0;
    const uint32_t total = qr_split_automatic(data, group, entries, count);
    if (bits) *bits = total;
    if (total == qr_split_overflow) return "overflow";
    std::string text;
    for (uint32_t i = 0; i < count; ++i) {
        if (!text.empty()) text += ' ';
        text += (entries[i] & qr_kanji_segment_flag) ? 'k' : 'b';
        text += std::to_string(entries[i] & 0x7FFF);
    }
    return text;
}

TEST(qr_segments, automatic_split_thresholds_by_group) {
    const bytes a = bytes_of("a"), b = bytes_of("b"), ab = bytes_of("ab");
    struct row {
        uint32_t group;
        bytes data;
        const char* split;
    };
    const row rows[] = {
        // Group 0: 4 at the start or end, 8 between byte runs.
        {0, a + kanji(2) + b, "b6"},
        {0, a + kanji(7) + b, "b16"},
        {0, a + kanji(8) + b, "b1 k8 b1"},
        {0, kanji(4) + ab, "k4 b2"},
        {0, kanji(3) + ab, "b8"},
        {0, ab + kanji(4), "b2 k4"},
        {0, ab + kanji(3), "b8"},
        {0, kanji(2), "k2"}, // no byte at all: a Kanji segment however short
        {0, kanji(3) + a + kanji(3), "b13"},
        {0, kanji(4) + a + kanji(7) + b, "k4 b16"},
        // Group 1: 5 and 12.
        {1, kanji(4) + a, "b9"},
        {1, kanji(5) + a, "k5 b1"},
        {1, a + kanji(11) + b, "b24"},
        {1, a + kanji(12) + b, "b1 k12 b1"},
        {1, a + kanji(4), "b9"},
        {1, a + kanji(5), "b1 k5"},
        // Group 2: 6 and 12.
        {2, kanji(5) + a, "b11"},
        {2, kanji(6) + a, "k6 b1"},
        {2, a + kanji(11) + b, "b24"},
        {2, a + kanji(12) + b, "b1 k12 b1"},
        {2, ab + kanji(5), "b12"},
        {2, ab + kanji(6), "b2 k6"},
        // Second bytes from 0xC0 on, and below 0x40, are never Kanji here.
        {0, a + kanji(8, {0x89, 0xC0}) + b, "b18"},
        {0, a + kanji(8, {0x93, 0x30}) + b, "b18"},
        // A pair cut by the end of the data, and a whole pair at the very end.
        {0, ab + bytes{0x93}, "b3"},
        {0, ab + kanji_ten, "b4"},
        {0, kanji(4) + bytes{0x93}, "k4 b1"},
        {0, kanji(4) + kanji_mei, "k5"},
        {0, {}, ""},
    };
    for (const row& r : rows)
        EXPECT_EQ(split_text(r.data, r.group), r.split)
            << "group " << r.group << " data size " << r.data.size();
}

TEST(qr_segments, automatic_split_bit_totals) {
    uint32_t bits = 0;
    split_text(bytes_of("a") + kanji(8) + bytes_of("b"), 0, &bits);
    EXPECT_EQ(bits, 20u + (4 + 8 + 13 * 8) + 20u); // byte, Kanji, byte headers and bodies
    split_text(bytes_of("a") + kanji(8) + bytes_of("b"), 2, &bits);
    EXPECT_EQ(bits, 4u + 16 + 8 * 18);
    split_text(kanji(6) + bytes_of("a"), 2, &bits);
    EXPECT_EQ(bits, (4u + 12 + 13 * 6) + (4 + 16 + 8));
}

// "a" (K8 "a") x 149 and a closing run of 4 gives 300 segments; "a" (K8 "a")
// x 150 gives 301.
TEST(qr_segments, automatic_split_holds_exactly_300_segments) {
    bytes prefix = bytes_of("a");
    for (int i = 0; i < 149; ++i)
        prefix = prefix + kanji(8) + bytes_of("a");
    std::array<uint16_t, qr_max_segments + 1> area{};
    area.back() = 0xBEEF; // guard past the list
    const auto list = std::span(area).first(qr_max_segments);
    uint32_t count = 0;
    EXPECT_NE(qr_split_automatic(prefix + kanji(4), 0, list, count), qr_split_overflow);
    EXPECT_EQ(count, 300u);
    EXPECT_EQ(area[299], qr_kanji_segment_flag | 4);

    const bytes longer = prefix + kanji(8) + bytes_of("a");
    EXPECT_EQ(qr_split_automatic(longer, 0, list, count), qr_split_overflow);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(area.back(), 0xBEEF) << "nothing written past the list";
    // The higher groups split the same data into fewer segments (their runs
    // must be longer): the encoder goes on to them.
    EXPECT_EQ(split_text(longer, 1), "b2551");
    qr_symbol symbol;
    ASSERT_EQ(encode(longer, with(qr_mode_automatic, 0), symbol), error_none);
    EXPECT_EQ(symbol.version, 37u);
    EXPECT_EQ(workspace.segment_bits[0], qr_split_overflow);
}

TEST(qr_segments, bit_writer_stops_at_its_area) {
    std::array<uint8_t, 5> area{};
    area[4] = 0x5A;
    qr_bit_writer writer{std::span(area).first(4)};
    writer.put(0xABCD, 16);
    writer.put(0x1234, 16);
    EXPECT_FALSE(writer.overflowed());
    EXPECT_EQ(writer.byte_count(), 4u);
    writer.put(0xFF, 8);
    EXPECT_TRUE(writer.overflowed());
    EXPECT_EQ(area, (std::array<uint8_t, 5>{0xAB, 0xCD, 0x12, 0x34, 0x5A}));
}

TEST(qr_segments, terminator_and_pad_codewords) {
    struct row {
        uint32_t written_bits, codewords;
        bytes want;
    };
    const row rows[] = {
        {12, 4, {0xFF, 0xF0, 236, 17}}, // 4-bit terminator, then pads from 236
        {22, 3, {0xFF, 0xFF, 0xFC}},    // only 2 bits left: a 2-bit terminator
        {24, 3, {0xFF, 0xFF, 0xFF}},    // full: no terminator
        {1, 5, {0x80, 236, 17, 236, 17}},
    };
    for (const row& r : rows) {
        std::array<uint8_t, 8> area{};
        qr_bit_writer writer{std::span(area).first(r.codewords)};
        for (uint32_t i = 0; i < r.written_bits; ++i)
            writer.put(1, 1);
        qr_finish_data(writer, r.codewords);
        EXPECT_EQ(bytes(area.begin(), area.begin() + r.codewords), r.want) << r.written_bits;
    }
}

// ---------------------------------------------------------------- version choice and errors

TEST(qr_encode, worked_example_codewords) {
    // "01234567" at 1-M: ISO/IEC 18004's example of data and check codewords.
    qr_symbol symbol;
    ASSERT_EQ(encode(bytes_of("01234567"), with(qr_mode_numeric, 1), symbol), error_none);
    EXPECT_EQ(symbol.version, 1u);
    const bytes want = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC,
                        0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xA5, 0x24,
                        0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55};
    EXPECT_EQ(bytes(workspace.codewords.begin(), workspace.codewords.begin() + 26), want);
}

TEST(qr_encode, blocks_interleave_short_first_then_long) {
    // 5-Q: blocks of 15, 15, 16, 16 data codewords starting at 0, 15, 30, 46.
    qr_symbol symbol;
    bytes data;
    for (uint32_t i = 0; i < qr_capacity(5, 2, qr_mode_byte); ++i)
        data.push_back(uint8_t(i * 37));
    ASSERT_EQ(encode(data, with(qr_mode_byte, 2), symbol), error_none);
    ASSERT_EQ(symbol.version, 5u);
    const auto& d = workspace.data_codewords;
    const auto& c = workspace.codewords;
    EXPECT_EQ(bytes(c.begin(), c.begin() + 4), (bytes{d[0], d[15], d[30], d[46]}));
    EXPECT_EQ(c[60], d[45]) << "the extra codeword of the first long block";
    EXPECT_EQ(c[61], d[61]);
    EXPECT_EQ(c[62], workspace.check_codewords[0]);
    EXPECT_EQ(c[63], workspace.check_codewords[18]);
}

TEST(qr_encode, version_choice_and_its_errors) {
    const auto digits = [](size_t n) { return bytes(n, '7'); };
    struct row {
        bytes data;
        qr_options options;
        error_code error;
        uint32_t version;
    };
    const row rows[] = {
        {digits(7089), with(qr_mode_numeric, 0), error_none, 40},
        {digits(7090), with(qr_mode_numeric, 0), error_target_too_long_matrix, 0},
        {bytes(2953, 'x'), with(qr_mode_byte, 0), error_none, 40},
        {bytes(2954, 'x'), with(qr_mode_byte, 0), error_target_too_long_matrix, 0},
        {kanji(1817), with(qr_mode_kanji, 0), error_none, 40},
        {kanji(1818), with(qr_mode_kanji, 0), error_target_too_long_matrix, 0},
        {bytes_of("A"), with(qr_mode_alphanumeric, 1, -1, 3, 5), error_none, 3},
        // size_max 5: data needing version 6 does not fit the range.
        {bytes(107, 'x'), with(qr_mode_byte, 0, -1, 1, 5), error_wrong_data_size, 0},
        {bytes(106, 'x'), with(qr_mode_byte, 0, -1, 1, 5), error_none, 5},
        // Modes 1-4 answer -3 for any range ending below 40, automatic mode
        // -4 whenever version 40 is too small.
        {bytes(3000, 'x'), with(qr_mode_byte, 0, -1, 1, 5), error_wrong_data_size, 0},
        {bytes(3000, 'x'), with(qr_mode_automatic, 0, -1, 1, 5), error_target_too_long_matrix, 0},
        {bytes(107, 'x'), with(qr_mode_automatic, 0, -1, 1, 5), error_wrong_data_size, 0},
        {bytes(2953, 'x'), with(qr_mode_automatic, 0), error_none, 40},
        {bytes(2954, 'x'), with(qr_mode_automatic, 0), error_target_too_long_matrix, 0},
        {bytes(7090, 'x'), with(qr_mode_automatic, 0), error_target_too_long_matrix, 0},
        // Automatic mode across the groups.
        {bytes(230, 'x'), with(qr_mode_automatic, 0), error_none, 9},
        {bytes(231, 'x'), with(qr_mode_automatic, 0), error_none, 10},
        {bytes(1367, 'x'), with(qr_mode_automatic, 0), error_none, 26},
        {bytes(1368, 'x'), with(qr_mode_automatic, 0), error_none, 27},
        {bytes_of("x"), with(qr_mode_automatic, 0, -1, 10, 40), error_none, 10},
        {bytes_of("x"), with(qr_mode_automatic, 0, -1, 30, 30), error_none, 30},
        {kanji(10), with(qr_mode_automatic, 0), error_none, 1}, // Kanji: 10 in version 1-L
        {kanji(11), with(qr_mode_automatic, 0), error_none, 2},
        {{}, with(qr_mode_byte), error_none, 1},
        {{}, with(qr_mode_automatic), error_none, 1},
    };
    for (const row& r : rows) {
        qr_symbol symbol;
        EXPECT_EQ(encode(r.data, r.options, symbol), r.error)
            << "mode " << r.options.mode << " size " << r.data.size();
        EXPECT_EQ(symbol.version, r.version)
            << "mode " << r.options.mode << " size " << r.data.size();
        if (r.error == error_none) {
            EXPECT_EQ(symbol.side, 17 + 4 * r.version);
            EXPECT_EQ(symbol.modules.size(), size_t(symbol.side) * symbol.side);
        } else {
            EXPECT_TRUE(symbol.modules.empty());
        }
    }
}

TEST(qr_encode, refused_options_and_data) {
    struct row {
        bytes data;
        qr_options options;
        error_code error;
    };
    qr_options bad_limit = with(qr_mode_byte);
    bad_limit.version_limit = 41;
    const row rows[] = {
        {bytes_of("1"), with(5), error_invalid_s},
        {bytes_of("1"), with(-1), error_invalid_s},
        {bytes_of("1"), with(qr_mode_byte, 4), error_invalid_p},
        {bytes_of("1"), with(qr_mode_byte, -1), error_invalid_p},
        {bytes_of("1"), with(qr_mode_byte, 1, 8), error_unknown_mask},
        {bytes_of("1"), with(qr_mode_byte, 1, -2), error_unknown_mask},
        {bytes_of("1"), with(qr_mode_byte, 1, -1, 0, 40), error_qr_version_range},
        {bytes_of("1"), with(qr_mode_byte, 1, -1, 5, 4), error_qr_version_range},
        {bytes_of("1"), with(qr_mode_byte, 1, -1, 1, 41), error_qr_version_range},
        {bytes_of("1"), bad_limit, error_qr_version_range},
        {bytes_of("12a"), with(qr_mode_numeric), error_wrong_char},
        {bytes_of("ab"), with(qr_mode_alphanumeric), error_wrong_char},
        {bytes{0x93}, with(qr_mode_kanji), error_number_not_even},
        {bytes{0x41, 0x41}, with(qr_mode_kanji), error_unknown_kanji},
        // A bad character comes before a length the version cannot hold.
        {bytes(8000, '1') + bytes_of("x"), with(qr_mode_numeric), error_wrong_char},
    };
    for (const row& r : rows) {
        qr_symbol symbol;
        EXPECT_EQ(encode(r.data, r.options, symbol), r.error) << r.options.mode;
    }
    qr_symbol symbol;
    encode(bytes_of("12a"), with(qr_mode_numeric), symbol);
    EXPECT_EQ(symbol.wrong_char, 'a');
}

TEST(qr_encode, resolving_given_options) {
    struct row {
        qr_given_options given;
        error_code error;
        qr_options want;
    };
    auto given = [](int32_t level, int32_t mode, int32_t mask, int32_t min, int32_t max,
                    bool whole = false) {
        qr_given_options g;
        g.ec_level = level, g.mode = mode, g.mask = mask, g.size_min = min, g.size_max = max;
        g.whole_range = whole;
        return g;
    };
    const row rows[] = {
        {given(0, 0, 0, 0, 0), error_none, with(0, 1, -1, 1, 40)}, // level 0 means M
        {given(1, 3, 1, 0, 0), error_none, with(3, 0, 0, 1, 40)},
        {given(4, 4, 8, 7, 9), error_none, with(4, 3, 7, 7, 9)},
        {given(2, 1, 0, 0, 12), error_none, with(1, 1, -1, 1, 12)},        // minimum 0 becomes 1
        {given(2, 1, 0, 12, 0), error_none, with(1, 1, -1, 12, 12)},       // maximum 0 the minimum
        {given(2, 1, 0, 12, 20, true), error_none, with(1, 1, -1, 1, 40)}, // size override
        {given(2, 1, 0, 40, 40), error_none, with(1, 1, -1, 40, 40)},
        {given(5, 0, 0, 0, 0), error_invalid_p, {}},
        {given(-1, 0, 0, 0, 0), error_invalid_p, {}},
        {given(2, 5, 0, 0, 0), error_invalid_s, {}},
        {given(2, 0, 9, 0, 0), error_unknown_mask, {}},
        {given(2, 0, -1, 0, 0), error_unknown_mask, {}},
        {given(2, 0, 0, 41, 0), error_qr_version_range, {}},
        {given(2, 0, 0, 5, 41), error_qr_version_range, {}},
        {given(2, 0, 0, 5, 4), error_qr_version_range, {}},
        {given(2, 0, 0, -3, 4), error_qr_version_range, {}},
    };
    for (const row& r : rows) {
        qr_options got;
        EXPECT_EQ(resolve_qr_options(r.given, got), r.error);
        if (r.error != error_none) continue;
        EXPECT_EQ(got.ec_level, r.want.ec_level);
        EXPECT_EQ(got.mode, r.want.mode);
        EXPECT_EQ(got.mask, r.want.mask);
        EXPECT_EQ(got.size_min, r.want.size_min);
        EXPECT_EQ(got.size_max, r.want.size_max);
    }
    EXPECT_EQ(error_qr_version_range, 8);
}

// ---------------------------------------------------------------- layout

uint32_t count_bits(const qr_packed_rows& rows, uint32_t side, bool set) {
    uint32_t n = 0;
    for (uint32_t r = 0; r < side; ++r)
        for (uint32_t c = 0; c < side; ++c)
            n += ((rows[r * qr_row_words + c / 32] >> (c % 32)) & 1) == set;
    return n;
}

TEST(qr_layout, module_counts_of_every_version) {
    for (uint32_t v = 1; v <= 40; ++v) {
        qr_draw_function_patterns(workspace, v);
        const qr_version_info& info = qr_versions[v];
        EXPECT_EQ(count_bits(workspace.maskable, info.side, false), info.function_modules) << v;
        EXPECT_EQ(count_bits(workspace.occupied, info.side, true),
                  info.function_modules + info.format_modules)
            << v;
        EXPECT_EQ(count_bits(workspace.occupied, info.side, false), info.data_modules) << v;
    }
}

uint32_t read_format(const qr_symbol& s, bool second_copy) {
    const uint32_t n = s.side;
    auto at = [&](uint32_t r, uint32_t c) { return uint32_t(s.modules[r * n + c]); };
    uint32_t word = 0;
    for (uint32_t k = 0; k < 15; ++k) {
        uint32_t bit;
        if (second_copy)
            bit = k < 8 ? at(8, n - 1 - k) : at(n - 15 + k, 8);
        else
            bit = k < 6    ? at(k, 8)
                  : k == 6 ? at(7, 8)
                  : k == 7 ? at(8, 8)
                  : k == 8 ? at(8, 7)
                           : at(8, 14 - k);
        word |= bit << k;
    }
    return word;
}

TEST(qr_layout, format_version_and_dark_module_in_the_symbol) {
    qr_symbol symbol;
    for (int32_t mask = 0; mask < 8; ++mask) {
        ASSERT_EQ(encode(bytes(200, 'q'), with(qr_mode_byte, 2, mask), symbol), error_none);
        EXPECT_EQ(symbol.mask, uint32_t(mask));
        EXPECT_EQ(read_format(symbol, false), qr_format_word(2, uint32_t(mask)));
        EXPECT_EQ(read_format(symbol, true), qr_format_word(2, uint32_t(mask)));
        EXPECT_EQ(symbol.modules[(symbol.side - 8) * symbol.side + 8], 1) << "dark module";
    }
    const uint32_t n = symbol.side;
    uint32_t top_right = 0, bottom_left = 0;
    for (uint32_t k = 0; k < 18; ++k) {
        top_right |= uint32_t(symbol.modules[(k / 3) * n + n - 11 + k % 3]) << k;
        bottom_left |= uint32_t(symbol.modules[(n - 11 + k % 3) * n + k / 3]) << k;
    }
    EXPECT_EQ(top_right, qr_version_word(symbol.version));
    EXPECT_EQ(bottom_left, qr_version_word(symbol.version));
}

// ---------------------------------------------------------------- penalty

using module_grid = std::vector<std::vector<uint8_t>>;

// The penalty exactly as described, on one byte per module, with the block
// scan's marker values.
qr_penalty_parts reference_penalty(const module_grid& m) {
    const int s = int(m.size());
    qr_penalty_parts p;
    for (int line = 0; line < s; ++line)
        for (int vertical = 0; vertical < 2; ++vertical) {
            auto at = [&](int k) {
                return vertical ? m[size_t(k)][size_t(line)] : m[size_t(line)][size_t(k)];
            };
            int run = 1;
            for (int k = 1; k <= s; ++k) {
                if (k < s && at(k) == at(k - 1)) {
                    ++run;
                    continue;
                }
                if (run >= 6) p.runs += uint32_t(run - 2);
                run = 1;
            }
            for (int k = 0; k + 7 <= s; ++k) {
                const int want[7] = {1, 0, 1, 1, 1, 0, 1};
                bool match = true;
                for (int q = 0; q < 7; ++q)
                    match = match && at(k + q) == want[q];
                if (match) p.finders += 40;
            }
        }
    module_grid scratch = m;
    int marker = 2;
    for (uint8_t colour = 0; colour <= 1; ++colour)
        for (int r = 0; r < s - 1; ++r)
            for (int c = 0; c < s - 1;) {
                auto is = [&](int rr, int cc) { return scratch[size_t(rr)][size_t(cc)] == colour; };
                if (!(is(r, c) && is(r, c + 1) && is(r + 1, c) && is(r + 1, c + 1))) {
                    ++c;
                    continue;
                }
                int w = 2;
                while (c + w < s && is(r, c + w) && is(r + 1, c + w))
                    ++w;
                int h = 2;
                for (;;) {
                    if (r + h >= s) break;
                    bool all = true;
                    for (int k = 0; k < w; ++k)
                        all = all && is(r + h, c + k);
                    if (!all) break;
                    ++h;
                }
                p.blocks += uint32_t(3 * (h - 1) * (w - 1));
                for (int rr = r; rr < r + h; ++rr)
                    for (int cc = c; cc < c + w; ++cc)
                        scratch[size_t(rr)][size_t(cc)] = uint8_t(marker);
                marker = marker == 255 ? 2 : marker + 1;
                c += w + 1;
            }
    uint32_t dark = 0;
    for (const auto& row : m)
        for (uint8_t v : row)
            dark += v;
    const int32_t d = int32_t(dark * 100000 / uint32_t(s * s)) - 50000;
    p.balance = uint32_t(std::abs(d)) / 5000 * 10;
    return p;
}

qr_packed_rows pack(const module_grid& m) {
    qr_packed_rows rows{};
    for (size_t r = 0; r < m.size(); ++r)
        for (size_t c = 0; c < m.size(); ++c)
            if (m[r][c]) rows[r * qr_row_words + c / 32] |= 1u << (c % 32);
    return rows;
}

qr_penalty_parts packed_penalty(const module_grid& m) {
    static qr_packed_rows rows, covered;
    rows = pack(m);
    return qr_penalty(rows, uint32_t(m.size()), covered);
}

void expect_parts(const qr_penalty_parts& got, const qr_penalty_parts& want,
                  const std::string& what) {
    EXPECT_EQ(got.runs, want.runs) << what;
    EXPECT_EQ(got.blocks, want.blocks) << what;
    EXPECT_EQ(got.finders, want.finders) << what;
    EXPECT_EQ(got.balance, want.balance) << what;
}

module_grid checkerboard(size_t side) {
    module_grid m(side, std::vector<uint8_t>(side));
    for (size_t r = 0; r < side; ++r)
        for (size_t c = 0; c < side; ++c)
            m[r][c] = uint8_t((r + c) % 2);
    return m;
}

// A dark run of `length` from (row, col) with light modules at both ends.
void put_run(module_grid& m, size_t row, size_t col, size_t length, bool down) {
    auto at = [&](size_t k) -> uint8_t& { return down ? m[row + k][col] : m[row][col + k]; };
    for (size_t k = 0; k < length; ++k)
        at(k) = 1;
    at(size_t(-1)) = 0;
    at(length) = 0;
}

TEST(qr_penalty, a_run_of_five_scores_nothing_a_run_of_six_four) {
    struct row {
        size_t side, row, col, length;
        bool down;
        uint32_t runs;
    };
    const row rows[] = {
        {21, 10, 3, 5, false, 0},
        {21, 10, 3, 6, false, 4},
        {21, 10, 3, 7, false, 5},
        {21, 3, 12, 5, true, 0},
        {21, 3, 12, 6, true, 4},
        {21, 3, 12, 7, true, 5},
        // Across the 32-column word boundary of a larger symbol.
        {41, 3, 29, 6, false, 4},
        {41, 20, 31, 6, true, 4},
        {41, 20, 31, 5, true, 0},
    };
    for (const row& r : rows) {
        module_grid m = checkerboard(r.side);
        EXPECT_EQ(packed_penalty(m).runs, 0u);
        put_run(m, r.row, r.col, r.length, r.down);
        EXPECT_EQ(packed_penalty(m).runs, r.runs) << r.length << (r.down ? " down" : " across");
        EXPECT_EQ(reference_penalty(m).runs, r.runs);
    }
}

TEST(qr_penalty, all_light_symbol) {
    const module_grid m(21, std::vector<uint8_t>(21, 0));
    // 42 runs of 21 (19 each), one 21 x 21 block (3 x 20 x 20), balance 10 steps.
    expect_parts(packed_penalty(m), {42 * 19, 1200, 0, 100}, "all light");
}

TEST(qr_penalty, finder_like_patterns_and_blocks) {
    module_grid m = checkerboard(25);
    const uint8_t pattern[7] = {1, 0, 1, 1, 1, 0, 1};
    for (size_t k = 0; k < 7; ++k) {
        m[4][10 + k] = pattern[k];  // in a row
        m[12 + k][20] = pattern[k]; // and in a column
    }
    expect_parts(packed_penalty(m), reference_penalty(m), "patterns");
    EXPECT_GE(packed_penalty(m).finders, 80u);
    // A 3 x 4 dark rectangle scores 3 x 2 x 3 once, not per 2 x 2 block.
    module_grid b = checkerboard(21);
    for (size_t r = 5; r < 8; ++r)
        for (size_t c = 5; c < 9; ++c)
            b[r][c] = 1;
    EXPECT_EQ(packed_penalty(b).blocks, 18u);
    EXPECT_EQ(reference_penalty(b).blocks, 18u);
}

TEST(qr_penalty, matches_the_plain_reading_on_random_matrices) {
    std::mt19937 random(2024);
    for (uint32_t side : {21u, 25u, 33u, 37u, 61u, 93u, 97u, 129u, 177u})
        for (int density : {10, 35, 50, 65, 90}) {
            module_grid m(side, std::vector<uint8_t>(side));
            for (auto& row : m)
                for (auto& v : row)
                    v = uint8_t(int(random() % 100) < density);
            const std::string what =
                "side " + std::to_string(side) + " density " + std::to_string(density);
            const qr_penalty_parts want = reference_penalty(m);
            expect_parts(packed_penalty(m), want, what);
            // A limit below the score stops past it, one at the score does not.
            static qr_packed_rows rows, covered;
            rows = pack(m);
            for (uint32_t limit : {0u, want.total() / 3, want.total() - 1}) {
                const uint32_t got = qr_penalty(rows, side, covered, limit).total();
                EXPECT_GT(got, limit) << what;
                EXPECT_LE(got, want.total()) << what;
            }
            expect_parts(qr_penalty(rows, side, covered, want.total()), want, what);
        }
}

TEST(qr_penalty, lowest_wins_and_ties_go_to_the_higher_mask) {
    EXPECT_EQ(qr_pick_mask(std::array<uint32_t, 8>{9, 9, 3, 9, 9, 9, 3, 9}), 6u);
    EXPECT_EQ(qr_pick_mask(std::array<uint32_t, 8>{9, 9, 3, 9, 9, 9, 4, 9}), 2u);
    EXPECT_EQ(qr_pick_mask(std::array<uint32_t, 8>{5, 5, 5, 5, 5, 5, 5, 5}), 7u);
    EXPECT_EQ(qr_pick_mask(std::array<uint32_t, 8>{1, 5, 5, 5, 5, 5, 5, 5}), 0u);
}

// Every mask's score, rebuilt from the unmasked symbol as described: the mask
// over every module but the patterns (format area zeros, version information
// and dark module included).
TEST(qr_penalty, symbols_keep_the_best_scored_mask) {
    struct row {
        uint32_t mode, level;
        bytes data;
    };
    const row rows[] = {
        {qr_mode_byte, 1, bytes_of("https://example.com/")},
        {qr_mode_numeric, 3, bytes(40, '5')},
        {qr_mode_byte, 0, bytes(150, 'z')}, // version 7: version information
        {qr_mode_automatic, 1, kanji(60) + bytes_of("abc")},
        {qr_mode_byte, 0, bytes(2900, 'k')}, // version 40
    };
    for (const row& r : rows) {
        qr_symbol symbol;
        ASSERT_EQ(encode(r.data, with(int32_t(r.mode), int32_t(r.level)), symbol), error_none);
        const uint32_t n = symbol.side;
        std::array<uint32_t, 8> want{};
        for (uint32_t mask = 0; mask < 8; ++mask) {
            module_grid m(n, std::vector<uint8_t>(n));
            for (uint32_t i = 0; i < n; ++i)
                for (uint32_t j = 0; j < n; ++j) {
                    const size_t w = i * qr_row_words + j / 32;
                    const bool base = (workspace.base[w] >> (j % 32)) & 1;
                    const bool maskable = (workspace.maskable[w] >> (j % 32)) & 1;
                    m[i][j] = uint8_t(base ^ (maskable && qr_mask_applies(mask, i, j)));
                }
            want[mask] = reference_penalty(m).total();
        }
        const uint32_t best = qr_pick_mask(want);
        EXPECT_EQ(symbol.mask, best) << "version " << symbol.version;
        EXPECT_EQ(workspace.penalties[best], want[best]) << "version " << symbol.version;
        // A mask that lost was scored in full or until it passed a better one.
        for (uint32_t mask = 0; mask < 8; ++mask) {
            EXPECT_LE(workspace.penalties[mask], want[mask])
                << "version " << symbol.version << " mask " << mask;
            if (workspace.penalties[mask] != want[mask]) {
                EXPECT_GT(workspace.penalties[mask], want[best])
                    << "version " << symbol.version << " mask " << mask;
            }
        }
    }
}

TEST(qr_penalty, forced_mask_replaces_the_choice) {
    qr_symbol automatic, forced;
    ASSERT_EQ(encode(bytes_of("FORCED MASK"), with(qr_mode_alphanumeric), automatic), error_none);
    const uint32_t other = (automatic.mask + 3) % 8;
    ASSERT_EQ(
        encode(bytes_of("FORCED MASK"), with(qr_mode_alphanumeric, 1, int32_t(other)), forced),
        error_none);
    EXPECT_EQ(forced.mask, other);
    EXPECT_EQ(read_format(forced, false), qr_format_word(1, other));
}

// FNV-1a of the modules with the side.
uint32_t fingerprint(const qr_symbol& s) {
    uint32_t h = 2166136261u ^ s.side;
    for (uint8_t m : s.modules)
        h = (h ^ m) * 16777619u;
    return h;
}

// The same symbols, module for module, on every processor the library is built for.
TEST(qr_encode, symbols_are_the_same_everywhere) {
    struct row {
        bytes data;
        qr_options options;
        uint32_t version, mask, fingerprint;
    };
    bytes mixed = bytes_of("Kanji ") + kanji(30, kanji_mei) + bytes_of(" and text");
    const row rows[] = {
        {bytes_of("https://example.com/"), with(qr_mode_automatic, 1), 2, 3, 0x1B46E39C},
        {bytes(150, 'z'), with(qr_mode_byte, 0), 7, 3, 0xB3C3F024},
        {mixed, with(qr_mode_automatic, 3, -1, 27), 27, 3, 0x617459AC},
        {bytes(5000, '9'), with(qr_mode_numeric, 0), 34, 3, 0xDA488ACC},
    };
    for (const row& r : rows) {
        qr_symbol symbol;
        ASSERT_EQ(encode(r.data, r.options, symbol), error_none);
        EXPECT_EQ(symbol.version, r.version);
        EXPECT_EQ(symbol.mask, r.mask);
        EXPECT_EQ(fingerprint(symbol), r.fingerprint) << "version " << r.version;
    }
}

} // namespace
