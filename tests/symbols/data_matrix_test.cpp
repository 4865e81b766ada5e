// Data Matrix (barcode font 24820) through the built plug-in: printed,
// rendered and scanned. Every size filled to its capacity, module sizes at
// both resolutions, every kind of data, hex escapes, Structured Append,
// inverse printing and the size range, with the symbol's size and place on
// the page and the stream's independence of buffer boundaries.
#include "matrix_fixture.h"

#include <array>
#include <random>

using namespace matrix_test;

namespace {

constexpr int data_matrix = 24820;

// ISO/IEC 16022's ECC 200 sizes in the plug-in's numbering (1-24 squares,
// 25-30 rectangles): rows, columns and data codewords.
struct dm_size {
    int rows, columns, capacity;
};
constexpr std::array<dm_size, 31> sizes = {{
    {0, 0, 0},     {10, 10, 3},     {12, 12, 5},      {14, 14, 8},      {16, 16, 12},
    {18, 18, 18},  {20, 20, 22},    {22, 22, 30},     {24, 24, 36},     {26, 26, 44},
    {32, 32, 62},  {36, 36, 86},    {40, 40, 114},    {44, 44, 144},    {48, 48, 174},
    {52, 52, 204}, {64, 64, 280},   {72, 72, 368},    {80, 80, 456},    {88, 88, 576},
    {96, 96, 696}, {104, 104, 816}, {120, 120, 1050}, {132, 132, 1304}, {144, 144, 1558},
    {8, 18, 5},    {8, 32, 10},     {12, 26, 16},     {12, 36, 22},     {16, 36, 32},
    {16, 48, 49},
}};

// Data of exactly `codewords` ASCII-encodation codewords: letters and
// control bytes (one each, ESC and NUL included), digit pairs (one) and
// bytes from 128 up (two, Upper Shift), mixed at random.
// With `as_text`, no ESC: the data can go as text.
std::string data_of_codewords(int codewords, unsigned seed, bool as_text = false) {
    std::mt19937 random(seed);
    std::string data;
    for (int used = 0; used < codewords;) {
        const unsigned kind = random() % 4;
        if (kind == 0 && codewords - used >= 2) {
            data += static_cast<char>(128 + random() % 128);
            used += 2;
        } else if (kind == 1) {
            data += static_cast<char>('0' + random() % 10);
            data += static_cast<char>('0' + random() % 10);
            ++used;
        } else {
            auto c = static_cast<char>(random() % 128);
            if (c >= '0' && c <= '9') c = static_cast<char>('A' + (c - '0'));
            if (as_text && c == '\x1b') c = 'E';
            data += c;
            ++used;
        }
    }
    return data;
}

std::string all_bytes(int from, int to) {
    std::string data;
    for (int b = from; b <= to; ++b)
        data += static_cast<char>(b);
    return data;
}

struct dm_case {
    std::string name = {};
    std::string fields = {};  // of the font selection, before "24820T"
    std::string data = {};    // as sent
    bool counted = true;      // as ESC&p<n>X; otherwise as text up to the marker's ESC
    int size = 0;             // the size number expected; 0 when refused
    std::string decoded = {}; // when not the data itself
    std::string note = {};    // the message of a refused symbol
    int module = 10;          // B, dots at 600 dpi (0: not given, the default 10)
    int printed_dots = 0;     // the module printed, when B is written in `fields`
    int dpi = 600;
    std::string before = {}; // sequences before the selection
    bool inverse = false;
    int sequence_index = -1, sequence_size = -1;
    std::vector<std::string> controls = {};
};

std::string hex_escape(int character) {
    return esc + "**" + std::to_string(character) + "H";
}

std::vector<dm_case> cases() {
    std::vector<dm_case> all;
    // Every size filled to its capacity; one codeword more is refused within
    // the size alone and takes the next size (by capacity) in the squares'
    // range, or the rectangles' when a rectangle was full.
    for (int n = 1; n <= 30; ++n) {
        const bool square = n <= 24;
        const std::string range = square ? "" : "25,30h";
        const std::string full = data_of_codewords(sizes[size_t(n)].capacity, unsigned(n));
        const std::string more = data_of_codewords(sizes[size_t(n)].capacity + 1, unsigned(n));
        const std::string id = "size_" + std::to_string(n);
        all.push_back(
            {.name = id + "_full", .fields = range, .data = full, .size = n, .module = 0});
        // 1,559 codewords are too many for any size.
        all.push_back({.name = id + "_one_more_in_itself",
                       .fields = std::to_string(n) + "," + std::to_string(n) + "h",
                       .data = more,
                       .note = n == 24 ? "Target too long" : "Wrong data size"});
        if (n == 24) {
            all.push_back({.name = id + "_one_more", .data = more, .note = "Target too long"});
        } else if (n == 30) {
            all.push_back({.name = id + "_one_more",
                           .fields = range,
                           .data = more,
                           .note = "Wrong data size"});
        } else {
            all.push_back({.name = id + "_one_more", .fields = range, .data = more, .size = n + 1});
        }
    }
    // 3,116 digits are 1,558 codewords: 144 x 144 and the type's longest data.
    all.push_back({.name = "digits_3116", .data = std::string(3116, '7'), .size = 24});
    all.push_back({.name = "digits_3117", .data = std::string(3117, '7'), .note = "Data too long"});
    all.push_back(
        {.name = "letters_1559", .data = std::string(1559, 'x'), .note = "Target too long"});

    // Module sizes: odd ones up to 100 print at 600 dpi; even ones and 101
    // at 300 dpi, halved (101 -> 50 dots of 1/300 in).
    const std::string sample = "Module 0815-4711";
    for (const int module : {1, 2, 3, 5, 6, 7, 10, 12, 101})
        all.push_back({.name = "module_" + std::to_string(module),
                       .data = sample,
                       .size = 4,
                       .module = module});
    for (const int module : {2, 6, 10, 12, 101})
        all.push_back({.name = "module_" + std::to_string(module) + "_halved",
                       .data = sample,
                       .size = 4,
                       .module = module,
                       .dpi = 300});
    all.push_back(
        {.name = "module_1001", .data = sample, .note = "Module too big", .module = 1001});
    // 1,000 dots are accepted, but the block font alone (16 glyphs of 1,000
    // x 1,000 dots of 1/300 in) is more than one call's output can take: the
    // symbol is refused whole, never half drawn.
    all.push_back({.name = "module_1000", .data = "AB", .note = "Data too long", .module = 1000});
    // B with decimals: whole dots, rounded half up; above 0 is at least one dot.
    for (const auto& [b, dots] : std::vector<std::pair<std::string, int>>{
             {"7.5", 8}, {"7.49", 7}, {"0.2", 1}, {"12.0", 12}})
        all.push_back(
            {.name = "module_" + b.substr(0, b.find('.')) + "_" + b.substr(b.find('.') + 1),
             .fields = b + "b",
             .data = sample,
             .size = 4,
             .module = 0,
             .printed_dots = dots});

    // Kinds of data.
    all.push_back({.name = "digits_even", .data = "0123456789", .size = 2});
    all.push_back({.name = "digits_odd", .data = "12345", .size = 1});
    all.push_back({.name = "digits_between_letters", .data = "A1B23C456D7890", .size = 4});
    all.push_back({.name = "text", .data = "Part no. 4711-0815, lot 23/B (rev. c)", .size = 8});
    all.push_back({.name = "text_as_text",
                   .data = "Part no. 4711-0815, lot 23/B (rev. c)",
                   .counted = false,
                   .size = 8});
    all.push_back({.name = "bytes_128_to_255", .data = all_bytes(128, 255), .size = 16});
    all.push_back({.name = "bytes_0_to_255", .data = all_bytes(0, 255), .size = 18});
    // The two-dimensional types end their text only at ESC: CR, LF, TAB,
    // FF, SO, SI and spaces are data.
    all.push_back({.name = "controls_as_text",
                   .data = "Line 1\r\nLine 2\tend\f\x0e\x0f ",
                   .counted = false,
                   .size = 6});
    all.push_back({.name = "controls_counted", .data = "Line 1\r\nLine 2\tend", .size = 5});
    all.push_back({.name = "esc_counted", .data = esc + "E" + esc + "(s3T" + esc, .size = 3});
    all.push_back({.name = "nul_and_del", .data = std::string("\0\x7f\0", 3), .size = 1});

    // Hex escapes: the escape character and two hex digits are one byte;
    // anything else, a half escape at the end included, stays as it is.
    const std::string hash = hex_escape('#');
    all.push_back({.name = "hex_pairs",
                   .data = "Part#20No#3A#0D#0A",
                   .size = 4,
                   .decoded = "Part No:\r\n",
                   .before = hash});
    all.push_back({.name = "hex_pairs_as_text",
                   .data = "Part#20No#3A#0D#0A",
                   .counted = false,
                   .size = 4,
                   .decoded = "Part No:\r\n",
                   .before = hash});
    all.push_back({.name = "hex_lower_case",
                   .data = "#4a#4B#6f",
                   .size = 1,
                   .decoded = "JKo",
                   .before = hash});
    all.push_back({.name = "hex_high_and_nul",
                   .data = "#FF#80#00#1B",
                   .size = 3,
                   .decoded = std::string("\xff\x80\0\x1b", 4),
                   .before = hash});
    all.push_back({.name = "hex_escape_before_escape",
                   .data = "##41",
                   .size = 1,
                   .decoded = "#A",
                   .before = hash});
    all.push_back({.name = "hex_not_hex", .data = "#G1 #4G #", .size = 4, .before = hash});
    all.push_back({.name = "hex_half_at_end", .data = "AB#4", .size = 2, .before = hash});
    all.push_back({.name = "hex_escape_at_end", .data = "AB#", .size = 1, .before = hash});
    all.push_back({.name = "hex_only_escape", .data = "#", .size = 1, .before = hash});
    all.push_back(
        {.name = "hex_whole_data", .data = "#41", .size = 1, .decoded = "A", .before = hash});
    all.push_back({.name = "hex_character_given_as_itself",
                   .data = "A#42",
                   .size = 1,
                   .decoded = "AB",
                   .before = esc + "**#H"});
    all.push_back({.name = "hex_backslash",
                   .data = "\\41\\5c",
                   .size = 1,
                   .decoded = "A\\",
                   .before = hex_escape('\\')});
    all.push_back(
        {.name = "hex_off_again", .data = "#41", .size = 1, .before = hash + hex_escape(0)});
    all.push_back(
        {.name = "hex_letter_refused", .data = "A41", .size = 1, .before = hex_escape('A')});

    // Structured Append: position, count, file identification 1 and 2.
    all.push_back({.name = "append_1_of_3",
                   .fields = "1,3,17,42s",
                   .data = "piece 1",
                   .size = 4,
                   .sequence_index = 0,
                   .sequence_size = 3});
    all.push_back({.name = "append_3_of_3",
                   .fields = "3,3,17,42s",
                   .data = "piece 3",
                   .size = 4,
                   .sequence_index = 2,
                   .sequence_size = 3});
    all.push_back({.name = "append_16_of_16",
                   .fields = "16,16,254,254s",
                   .data = "last",
                   .size = 3,
                   .sequence_index = 15,
                   .sequence_size = 16});
    // The header's four codewords count: "A" alone fits 10 x 10, not with it.
    all.push_back({.name = "append_header_counts",
                   .fields = "2,2,1,1s",
                   .data = "A",
                   .size = 2,
                   .sequence_index = 1,
                   .sequence_size = 2});
    all.push_back({.name = "append_1_of_1", .fields = "1,1,17,42s", .data = "A", .size = 1});
    all.push_back({.name = "append_none", .fields = "0,0,0,0s", .data = "A", .size = 1});
    all.push_back({.name = "append_count_17",
                   .fields = "1,17,17,42s",
                   .data = "A",
                   .note = "Struct. App. Err."});
    all.push_back({.name = "append_count_negative",
                   .fields = "1,-2,17,42s",
                   .data = "A",
                   .note = "Struct. App. Err."});
    all.push_back({.name = "append_position_past_count",
                   .fields = "4,3,17,42s",
                   .data = "A",
                   .note = "Struct. App. Err."});
    all.push_back({.name = "append_position_0",
                   .fields = "0,3,17,42s",
                   .data = "A",
                   .note = "Struct. App. Err."});
    all.push_back(
        {.name = "append_file_id_0", .fields = "1,3,0,42s", .data = "A", .note = "Wrong file ID"});
    all.push_back({.name = "append_file_id_255",
                   .fields = "1,3,17,255s",
                   .data = "A",
                   .note = "Wrong file ID"});
    // Only the low 16 bits of a file identification count: 65553 is 17.
    all.push_back({.name = "append_file_id_low_bits",
                   .fields = "2,3,65553,42s",
                   .data = "A",
                   .size = 2,
                   .sequence_index = 1,
                   .sequence_size = 3});

    // Inverse (V 2): dark modules light and light ones dark.
    all.push_back({.name = "inverse", .fields = "2v", .data = sample, .size = 4, .inverse = true});
    all.push_back({.name = "inverse_300",
                   .fields = "2v",
                   .data = sample,
                   .size = 4,
                   .dpi = 300,
                   .inverse = true});
    all.push_back({.name = "inverse_module_5",
                   .fields = "2v",
                   .data = sample,
                   .size = 4,
                   .module = 5,
                   .inverse = true});
    all.push_back({.name = "normal_v1", .fields = "1v", .data = sample, .size = 4});
    all.push_back({.name = "inverse_v3", .fields = "3v", .data = sample, .note = "Invalid par. V"});

    // The size range (H): smallest, largest size number.
    all.push_back({.name = "range_minimum_only", .fields = "5,0h", .data = "A", .size = 5});
    all.push_back(
        {.name = "range_maximum_only", .fields = "0,5h", .data = std::string(18, 'x'), .size = 5});
    all.push_back({.name = "range_maximum_only_too_small",
                   .fields = "0,5h",
                   .data = std::string(19, 'x'),
                   .note = "Wrong data size"});
    all.push_back({.name = "range_one_rectangle", .fields = "25,25h", .data = "A", .size = 25});
    all.push_back(
        {.name = "range_rectangles_by_capacity", .fields = "25,30h", .data = "ABCDEF", .size = 26});
    all.push_back({.name = "range_equal_capacity_lower_number",
                   .fields = "2,25h",
                   .data = "ABCD",
                   .size = 2});
    all.push_back({.name = "range_negative_is_0", .fields = "-3,5h", .data = "A", .size = 1});
    all.push_back(
        {.name = "range_minimum_31", .fields = "31,0h", .data = "A", .note = "Invalid par. H"});
    all.push_back(
        {.name = "range_maximum_31", .fields = "0,31h", .data = "A", .note = "Invalid par. H"});
    all.push_back(
        {.name = "range_reversed", .fields = "6,5h", .data = "A", .note = "Invalid par. H"});
    all.push_back({.name = "range_too_small",
                   .fields = "1,3h",
                   .data = std::string(9, 'x'),
                   .note = "Wrong data size"});
    // The control command's size override ("U"): squares 1-24 whatever H says.
    all.push_back({.name = "override_ignores_rectangles",
                   .fields = "25,30h",
                   .data = "A",
                   .size = 1,
                   .controls = {"U;"}});
    all.push_back({.name = "override_ignores_bad_range",
                   .fields = "31,0h",
                   .data = "A",
                   .size = 1,
                   .controls = {"U;"}});
    return all;
}

class data_matrix_test : public testing::TestWithParam<dm_case> {};

TEST_P(data_matrix_test, prints) {
    const dm_case& c = GetParam();
    std::string fields = c.fields;
    if (c.module != 0) fields += std::to_string(c.module) + "b";
    const std::string job =
        symbol_job(data_matrix, fields, c.counted ? counted(c.data) : c.data, c.before);
    const printed p = print_with(job, c.dpi, c.controls);
    if (!c.note.empty()) {
        EXPECT_EQ(only_note(p), c.note);
        return;
    }
    const dm_size& size = sizes.at(size_t(c.size));
    const int module = c.printed_dots != 0 ? c.printed_dots : c.module == 0 ? 10 : c.module;
    const auto found =
        expect_symbol(p, {"DataMatrix", c.decoded.empty() ? c.data : c.decoded, size.columns,
                          size.rows, printed_module(module, module), c.inverse});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->sequence_index, c.sequence_index);
    EXPECT_EQ(found->sequence_size, c.sequence_size);
}

