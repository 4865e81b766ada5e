// What a barcode verifier reports about a symbol: each parameter's measured
// value and grade, the symbol's grade and the parameter that set it.
//
// Grades run from 4 (A) down to 0 (F). A linear symbol's grade is the mean
// of its scan lines' grades, so it can fall between two letters; a matrix
// symbol's is its lowest parameter's. The grade is written as verifiers
// write it: grade, aperture reference number, wavelength ("3.5/06/660").
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace bcfilt_sim::grade {

// A parameter's thresholds: the lowest value still graded A, B, C and D (the
// highest, for a parameter where less is better). Below the D threshold: F.
struct grade_steps {
    double a = 0, b = 0, c = 0, d = 0;
    bool less_is_better = false;
};

// Linear symbols: symbol contrast, modulation, defects and decodability.
inline constexpr grade_steps symbol_contrast_steps{0.70, 0.55, 0.40, 0.20};
inline constexpr grade_steps modulation_steps{0.70, 0.60, 0.50, 0.40};
inline constexpr grade_steps defects_steps{0.15, 0.20, 0.25, 0.30, true};
inline constexpr grade_steps decodability_steps{0.62, 0.50, 0.37, 0.25};
inline constexpr double min_edge_contrast = 0.15; // pass, else F
inline constexpr double max_rmin_share = 0.5;     // Rmin at most half of Rmax, else F

// Matrix symbols: symbol contrast as above; each module's modulation and
// reflectance margin, unused error correction, axial and grid
// non-uniformity.
inline constexpr grade_steps module_modulation_steps{0.50, 0.40, 0.30, 0.20};
inline constexpr grade_steps unused_correction_steps{0.62, 0.50, 0.37, 0.25};
inline constexpr grade_steps axial_nonuniformity_steps{0.06, 0.08, 0.10, 0.12, true};
inline constexpr grade_steps grid_nonuniformity_steps{0.38, 0.50, 0.63, 0.75, true};

// 4..0 for a value against its thresholds. A value on a threshold takes the
// higher grade (measured values come from single-precision samples, so the
// comparison allows a hair's breadth).
inline constexpr double grade_hair = 1e-6;
constexpr int grade_of(double value, const grade_steps& steps) {
    constexpr double hair = grade_hair;
    const double at[4] = {steps.a, steps.b, steps.c, steps.d};
    for (int i = 0; i < 4; ++i)
        if (steps.less_is_better ? value <= at[i] + hair : value >= at[i] - hair) return 4 - i;
    return 0;
}

// A..F for a grade: A from 3.5, B from 2.5, C from 1.5, D from 0.5.
char grade_letter(double grade);

// One measured parameter.
struct parameter {
    parameter() = default;
    parameter(std::string name_, double value_, std::string unit_, double grade_,
              bool has_value_ = true, std::string note_ = {})
        : name(std::move(name_)), value(value_), unit(std::move(unit_)), grade(grade_),
          has_value(has_value_), note(std::move(note_)) {}

    std::string name;      // "symbol contrast", "decodability", ...
    double value = 0;      // in `unit`
    std::string unit;      // "%" (a share shown in per cent), "" (a ratio), "X" (modules), "in"
    double grade = 4;      // 0..4
    bool has_value = true; // false for pass/fail checks with nothing to show (decode)
    std::string note;      // what the value does not say ("finder top left: 2 of 64 ...")
};

// One scan line across a linear symbol (ISO/IEC 15416).
struct scan_line {
    double at = 0;     // where it crosses the bars, in page pixels from the bars' top (or left)
    double module = 0; // X as its decode measured it, in profile samples; 0: not decoded
    std::vector<parameter> parameters;
    double grade = 0;     // the lowest of its parameters
    std::string limiting; // the parameter that set it; empty when 4
};

struct symbol_grade {
    bool graded = false;
    std::string why_not;  // when not graded: what was not found or is not graded
    double grade = 0;     // 0..4
    std::string limiting; // the parameter that set the grade; empty when 4
    int aperture = 0;     // reference number (03 = 0.075 mm ...); 0: dimensions checked only
    int wavelength = 660; // nm, as the model records it
    double x_mm = 0;      // the X dimension measured (module width)
    // The symbol's parameters. Linear symbols: each one's grade is the mean
    // of the scan lines' and its value the lowest (highest, for defects) of
    // theirs.
    std::vector<parameter> parameters;
    std::vector<scan_line> lines; // linear symbols only

    // "3.5/06/660"; postal dimension checks: "pass" or "fail".
    std::string label() const;
    char letter() const { return grade_letter(grade); }
    // The parameters graded below `grade`, lowest first, as
    // "decodability C (0.41)".
    std::vector<std::string> below(double grade = 3.5) const;
    const parameter* find(const std::string& name) const;
};

// A value as the tables show it: per cent for a share, else 2 decimals.
std::string shown_value(const parameter& p);

} // namespace bcfilt_sim::grade
