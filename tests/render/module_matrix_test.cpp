// Matrix symbols as the plug-in prints them (a downloaded 2 x 2 block font,
// one text line per two module rows), drawn by the simulated printer and
// compared pixel for pixel with the matrix.
#include "render_test_support.h"

#include "host/output.h"
#include "matrix/module_printer.h"
#include "sim/scan/scan.h"

#include <zint.h>

#include <memory>
#include <vector>

using namespace render_test;

namespace {

using matrix = std::vector<uint8_t>;

// What the plug-in writes for the matrix.
std::string printed(matrix modules, uint32_t width, uint32_t height, uint32_t mw, uint32_t mh,
                    uint32_t inverse = 0, bcfilt::module_print_context context = {},
                    uint32_t quiet_zone = 0) {
    static std::vector<uint8_t> buffer(4 << 20);
    bcfilt::output_attach(buffer);
    bcfilt::print_module_matrix(modules, width, height, mw, mh, inverse, quiet_zone, context);
    EXPECT_FALSE(bcfilt::output.overflowed);
    std::string out(bcfilt::output.begin, bcfilt::output.cursor);
    bcfilt::output_attach({});
    return out;
}

// A pattern without symmetry: dark where (7 i + row) mod 3 is 0.
matrix asymmetric(uint32_t width, uint32_t height) {
    matrix m(size_t{width} * height);
    for (size_t i = 0; i < m.size(); ++i)
        m[i] = static_cast<uint8_t>((i * 7 + i / width) % 3 == 0);
    return m;
}

matrix checkerboard(uint32_t width, uint32_t height) {
    matrix m(size_t{width} * height);
    for (uint32_t r = 0; r < height; ++r)
        for (uint32_t c = 0; c < width; ++c)
            m[size_t{r} * width + c] = static_cast<uint8_t>((r + c) % 2 == 0);
    return m;
}

// Data Matrix-like: the solid L on the left and bottom, the alternating
// edges on the top and right, a busy inside.
matrix data_matrix_like(uint32_t side) {
    matrix m = asymmetric(side, side);
    for (uint32_t i = 0; i < side; ++i) {
        m[size_t{i} * side] = 1;                                           // left
        m[size_t{side - 1} * side + i] = 1;                                // bottom
        m[i] = static_cast<uint8_t>(i % 2 == 0);                           // top
        m[size_t{i} * side + side - 1] = static_cast<uint8_t>(i % 2 == 1); // right
    }
    return m;
}

// Device pixel edge of a position in dots of `dots_per_inch` (halves round up).
int edge(int64_t dots, int dots_per_inch, int dpi) {
    return static_cast<int>((2 * dots * dpi + dots_per_inch) / (2 * dots_per_inch));
}

struct placement {
    int dpi = 600;        // of the page
    int symbol_dpi = 600; // of the font the printer chose
    int module_width = 0; // in the symbol's dots
    int module_height = 0;
    int64_t x = 0, y = 0; // the cursor before the symbol from PCL's origin, in the symbol's dots

