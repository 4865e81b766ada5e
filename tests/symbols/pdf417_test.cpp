// PDF417 (barcode font 24850) through the built plug-in: printed, rendered
// and scanned. Text in every sub-mode, digit runs, bytes, levels (read back
// from the printed row indicators), exact and limited rows and columns,
// aspect ratios, row heights, module widths and the four row forms; the
// bare forms, which no reader takes, compared codeword for codeword with
// the normal form read from the page.
#include "matrix_fixture.h"

#include "matrix/pdf417_patterns.h"

#include <unordered_map>

using namespace matrix_test;

namespace {

constexpr int pdf417 = 24850;

// Modules a row has besides its codewords, by form (0 normal, 1 truncated,
// 2 bare, 3 start only), and where its data codewords begin.
constexpr int extra_modules[] = {69, 35, 1, 18};
constexpr int first_data_module[] = {34, 34, 0, 17};

// Bytes from 128 up only: all of them go in byte compaction.
std::string binary(size_t count) {
    std::string s;
    for (size_t i = 0; i < count; ++i)
        s += static_cast<char>(0x80 + (i * 37) % 128);
    return s;
}

std::string digits(size_t count) {
    std::string s;
    for (size_t i = 0; i < count; ++i)
        s += static_cast<char>('0' + (i * 7 + 3) % 10);
    return s;
}

std::string repeat(const std::string& part, size_t times) {
    std::string s;
    for (size_t i = 0; i < times; ++i)
        s += part;
    return s;
}

std::string byte_run(int from, int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += static_cast<char>(from + i);
    return s;
}

// The module width in 1/600 in from mils (rounded, at least 1 dot; 0 is 10
// mils, above 100 is 100) and the row height from its multiple (0 is 3,
// above 10 is 10).
int module_width_dots(int mils) {
    mils = mils == 0 ? 10 : std::min(mils, 100);
    return std::max((mils * 6 + 5) / 10, 1);
}
int row_multiple(int multiple) {
    return multiple == 0 ? 3 : std::min(multiple, 10);
}

// Codeword values by cluster (0, 3, 6) of a 17-module pattern's first 16
// modules, most significant first.
const std::array<std::unordered_map<uint16_t, int>, 3>& pattern_values() {
    static const auto tables = [] {
        std::array<std::unordered_map<uint16_t, int>, 3> t;
        for (int cluster = 0; cluster < 3; ++cluster)
            for (int value = 0; value < int(bcfilt::pdf417_codeword_values); ++value)
                t[size_t(cluster)][bcfilt::pdf417_patterns[size_t(cluster) * 929 + size_t(value)]] =
                    value;
        return t;
    }();
    return tables;
}

// The codeword of row `row` whose 17 modules begin at `first`; -1 when the
// pattern is none of the row's cluster.
int codeword_at(const std::vector<uint8_t>& modules, int width, int row, int first) {
    uint16_t pattern = 0;
    for (int i = 0; i < 16; ++i)
        pattern = static_cast<uint16_t>(pattern << 1 |
                                        modules[size_t(row) * size_t(width) + size_t(first + i)]);
    if (modules[size_t(row) * size_t(width) + size_t(first + 16)] != 0) return -1;
    const auto& table = pattern_values()[size_t(row % 3)];
    const auto it = table.find(pattern);
    return it == table.end() ? -1 : it->second;
}

// A printed symbol read back from the page.
struct read_symbol {
    int width = 0, rows = 0, columns = 0; // modules, rows, data codewords per row
    std::vector<uint8_t> modules;         // width x rows, one module per row
    std::vector<int> data;                // the data columns' codewords, row after row
    int level = -1;                       // from the left row indicators (forms 0, 1)
};

// The symbol standing at the cursor with modules of `mw` x `mh` 600-dpi
// dots in form `form`: its size from its ink, its modules sampled in the
// middle of each.
read_symbol read_back(const bcfilt_sim::page_image& page, int mw, int mh, int form) {
    const module_dots module = printed_module(mw, mh);
    const ink_box ink = symbol_ink(page);
    read_symbol s;
    const double module_px = module.width * page.dpi / 600.0;
    const double row_px = module.height * page.dpi / 600.0;
    s.width = static_cast<int>((ink.right - ink.left) / module_px + 0.5);
    s.rows = static_cast<int>((ink.bottom - ink.top) / row_px + 0.5);
    s.columns = (s.width - extra_modules[form]) / 17;
    EXPECT_EQ(s.width, 17 * s.columns + extra_modules[form]) << "a row is whole codewords";
    if (s.rows < 3 || s.columns < 1) return s;
    s.modules = read_modules(page, ink, s.width, s.rows);
    for (int r = 0; r < s.rows; ++r)
        for (int c = 0; c < s.columns; ++c)
            s.data.push_back(codeword_at(s.modules, s.width, r, first_data_module[form] + 17 * c));
    if (form <= 1) {
        // Left indicators of rows 0-2: rows, level and rows, columns.
        const int r0 = codeword_at(s.modules, s.width, 0, 17);
        const int r1 = codeword_at(s.modules, s.width, 1, 17);
        const int r2 = codeword_at(s.modules, s.width, 2, 17);
        EXPECT_EQ(r0, (s.rows - 1) / 3) << "row indicator: rows";
        EXPECT_EQ(r2, s.columns - 1) << "row indicator: columns";
        if (r1 >= 0) s.level = (r1 - (s.rows - 1) % 3) / 3;
    }
    return s;
}

struct pdf_case {
    std::string name = {};
    std::string fields = {}; // of the font selection: P, S, B in the order given
    std::string data = {};
    bool counted = true;
    std::string note = {};
    int form = 0;
    int mils = 0;              // as given in S (0: 10)
    int row = 0;               // the row height multiple as given in S (0: 3)
    int rows = 0, columns = 0; // expected when not 0
    int level = -1;            // expected when not -1
    int dpi = 600;
};

std::vector<pdf_case> cases() {
    std::vector<pdf_case> all;
    // Text in the four sub-modes, alone and mixed.
    all.push_back({.name = "alpha", .data = "PDF ALPHA TEXT"});
    all.push_back({.name = "lower", .data = "lower case text"});
    all.push_back({.name = "mixed", .data = "12&34\t+5=6%*^,:#-./$\r"});
    all.push_back({.name = "punct", .data = "!?\"'()[]{}<>@_;`~|\\\n"});
    all.push_back({.name = "all_sub_modes",
                   .data = "Alpha lower MIXED 12:30 & punct; \"q\" [x] {y} ~_`|@\\? end."});
    all.push_back({.name = "printable_ascii", .data = byte_run(32, 95)});
    all.push_back(
        {.name = "text_as_text", .data = "Line 1\r\nLine 2\tTab; 50% off!", .counted = false});
    all.push_back(
        {.name = "long_text", .data = repeat("The quick brown fox jumps over the lazy dog. ", 12)});
    // Digit runs: 13 stay text, 14 and more are numeric; 44 digits make one
    // base-900 group, 45 two.
    for (const size_t n : {13, 14, 44, 45, 100}) {
        all.push_back({.name = "digits_" + std::to_string(n), .data = digits(n)});
        all.push_back({.name = "digits_" + std::to_string(n) + "_in_text",
                       .data = "No. " + digits(n) + " end"});
    }
    all.push_back({.name = "digits_leading_zeros", .data = std::string(44, '0')});
    // Bytes: one between letters is shifted (913), a few at the end latched
    // (901), six make one group (924), seven a group and one (901).
    all.push_back({.name = "byte_shift_913",
                   .data = "ab\xC8"
                           "cd"});
    all.push_back({.name = "byte_latch_901_at_end", .data = "abc\xC8\xC9"});
    all.push_back({.name = "byte_latch_924", .data = byte_run(0x80, 6)});
    all.push_back({.name = "byte_latch_901_seven", .data = byte_run(0x80, 7)});
    all.push_back({.name = "bytes_0_to_255", .data = byte_run(0, 256)});
    all.push_back({.name = "esc_and_nul", .data = esc + "E" + std::string(1, '\0') + esc + "&l0H"});

    // Levels 0-8 (P), read back from the row indicators, and percentages.
    const std::string level_data = "Error correction levels 0 to 8: 0123456789";
    for (int level = 0; level <= 8; ++level)
        all.push_back({.name = "level_" + std::to_string(level),
                       .fields = std::to_string(level) + "p",
                       .data = level_data,
                       .level = level});
    all.push_back({.name = "level_percentage_0", .fields = "1000p", .data = level_data});
    all.push_back({.name = "level_percentage_100", .fields = "1100p", .data = level_data});
    all.push_back({.name = "level_percentage_400", .fields = "1400p", .data = level_data});
    all.push_back(
        {.name = "level_9_refused", .fields = "9p", .data = "A", .note = "Invalid par. P"});
    all.push_back(
        {.name = "level_999_refused", .fields = "999p", .data = "A", .note = "Invalid par. P"});
    all.push_back(
        {.name = "level_1401_refused", .fields = "1401p", .data = "A", .note = "Invalid par. P"});
    all.push_back(
        {.name = "level_negative_refused", .fields = "-1p", .data = "A", .note = "Invalid par. P"});

    // Rows and columns: exact (B's third value 1) or limits.
    const std::string layout_data = repeat("Rows and columns 0123456789 ", 3);
    all.push_back(
        {.name = "exact_columns_1", .fields = "0,1,1b", .data = layout_data, .columns = 1});
    all.push_back(
        {.name = "exact_columns_5", .fields = "0,5,1b", .data = layout_data, .columns = 5});
    all.push_back(
        {.name = "exact_columns_30", .fields = "0,30,1b", .data = layout_data, .columns = 30});
    all.push_back({.name = "exact_rows_3", .fields = "3,0,1b", .data = layout_data, .rows = 3});
    all.push_back({.name = "exact_rows_90", .fields = "90,0,1b", .data = "PDF", .rows = 90});
    all.push_back({.name = "exact_rows_and_columns",
                   .fields = "12,6,1b",
                   .data = layout_data,
                   .rows = 12,
                   .columns = 6});
    all.push_back({.name = "limits_10_rows_8_columns", .fields = "10,8,0b", .data = layout_data});
    all.push_back({.name = "exact_rows_2_refused",
                   .fields = "2,0,1b",
                   .data = "A",
                   .note = "Row/Col. Range"});
    all.push_back({.name = "exact_rows_91_refused",
                   .fields = "91,0,1b",
                   .data = "A",
                   .note = "Row/Col. Range"});
    all.push_back({.name = "exact_columns_31_refused",
                   .fields = "0,31,1b",
                   .data = "A",
                   .note = "Row/Col. Range"});
    all.push_back({.name = "exact_929_cells_refused",
                   .fields = "31,30,1b",
                   .data = "A",
                   .note = "Row/Col. Range"});
    all.push_back({.name = "exact_too_small",
                   .fields = "3,1,1b",
                   .data = digits(100),
                   .note = "Wrong data size"});
    // The largest symbols: 926 data codewords.
    all.push_back({.name = "bytes_1108", .data = binary(1108)});
    all.push_back({.name = "bytes_1109_too_long", .data = binary(1109), .note = "Target too long"});
    all.push_back({.name = "digits_2710", .data = digits(2710)});
    all.push_back({.name = "digits_2711", .data = digits(2711), .note = "Data too long"});

    // Aspect ratios height : width (S's second and third values).
    const std::string ratio_data = repeat("Aspect ratio ", 10);
    for (const auto& [h, w] : std::vector<std::pair<int, int>>{{2, 3}, {1, 1}, {4, 1}, {1, 5}})
        all.push_back({.name = "ratio_" + std::to_string(h) + "_" + std::to_string(w),
                       .fields = "0," + std::to_string(h) + "," + std::to_string(w) + ",0s",
                       .data = ratio_data});
    all.push_back({.name = "ratio_height_only_refused",
                   .fields = "0,3,0,0s",
                   .data = "A",
                   .note = "Wrong ratio"});
    all.push_back({.name = "ratio_width_only_refused",
                   .fields = "0,0,3,0s",
                   .data = "A",
                   .note = "Wrong ratio"});

    // Row heights in module widths, module widths in mils; the resolution
    // follows the dots (odd: 600 dpi).
    for (const int row : {1, 2, 5, 10, 11})
        all.push_back({.name = "row_height_" + std::to_string(row),
                       .fields = std::to_string(row) + ",0,0,0s",
                       .data = ratio_data,
                       .row = row});
    // (100 mils print only in the bare forms on Letter paper: see below.)
    for (const int mils : {1, 5, 7, 15, 20, 25})
        all.push_back({.name = "mils_" + std::to_string(mils),
                       .fields = "0,0,0," + std::to_string(mils) + "s",
                       .data = "Module width",
                       .mils = mils});
    for (const int mils : {10, 20, 25})
        all.push_back({.name = "mils_" + std::to_string(mils) + "_at_300",
                       .fields = "0,0,0," + std::to_string(mils) + "s",
                       .data = "Module width",
                       .mils = mils,
                       .dpi = 300});

    // The truncated form reads; V is no inverse option for PDF417.
    all.push_back(
        {.name = "form_1_truncated", .fields = "0,0,0,1b", .data = "Truncated rows", .form = 1});
    all.push_back({.name = "form_1_truncated_long",
                   .fields = "0,0,0,1b",
                   .data = repeat("compact ", 30),
                   .form = 1});
    all.push_back({.name = "form_4_is_normal", .fields = "0,0,0,4b", .data = "Form 4"});
    all.push_back({.name = "v_is_not_inverse", .fields = "2v", .data = "Not inverted"});
    return all;
}

class pdf417_test : public testing::TestWithParam<pdf_case> {};

TEST_P(pdf417_test, prints) {
    const pdf_case& c = GetParam();
    const std::string job = symbol_job(pdf417, c.fields, c.counted ? counted(c.data) : c.data);
    const printed p = print_with(job, c.dpi);
    if (!c.note.empty()) {
        EXPECT_EQ(only_note(p), c.note);
        return;
    }
    ASSERT_EQ(p.verified.pages.size(), 1u);
    const int mw = module_width_dots(c.mils);
    const int mh = row_multiple(c.row) * mw;
    const read_symbol s = read_back(p.page(), mw, mh, c.form);
    if (c.rows != 0) {
        EXPECT_EQ(s.rows, c.rows);
    }
    if (c.columns != 0) {
        EXPECT_EQ(s.columns, c.columns);
    }
    EXPECT_GE(s.rows, 3);
    EXPECT_LE(s.rows, 90);
    EXPECT_LE(s.columns, 30);
    EXPECT_LT(s.rows * s.columns, 929);
    if (c.level >= 0) {
        EXPECT_EQ(s.level, c.level) << "level from the row indicators";
    }
    // The length descriptor counts the data codewords and pads, the rest are
    // the level's check words.
    ASSERT_FALSE(s.data.empty());
    EXPECT_EQ(s.data[0], s.rows * s.columns - (2 << s.level)) << "level " << s.level;
    EXPECT_TRUE(std::find(s.data.begin(), s.data.end(), -1) == s.data.end())
        << "every printed codeword is one of its row's cluster";

    expect_symbol(p,
                  {"PDF417", c.data, s.width, s.rows, printed_module(mw, mh), false, c.form != 1});
}

INSTANTIATE_TEST_SUITE_P(pdf417, pdf417_test, testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// An aspect ratio asks for the whole symbol's height : width; the printed
// symbol comes as close as whole rows and columns allow.
TEST(pdf417_ratio, printed_symbols_keep_their_proportions) {
    const std::string data = counted(repeat("Aspect ratio ", 20));
    for (const auto& [h, w] : std::vector<std::pair<int, int>>{{2, 3}, {1, 1}, {1, 2}, {3, 2}}) {
        const printed p = print_with(
            symbol_job(pdf417, "0," + std::to_string(h) + "," + std::to_string(w) + ",0s", data),
            300);
        const ink_box ink = symbol_ink(p.page());
        const double ratio = double(ink.bottom - ink.top) / (ink.right - ink.left);
        EXPECT_NEAR(ratio, double(h) / w, 0.25 * h / w) << h << ":" << w;
    }
}

// The later of S and B decides: B after S returns an explicit ratio to 2:3;
// S after B with a ratio other than 2:3 drops exact rows and columns.
TEST(pdf417_order, the_later_of_s_and_b_decides) {
    const std::string data = counted(repeat("Order of S and B ", 8));
    auto stream = [&](const std::string& fields) {
        return filter_with(symbol_job(pdf417, fields, data), {});
    };
    EXPECT_EQ(stream("0,1,1,0s5,5,0b"), stream("0,2,3,0s5,5,0b"));
    EXPECT_NE(stream("0,1,1,0s5,5,0b"), stream("0,1,1,0s"));
    EXPECT_EQ(stream("0,6,1b0,1,1,0s"), stream("0,1,1,0s"));
    EXPECT_NE(stream("0,6,1b0,1,1,0s"), stream("0,6,1b"));
    EXPECT_EQ(stream("0,6,1b0,2,3,0s"), stream("0,6,1b"));
}

// Forms 2 and 3 have no row indicators, so no reader takes them: read from
// the page, their rows hold the normal form's data codewords, with the
// start pattern in form 3 and a closing bar in both.
TEST(pdf417_forms, bare_forms_carry_the_normal_forms_columns) {
    for (const std::string& data :
         std::vector<std::string>{"Bare", repeat("Bare rows 0123456789012345 \xE9", 8)}) {
        SCOPED_TRACE(data.substr(0, 20));
        const printed normal = print_with(symbol_job(pdf417, "0,4,1,0b", counted(data)), 600);
        ASSERT_EQ(normal.verified.found.size(), 1u);
        EXPECT_EQ(as_text(normal.verified.found[0].scanned.bytes), data);
        const read_symbol want = read_back(normal.page(), 6, 18, 0);
        ASSERT_EQ(want.columns, 4);
        for (const int form : {2, 3}) {
            const printed p = print_with(
                symbol_job(pdf417, "0,4,1," + std::to_string(form) + "b", counted(data)), 600);
            EXPECT_EQ(p.verified.drawn.size(), 1u);
            EXPECT_TRUE(p.verified.notes.empty());
            const read_symbol s = read_back(p.page(), 6, 18, form);
            EXPECT_EQ(s.rows, want.rows) << "form " << form;
            EXPECT_EQ(s.columns, want.columns) << "form " << form;
            EXPECT_EQ(s.data, want.data) << "form " << form;
            // Module for module: the data columns, the start, the closing bar.
            const int from = first_data_module[form];
            for (int r = 0; r < s.rows && r < want.rows; ++r) {
                const auto row = s.modules.begin() + r * s.width;
                const auto normal_row = want.modules.begin() + r * want.width;
                EXPECT_TRUE(std::equal(row + from, row + from + 17 * s.columns, normal_row + 34))
                    << "form " << form << " row " << r;
                EXPECT_TRUE(std::equal(row, row + from, normal_row)) << "the start pattern";
                EXPECT_EQ(row[s.width - 1], 1) << "the closing bar";
            }
            // Where the cursor ends and where the symbol stands.
            const ink_box ink = symbol_ink(p.page());
            EXPECT_EQ(ink.left, cursor_x_dots);
            EXPECT_EQ(ink.bottom, cursor_y_dots);
            EXPECT_EQ(ink.right, cursor_x_dots + 6 * (17 * 4 + extra_modules[form]));
            EXPECT_EQ(cursor_after(p.page()).x, ink.right);
        }
    }
}

// The widest modules, 100 mils (60 dots; and 101, taken as 100) in rows of
// 3: a normal row of one column is 8.6 in wide, more than Letter paper
// takes, so they are checked in the bare form against a normal symbol of
// 10 mils with the same column.
TEST(pdf417_forms, widest_modules_carry_the_normal_forms_columns) {
    const std::string data = counted("Module width");
    const printed normal = print_with(symbol_job(pdf417, "0,1,1,0b", data), 600);
    ASSERT_EQ(normal.verified.found.size(), 1u);
    const read_symbol want = read_back(normal.page(), 6, 18, 0);
    for (const int mils : {100, 101}) {
        const printed p = print_with(
            symbol_job(pdf417, "0,0,0," + std::to_string(mils) + "s0,1,1,2b", data), 600);
        EXPECT_TRUE(p.verified.notes.empty());
        const read_symbol s = read_back(p.page(), 60, 180, 2);
        EXPECT_EQ(s.width, 18) << mils << " mils";
        EXPECT_EQ(s.rows, want.rows);
        EXPECT_EQ(s.data, want.data);
        const ink_box ink = symbol_ink(p.page());
        EXPECT_EQ(ink.right - ink.left, 18 * 60);
        EXPECT_EQ(ink.bottom - ink.top, want.rows * 180);
        EXPECT_EQ(ink.left, cursor_x_dots);
        EXPECT_EQ(ink.bottom, cursor_y_dots);
    }
}

// The same stream however the job is cut into buffers.
TEST(pdf417_split, same_stream_in_any_buffers) {
    const std::string jobs[] = {
        symbol_job(pdf417, "", counted(byte_run(0, 256) + digits(100))),
        symbol_job(pdf417, "5p2,1,1,15s0,0,0,1b", "Line 1\r\nLine 2\tTab; 50% off!"),
        symbol_job(pdf417, "0,31,1b", "refused"),
    };
    for (const std::string& job : jobs) {
        SCOPED_TRACE(shown(job.substr(0, 60)));
        expect_split_invariant(job);
    }
}

} // namespace