INSTANTIATE_TEST_SUITE_P(data_matrix, data_matrix_test, testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// An inverted symbol is the normal one with every pixel of it flipped, in a
// dark surround one module wide (the quiet zone); nothing else changes.
TEST(data_matrix_inverse, flips_every_pixel_of_the_symbol_in_a_dark_surround) {
    const std::string data = counted("Inverse 2");
    const printed normal = print_with(symbol_job(data_matrix, "5b", data), 600);
    const printed inverse = print_with(symbol_job(data_matrix, "5b2v", data), 600);
    const auto& a = normal.page();
    const auto& b = inverse.page();
    const ink_box box = symbol_ink(a);
    const int zone = 5; // pixels: one module of 5 dots at 600 dpi
    ASSERT_EQ(a.gray.size(), b.gray.size());
    long flipped = 0, surround = 0, other = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const size_t i = size_t(y) * size_t(a.width) + size_t(x);
            if (x >= box.left && x < box.right && y >= box.top && y < box.bottom)
                flipped += a.gray[i] == 255 - b.gray[i];
            else if (x >= box.left - zone && x < box.right + zone && y >= box.top - zone &&
                     y < box.bottom + zone)
                surround += a.gray[i] == 255 && b.gray[i] == 0;
            else
                other += a.gray[i] != b.gray[i];
        }
    EXPECT_EQ(flipped, long(box.right - box.left) * (box.bottom - box.top));
    EXPECT_EQ(surround, long(box.right - box.left + 2 * zone) * (box.bottom - box.top + 2 * zone) -
                            long(box.right - box.left) * (box.bottom - box.top))
        << "light around the normal symbol, dark around the inverted one";
    EXPECT_EQ(other, 0) << "nothing changes beyond the surround";
}