    // On the paper: PCL's origin is a quarter inch in and half an inch down.
    int64_t paper_x() const { return symbol_dpi / 4 + x; }
    int64_t paper_y() const { return symbol_dpi / 2 + y; }
};

// Every pixel of the symbol's surroundings is dark exactly where a dark
// module covers it; nothing else on the page but `extra` dark pixels below it.
void expect_modules(const bcfilt_sim::page_image& page, const matrix& modules, uint32_t width,
                    uint32_t height, const placement& at, long extra = 0) {
    std::vector<int> x_edges, y_edges;
    for (uint32_t c = 0; c <= width; ++c)
        x_edges.push_back(edge(at.paper_x() + int64_t{c} * at.module_width, at.symbol_dpi, at.dpi));
    const int64_t top = at.paper_y() - int64_t{height} * at.module_height;
    for (uint32_t r = 0; r <= height; ++r)
        y_edges.push_back(edge(top + int64_t{r} * at.module_height, at.symbol_dpi, at.dpi));
    long expected_dark = 0, wrong = 0;
    const box around{x_edges.front() - 20, y_edges.front() - 20, x_edges.back() + 20,
                     y_edges.back()};
    ASSERT_TRUE(around.left >= 0 && around.top >= 0 && around.right <= page.width &&
                around.bottom <= page.height)
        << "the symbol lies off the page";
    for (int y = around.top; y < around.bottom; ++y) {
        const auto row = std::upper_bound(y_edges.begin(), y_edges.end(), y) - y_edges.begin() - 1;
        for (int x = around.left; x < around.right; ++x) {
            const auto column =
                std::upper_bound(x_edges.begin(), x_edges.end(), x) - x_edges.begin() - 1;
            const bool inside =
                row >= 0 && row < long(height) && column >= 0 && column < long(width);
            const bool want = inside && modules[size_t(row) * width + size_t(column)] != 0;
            expected_dark += want;
            if (dark(page, x, y) != want && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " module " << row << "," << column
                              << (want ? " should be dark" : " should be light");
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(dark_count(page), expected_dark + extra);
}

// The symbol at 1 in, 4 in; a 2-dot marker at the cursor afterwards, or
// `marker_offset` dots right of and below it.
std::string placed_stream(const std::string& symbol, int marker_offset = 0) {
    const std::string offset = std::to_string(marker_offset);
    return "^/^UNIT D;MAP 600,2400;EXIT;" + symbol + "^/^UNIT D;MRP " + offset + "," + offset +
           ";BLK 2,2;EXIT;";
}

// The matrix in a border of `zone` dark modules.
matrix in_dark_border(const matrix& modules, uint32_t width, uint32_t height, uint32_t zone) {
    const uint32_t bordered = width + 2 * zone;
    matrix m(size_t{bordered} * (height + 2 * zone), 1);
    for (uint32_t r = 0; r < height; ++r)
        for (uint32_t c = 0; c < width; ++c)
            m[size_t{r + zone} * bordered + c + zone] = modules[size_t{r} * width + c];
    return m;
}

struct symbol_case {
    const char* name;
    matrix modules;
    uint32_t width, height, mw, mh;
    uint32_t inverse = 0;
    uint32_t quiet_zone = 0;
};

class module_matrix_test : public testing::TestWithParam<std::tuple<symbol_case, int>> {};

TEST_P(module_matrix_test, drawn_module_for_module) {
    const auto& [c, dpi] = GetParam();
    // The marker 1 in off the cursor, clear of an inverted symbol's surround.
    const auto result = render(
        placed_stream(
            printed(c.modules, c.width, c.height, c.mw, c.mh, c.inverse, {}, c.quiet_zone), 600),
        dpi);
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
    ASSERT_EQ(result.drawn.size(), 1u);
    const bcfilt::module_print_plan plan = bcfilt::plan_module_print(c.mw, c.mh);
    const int dots = static_cast<int>(plan.dpi);
    placement at{dpi, dots, int(plan.module_width), int(plan.module_height), dots, 4 * dots};
    const int marker_left =
        edge(at.paper_x() + int64_t{c.width} * at.module_width, dots, dpi) + dpi;
    const int marker_top = edge(at.paper_y(), dots, dpi) + dpi;
    const int marker_size = edge(2, 600, dpi);
    matrix expected = c.modules;
    uint32_t zone = 0;
    if (c.inverse == bcfilt::inverse_image) {
        for (uint8_t& m : expected)
            m ^= 1;
        // In its dark surround: the quiet zone's modules all round.
        zone = c.quiet_zone;
        expected = in_dark_border(expected, c.width, c.height, zone);
        at.x -= int64_t{zone} * at.module_width;
        at.y += int64_t{zone} * at.module_height;
    }
    expect_modules(result.pages[0], expected, c.width + 2 * zone, c.height + 2 * zone, at,
                   long(marker_size) * marker_size);
    // The cursor ends at the symbol's bottom right corner.
    EXPECT_EQ(
        dark_box(result.pages[0], {marker_left - 5, marker_top, marker_left + 40, marker_top + 40}),
        (box{marker_left, marker_top, marker_left + marker_size, marker_top + marker_size}));
}

INSTANTIATE_TEST_SUITE_P(
    module_matrix, module_matrix_test,
    testing::Combine(
        testing::Values(symbol_case{"checkerboard_5", checkerboard(8, 6), 8, 6, 5, 5},
                        symbol_case{"checkerboard_odd_6", checkerboard(7, 9), 7, 9, 6, 6},
                        symbol_case{"asymmetric_odd_3x4", asymmetric(11, 13), 11, 13, 3, 4},
                        symbol_case{"asymmetric_wide_rows", asymmetric(13, 5), 13, 5, 6, 18},
                        symbol_case{"asymmetric_120", asymmetric(5, 3), 5, 3, 120, 120},
                        symbol_case{"inverse_odd", asymmetric(9, 7), 9, 7, 7, 7,
                                    bcfilt::inverse_image, 4},
                        symbol_case{"inverse_even_300", checkerboard(6, 6), 6, 6, 10, 10,
                                    bcfilt::inverse_image, 1},
                        symbol_case{"inverse_odd_300", asymmetric(7, 5), 7, 5, 12, 12,
                                    bcfilt::inverse_image, 4},
                        symbol_case{"single_module", {1}, 1, 1, 5, 5}),
        testing::Values(600, 300)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" +
               std::to_string(std::get<1>(info.param));
    });

class data_matrix_size_test : public testing::TestWithParam<std::tuple<uint32_t, int>> {};

TEST_P(data_matrix_size_test, exact_pixel_size) {
    const auto [mw, dpi] = GetParam();
    const uint32_t side = 12;
    const matrix modules = data_matrix_like(side);
    const auto result = render(placed_stream(printed(modules, side, side, mw, mw)), dpi);
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
    const bcfilt::module_print_plan plan = bcfilt::plan_module_print(mw, mw);
    const int dots = static_cast<int>(plan.dpi);
    const int module = int(plan.module_width);
    placement at{dpi, dots, module, module, dots, 4 * dots};
    const int marker = edge(2, 600, dpi);
    expect_modules(result.pages[0], modules, side, side, at, long(marker) * marker);
    // The symbol's box: 12 modules of exactly the printed size.
    const box symbol =
        dark_box(result.pages[0], {0, 0, result.pages[0].width, origin_y(dpi) + dpi * 4});
    const int size = edge(int64_t{side} * module, dots, dpi);
    EXPECT_EQ(symbol, from_origin({dpi, 4 * dpi - size, dpi + size, 4 * dpi}, dpi));
    if (dpi == 600) {
        EXPECT_EQ(size, dots == 600 ? int(12 * mw) : int(12 * 2 * (mw / 2)));
    }
}

INSTANTIATE_TEST_SUITE_P(module_matrix, data_matrix_size_test,
                         testing::Combine(testing::Values(1u, 2u, 3u, 5u, 6u, 7u, 10u, 12u, 101u),
                                          testing::Values(600, 300)),
                         [](const auto& info) {
                             return "module_" + std::to_string(std::get<0>(info.param)) + "_at_" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(module_matrix, inside_a_host_language_block_the_blocks_state_comes_back) {
    // Unit inch and font 1 before the symbol; the box after it is in inches.
    const matrix modules = asymmetric(6, 4);
    const std::string symbol =
        printed(modules, 6, 4, 5, 5, 0, {.in_command_language = true, .identifier = 24730});
    const auto result =
        render("^/^UNIT I;FONT 1,12;MAP 1,2;" + symbol + "MRP 0.5,0;BLK 0.1,0.1;EXIT;", 600);
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
    ASSERT_EQ(result.drawn.size(), 1u);
    EXPECT_EQ(result.drawn[0].identifier, 24730);
    EXPECT_EQ(dark_box(result.pages[0], from_origin({600 + 30 + 250, 1000, 1500, 1400}, 600)),
              from_origin({600 + 30 + 300, 1200, 600 + 30 + 360, 1260}, 600));
    expect_modules(result.pages[0], modules, 6, 4, {600, 600, 5, 5, 600, 1200}, 60 * 60);
}

TEST(module_matrix, changed_introducer) {
    const matrix modules = checkerboard(4, 4);
    const std::string symbol = printed(modules, 4, 4, 5, 5, 0, {.introducer = {'^', '#', '^'}});
    const auto result = render("^/^SCRC '#';UNIT D;MAP 600,1200;EXIT;" + symbol, 600);
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
    expect_modules(result.pages[0], modules, 4, 4, {600, 600, 5, 5, 600, 1200});
}

// Data Matrix and QR Code symbols from libzint, printed and scanned back.
TEST(module_matrix, zint_symbols_scan_after_printing) {
    struct scan_case {
        int symbology;
        const char* format;
        uint32_t module;
    };
    for (const scan_case c :
         {scan_case{BARCODE_DATAMATRIX, "DataMatrix", 10},
          scan_case{BARCODE_DATAMATRIX, "DataMatrix", 7}, scan_case{BARCODE_QRCODE, "QRCode", 12},
          scan_case{BARCODE_QRCODE, "QRCode", 5}}) {
        const std::string data = "bcfilt block font 0123456789";
        std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> s(ZBarcode_Create(),
                                                                   ZBarcode_Delete);
        s->symbology = c.symbology;
        ASSERT_LT(ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                  int(data.size())),
                  ZINT_ERROR);
        const auto width = uint32_t(s->width), height = uint32_t(s->rows);
        matrix modules(size_t{width} * height);
        for (uint32_t r = 0; r < height; ++r)
            for (uint32_t col = 0; col < width; ++col)
                modules[size_t{r} * width + col] = (s->encoded_data[r][col >> 3] >> (col & 7)) & 1;
        const auto result =
            render(placed_stream(printed(modules, width, height, c.module, c.module)), 300);
        ASSERT_EQ(result.pages.size(), 1u);
        const auto found = bcfilt_sim::scan_page(result.pages[0], {.formats = {c.format}});
        ASSERT_EQ(found.size(), 1u) << c.format << " " << c.module;
        EXPECT_EQ(found[0].text, data);
    }
}

// What the printer may meet in other streams.
TEST(bitmap_fonts, a_font_deleted_or_never_defined_is_a_warning) {
    const std::string font = "^/^UNIT D;MAP 600,600;BFNT 7,1,'f',2,2,65,1;"
                             "GLYF 7,65,2,2,0,0,64;p@0p@0;";
    const auto deleted = render(font + "FONT 7,1;DELF 7;LTXT 'A';BLK 2,2;EXIT;", 600);
    ASSERT_EQ(deleted.pages.size(), 1u);
    ASSERT_EQ(deleted.warnings.size(), 1u);
    EXPECT_NE(deleted.warnings[0].find("font 7 is not defined"), std::string::npos);
    EXPECT_EQ(only_box(deleted), from_origin({600, 600, 602, 602}, 600)) << "the box only";

    const auto never = render("^/^FONT 1841,2;LTXT ')';EXIT;", 600);
    ASSERT_EQ(never.warnings.size(), 1u);
    EXPECT_NE(never.warnings[0].find("neither resident nor downloaded"), std::string::npos);

    // Defined: the glyph (2 x 2 dots) hangs below the cursor.
    const auto drawn = render(font + "FONT 7,1;LTXT 'AxA';BLK 2,2;EXIT;", 600);
    EXPECT_TRUE(drawn.warnings.empty()) << drawn.warnings.front();
    ASSERT_EQ(drawn.pages.size(), 1u);
    EXPECT_EQ(dark_box(drawn.pages[0]), from_origin({600, 600, 604, 602}, 600));
    EXPECT_EQ(dark_count(drawn.pages[0]), 8) << "'x' has no glyph and does not advance";
}

struct malformed_case {
    const char* name;
    std::string glyph;
    const char* warning;
};

class malformed_glyph_test : public testing::TestWithParam<malformed_case> {};

TEST_P(malformed_glyph_test, warns_and_goes_on) {
    const auto result = render("^/^UNIT D;MAP 600,600;BFNT 7,1,'f',20,2,65,2;" + GetParam().glyph +
                                   "MAP 1200,1200;BLK 6,6;EXIT;",
                               600);
    ASSERT_FALSE(result.warnings.empty());
    EXPECT_NE(result.warnings[0].find(GetParam().warning), std::string::npos) << result.warnings[0];
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_EQ(dark_box(result.pages[0], from_origin({1100, 1100, 1300, 1300}, 600)),
              from_origin({1200, 1200, 1206, 1206}, 600));
}

INSTANTIATE_TEST_SUITE_P(
    bitmap_fonts, malformed_glyph_test,
    testing::Values(
        malformed_case{"bad_character",
                       "GLYF 7,65,2,20,0,0,640;00\x01"
                       "000;",
                       "no glyph row"},
        malformed_case{"four_characters", "GLYF 7,65,2,20,0,0,640;AAAA0;", "no glyph row"},
        malformed_case{"no_semicolon", "GLYF 7,65,1,20,0,0,640;00X;", "not followed by ';'"},
        malformed_case{"dots_past_the_width", "GLYF 7,65,1,20,0,0,640;0/?;", "beyond the glyph"},
        malformed_case{"no_such_font", "GLYF 8,65,1,20,0,0,640;00;", "not declared"},
        malformed_case{"code_outside", "GLYF 7,90,1,20,0,0,640;00;", "not one of the font's"},
        malformed_case{"size_missing", "GLYF 7,65,,20,0,0,640;00;", "needs a glyph"},
        malformed_case{"font_header", "BFNT 7,2,'f',2,2,65,1;", "resolution"},
        malformed_case{"dots_unit", "DOTS 1200;", "600 or 300"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(bitmap_fonts, rows_cut_off_by_the_end_of_the_stream) {
    const auto result = render("^/^BFNT 7,1,'f',20,2,65,2;GLYF 7,65,2,20,0,0,640;00", 600);
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_NE(result.warnings[0].find("end early"), std::string::npos);
}

TEST(bitmap_fonts, glyph_rows_in_a_macro_are_skipped_as_data) {
    // ';' and "EXIT" lookalikes inside the rows are data, not commands.
    const auto result = render("^/^MCRO m;GLYF 7,65,1,48,0,0,1536;;;;;ENDM;UNIT D;MAP 600,600;"
                               "BLK 6,6;EXIT;",
                               600);
    EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
    EXPECT_EQ(only_box(result), from_origin({600, 600, 606, 606}, 600));
}

} // namespace
