// The module-matrix printer: the block font, the text lines, the moves and
// the bounded output.
#include "host/arena.h"
#include "host/output.h"
#include "matrix/module_printer.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

using namespace bcfilt;

namespace {

constexpr uint8_t guard = 0xEE;

// The printer's output collected in a buffer of its own, guard bytes behind.
class module_printer_test : public ::testing::Test {
  protected:
    void attach(size_t size, size_t limit) {
        buffer_.assign(size + 64, guard);
        output_attach(std::span<uint8_t>(buffer_.data(), size));
        output.limit = output.begin + limit;
    }
    void SetUp() override { attach(1 << 20, 1 << 20); }
    void TearDown() override { output_attach({}); }

    std::string print(std::vector<uint8_t> matrix, uint32_t width, uint32_t height, uint32_t mw,
                      uint32_t mh, uint32_t inverse = 1, module_print_context context = {},
                      uint32_t quiet_zone = 1) {
        output.cursor = output.begin; // the limit stays
        output.overflowed = false;
        print_module_matrix(matrix, width, height, mw, mh, inverse, quiet_zone, context);
        last_matrix = matrix;
        return {output.begin, output.cursor};
    }
    bool guard_intact(size_t from) const {
        for (size_t i = from; i < buffer_.size(); ++i)
            if (buffer_[i] != guard) return false;
        return true;
    }

