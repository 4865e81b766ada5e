// Grades of symbols the plug-in drew, rendered by the simulated printer:
// ideal pages grade 4.0; print gain, a cut quiet zone, erased modules, a
// damaged finder and print noise each lower the parameter they should, by
// as much as the arithmetic says.
#include "sim/grade/grade.h"
#include "sim/grade/matrix_layout.h"
#include "symbol_fixture.h"

#include "page_fixture.h"
#include "sim/scan/zint_patterns.h"

#include <zint.h>

namespace {

using namespace symbol_test;
namespace grade = bcfilt_sim::grade;

const std::string text_font = esc + "(s0p12h10v0s0b4099T";

// The job's one symbol, printed at `dpi` and graded.
struct graded_symbol {
    printed p;
    bcfilt_sim::decoded_symbol found;
};

graded_symbol print_one(const std::string& selection, const std::string& data, int dpi,
                        const std::string& before = "") {
    graded_symbol g{print(esc + "E" + esc + "*p300x900Y" + before + esc + "(s" + selection + "T" +
                              data + text_font + "\r\n\f",
                          dpi),
                    {}};
    EXPECT_EQ(g.p.verified.found.size(), 1u) << bcfilt_sim::verify_report(g.p.verified);
    if (!g.p.verified.found.empty()) g.found = g.p.verified.found[0];
    return g;
}

grade::symbol_grade grade_of(const graded_symbol& g, const grade::print_options& print = {}) {
    return grade::grade_symbol(g.p.page(0), g.found.scanned, print);
}

double value(const grade::symbol_grade& g, const std::string& name) {
    const grade::parameter* p = g.find(name);
    EXPECT_NE(p, nullptr) << name;
    return p ? p->value : -1;
}

double grade_at(const grade::symbol_grade& g, const std::string& name) {
    const grade::parameter* p = g.find(name);
    EXPECT_NE(p, nullptr) << name;
    return p ? p->grade : -1;
}

struct symbology_case {
    const char* selection;
    const char* data;
    const char* format;
};

const symbology_case every_symbology[] = {
    {"24672", "ABC-123", "Code39"},
    {"24700", "Order 4711", "Code128"},
    {"24640", "12345678", "ITF"},
    {"24750", "A12345B", "Codabar"},
    {"24690", "CODE93", "Code93"},
    {"24630", "590123412345", "EAN-13"},
    {"24620", "9638507", "EAN-8"},
    {"24600", "03600029145", "UPC-A"},
    {"24610", "123456", "UPC-E"},
    {"24820", "HELLO", "DataMatrix"},
    {"24861", "https://example.com/track?id=4711", "QRCode"},
};

TEST(printed_grade, ideal_symbols_at_600_dpi_grade_4) {
    for (const symbology_case& c : every_symbology) {
        SCOPED_TRACE(c.format);
        const graded_symbol g = print_one(c.selection, c.data, 600);
        EXPECT_EQ(g.found.format, c.format);
        const grade::symbol_grade r = grade_of(g);
        ASSERT_TRUE(r.graded) << r.why_not;
        EXPECT_EQ(r.grade, 4) << r.limiting;
        EXPECT_EQ(r.label().substr(0, 4), "4.0/");
        for (const grade::parameter& p : r.parameters)
            EXPECT_EQ(p.grade, 4) << p.name;
        if (!r.lines.empty()) {
            EXPECT_EQ(r.lines.size(), 10u);
        }
    }
}

TEST(printed_grade, apertures_follow_the_x_dimension) {
    EXPECT_EQ(grade::aperture_for(0.169, grade::symbol_family::linear), 3);
    EXPECT_EQ(grade::aperture_for(0.254, grade::symbol_family::linear), 5);
    EXPECT_EQ(grade::aperture_for(0.495, grade::symbol_family::linear), 10);
    EXPECT_EQ(grade::aperture_for(0.8, grade::symbol_family::linear), 20);
    EXPECT_EQ(grade::aperture_for(0.33, grade::symbol_family::ean_upc), 6);
    EXPECT_EQ(grade::aperture_for(0.423, grade::symbol_family::matrix), 10); // 80 % is 0.34 mm
    EXPECT_EQ(grade::aperture_for(0.2, grade::symbol_family::matrix), 6);
    EXPECT_EQ(grade::aperture_for(0.1, grade::symbol_family::matrix), 3);
    const graded_symbol ean = print_one("24630", "590123412345", 600);
    EXPECT_EQ(grade_of(ean).aperture, 6);
    grade::print_options ten;
    ten.aperture = 10;
    EXPECT_EQ(grade_of(ean, ten).label(), "4.0/10/660");
}

// Code 128 with one-dot modules at 300 dpi (widths of 2/600 inch): a dot of
// gain closes every one-module space (1 - 1 = 0 dots), and the symbol no
// longer decodes. Half a dot leaves the spaces half a dot wide: the edge
// to similar edge distances are untouched, so decodability stays.
TEST(printed_grade, one_dot_code_128_at_300_dpi_loses_decodability_to_a_dot_of_gain) {
    const graded_symbol g = print_one("2,4,6,8b2,4,6,8s24700", "Order 4711", 300);
    grade::print_options print;
    const grade::symbol_grade ideal = grade_of(g, print);
    EXPECT_EQ(ideal.grade, 4);
    EXPECT_NEAR(ideal.x_mm, 25.4 / 300, 1e-3);
    print.gain_dots = 0.5;
    const grade::symbol_grade half = grade_of(g, print);
    EXPECT_GE(value(half, "decodability"), 0.95);
    EXPECT_EQ(grade_at(half, "decode"), 4);
    print.gain_dots = 1;
    const grade::symbol_grade full = grade_of(g, print);
    EXPECT_EQ(value(full, "decodability"), 0);
    EXPECT_EQ(grade_at(full, "decode"), 0);
    EXPECT_EQ(full.grade, 0);
    // Two-dot modules keep their decodability under the same dot of gain.
    const graded_symbol wider = print_one("4,8,12,16b4,8,12,16s24700", "Order 4711", 300);
    EXPECT_GE(value(grade_of(wider, print), "decodability"), 0.95);
}

// Code 39 of 2-dot narrow and 6-dot wide elements at 300 dpi: with g dots
// of gain the bars are g wider and the spaces g narrower; decodability is
// the arithmetic of those widths (each character's threshold halfway
// between its mean narrow and mean wide element). Bars drawn a dot
// narrower and spaces a dot wider (B 2,10 and S 6,14 instead of 4,12) take
// the dot of gain back.
TEST(printed_grade, code_39_decodability_follows_the_gain) {
    const std::string data = "ABC-123";
    const std::vector<int> modules = bcfilt_sim::zint_linear_modules(BARCODE_CODE39, data);
    const auto predicted = [&](double narrow_bar, double wide_bar, double narrow_space,
                               double wide_space) {
        double worst = 1;
        for (size_t c = 0; c + 9 <= modules.size(); c += 10) {
            double narrow = 0, wide = 0, widest_narrow = 0, narrowest_wide = 1e9;
            for (size_t e = c; e < c + 9; ++e) {
                const bool bar = (e - c) % 2 == 0, is_wide = modules[e] == 2;
                const double w =
                    is_wide ? (bar ? wide_bar : wide_space) : (bar ? narrow_bar : narrow_space);
                (is_wide ? wide : narrow) += w;
                if (is_wide)
                    narrowest_wide = std::min(narrowest_wide, w);
                else
                    widest_narrow = std::max(widest_narrow, w);
            }
            narrow /= 6, wide /= 3;
            const double threshold = (narrow + wide) / 2;
            worst = std::min({worst, (threshold - widest_narrow) / (threshold - narrow),
                              (narrowest_wide - threshold) / (wide - threshold)});
        }
        return worst;
    };
    const graded_symbol g = print_one("4,12b4,12s24672", data, 300);
    for (const double gain : {0.0, 0.5, 1.0}) {
        grade::print_options print;
        print.gain_dots = gain;
        const grade::symbol_grade r = grade_of(g, print);
        EXPECT_NEAR(value(r, "decodability"), predicted(2 + gain, 6 + gain, 2 - gain, 6 - gain),
                    0.01)
            << gain;
    }
    grade::print_options dot;
    dot.gain_dots = 1;
    const grade::symbol_grade spread = grade_of(g, dot);
    EXPECT_EQ(grade_at(spread, "decodability"), 2); // 0.38: C
    const graded_symbol reduced = print_one("2,10b6,14s24672", data, 300);
    const grade::symbol_grade taken_back = grade_of(reduced, dot);
    EXPECT_NEAR(value(taken_back, "decodability"), 1, 0.01);
    EXPECT_EQ(taken_back.grade, 4);
}

TEST(printed_grade, text_in_the_quiet_zone_fails_it) {
    // "REF H" printed just before the symbol, 15 units (1/20 inch, 5 modules)
    // clear of its bars. In 10-point text it stands beside the foot of the
    // bars: the scan lines across it find no quiet zone, those above it do.
    const graded_symbol cut =
        print_one("24700", "Order 4711", 600, text_font + "REF H" + esc + "*p+15X");
    const grade::symbol_grade r = grade_of(cut);
    ASSERT_TRUE(r.graded) << r.why_not;
    int failed = 0;
    for (const grade::scan_line& line : r.lines)
        if (line.limiting == "quiet zones") ++failed;
    EXPECT_GE(failed, 2);
    EXPECT_LE(failed, 6);
    EXPECT_EQ(r.limiting, "quiet zones");
    EXPECT_NEAR(r.grade, 4.0 * (10 - failed) / 10, 1e-9);
    EXPECT_LT(value(r, "quiet zones"), 10);
    // A letter taller than the bars cuts every line.
    const graded_symbol tall = print_one("24700", "Order 4711", 600, esc + "(s0p2h72v0s0b4099TH");
    const grade::symbol_grade all = grade_of(tall);
    EXPECT_EQ(grade_at(all, "quiet zones"), 0);
    EXPECT_EQ(all.grade, 0);
    // The same text a quarter inch (25 modules) before it leaves it clear.
    const graded_symbol clear =
        print_one("24700", "Order 4711", 600, text_font + "REF H" + esc + "*p+150X");
    EXPECT_EQ(grade_of(clear).grade, 4);
}

// Flips one module of each of k codewords of a Data Matrix (16 x 16: 12
// check codewords): the decoder corrects k errors, and unused error
// correction is 1 - 2k / 12.
TEST(printed_grade, erased_data_matrix_modules_use_up_error_correction_in_proportion) {
    const std::string data = "GRADE 0123456789";
    for (int k = 0; k <= 6; ++k) {
        graded_symbol g = print_one("24820", data, 600);
        const grade::matrix_layout layout = grade::data_matrix_layout(16, 16);
        ASSERT_EQ(layout.rows, 16);
        bcfilt_sim::page_image& page = g.p.verified.pages[0];
        const int module = 10; // B 10 dots of 1/600 inch
        const int left = g.found.scanned.left, top = g.found.scanned.top;
        std::vector<bool> hit(size_t(layout.codewords), false);
        int flipped = 0;
        for (int r = 0; r < 16 && flipped < k; ++r)
            for (int c = 0; c < 16 && flipped < k; ++c) {
                const int32_t bit = layout.bit[layout.at(r, c)];
                if (bit < 0 || hit[size_t(bit / 8)]) continue;
                hit[size_t(bit / 8)] = true;
                ++flipped;
                for (int y = top + r * module; y < top + (r + 1) * module; ++y)
                    for (int x = left + c * module; x < left + (c + 1) * module; ++x) {
                        uint8_t& px = page.gray[size_t(y) * size_t(page.width) + size_t(x)];
                        px = px < 128 ? 255 : 0;
                    }
            }
        const grade::symbol_grade r = grade_of(g);
        ASSERT_TRUE(r.graded) << r.why_not;
        EXPECT_NEAR(value(r, "unused error correction"), 1 - 2.0 * k / 12, 1e-9) << k;
        EXPECT_EQ(grade_at(r, "decode"), 4) << k;
        EXPECT_EQ(grade_at(r, "fixed pattern damage"), 4) << k;
    }
}

// Modules flipped in the middle of the top left finder: one B, two C, three D.
TEST(printed_grade, a_damaged_qr_finder_lowers_fixed_pattern_damage) {
    const int module = 10;
    const int centre[][2] = {{2, 2}, {3, 3}, {4, 2}};
    for (int damaged = 0; damaged <= 3; ++damaged) {
        graded_symbol g = print_one("24861", "https://example.com/track?id=4711", 600);
        bcfilt_sim::page_image& page = g.p.verified.pages[0];
        for (int i = 0; i < damaged; ++i) {
            const int r = centre[i][0], c = centre[i][1];
            for (int y = g.found.scanned.top + r * module;
                 y < g.found.scanned.top + (r + 1) * module; ++y)
                for (int x = g.found.scanned.left + c * module;
                     x < g.found.scanned.left + (c + 1) * module; ++x)
                    page.gray[size_t(y) * size_t(page.width) + size_t(x)] = 255;
        }
        const grade::symbol_grade r = grade_of(g);
        ASSERT_TRUE(r.graded) << r.why_not;
        EXPECT_EQ(grade_at(r, "fixed pattern damage"), 4 - damaged);
        EXPECT_EQ(value(r, "unused error correction"), 1);
        if (damaged) {
            EXPECT_EQ(r.limiting, "fixed pattern damage");
            EXPECT_NE(r.find("fixed pattern damage")->note.find("finder top left"),
                      std::string::npos);
        }
    }
}

TEST(printed_grade, noise_lowers_modulation) {
    for (const char* selection : {"24700", "24820"}) {
        SCOPED_TRACE(selection);
        const graded_symbol g = print_one(selection, "NOISE 4711", 300);
        double last_value = 2, last_grade = 4;
        for (const double noise : {0.0, 0.1, 0.2, 0.3}) {
            grade::print_options print;
            print.noise = noise;
            const grade::symbol_grade r = grade_of(g, print);
            EXPECT_LT(value(r, "modulation"), last_value) << noise;
            EXPECT_LE(grade_at(r, "modulation"), last_grade) << noise;
            last_value = value(r, "modulation");
            last_grade = grade_at(r, "modulation");
        }
        EXPECT_LT(last_grade, 4);
        // The same seed draws the same noise.
        grade::print_options print;
        print.noise = 0.2;
        EXPECT_EQ(grade_of(g, print).grade, grade_of(g, print).grade);
    }
}

TEST(printed_grade, low_reflectance_contrast_lowers_symbol_contrast) {
    const graded_symbol g = print_one("24700", "Order 4711", 600);
    grade::print_options print;
    print.paper_reflectance = 0.60;
    print.ink_reflectance = 0.15; // 45 %: C
    const grade::symbol_grade r = grade_of(g, print);
    EXPECT_NEAR(value(r, "symbol contrast"), 0.45, 1e-3);
    EXPECT_EQ(grade_at(r, "symbol contrast"), 2);
    EXPECT_EQ(r.grade, 2);
    EXPECT_EQ(r.label(), "2.0/05/660");
}

// Symbols turned on the page grade as they would upright.
TEST(printed_grade, turned_symbols_grade_as_upright_ones) {
    for (const int rotate : {90, 180, 270}) {
        for (const int symbology : {BARCODE_CODE128, BARCODE_DATAMATRIX, BARCODE_QRCODE}) {
            SCOPED_TRACE(std::to_string(symbology) + " turned " + std::to_string(rotate));
            bcfilt_sim::page_image page = bcfilt_sim::test::letter_page(600);
            bcfilt_sim::test::symbol_request request;
            request.symbology = symbology;
            request.data = "TURNED 42";
            request.module_px = symbology == BARCODE_CODE128 ? 6 : 10;
            request.rotate = rotate;
            bcfilt_sim::test::place(page, 600, 600, request);
            const auto found = bcfilt_sim::scan_page(page);
            ASSERT_EQ(found.size(), 1u);
            const grade::symbol_grade r = grade::grade_symbol(page, found[0], {});
            ASSERT_TRUE(r.graded) << r.why_not;
            EXPECT_EQ(r.grade, 4) << r.limiting;
        }
    }
}

TEST(printed_grade, intelligent_mail_dimensions) {
    const printed p = print(esc + "E" + esc + "*p300x900Y" + esc +
                                "(s24790T0070012345612345678962701123401\r\n\f",
                            600);
    ASSERT_EQ(p.verified.found.size(), 1u);
    const bcfilt_sim::decoded_symbol& s = p.verified.found[0];
    ASSERT_TRUE(s.postal);
    for (const double gain : {0.0, 1.0}) {
        grade::print_options print;
        print.gain_dots = gain;
        const grade::symbol_grade r = grade::grade_postal(p.page(0), *s.postal, s.format, print);
        ASSERT_TRUE(r.graded);
        // 15 dots wide, 29 apart, 100 and 34 high (docs/manual/postal.md).
        EXPECT_NEAR(value(r, "bar width"), (15 + gain) / 600, 1e-9);
        EXPECT_NEAR(value(r, "bar pitch"), 29.0 / 600, 1e-3);
        EXPECT_NEAR(value(r, "full bar height"), (100 + gain) / 600, 1e-9);
        EXPECT_NEAR(value(r, "tracker height"), (34 + gain) / 600, 1e-9);
        EXPECT_EQ(grade_at(r, "bar width"), gain == 0 ? 4 : 0); // at most 0.025 in
        EXPECT_EQ(grade_at(r, "bar pitch"), 4);
        EXPECT_EQ(grade_at(r, "clear zones"), 4);
        EXPECT_EQ(r.label(), r.grade == 4 ? "pass" : "fail");
    }
    const grade::symbol_grade other = grade::grade_postal(p.page(0), *s.postal, "RM4SCC", {});
    EXPECT_FALSE(other.graded);
}

} // namespace
