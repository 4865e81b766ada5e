// The MaxiCode drawing as the simulated printer prints it: true hexagons and
// the bullseye at the nominal size, read by zxing-cpp at 600 and 300 dpi;
// and the host language's RING.
#include "render_test_support.h"

#include "host/output.h"
#include "matrix/maxicode.h"
#include "sim/scan/scan.h"

#include <cmath>
#include <string>
#include <vector>

using namespace render_test;
using namespace bcfilt;

namespace {

maxicode_workspace workspace;
binary_field field;

error_code encode(const std::string& data) {
    return encode_maxicode({reinterpret_cast<const uint8_t*>(data.data()), data.size()}, {},
                           workspace, field);
}

// zxing-cpp reports the bytes as Latin-1 turned into UTF-8.
std::string utf8_of_latin1(const std::string& latin1) {
    std::string out;
    for (const char c : latin1) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | byte >> 6);
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

std::vector<bcfilt_sim::found_symbol> scan(const bcfilt_sim::page_image& image) {
    return bcfilt_sim::scan_page(image, {.formats = {"MaxiCode"}});
}

const std::string gs = "\x1D";

// The symbol drawn through the output stream, with the PCL around it that
// puts the cursor at (x, y) inches.
std::string printed_stream(bool in_host_language, double x_inch, double y_inch) {
    std::vector<uint8_t> buffer(16384);
    output_attach(buffer);
    draw_maxicode(workspace.modules, {.in_host_language = in_host_language});
    EXPECT_FALSE(output.overflowed);
    const std::string drawing(output.begin, output.cursor);
    const std::string at = "\033*p" + std::to_string(int(x_inch * 300)) + "x" +
                           std::to_string(int(y_inch * 300)) + "Y";
    // Then a small box half an inch below where the cursor was left.
    if (in_host_language) return at + "^/^UNIT I;" + drawing + "MRP 0,0.5;BLK 0.1,0.1;EXIT;";
    return at + drawing + "^/^UNIT I;MRP 0,0.5;BLK 0.1,0.1;EXIT;";
}

struct printed_case {
    const char* fields;
    std::string text;
};

class maxicode_printed : public ::testing::TestWithParam<printed_case> {};

TEST_P(maxicode_printed, decodes_at_600_and_300_dpi) {
    const printed_case& c = GetParam();
    ASSERT_EQ(encode(c.fields), error_none);
    for (const bool in_host_language : {false, true}) {
        const std::string stream = printed_stream(in_host_language, 2, 3);
        for (const int dpi : {600, 300}) {
            const auto result = render(stream, dpi);
            EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
            ASSERT_EQ(result.pages.size(), 1u);
            ASSERT_EQ(result.drawn.size(), 1u);
            EXPECT_EQ(result.drawn[0].identifier, 24800);
            // Announced at the symbol's bottom left corner, on the paper:
            // PCL's origin is a quarter inch in and half an inch down.
            EXPECT_DOUBLE_EQ(result.drawn[0].x_inch, 2.25);
            EXPECT_DOUBLE_EQ(result.drawn[0].y_inch, 3.5);
            const auto found = scan(result.pages[0]);
            ASSERT_EQ(found.size(), 1u) << c.fields << " at " << dpi;
            EXPECT_EQ(found[0].text, utf8_of_latin1(c.text)) << c.fields << " at " << dpi;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    modes, maxicode_printed,
    ::testing::Values(
        printed_case{"1,1,2,12345,840,001,Hello", "12345" + gs + "840" + gs + "001" + gs + "Hello"},
        printed_case{"1,1,3,B1050,056,999,abc", "B1050 " + gs + "056" + gs + "999" + gs + "abc"},
        printed_case{"1,1,4,,,,HELLO WORLD 123456789", "HELLO WORLD 123456789"},
        printed_case{"1,1,5,,,,Enhanced \xC0\xE0", "Enhanced \xC0\xE0"},
        printed_case{"1,1,6,,,,SETUP", "SETUP"}));

// The symbol on the page: 630 x 600 dots of 1/600 inch, standing on the
// cursor, which is left where it was.
TEST(maxicode_printed_geometry, stands_on_the_cursor_at_its_nominal_size) {
    ASSERT_EQ(encode("1,1,4,,,,GEOMETRY"), error_none);
    const std::string stream = printed_stream(true, 1, 2);
    const auto result = render(stream);
    ASSERT_EQ(result.pages.size(), 1u);
    const auto& page = result.pages[0];
    // The cursor on the paper, from PCL's origin.
    const int ox = origin_x(600), oy = origin_y(600);
    // The ink between y = 2 in - 600 dots and y = 2 in, x = 1 in .. + 630 dots.
    int left = page.width, right = 0, top = page.height, bottom = 0;
    for (int y = 0; y < oy + 1400; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.gray[size_t(y) * size_t(page.width) + size_t(x)] < 128 && x < ox + 1400) {
                left = std::min(left, x), right = std::max(right, x + 1);
                top = std::min(top, y), bottom = std::max(bottom, y + 1);
            }
    EXPECT_EQ(top, oy + 600);     // row 0 holds the dark orientation modules
    EXPECT_EQ(right, ox + 1230);  // so does column 29
    EXPECT_LE(left, ox + 610);    // a module of column 0 or of an odd row's first
    EXPECT_GE(bottom, oy + 1190); // the last row's hexagons reach 1200
    // The box half an inch below the cursor.
    const auto gray = [&](int x, int y) {
        return page.gray[size_t(oy + y) * size_t(page.width) + size_t(ox + x)];
    };
    EXPECT_EQ(gray(600, 1500), 0);
    EXPECT_EQ(gray(600, 1499), 255);
    EXPECT_EQ(gray(599, 1500), 255);
    // Bullseye: the centre light, the outer ring dark.
    EXPECT_EQ(gray(600 + 304, 1200 - 300), 255);
    EXPECT_EQ(gray(600 + 304 + 90, 1200 - 300), 0);
    EXPECT_EQ(gray(600 + 304, 1200 - 300 - 90), 0);
}

// Selecting the hexagon font before its definition warns (the resident
// font 0 prints instead); the commands after it still run.
TEST(maxicode_font, used_before_its_definition_warns) {
    const auto result = render("^/^DOTS 600;FONT 1841;LTXT\"MCM\";MAP 1200,1200;BLK 60,60;EXIT;");
    ASSERT_FALSE(result.warnings.empty());
    EXPECT_NE(result.warnings[0].find("1841"), std::string::npos) << result.warnings[0];
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_EQ(dark_count(result.pages[0], from_origin({1190, 1190, 1270, 1270}, 600)), 3600);
}

TEST(ring, fills_the_band_between_its_circles) {
    // 100 and 50 dots across at 600 dpi: pi / 4 x (100^2 - 50^2) pixels.
    const auto result = render("^/^DOTS 600;MAP 1200,1200;RING 100,50;EXIT;", 600);
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
    const auto& page = result.pages[0];
    EXPECT_EQ(dark_box(page), from_origin({1150, 1150, 1250, 1250}, 600));
    EXPECT_NEAR(dark_count(page), std::acos(-1.0) / 4 * 7500, 7500 * 0.02);
    const int ox = origin_x(600), oy = origin_y(600);
    EXPECT_FALSE(dark(page, ox + 1200, oy + 1200));
    EXPECT_TRUE(dark(page, ox + 1200 + 37, oy + 1200));
    EXPECT_TRUE(dark(page, ox + 1200, oy + 1200 - 37));
    // A disc; the cursor did not move.
    const auto disc = render("^/^DOTS 600;MAP 1200,1200;RING 100,0;MRP 200,0;BLK 10,10;EXIT;", 300);
    EXPECT_NEAR(dark_count(disc.pages[0], from_origin({0, 0, 650, 700}, 300)),
                std::acos(-1.0) / 4 * 2500, 2500 * 0.04);
    EXPECT_EQ(dark_box(disc.pages[0], from_origin({650, 0, 800, 800}, 300)),
              from_origin({700, 600, 705, 605}, 300));
}

} // namespace