    std::vector<uint8_t> last_matrix;
    std::vector<uint8_t> buffer_;
};

// The 16 glyph definitions of a block font whose module rows encode as
// `light_light`, `dark_light`, `light_dark` and `dark_dark` (left, right).
std::string glyphs(const std::string& header, const std::array<std::string, 4>& rows,
                   int module_height) {
    std::string text;
    for (int v = 0; v < 16; ++v) {
        // Bits: 1 top right, 2 top left, 4 bottom right, 8 bottom left.
        const std::string& upper = rows[(v >> 1 & 1) | (v & 1) << 1];
        const std::string& lower = rows[(v >> 3 & 1) | (v >> 2 & 1) << 1];
        text += "GLYF 1841," + std::to_string(41 + v) + header;
        for (int i = 0; i < module_height; ++i)
            text += upper;
        for (int i = 0; i < module_height; ++i)
            text += lower;
        text += ";";
    }
    return text;
}

const std::string esc = "\x1b";

TEST_F(module_printer_test, one_dark_module_of_5_dots) {
    // 10-dot cells at 600 dpi, one word per row: left module 0xF800, right 0x07C0.
    const std::string expected =
        esc + "*p0P^/^SCPL;SYM 0;DELF1841;BFNT 1841,1,'bcfilt 2x2 block',10,10,41,16;" +
        glyphs(",10,10,0,0,320;", {"0", "~@0", "A|0", "/|0"}, 5) +
        "DOTS 600;MRP0,-5;FONT 1841,2.4;LTXT\"+\";MRP0,10;MRP5,-5;DELF1841;RPPL;EXIT;" + esc +
        "*p1P";
    EXPECT_EQ(print({1}, 1, 1, 5, 5), expected);
}

TEST_F(module_printer_test, six_dots_print_at_300_dpi_as_three) {
    // 6-dot cells: left module 0xE000, right 0x1C00.
    const std::string expected =
        "SCPL;SYM 24760;DELF1841;BFNT 1841,0,'bcfilt 2x2 block',6,6,41,16;" +
        glyphs(",6,6,0,0,192;", {"0", "x@0", "G@0", "/@0"}, 3) +
        "DOTS 300;MRP0,-6;FONT 1841,1.44;LTXT\"/\";MRP0,6;MRP6,0;DELF1841;RPPL;";
    // 2 x 2: top left and bottom right dark, then inside a host-language block.
    EXPECT_EQ(
        print({1, 0, 0, 1}, 2, 2, 6, 6, 0, {.in_command_language = true, .identifier = 24760}),
        expected);
}

struct plan_case {
    uint32_t mw, mh;
    module_print_plan plan;
};

TEST(module_print_plan, resolution_choice) {
    const plan_case cases[] = {
        {5, 5, {600, 5, 5}},           {6, 6, {300, 3, 3}},       {6, 7, {600, 6, 7}},
        {1, 1, {600, 1, 1}},           {2, 2, {300, 1, 1}},       {100, 99, {600, 100, 99}},
        {100, 100, {300, 50, 50}},     {101, 101, {300, 50, 50}}, {101, 3, {300, 50, 1}},
        {1, 101, {300, 1, 50}}, // a 1-dot module stays 1 dot (of 300 dpi)
        {1000, 1000, {300, 500, 500}},
    };
    for (const plan_case& c : cases) {
        const module_print_plan plan = plan_module_print(c.mw, c.mh);
        EXPECT_EQ(plan.dpi, c.plan.dpi) << c.mw << "x" << c.mh;
        EXPECT_EQ(plan.module_width, c.plan.module_width) << c.mw << "x" << c.mh;
        EXPECT_EQ(plan.module_height, c.plan.module_height) << c.mw << "x" << c.mh;
    }
}

TEST_F(module_printer_test, module_of_101_dots_prints_at_300_dpi_as_50) {
    const std::string out = print({1}, 1, 1, 101, 101);
    EXPECT_NE(out.find("BFNT 1841,0,'bcfilt 2x2 block',100,100,41,16;"), std::string::npos);
    // 100 dark dots: six words 0xFFFF and 0xF000.
    EXPECT_NE(out.find("GLYF 1841,56,100,100,0,0,3200;//?//?//?//?//?//?|@0//?"),
              std::string::npos);
    EXPECT_NE(out.find("DOTS 300;MRP0,-50;FONT 1841,24.;LTXT\"+\";MRP0,100;MRP50,-50;"),
              std::string::npos);
    // Larger sizes than the encoders allow are taken as 1000 dots.
    EXPECT_EQ(print({1}, 1, 1, 1200, 5000), print({1}, 1, 1, 1000, 1000));
}

TEST_F(module_printer_test, width_3_gives_two_characters_per_line) {
    // Rows 1 0 1 / 0 1 1: the first character covers TL and BR (41 + 2 + 4),
    // the second only the third column (41 + 2 + 8).
    const std::string out = print({1, 0, 1, 0, 1, 1}, 3, 2, 5, 5);
    EXPECT_NE(out.find("MRP0,-10;FONT 1841,2.4;LTXT\"/3\";MRP0,10;MRP15,0;DELF1841;"),
              std::string::npos);
}

TEST_F(module_printer_test, odd_height_and_width) {
    // 3 x 3, the middle row dark: the last line covers one row; the final
    // move comes back up by one module.
    const std::string out = print({0, 0, 0, 1, 1, 1, 0, 0, 0}, 3, 3, 7, 7);
    EXPECT_NE(out.find("MRP0,-21;FONT 1841,3.36;LTXT\"51\";MRP0,14;LTXT\"))\";MRP0,14;"
                       "MRP21,-7;DELF1841;"),
              std::string::npos);
}

TEST_F(module_printer_test, inverse_prints_light_modules_dark_and_changes_the_matrix) {
    const std::string out = print(std::vector<uint8_t>(8, 0), 4, 2, 5, 5, inverse_image);
    EXPECT_NE(out.find("LTXT\"88\";"), std::string::npos);
    EXPECT_EQ(last_matrix, std::vector<uint8_t>(8, 1));
    // Any other value prints as given, with no surround.
    const std::string normal = print(std::vector<uint8_t>(8, 0), 4, 2, 5, 5, 3);
    EXPECT_NE(normal.find("LTXT\"))\";"), std::string::npos);
    EXPECT_EQ(normal.find("BLK"), std::string::npos);
}

TEST_F(module_printer_test, inverse_draws_a_surround_as_wide_as_the_quiet_zone) {
    // 3 x 3 modules of 7 dots, a quiet zone of one: after the move to the
    // bottom right corner (up by the odd row), that corner of the surround,
    // the right side, the top, the left side, the bottom, and back.
    const std::string out = print(std::vector<uint8_t>(9, 0), 3, 3, 7, 7, inverse_image, {}, 1);
    EXPECT_NE(out.find("LTXT\",+\";MRP0,14;MRP21,-7;BLK7,7;MRP0,-21;BLK7,21;MRP-28,-7;BLK35,7;"
                       "MRP0,7;BLK7,28;MRP7,21;BLK21,7;MRP21,0;DELF1841;RPPL;"),
              std::string::npos)
        << out.substr(out.rfind("LTXT"));
    // Four modules of 3 dots (300 dpi: the 6-dot modules halved) around 2 x 2.
    const std::string qr = print(std::vector<uint8_t>(4, 1), 2, 2, 6, 6, inverse_image, {}, 4);
    EXPECT_NE(qr.find("LTXT\")\";MRP0,6;MRP6,0;BLK12,12;MRP0,-6;BLK12,6;MRP-18,-12;BLK30,12;"
                      "MRP0,12;BLK12,18;MRP12,6;BLK6,12;MRP6,0;DELF1841;"),
              std::string::npos)
        << qr.substr(qr.rfind("LTXT"));
}

TEST_F(module_printer_test, a_module_is_dark_by_its_low_bit) {
    EXPECT_NE(print({3, 2, 0xFF, 0xFE}, 2, 2, 5, 5).find("LTXT\"3\";"), std::string::npos);
}

TEST_F(module_printer_test, changed_introducer_and_inside_the_command_language) {
    const std::string out =
        print({1}, 1, 1, 5, 5, 1, {.introducer = {'^', '#', '^'}, .identifier = 24730});
    EXPECT_EQ(out.substr(0, 23), esc + "*p0P^#^SCPL;SYM 24730;");
    const std::string inside = print({1}, 1, 1, 5, 5, 1, {.in_command_language = true});
    EXPECT_EQ(inside.substr(0, 16), "SCPL;SYM 0;DELF1");
    EXPECT_EQ(inside.substr(inside.size() - 22), "MRP5,-5;DELF1841;RPPL;");
}

TEST_F(module_printer_test, impossible_requests_print_nothing) {
    EXPECT_EQ(print({1}, 1, 1, 0, 5), "");
    EXPECT_EQ(print({1}, 1, 1, 5, 0), "");
    EXPECT_EQ(print({1}, 0, 1, 5, 5), "");
    EXPECT_EQ(print({1, 1, 1}, 2, 2, 5, 5), "") << "the matrix is smaller than 2 x 2";
    EXPECT_EQ(print(std::vector<uint8_t>(32768, 1), 32768, 1, 5, 5), "");
    EXPECT_EQ(print({}, 1u << 16, 1u << 16, 5, 5), "") << "no overflow of width x height";
}

TEST(glyph_word, encodings) {
    struct word_case {
        uint16_t word;
        const char* text;
    };
    const word_case cases[] = {{0x0000, "0"},   {0xFFFF, "//?"}, {0x0400, "A@0"},
                               {0x000F, "?"},   {0x0010, "A0"},  {0x03F0, "/0"},
                               {0xF800, "~@0"}, {0x07C0, "A|0"}, {0x8001, "`@1"}};
    for (const word_case& c : cases) {
        std::array<uint8_t, 3> text{};
        const uint32_t length = encode_glyph_word(c.word, text);
        EXPECT_EQ(std::string(text.begin(), text.begin() + length), c.text) << std::hex << c.word;
    }
}

TEST(glyph_word, never_a_quote_and_only_the_last_character_in_48_to_63) {
    for (uint32_t word = 0; word <= 0xFFFF; ++word) {
        std::array<uint8_t, 3> text{};
        const uint32_t length = encode_glyph_word(static_cast<uint16_t>(word), text);
        ASSERT_GE(length, 1u);
        for (uint32_t i = 0; i < length; ++i) {
            const bool ends = text[i] >= '0' && text[i] <= '?';
            ASSERT_EQ(ends, i + 1 == length) << word;
            ASSERT_TRUE(text[i] == '/' || (text[i] >= '0' && text[i] <= '~')) << word;
        }
    }
}

// The dots of a glyph row, one bit at a time.
std::vector<uint8_t> reference_row(bool left, bool right, uint32_t mw) {
    std::vector<uint8_t> row(glyph_row_bytes(mw), 0);
    for (uint32_t dot = 0; dot < 2 * mw; ++dot)
        if (dot < mw ? left : right) row[dot / 8] |= static_cast<uint8_t>(0x80 >> dot % 8);
    return row;
}

TEST(glyph_row, dots_of_both_modules) {
    EXPECT_EQ(glyph_row_bytes(1), 2u);
    EXPECT_EQ(glyph_row_bytes(8), 2u);
    EXPECT_EQ(glyph_row_bytes(9), 4u);
    EXPECT_EQ(glyph_row_bytes(50), 14u);
    EXPECT_EQ(glyph_row_bytes(100), 26u);
    EXPECT_EQ(max_glyph_row_bytes, 126u);
    for (const uint32_t mw : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 16u, 100u, 500u}) {
        for (int pair = 0; pair < 4; ++pair) {
            const bool left = pair & 2, right = pair & 1;
            std::vector<uint8_t> row(glyph_row_bytes(mw), 0xA5);
            render_glyph_row(left, right, mw, row);
            EXPECT_EQ(row, reference_row(left, right, mw)) << mw << " " << pair;
        }
    }
    // A few by hand.
    std::vector<uint8_t> row(2);
    render_glyph_row(true, true, 1, row);
    EXPECT_EQ(row, (std::vector<uint8_t>{0xC0, 0x00}));
    render_glyph_row(false, true, 7, row);
    EXPECT_EQ(row, (std::vector<uint8_t>{0x01, 0xFC}));
    row.assign(4, 0);
    render_glyph_row(true, false, 9, row);
    EXPECT_EQ(row, (std::vector<uint8_t>{0xFF, 0x80, 0x00, 0x00}));
}

