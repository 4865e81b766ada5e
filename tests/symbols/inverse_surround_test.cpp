// Inverted Data Matrix and QR Code symbols (V 2) through the built plug-in:
// printed light on dark in a dark surround as wide as the standard's quiet
// zone, read with the whole page inverted, and unreadable without the
// surround; the same data printed normally is untouched by it.
#include "matrix_fixture.h"

#include <regex>

using namespace matrix_test;

namespace {

struct surround_case {
    std::string name;
    int type = 0;
    std::string format; // zxing-cpp's name
    std::string fields; // of the font selection, before "2v" and the type
    std::string data;   // counted
    int columns = 0;    // the symbol's modules
    int rows = 0;
    int module = 10; // B, dots at 600 dpi
    int dpi = 600;   // of the page
};

std::vector<surround_case> cases() {
    const std::string text = "Light on dark";
    return {
        // 13 codewords: 18 x 18.
        {"data_matrix_600", 24820, "DataMatrix", "5b", text, 18, 18, 5, 600},
        // 5 codewords in the rectangles: 8 x 18, its 10-dot modules at 300 dpi.
        {"data_matrix_rectangle_300", 24820, "DataMatrix", "25,30h10b", "ABCDE", 18, 8, 10, 300},
        // 13 bytes at level M: version 1, 21 x 21 (odd: the last line is one row).
        {"qr_code_600", 24861, "QRCode", "7b", text, 21, 21, 7, 600},
        {"qr_code_300", 24860, "QRCode", "", text, 21, 21, 10, 300},
        // 60 bytes: version 4, 33 x 33 modules of 3 dots.
        {"qr_code_version_4", 24861, "QRCode", "3b", std::string(60, 'x'), 33, 33, 3, 600},
    };
}

// The stream with the codes of every text line left out.
std::string without_codes(const std::vector<uint8_t>& stream) {
    std::string out;
    const std::string text(stream.begin(), stream.end());
    size_t at = 0;
    for (size_t line; (line = text.find("LTXT\"", at)) != std::string::npos;) {
        const size_t end = text.find('"', line + 5);
        out += text.substr(at, line + 5 - at);
        at = end;
    }
    return out + text.substr(at);
}

class inverse_surround_test : public testing::TestWithParam<surround_case> {};

TEST_P(inverse_surround_test, reads_light_on_dark) {
    const surround_case& c = GetParam();
    const printed normal = print_with(symbol_job(c.type, c.fields, counted(c.data)), c.dpi);
    const printed inverse = print_with(symbol_job(c.type, c.fields + "2v", counted(c.data)), c.dpi);
    const module_dots module = printed_module(c.module, c.module);
    // Both read as the data, the normal one where it stands, the inverted one
    // with the page inverted; the cursor ends at the symbol's bottom right
    // corner (expect_symbol).
    ASSERT_TRUE(expect_symbol(normal, {c.format, c.data, c.columns, c.rows, module}));
    ASSERT_TRUE(expect_symbol(inverse, {c.format, c.data, c.columns, c.rows, module, true}));

    // Every pixel between the symbol and the outline of its quiet zone is dark.
    const bcfilt_sim::page_image& page = inverse.page();
    const int zone = quiet_zone_of(c.format);
    const ink_box symbol = expected_box(c.columns, c.rows, module, page.dpi);
    const ink_box outline = expected_box(c.columns, c.rows, module, page.dpi, zone);
    const auto area = [](const ink_box& b) { return long(b.right - b.left) * (b.bottom - b.top); };
    const auto count = [](const bcfilt_sim::page_image& p, const ink_box& b) {
        return dark_count(p, b.left, b.top, b.right, b.bottom);
    };
    EXPECT_EQ(count(page, outline) - count(page, symbol), area(outline) - area(symbol))
        << zone << " modules of dark surround";

    // Without the surround (the symbol alone, its light modules on the
    // paper), the inverted page has no quiet zone around the symbol and
    // nothing reads.
    bcfilt_sim::page_image bare = page;
    for (int y = outline.top; y < outline.bottom; ++y)
        for (int x = outline.left; x < outline.right; ++x)
            if (x < symbol.left || x >= symbol.right || y < symbol.top || y >= symbol.bottom)
                bare.gray[size_t(y) * size_t(bare.width) + size_t(x)] = 255;
    EXPECT_TRUE(bcfilt_sim::scan_page(inverted(bare), {.formats = {c.format}}).empty());

    // The normal symbol draws no box. The inverted one's stream is the normal
    // one with other codes on its lines and the surround's boxes and moves
    // between the last move and the font's removal: the font, the lines and
    // every move of the cursor are the same.
    const std::string plain(normal.stream.begin(), normal.stream.end());
    EXPECT_EQ(plain.find("BLK"), std::string::npos);
    std::string inverted_stream = without_codes(inverse.stream);
    const size_t first_box = inverted_stream.find("BLK");
    const size_t removal = inverted_stream.find("DELF1841;RPPL;", first_box);
    ASSERT_NE(removal, std::string::npos);
    const std::string surround = inverted_stream.substr(first_box, removal - first_box);
    EXPECT_TRUE(std::regex_match(surround, std::regex("((BLK|MRP)-?[0-9]+,-?[0-9]+;)+")))
        << surround;
    inverted_stream.erase(first_box, removal - first_box);
    EXPECT_EQ(shown(inverted_stream), shown(without_codes(normal.stream)));
}

INSTANTIATE_TEST_SUITE_P(matrix, inverse_surround_test, testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

} // namespace
