#include "sim/grade/matrix.h"

#include <algorithm>
#include <cmath>

namespace bcfilt_sim::grade {

namespace {

// A segment graded by the share of its damaged modules.
constexpr grade_steps damaged_share_steps{0.09, 0.13, 0.17, 0.21, true};

// A segment graded by the count of its damaged modules: none A, one B, two
// C, three D, more F.
int grade_of_count(int damaged) {
    return std::max(0, 4 - damaged);
}

// The grade codewords earn with the error correction in reserve: at each
// grade level, the codewords graded below it are taken as errors, and the
// level stands only as far as the correction left over allows.
double reserve_grade(const std::vector<int>& codeword_grades, const rs_block& block) {
    const int capacity = block.check - block.misdecode_protection;
    double best = 0;
    for (int level = 1; level <= 4; ++level) {
        const auto below = std::count_if(codeword_grades.begin(), codeword_grades.end(),
                                         [&](int g) { return g < level; });
        const double unused = capacity > 0 ? 1 - 2.0 * double(below) / capacity : below ? 0 : 1;
        best = std::max(best, double(std::min(level, grade_of(std::max(0.0, unused),
                                                              unused_correction_steps))));
    }
    return best;
}

struct fixed_module {
    int segment;
    bool dark;     // as sampled
    bool intended; // as the pattern has it
    int grade;     // its modulation's
};

} // namespace

symbol_grade grade_sampled(const sampled_matrix& samples, const matrix_layout& layout) {
    symbol_grade result;
    result.graded = true;
    const int rows = layout.rows, columns = layout.columns, quiet = layout.quiet;

    float rmin = 1, rmax = 0;
    for (int r = -quiet; r < rows + quiet; ++r)
        for (int c = -quiet; c < columns + quiet; ++c) {
            rmin = std::min(rmin, samples.at(r, c));
            rmax = std::max(rmax, samples.at(r, c));
        }
    const double contrast = double(rmax) - rmin;
    const double threshold = rmin + contrast / 2;
    const auto modulation_of = [&](float r) {
        return contrast > 0 ? 2 * std::abs(r - threshold) / contrast : 0.0;
    };

    // The codewords as sampled, corrected block by block.
    std::vector<uint8_t> codewords(size_t(layout.codewords), 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int32_t bit = layout.bit[layout.at(r, c)];
            if (bit < 0) continue;
            const bool one = (samples.at(r, c) < threshold) != bool(layout.masked[layout.at(r, c)]);
            if (one) codewords[size_t(bit / 8)] |= uint8_t(0x80 >> (bit % 8));
        }
    std::vector<uint8_t> corrected = codewords;
    double unused = 1;
    bool decoded = true;
    for (const rs_block& block : layout.blocks) {
        std::vector<uint8_t> b;
        for (const int i : block.codewords)
            b.push_back(codewords[size_t(i)]);
        const rs_outcome outcome = rs_correct(b, block.check, layout.code);
        if (!outcome.corrected) {
            decoded = false;
            unused = 0;
            continue;
        }
        for (size_t k = 0; k < b.size(); ++k)
            corrected[size_t(block.codewords[k])] = b[k];
        const int capacity = block.check - block.misdecode_protection;
        unused = std::min(unused, capacity > 0 ? std::max(0.0, 1 - 2.0 * outcome.errors / capacity)
                                  : outcome.errors ? 0.0
                                                   : 1.0);
    }

    // Modulation and reflectance margin: each codeword as its worst module,
    // the margin nil where a module reads the wrong way.
    std::vector<int> codeword_modulation(size_t(layout.codewords), 4),
        codeword_margin(size_t(layout.codewords), 4);
    double lowest_modulation = 1, lowest_margin = 1;
    std::vector<fixed_module> fixed;
    for (int r = -quiet; r < rows + quiet; ++r)
        for (int c = -quiet; c < columns + quiet; ++c) {
            const float reflectance = samples.at(r, c);
            const double modulation = modulation_of(reflectance);
            const int grade = grade_of(modulation, module_modulation_steps);
            const bool dark = reflectance < threshold;
            const bool inside = r >= 0 && c >= 0 && r < rows && c < columns;
            if (!inside) {
                fixed.push_back({layout.quiet_segment(r, c), dark, false, grade});
                continue;
            }
            const size_t at = layout.at(r, c);
            if (layout.segment[at] >= 0) {
                fixed.push_back({layout.segment[at], dark, bool(layout.fixed_dark[at]), grade});
                continue;
            }
            const int32_t bit = layout.bit[at];
            if (bit < 0) continue;
            const auto word = size_t(bit / 8);
            const bool intended =
                (((corrected[word] << (bit % 8)) & 0x80) != 0) != bool(layout.masked[at]);
            const bool wrong = dark != intended;
            codeword_modulation[word] = std::min(codeword_modulation[word], grade);
            codeword_margin[word] = std::min(codeword_margin[word], wrong ? 0 : grade);
            lowest_modulation = std::min(lowest_modulation, modulation);
            lowest_margin = std::min(lowest_margin, wrong ? 0.0 : modulation);
        }
    double modulation = 4, margin = 4;
    for (const rs_block& block : layout.blocks) {
        std::vector<int> mod, rm;
        for (const int i : block.codewords) {
            mod.push_back(codeword_modulation[size_t(i)]);
            rm.push_back(codeword_margin[size_t(i)]);
        }
        modulation = std::min(modulation, reserve_grade(mod, block));
        margin = std::min(margin, reserve_grade(rm, block));
    }

    // Fixed pattern damage: at each grade level a module is damaged when it
    // reads the wrong way or its modulation grades below the level.
    double pattern_grade = -1;
    std::string pattern_note;
    for (int level = 1; level <= 4; ++level) {
        int level_grade = 4;
        std::string worst;
        for (size_t s = 0; s < layout.segments.size(); ++s) {
            int damaged = 0, total = 0;
            for (const fixed_module& m : fixed)
                if (m.segment == int(s)) {
                    ++total;
                    damaged += m.dark != m.intended || m.grade < level;
                }
            if (total == 0) continue;
            const int g = layout.segments[s].by_share
                              ? grade_of(double(damaged) / total, damaged_share_steps)
                              : grade_of_count(damaged);
            if (g < level_grade) {
                level_grade = g;
                worst = layout.segments[s].name + ": " + std::to_string(damaged) + " of " +
                        std::to_string(total) + " modules damaged";
            }
        }
        if (std::min(level, level_grade) > pattern_grade) {
            pattern_grade = std::min(level, level_grade);
            pattern_note = worst;
        }
    }

    result.parameters = {
        {"symbol contrast", contrast, "%", double(grade_of(contrast, symbol_contrast_steps)), true},
        {"modulation", lowest_modulation, "", modulation, true},
        {"reflectance margin", lowest_margin, "", margin, true},
        {"fixed pattern damage", 0, "", pattern_grade, false,
         pattern_grade < 4 ? pattern_note : ""},
        {"axial non-uniformity", samples.axial_nonuniformity, "",
         double(grade_of(samples.axial_nonuniformity, axial_nonuniformity_steps)), true},
        {"grid non-uniformity", samples.grid_nonuniformity, "",
         double(grade_of(samples.grid_nonuniformity, grid_nonuniformity_steps)), true},
        {"unused error correction", unused, "", double(grade_of(unused, unused_correction_steps)),
         true},
        {"decode", 0, "", decoded ? 4.0 : 0.0, false},
    };
    result.grade = 4;
    for (const parameter& p : result.parameters)
        if (p.grade < result.grade) result.grade = p.grade, result.limiting = p.name;
    return result;
}

} // namespace bcfilt_sim::grade