// A pattern without symmetry.
std::vector<uint8_t> pattern(uint32_t width, uint32_t height) {
    std::vector<uint8_t> m(size_t{width} * height);
    for (size_t i = 0; i < m.size(); ++i)
        m[i] = static_cast<uint8_t>((i * 7 + i / width) % 3 == 0);
    return m;
}

TEST_F(module_printer_test, a_limit_anywhere_is_never_passed) {
    const auto matrix = pattern(5, 3);
    const std::string full = print(matrix, 5, 3, 3, 3);
    ASSERT_FALSE(output.overflowed);
    for (size_t limit = 0; limit <= full.size() + 1; ++limit) {
        attach(full.size() + 1, std::min(limit, full.size() + 1));
        const std::string out = print(matrix, 5, 3, 3, 3);
        ASSERT_TRUE(guard_intact(std::min(limit, full.size() + 1))) << limit;
        ASSERT_EQ(output.overflowed, limit < full.size()) << limit;
        ASSERT_EQ(out, full.substr(0, std::min(limit, full.size()))) << limit;
    }
}

TEST_F(module_printer_test, a_limit_inside_the_row_copies_is_never_passed) {
    // Large modules: the copies of a glyph row are the bulk of the output.
    const auto matrix = pattern(4, 4);
    attach(4 << 20, 4 << 20);
    const std::string full = print(matrix, 4, 4, 400, 400);
    for (size_t limit = 1; limit < full.size(); limit = limit * 3 / 2 + 7) {
        attach(limit + 1000, limit);
        const std::string out = print(matrix, 4, 4, 400, 400);
        ASSERT_TRUE(guard_intact(limit)) << limit;
        ASSERT_TRUE(output.overflowed) << limit;
        ASSERT_EQ(out, full.substr(0, limit)) << limit;
    }
}