// Symbols of one Structured Append sequence carry one file identification;
// another file's differ.
TEST(data_matrix_append, sequence_identifies_its_file) {
    auto id_of = [](const std::string& fields) {
        const printed p = print_with(symbol_job(data_matrix, fields, counted("piece")), 300);
        const auto* s = only_symbol(p);
        return s != nullptr ? s->scanned.sequence_id : std::string("(none)");
    };
    const std::string first = id_of("1,3,17,42s");
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(id_of("2,3,17,42s"), first);
    EXPECT_EQ(id_of("3,3,65553,42s"), first) << "the low 16 bits";
    EXPECT_NE(id_of("1,3,42,17s"), first);
    EXPECT_NE(id_of("1,3,17,43s"), first);
}

// A half escape at the end of the data is kept as it is, and decoding
// never reads the bytes after the data: here the rest of the previous,
// longer data ("2345"), which would complete "#4" to "#42".
TEST(data_matrix_hex, half_escape_never_reads_past_the_data) {
    const std::string job = at_cursor + hex_escape('#') + esc + "(s24820T" + counted("AB#12345") +
                            esc + "*p+0x+600Y" + counted("C#4") + marker;
    const printed p = print_with(job, 300);
    const auto& v = p.verified;
    ASSERT_EQ(v.found.size(), 2u) << bcfilt_sim::verify_report(v);
    EXPECT_EQ(as_text(v.found[0].scanned.bytes), "AB\x12"
                                                 "345");
    EXPECT_EQ(as_text(v.found[1].scanned.bytes), "C#4");
}

// The same stream however the job is cut into buffers.
TEST(data_matrix_split, same_stream_in_any_buffers) {
    const std::string hex = hex_escape('#');
    const std::string jobs[] = {
        symbol_job(data_matrix, "", data_of_codewords(1558, 24, true)),
        symbol_job(data_matrix, "", counted(data_of_codewords(1558, 24))),
        symbol_job(data_matrix, "5b", "Part#20No#3A#0D#0A#", hex),
        symbol_job(data_matrix, "1,3,17,42s7b2v", counted("A" + esc + "B\r\n")),
        symbol_job(data_matrix, "25,30h", "ABCDEF"),
        symbol_job(data_matrix, "31,0h", "refused"),
        // Two symbols, one font selection.
        symbol_job(data_matrix, "", counted("first") + esc + "*p+0x+600Y" + "second"),
    };
    for (const std::string& job : jobs) {
        SCOPED_TRACE(shown(job.substr(0, 60)));
        expect_split_invariant(job);
    }
}

} // namespace
