// QR Code (barcode fonts 24860 and 24861) through the built plug-in:
// printed, rendered and scanned. Every mode and its edge characters, Kanji,
// versions at their capacity, forced masks and levels read back from the
// printed format information, version ranges, module sizes at both
// resolutions, hex escapes, inverse printing and the two fonts' data limits.
#include "matrix_fixture.h"

#include "matrix/qr_tables.h"

using namespace matrix_test;

namespace {

constexpr int qr_code = 24861;
constexpr int qr_code_short = 24860; // at most 1,167 bytes of data

// The mode numbers of S.
enum mode : int { automatic = 0, numeric = 1, alphanumeric = 2, byte = 3, kanji = 4 };
const char* const mode_names[] = {"automatic", "numeric", "alphanumeric", "byte", "kanji"};
// P 1-4 for L, M, Q, H; 0 is M.
const char level_letters[] = "LMQH";

const std::string alphanumeric_set = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

// `count` characters of a mode: digits, the 45 alphanumeric characters, all
// byte values, Shift JIS Kanji from both ranges (two bytes each).
std::string characters(int m, uint32_t count) {
    std::string out;
    for (uint32_t i = 0; i < count; ++i)
        switch (m) {
        case numeric: out += static_cast<char>('0' + (i * 7) % 10); break;
        case alphanumeric: out += alphanumeric_set[(i * 11) % 45]; break;
        case byte: out += static_cast<char>(i * 97 + 13); break;
        default:
            // 0x889F..0x88FC (first Kanji level) and 0xE040..0xE07E.
            if (i % 2 == 0) {
                out += '\x88';
                out += static_cast<char>(0x9F + (i / 2) % 0x5E);
            } else {
                out += '\xE0';
                out += static_cast<char>(0x40 + (i / 2) % 0x3F);
            }
        }
    return out;
}

uint32_t capacity(uint32_t version, int level, int m) {
    return bcfilt::qr_capacity(version, uint32_t(level), uint32_t(m));
}

// The smallest version whose capacity at `level` (0-3) holds `count`.
int smallest_version(int level, int m, uint32_t count) {
    for (uint32_t v = 1; v <= 40; ++v)
        if (capacity(v, level, m) >= count) return int(v);
    return 0;
}

std::string hex_escape(int character) {
    return esc + "**" + std::to_string(character) + "H";
}

struct qr_case {
    std::string name = {};
    int type = qr_code;
    int level = 0;      // P: 1-4 for L, M, Q, H; 0 the default M
    std::string h = {}; // H: version range and mask + 1, e.g. "5,5,0"
    int mode = 0;       // S
    std::string data = {};
    bool counted = true;      // as ESC&p<n>X; otherwise as text up to the marker's ESC
    int version = 0;          // expected; 0 when refused
    std::string decoded = {}; // when not the data itself
    std::string note = {};
    int module = 0; // B, dots at 600 dpi; 0 not given: 10
    int dpi = 600;
    std::string before = {};
    bool inverse = false;
    std::vector<std::string> controls = {};
    int mask = -1;         // checked against the printed format information when 0-7
    std::string text = {}; // the decoded text (UTF-8), when checked
};

std::string fields_of(const qr_case& c) {
    std::string fields;
    if (c.level != 0) fields += std::to_string(c.level) + "p";
    if (!c.h.empty()) fields += c.h + "h";
    if (c.module != 0) fields += std::to_string(c.module) + "b";
    if (c.mode != 0) fields += std::to_string(c.mode) + "s";
    if (c.inverse) fields += "2v";
    return fields;
}

std::vector<qr_case> cases() {
    std::vector<qr_case> all;
    // Every mode.
    all.push_back({.name = "automatic_text",
                   .data = "https://example.com/track?id=4711",
                   .counted = false,
                   .version = 3});
    all.push_back({.name = "numeric", .mode = numeric, .data = "0123456789", .version = 1});
    all.push_back({.name = "alphanumeric", .mode = alphanumeric, .data = "AC-42", .version = 1});
    all.push_back({.name = "byte", .mode = byte, .data = "Bytes: a-z", .version = 1});
    // 点茗 (0x935F, 0xE4AA) and 漢字 (0x8ABF, 0x8E9A).
    all.push_back({.name = "kanji",
                   .mode = kanji,
                   .data = "\x93\x5F\xE4\xAA\x8A\xBF\x8E\x9A",
                   .version = 1,
                   .text = "\u70B9\u8317\u6F22\u5B57"});

    // Numeric and alphanumeric edge characters, and what they refuse.
    all.push_back({.name = "numeric_one_digit", .mode = numeric, .data = "0", .version = 1});
    all.push_back({.name = "numeric_two_left", .mode = numeric, .data = "99999", .version = 1});
    all.push_back({.name = "numeric_one_left", .mode = numeric, .data = "0000", .version = 1});
    all.push_back({.name = "numeric_refuses_a_letter",
                   .mode = numeric,
                   .data = "12A4",
                   .note = "Wrong char:  65"});
    all.push_back({.name = "numeric_refuses_a_space",
                   .mode = numeric,
                   .data = "12 4",
                   .note = "Wrong char:  32"});
    all.push_back({.name = "alphanumeric_all_45",
                   .mode = alphanumeric,
                   .data = alphanumeric_set,
                   .version = 3});
    all.push_back(
        {.name = "alphanumeric_odd_last", .mode = alphanumeric, .data = ":", .version = 1});
    all.push_back({.name = "alphanumeric_refuses_lower_case",
                   .mode = alphanumeric,
                   .data = "ABc",
                   .note = "Wrong char:  99"});
    all.push_back({.name = "alphanumeric_refuses_byte_255",
                   .mode = alphanumeric,
                   .data = "AB\xff",
                   .note = "Wrong char: 255"});

    // Kanji: the edges of both ranges, a second byte from 0xC0 up (Kanji
    // mode takes it), an odd count and a pair outside the ranges.
    all.push_back({.name = "kanji_range_edges",
                   .mode = kanji,
                   .data = "\x81\x40\x9F\xFC\xE0\x40\xEA\xA4\x88\xE0\x89\xFC",
                   .version = 1});
    all.push_back({.name = "kanji_odd_count",
                   .mode = kanji,
                   .data = "\x93\x5F\xE4",
                   .note = "Number not even"});
    all.push_back({.name = "kanji_outside_the_ranges",
                   .mode = kanji,
                   .data = "\x93\x5F\xA0\x40",
                   .note = "Unknown Kanji"});
    // Automatic mode: Kanji runs long enough become Kanji segments (20 at
    // the start of a byte run, 8 between byte runs: 560 bits, version 5-M),
    // short ones between bytes stay bytes; either way the bytes come back.
    all.push_back(
        {.name = "automatic_kanji_runs",
         .data = "Order 42: " + characters(kanji, 20) + " / " + characters(kanji, 8) + " end",
         .version = 5});
    all.push_back({.name = "automatic_short_kanji_between_bytes",
                   .data = "A" + characters(kanji, 2) + "B",
                   .version = 1});
    all.push_back({.name = "automatic_kanji_only",
                   .data = "\x93\x5F\xE4\xAA\x8A\xBF\x8E\x9A",
                   .version = 1,
                   .text = "\u70B9\u8317\u6F22\u5B57"});
    // A second byte of 0xC0 or more is no Kanji in automatic mode.
    all.push_back({.name = "automatic_c0_second_byte_is_bytes",
                   .data = "\x88\xE0\x88\xE0\x88\xE0\x88\xE0\x88\xE0",
                   .version = 1});

    // Versions at their capacity; one character more takes the next version,
    // or is refused past 40. Modes and levels vary; 9/10 and 26/27 cross the
    // count-field widths.
    struct fill {
        uint32_t version;
        int m;
        int level; // P
    };
    const fill fills[] = {
        {1, numeric, 1}, {1, alphanumeric, 2},  {1, byte, 3},   {1, kanji, 4},
        {2, byte, 1},    {9, numeric, 1},       {9, byte, 2},   {10, alphanumeric, 2},
        {10, kanji, 3},  {26, byte, 1},         {26, kanji, 4}, {27, numeric, 3},
        {27, byte, 1},   {40, alphanumeric, 4}, {40, byte, 1},  {40, kanji, 1},
    };
    for (const fill& f : fills) {
        const uint32_t n = capacity(f.version, f.level - 1, f.m);
        const std::string id = "v" + std::to_string(f.version) + "_" + mode_names[f.m] + "_" +
                               level_letters[f.level - 1];
        all.push_back({.name = id + "_full",
                       .level = f.level,
                       .mode = f.m,
                       .data = characters(f.m, n),
                       .version = int(f.version),
                       .module = 4});
        qr_case more{.name = id + "_one_more",
                     .level = f.level,
                     .mode = f.m,
                     .data = characters(f.m, n + 1),
                     .module = 4};
        if (f.version < 40)
            more.version = int(f.version) + 1;
        else
            more.note = "Target too long";
        all.push_back(more);
    }
    // 7,089 digits: version 40-L and the longest data of 24861.
    all.push_back({.name = "v40_numeric_L_full",
                   .level = 1,
                   .mode = numeric,
                   .data = characters(numeric, 7089),
                   .version = 40,
                   .module = 4});
    all.push_back({.name = "v40_numeric_L_one_more",
                   .level = 1,
                   .mode = numeric,
                   .data = characters(numeric, 7090),
                   .note = "Data too long",
                   .module = 4});
    all.push_back({.name = "v40_automatic_L_full",
                   .level = 1,
                   .data = characters(alphanumeric, capacity(40, 0, byte)),
                   .version = 40,
                   .module = 4});
    all.push_back({.name = "v40_automatic_L_one_more",
                   .level = 1,
                   .data = characters(alphanumeric, capacity(40, 0, byte) + 1),
                   .note = "Target too long",
                   .module = 4});

    // 24860 takes at most 1,167 bytes, 24861 up to 7,089.
    all.push_back({.name = "short_font_1167",
                   .type = qr_code_short,
                   .mode = byte,
                   .data = characters(byte, 1167),
                   .version = smallest_version(1, byte, 1167),
                   .module = 6});
    all.push_back({.name = "short_font_1168",
                   .type = qr_code_short,
                   .mode = byte,
                   .data = characters(byte, 1168),
                   .note = "Data too long",
                   .module = 6});
    all.push_back({.name = "long_font_1168",
                   .mode = byte,
                   .data = characters(byte, 1168),
                   .version = smallest_version(1, byte, 1168),
                   .module = 6});

    // Each forced mask (H's third value, mask + 1), read back from the page.
    for (int m = 0; m < 8; ++m)
        all.push_back({.name = "mask_" + std::to_string(m),
                       .level = 4,
                       .h = "0,0," + std::to_string(m + 1),
                       .mode = alphanumeric,
                       .data = "MASK TEST " + std::to_string(m),
                       .version = 2,
                       .module = 7,
                       .mask = m});
    all.push_back({.name = "mask_9_unknown", .h = "0,0,10", .data = "A", .note = "Unknown mask"});
    all.push_back(
        {.name = "mask_negative_unknown", .h = "0,0,-1", .data = "A", .note = "Unknown mask"});

    // Error-correction levels, read back from the page: P 0 is M.
    for (int level = 0; level <= 4; ++level)
        all.push_back({.name = std::string("level_p") + std::to_string(level),
                       .level = level,
                       .mode = byte,
                       .data = "ECC level",
                       .version = level == 4 ? 2 : 1,
                       .module = 7});
    all.push_back({.name = "level_p5", .level = 5, .data = "A", .note = "Invalid par. P"});
    all.push_back({.name = "mode_s5", .mode = 5, .data = "A", .note = "Invalid par. S"});

    // Version ranges.
    all.push_back({.name = "range_5_5", .h = "5,5", .data = "small", .version = 5, .module = 5});
    all.push_back({.name = "range_7_9", .h = "7,9", .data = "small", .version = 7, .module = 5});
    all.push_back(
        {.name = "range_minimum_only", .h = "3,0", .data = "small", .version = 3, .module = 5});
    all.push_back({.name = "range_maximum_only",
                   .h = "0,2",
                   .mode = byte,
                   .data = characters(byte, capacity(2, 1, byte)),
                   .version = 2,
                   .module = 5});
    all.push_back({.name = "range_too_small",
                   .h = "1,2",
                   .mode = byte,
                   .data = characters(byte, capacity(2, 1, byte) + 1),
                   .note = "Wrong data size"});
    all.push_back({.name = "range_too_small_automatic",
                   .h = "1,2",
                   .data = characters(byte, capacity(2, 1, byte) + 1),
                   .note = "Wrong data size"});
    all.push_back({.name = "range_to_40_too_long",
                   .h = "30,40",
                   .mode = byte,
                   .data = characters(byte, capacity(40, 1, byte) + 1),
                   .note = "Target too long"});
    all.push_back({.name = "range_minimum_41", .h = "41,0", .data = "A", .note = "Internal error"});
    all.push_back({.name = "range_maximum_41", .h = "1,41", .data = "A", .note = "Internal error"});
    all.push_back({.name = "range_reversed", .h = "6,5", .data = "A", .note = "Internal error"});
    // The control command's size override: versions 1-40 whatever H says.
    all.push_back({.name = "override_ignores_range",
                   .h = "5,5",
                   .data = "small",
                   .version = 1,
                   .controls = {"U;"}});
    all.push_back({.name = "override_ignores_bad_range",
                   .h = "41,0",
                   .data = "small",
                   .version = 1,
                   .controls = {"U;"}});

    // Module sizes at both resolutions (see data_matrix_test).
    const std::string sample = "QR module size";
    for (const int module : {1, 2, 3, 5, 6, 7, 10, 12, 101})
        all.push_back({.name = "module_" + std::to_string(module),
                       .data = sample,
                       .version = 1,
                       .module = module});
    for (const int module : {2, 6, 10, 12, 101})
        all.push_back({.name = "module_" + std::to_string(module) + "_halved",
                       .data = sample,
                       .version = 1,
                       .module = module,
                       .dpi = 300});
    all.push_back(
        {.name = "module_1001", .data = sample, .note = "Module too big", .module = 1001});

    // Any byte, ESC included, as counted data; CR, LF and TAB as text.
    std::string every_byte;
    for (int b = 0; b < 256; ++b)
        every_byte += static_cast<char>(b);
    all.push_back({.name = "bytes_0_to_255",
                   .mode = byte,
                   .data = every_byte,
                   .version = smallest_version(1, byte, 256),
                   .module = 5});
    // Automatic mode makes 0x81..0xA0 one Kanji run of 16 between byte runs:
    // 129 + 95 bytes and 16 Kanji in the group of versions 10-26 are 2,054
    // bits, version 12-M.
    all.push_back(
        {.name = "bytes_0_to_255_automatic", .data = every_byte, .version = 12, .module = 5});
    all.push_back({.name = "esc_counted",
                   .mode = byte,
                   .data = esc + "E" + esc + "(s3T" + esc,
                   .version = 1});
    all.push_back({.name = "controls_as_text",
                   .data = "Line 1\r\nLine 2\tend",
                   .counted = false,
                   .version = 2});

    // Hex escapes.
    const std::string hash = hex_escape('#');
    all.push_back({.name = "hex_pairs",
                   .data = "Part#20No#3A#0D#0A",
                   .version = 1,
                   .decoded = "Part No:\r\n",
                   .before = hash});
    all.push_back({.name = "hex_numeric",
                   .mode = numeric,
                   .data = "#31#32#33",
                   .version = 1,
                   .decoded = "123",
                   .before = hash});
    all.push_back({.name = "hex_kanji",
                   .mode = kanji,
                   .data = "#93#5F#E4#AA",
                   .version = 1,
                   .decoded = "\x93\x5F\xE4\xAA",
                   .before = hash});
    all.push_back({.name = "hex_half_at_end", .data = "AB#4", .version = 1, .before = hash});
    all.push_back({.name = "hex_nul_and_255",
                   .mode = byte,
                   .data = "#00#ff",
                   .version = 1,
                   .decoded = std::string("\0\xff", 2),
                   .before = hash});

    // Inverse.
    all.push_back({.name = "inverse", .data = sample, .version = 1, .module = 7, .inverse = true});
    all.push_back(
        {.name = "inverse_300", .data = sample, .version = 1, .dpi = 300, .inverse = true});
    return all;
}

// The 15 format bits of a symbol read from its modules: the copy beside
// the top-right and bottom-left finders, bit 0 at the right.
uint32_t format_word(const std::vector<uint8_t>& m, uint32_t n) {
    uint32_t word = 0;
    for (uint32_t k = 0; k < 15; ++k)
        word |= uint32_t(k < 8 ? m[8 * n + n - 1 - k] : m[(n - 15 + k) * n + 8]) << k;
    return word;
}
// The copy around the top-left finder, bit 0 at the top of column 8.
uint32_t format_word_top_left(const std::vector<uint8_t>& m, uint32_t n) {
    constexpr uint32_t rows[15] = {0, 1, 2, 3, 4, 5, 7, 8, 8, 8, 8, 8, 8, 8, 8};
    constexpr uint32_t columns[15] = {8, 8, 8, 8, 8, 8, 8, 8, 7, 5, 4, 3, 2, 1, 0};
    uint32_t word = 0;
    for (uint32_t k = 0; k < 15; ++k)
        word |= uint32_t(m[rows[k] * n + columns[k]]) << k;
    return word;
}

class qr_code_test : public testing::TestWithParam<qr_case> {};

TEST_P(qr_code_test, prints) {
    const qr_case& c = GetParam();
    const std::string job =
        symbol_job(c.type, fields_of(c), c.counted ? counted(c.data) : c.data, c.before);
    const printed p = print_with(job, c.dpi, c.controls);
    if (!c.note.empty()) {
        EXPECT_EQ(only_note(p), c.note);
        return;
    }
    const int side = 17 + 4 * c.version;
    const int module = c.module == 0 ? 10 : c.module;
    const module_dots printed_size = printed_module(module, module);
    const auto found = expect_symbol(
        p, {"QRCode", c.decoded.empty() ? c.data : c.decoded, side, side, printed_size, c.inverse});
    ASSERT_TRUE(found);
    if (!c.text.empty()) {
        EXPECT_EQ(found->text, c.text);
    }

    // The format information as printed: level and mask.
    const auto& page = p.page();
    const ink_box box = expected_box(side, side, printed_size, page.dpi);
    const auto modules = read_modules(page, box, side, side);
    const uint32_t format = format_word(modules, uint32_t(side)) ^ (c.inverse ? 0x7FFF : 0);
    EXPECT_EQ(format, format_word_top_left(modules, uint32_t(side)) ^ (c.inverse ? 0x7FFF : 0));
    const uint32_t data_bits = (format ^ 0x5412) >> 10;
    constexpr uint32_t level_bits[] = {0, 1, 0, 3, 2}; // by P: M, L, M, Q, H
    EXPECT_EQ(data_bits >> 3, level_bits[c.level]) << "error-correction level";
    if (c.mask >= 0) {
        EXPECT_EQ(data_bits & 7, uint32_t(c.mask)) << "mask";
    }
}

INSTANTIATE_TEST_SUITE_P(qr_code, qr_code_test, testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// The capacities the cases are built from are those of ISO/IEC 18004's
// table.
TEST(qr_code_capacity, as_the_standard_table) {
    EXPECT_EQ(capacity(1, 0, byte), 17u);
    EXPECT_EQ(capacity(1, 1, byte), 14u);
    EXPECT_EQ(capacity(1, 2, byte), 11u);
    EXPECT_EQ(capacity(1, 3, byte), 7u);
    EXPECT_EQ(capacity(1, 0, numeric), 41u);
    EXPECT_EQ(capacity(1, 0, alphanumeric), 25u);
    EXPECT_EQ(capacity(1, 0, kanji), 10u);
    EXPECT_EQ(capacity(10, 1, numeric), 513u);
    EXPECT_EQ(capacity(10, 1, alphanumeric), 311u);
    EXPECT_EQ(capacity(10, 1, byte), 213u);
    EXPECT_EQ(capacity(10, 1, kanji), 131u);
    EXPECT_EQ(capacity(40, 0, numeric), 7089u);
    EXPECT_EQ(capacity(40, 0, alphanumeric), 4296u);
    EXPECT_EQ(capacity(40, 0, byte), 2953u);
    EXPECT_EQ(capacity(40, 0, kanji), 1817u);
}

// The same stream however the job is cut into buffers.
TEST(qr_code_split, same_stream_in_any_buffers) {
    const std::string jobs[] = {
        symbol_job(qr_code, "1p4b3s", counted(characters(byte, 2953))),
        symbol_job(qr_code, "4b", "Order 42: " + characters(kanji, 20) + " end"),
        symbol_job(qr_code, "7b2v4,4,3h", "Part#20No#3A#0D#0A#", hex_escape('#')),
        symbol_job(qr_code_short, "", counted(characters(byte, 1168))),
        symbol_job(qr_code, "1s", "12A4"),
    };
    for (const std::string& job : jobs) {
        SCOPED_TRACE(shown(job.substr(0, 60)));
        expect_split_invariant(job);
    }
}

} // namespace