TEST_F(module_printer_test, output_size_of_a_144_module_square) {
    // The font download grows with the square of the module size; the text
    // lines with the matrix. 1 MiB is the output buffer.
    attach(8 << 20, 8 << 20);
    const auto matrix = pattern(144, 144);
    const std::pair<uint32_t, size_t> sizes[] = {
        {1, 6807}, {5, 7249}, {10, 7249}, {100, 30173}, {1000, 2031098}};
    for (const auto& [mw, expected] : sizes) {
        const std::string out = print(matrix, 144, 144, mw, mw);
        EXPECT_EQ(out.size(), expected) << "module " << mw;
        std::cout << "144 x 144 modules of " << mw << " dots: " << out.size() << " bytes\n";
    }
}

} // namespace

namespace {

// With a work arena, the block font's text is kept for the next symbol of
// the same module size: the output is the same, byte for byte.
class kept_font_test : public module_printer_test {
  protected:
    void SetUp() override {
        module_printer_test::SetUp();
        arena_ = std::make_unique<BIG_ARRAYS>();
        work_arena = arena_.get();
        forget_block_font();
    }
    void TearDown() override {
        work_arena = nullptr;
        module_printer_test::TearDown();
    }
    std::unique_ptr<BIG_ARRAYS> arena_;
};

TEST_F(kept_font_test, a_kept_font_prints_the_same_bytes) {
    const std::vector<uint8_t> checker = {1, 0, 1, 0, 1, 0, 1, 0, 1};
    for (const uint32_t mw : {5u, 6u, 7u, 101u}) {
        work_arena = nullptr; // the printer alone formats every time
        const std::string formatted = print(checker, 3, 3, mw, mw);
        work_arena = arena_.get();
        forget_block_font();
        EXPECT_EQ(print(checker, 3, 3, mw, mw), formatted) << mw << ", formatted and kept";
        EXPECT_EQ(print(checker, 3, 3, mw, mw), formatted) << mw << ", from the kept text";
    }
    // Another size in between: each symbol has its own font.
    const std::string five = print(checker, 3, 3, 5, 5);
    print(checker, 3, 3, 7, 7);
    EXPECT_EQ(print(checker, 3, 3, 5, 5), five);
}

TEST_F(kept_font_test, a_font_cut_off_by_the_limit_is_not_kept) {
    const std::vector<uint8_t> one = {1};
    const std::string whole = print(one, 1, 1, 5, 5);
    forget_block_font();
    attach(1 << 20, 100); // the font does not fit
    print(one, 1, 1, 5, 5);
    EXPECT_TRUE(output.overflowed);
    attach(1 << 20, 1 << 20);
    EXPECT_EQ(print(one, 1, 1, 5, 5), whole) << "the cut text was not kept";
    // A kept font cut off by the limit is flagged like a formatted one.
    attach(1 << 20, 200);
    print(one, 1, 1, 5, 5);
    EXPECT_TRUE(output.overflowed);
    EXPECT_TRUE(guard_intact(1 << 20));
}

} // namespace
