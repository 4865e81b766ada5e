// Scan reflectance profiles made by hand, with known contrast, modulation,
// defects, decodability and quiet zones: each parameter graded on both
// sides of every threshold.
#include "sim/grade/linear.h"
#include "sim/scan/zint_patterns.h"

#include <gtest/gtest.h>
#include <zint.h>

#include <numeric>

namespace {

using namespace bcfilt_sim::grade;

constexpr float paper = 0.85f, ink = 0.05f;

// A profile of elements of the given widths in samples (bar first), with
// quiet zones of paper on both sides (in modules); every element flat.
struct hand_profile {
    std::vector<float> samples;
    std::vector<size_t> starts; // where each element begins
    int module = 0;             // samples a module
    double bars_from = 0, bars_to = 0;

    hand_profile(const std::vector<int>& widths, int samples_per_module, double quiet_left,
                 double quiet_right)
        : module(samples_per_module) {
        samples.assign(size_t(quiet_left * module), paper);
        bars_from = double(samples.size());
        for (size_t i = 0; i < widths.size(); ++i) {
            starts.push_back(samples.size());
            samples.insert(samples.end(), size_t(widths[i]), i % 2 == 0 ? ink : paper);
        }
        bars_to = double(samples.size());
        samples.insert(samples.end(), size_t(quiet_right * module), paper);
    }
    void set_element(size_t element, float reflectance) {
        const size_t end = element + 1 < starts.size() ? starts[element + 1] : size_t(bars_to);
        std::fill(samples.begin() + std::ptrdiff_t(starts[element]),
                  samples.begin() + std::ptrdiff_t(end), reflectance);
    }
    // Moves the edge before `element` by `by` samples (positive: later).
    void move_edge(size_t element, int by) {
        const auto at = std::ptrdiff_t(starts[element]);
        const float before = samples[size_t(at - 1)], after = samples[size_t(at)];
        if (by > 0)
            std::fill(samples.begin() + at, samples.begin() + at + by, before);
        else
            std::fill(samples.begin() + at + by, samples.begin() + at, after);
        starts[element] = size_t(at + by);
    }
    profile_symbol symbol(linear_symbology symbology) const {
        profile_symbol s;
        s.symbology = symbology;
        s.bars_from = bars_from;
        s.bars_to = bars_to;
        s.slack = module / 2.0;
        s.module_estimate = module;
        return s;
    }
};

// The same from widths in modules.
hand_profile in_modules(std::vector<int> modules, int samples_per_module, double quiet_left = 15,
                        double quiet_right = 15) {
    for (int& m : modules)
        m *= samples_per_module;
    return hand_profile(modules, samples_per_module, quiet_left, quiet_right);
}

const parameter& find(const scan_line& line, const std::string& name) {
    for (const parameter& p : line.parameters)
        if (p.name == name) return p;
    static const parameter none{"missing", 0, "", -1, false};
    ADD_FAILURE() << "no parameter " << name;
    return none;
}

std::vector<int> code128_abc() {
    return bcfilt_sim::zint_linear_modules(BARCODE_CODE128, "ABC");
}

TEST(grade_thresholds, every_parameter_on_and_beyond_each_boundary) {
    struct boundary {
        const grade_steps* steps;
        double value;
        int grade;
    };
    const boundary cases[] = {
        {&symbol_contrast_steps, 0.70, 4},
        {&symbol_contrast_steps, 0.6999, 3},
        {&symbol_contrast_steps, 0.55, 3},
        {&symbol_contrast_steps, 0.5499, 2},
        {&symbol_contrast_steps, 0.40, 2},
        {&symbol_contrast_steps, 0.3999, 1},
        {&symbol_contrast_steps, 0.20, 1},
        {&symbol_contrast_steps, 0.1999, 0},
        {&modulation_steps, 0.70, 4},
        {&modulation_steps, 0.6999, 3},
        {&modulation_steps, 0.60, 3},
        {&modulation_steps, 0.5999, 2},
        {&modulation_steps, 0.50, 2},
        {&modulation_steps, 0.4999, 1},
        {&modulation_steps, 0.40, 1},
        {&modulation_steps, 0.3999, 0},
        {&defects_steps, 0.15, 4},
        {&defects_steps, 0.1501, 3},
        {&defects_steps, 0.20, 3},
        {&defects_steps, 0.2001, 2},
        {&defects_steps, 0.25, 2},
        {&defects_steps, 0.2501, 1},
        {&defects_steps, 0.30, 1},
        {&defects_steps, 0.3001, 0},
        {&decodability_steps, 0.62, 4},
        {&decodability_steps, 0.6199, 3},
        {&decodability_steps, 0.50, 3},
        {&decodability_steps, 0.4999, 2},
        {&decodability_steps, 0.37, 2},
        {&decodability_steps, 0.3699, 1},
        {&decodability_steps, 0.25, 1},
        {&decodability_steps, 0.2499, 0},
        {&module_modulation_steps, 0.50, 4},
        {&module_modulation_steps, 0.4999, 3},
        {&module_modulation_steps, 0.20, 1},
        {&module_modulation_steps, 0.1999, 0},
        {&unused_correction_steps, 0.62, 4},
        {&unused_correction_steps, 0.6199, 3},
        {&unused_correction_steps, 0.25, 1},
        {&unused_correction_steps, 0.2499, 0},
        {&axial_nonuniformity_steps, 0.06, 4},
        {&axial_nonuniformity_steps, 0.0601, 3},
        {&axial_nonuniformity_steps, 0.12, 1},
        {&axial_nonuniformity_steps, 0.1201, 0},
        {&grid_nonuniformity_steps, 0.38, 4},
        {&grid_nonuniformity_steps, 0.3801, 3},
        {&grid_nonuniformity_steps, 0.75, 1},
        {&grid_nonuniformity_steps, 0.7501, 0},
    };
    for (const boundary& b : cases)
        EXPECT_EQ(grade_of(b.value, *b.steps), b.grade) << b.value;
    EXPECT_EQ(grade_letter(3.5), 'A');
    EXPECT_EQ(grade_letter(3.49), 'B');
    EXPECT_EQ(grade_letter(1.5), 'C');
    EXPECT_EQ(grade_letter(0.49), 'F');
}

TEST(grade_profile, an_ideal_profile_grades_4) {
    const hand_profile p = in_modules(code128_abc(), 10);
    const scan_line line = grade_profile(p.samples, p.symbol(linear_symbology::code128));
    EXPECT_EQ(line.grade, 4) << line.limiting;
    EXPECT_NEAR(find(line, "symbol contrast").value, 0.80, 1e-6);
    EXPECT_NEAR(find(line, "modulation").value, 1, 1e-6);
    EXPECT_NEAR(find(line, "decodability").value, 1, 1e-6);
    EXPECT_NEAR(find(line, "defects").value, 0, 1e-6);
    EXPECT_NEAR(line.module, 10, 1e-6);
}

TEST(grade_profile, symbol_contrast_at_its_thresholds) {
    // Bars at 5 %, the paper raised or lowered: contrast is the difference.
    const struct {
        double contrast;
        int grade;
    } cases[] = {{0.70, 4}, {0.69, 3}, {0.55, 3}, {0.54, 2},
                 {0.40, 2}, {0.39, 1}, {0.20, 1}, {0.19, 0}};
    for (const auto& c : cases) {
        hand_profile p = in_modules(code128_abc(), 10);
        for (float& r : p.samples)
            if (r == paper) r = float(ink + c.contrast);
        const scan_line line = grade_profile(p.samples, p.symbol(linear_symbology::code128));
        EXPECT_EQ(find(line, "symbol contrast").grade, c.grade) << c.contrast;
        EXPECT_EQ(find(line, "Rmin").grade, 4) << c.contrast;
    }
}

TEST(grade_profile, rmin_above_half_of_rmax_fails) {
    hand_profile p = in_modules(code128_abc(), 10);
    for (float& r : p.samples)
        if (r == ink) r = 0.43f; // 0.85 / 2 = 0.425
    const scan_line line = grade_profile(p.samples, p.symbol(linear_symbology::code128));
    EXPECT_EQ(find(line, "Rmin").grade, 0);
    EXPECT_EQ(line.grade, 0);
}

TEST(grade_profile, modulation_and_edge_contrast_at_their_thresholds) {
    // One space and the bar after it brought towards the global threshold
    // (45 %): their edge contrast is the smallest, modulation = it / 80 %.
    const struct {
        double edge;
        int modulation, edge_grade;
    } cases[] = {{0.56, 4, 4}, {0.55, 3, 4}, {0.48, 3, 4}, {0.47, 2, 4}, {0.40, 2, 4},
                 {0.39, 1, 4}, {0.32, 1, 4}, {0.31, 0, 4}, {0.15, 0, 4}, {0.14, 0, 0}};
    for (const auto& c : cases) {
        hand_profile p = in_modules(code128_abc(), 10);
        p.set_element(7, float(0.45 + c.edge / 2));
        p.set_element(8, float(0.45 - c.edge / 2));
        const scan_line line = grade_profile(p.samples, p.symbol(linear_symbology::code128));
        EXPECT_NEAR(find(line, "minimum edge contrast").value, c.edge, 1e-6);
        EXPECT_EQ(find(line, "modulation").grade, c.modulation) << c.edge;
        EXPECT_EQ(find(line, "minimum edge contrast").grade, c.edge_grade) << c.edge;
        EXPECT_EQ(find(line, "decode").grade, 4) << c.edge;
    }
}

TEST(grade_profile, defects_at_their_thresholds) {
    // A dip in the middle of a four-module space (element 5 of "ABC" starts
    // with a 3-module space in B's pattern? take the widest space there is).
    const std::vector<int> modules = code128_abc();
    size_t widest = 1;
    for (size_t i = 1; i < modules.size(); i += 2)
        if (modules[i] > modules[widest]) widest = i;
    ASSERT_GE(modules[widest], 3);
    const struct {
        double dip;
        int grade;
    } cases[] = {{0.12, 4}, {0.121, 3}, {0.16, 3}, {0.161, 2},
                 {0.20, 2}, {0.201, 1}, {0.24, 1}, {0.241, 0}};
    for (const auto& c : cases) {
        hand_profile p = in_modules(modules, 10);
        const size_t middle = p.starts[widest] + size_t(modules[widest]) * 5;
        for (size_t i = middle - 3; i < middle + 3; ++i)
            p.samples[i] = float(paper - c.dip);
        const scan_line line = grade_profile(p.samples, p.symbol(linear_symbology::code128));
        EXPECT_NEAR(find(line, "defects").value, c.dip / 0.80, 1e-6);
        EXPECT_EQ(find(line, "defects").grade, c.grade) << c.dip;
    }
}

TEST(grade_profile, edge_to_similar_edge_decodability_at_its_thresholds) {
    // 200 samples a module; an edge inside the second character moved by d
    // modules: two of its distances are off by d, so decodability 1 - 2d.
    const struct {
        int shift;
        double decodability;
        int grade;
    } cases[] = {{38, 0.62, 4}, {39, 0.61, 3}, {50, 0.50, 3}, {51, 0.49, 2},
                 {63, 0.37, 2}, {64, 0.36, 1}, {75, 0.25, 1}, {76, 0.24, 0}};
    for (const auto& c : cases) {
        for (const int sign : {1, -1}) {
            hand_profile p = in_modules(code128_abc(), 200);
            p.move_edge(8, sign * c.shift);
            const scan_line line = grade_profile(p.samples, p.symbol(linear_symbology::code128));
            EXPECT_NEAR(find(line, "decodability").value, c.decodability, 1e-6) << c.shift;
            EXPECT_EQ(find(line, "decodability").grade, c.grade) << c.shift;
            EXPECT_EQ(find(line, "decode").grade, 4);
        }
    }
}

TEST(grade_profile, two_width_decodability_follows_the_widest_narrow_element) {
    // Code 39 "A" (zint: wide = 2 modules), 120 samples a module; one narrow
    // bar of the first data character widened by d samples. Threshold
    // RT = (Z + W) / 2 with Z the mean of the character's six narrow
    // elements, W of its three wide ones; decodability (RT - (X + d)) / (RT - Z).
    const std::vector<int> modules = bcfilt_sim::zint_linear_modules(BARCODE_CODE39, "A");
    size_t narrow_bar = 10;
    while (modules[narrow_bar] != 1)
        narrow_bar += 2;
    for (const int d : {0, 12, 24, 36}) {
        std::vector<int> widths = modules;
        for (int& m : widths)
            m *= 120;
        widths[narrow_bar] += d;
        const hand_profile p(widths, 120, 15, 15);
        const double x = 120, w = 240, z = (5 * x + x + d) / 6;
        const double rt = (z + w) / 2, expected = std::min((rt - (x + d)) / (rt - z), 1.0);
        profile_symbol s = p.symbol(linear_symbology::code39);
        s.expected = "A";
        const scan_line line = grade_profile(p.samples, s);
        EXPECT_NEAR(find(line, "decodability").value, expected, 1e-6) << d;
        EXPECT_EQ(find(line, "decode").grade, 4) << d;
    }
}

TEST(grade_profile, quiet_zones_need_their_width) {
    for (const double quiet : {10.0, 9.8}) {
        const hand_profile p = in_modules(code128_abc(), 10, quiet, 15);
        const scan_line line = grade_profile(p.samples, p.symbol(linear_symbology::code128));
        EXPECT_NEAR(find(line, "quiet zones").value, quiet, 0.06);
        EXPECT_EQ(find(line, "quiet zones").grade, quiet >= 10 ? 4 : 0) << quiet;
    }
    // Ink inside the quiet zone ends it there.
    hand_profile p = in_modules(code128_abc(), 10, 20, 20);
    std::fill(p.samples.begin() + 120, p.samples.begin() + 130, ink);
    const scan_line line = grade_profile(p.samples, p.symbol(linear_symbology::code128));
    EXPECT_NEAR(find(line, "quiet zones").value, 7, 0.06);
    EXPECT_EQ(find(line, "quiet zones").grade, 0);
}

TEST(grade_profile, a_wrong_check_character_fails_decode) {
    std::vector<int> modules = code128_abc();
    // Swap two spaces of "B" (131123 becomes 111323, "A"): the check
    // character no longer matches.
    std::swap(modules[13], modules[15]);
    const hand_profile p = in_modules(modules, 10);
    const scan_line line = grade_profile(p.samples, p.symbol(linear_symbology::code128));
    EXPECT_EQ(find(line, "decode").grade, 0);
    EXPECT_EQ(line.grade, 0);
    EXPECT_EQ(line.limiting, "decodability");
}

} // namespace
