#include "sim/grade/grades.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bcfilt_sim::grade {

char grade_letter(double grade) {
    if (grade >= 3.5 - 1e-9) return 'A';
    if (grade >= 2.5 - 1e-9) return 'B';
    if (grade >= 1.5 - 1e-9) return 'C';
    if (grade >= 0.5 - 1e-9) return 'D';
    return 'F';
}

std::string shown_value(const parameter& p) {
    char text[32];
    if (p.unit == "%")
        std::snprintf(text, sizeof text, "%.0f%%", std::round(p.value * 1000) / 10);
    else if (p.unit == "X")
        std::snprintf(text, sizeof text, "%.1fX", p.value);
    else if (p.unit == "in")
        std::snprintf(text, sizeof text, "%.4f in", p.value);
    else
        std::snprintf(text, sizeof text, "%.2f", p.value);
    return text;
}

std::string symbol_grade::label() const {
    if (!graded) return "-";
    if (aperture == 0) return grade >= 4 - 1e-9 ? "pass" : "fail";
    char text[32];
    // One decimal, never rounded up past the grade (3.96 is no 4.0).
    std::snprintf(text, sizeof text, "%.1f/%02d/%d", std::floor(grade * 10 + 1e-6) / 10, aperture,
                  wavelength);
    return text;
}

std::vector<std::string> symbol_grade::below(double limit) const {
    std::vector<const parameter*> low;
    for (const parameter& p : parameters)
        if (p.grade < limit - 1e-9) low.push_back(&p);
    std::stable_sort(low.begin(), low.end(),
                     [](const parameter* a, const parameter* b) { return a->grade < b->grade; });
    std::vector<std::string> out;
    for (const parameter* p : low) {
        std::string text = p->name + " " + grade_letter(p->grade);
        if (p->has_value) text += " (" + shown_value(*p) + ")";
        if (!p->note.empty()) text += " (" + p->note + ")";
        out.push_back(text);
    }
    return out;
}

const parameter* symbol_grade::find(const std::string& name) const {
    for (const parameter& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

} // namespace bcfilt_sim::grade
