// The papers the simulated printer takes and PCL 5's logical page on them
// (docs/simulated-printer.md, "Page and coordinates").
#pragma once

#include "sim/render/geometry.h"

#include <string_view>

namespace bcfilt_sim::render_detail {

// Sizes in dots of 1/300 inch, as PCL 5's logical page tables give them.
inline constexpr fine fine_per_dot = fine_per_inch / 300;

struct paper_size {
    std::string_view name; // as bcfilt-host --paper takes it
    int pcl_code;          // ESC&l#A
    int width, length;     // the sheet as fed, short edge across
    // From the sheet's edges to the logical page, across its width.
    int portrait_inset, landscape_inset;
    // The logical page's width as published, checked against the above.
    int portrait_width, landscape_width;
};

inline constexpr paper_size papers[] = {
    {"letter", 2, 2550, 3300, 75, 60, 2400, 3180},    {"legal", 3, 2550, 4200, 75, 60, 2400, 4080},
    {"executive", 1, 2175, 3150, 75, 60, 2025, 3030}, {"a4", 26, 2480, 3507, 71, 59, 2338, 3389},
    {"a5", 25, 1748, 2480, 71, 59, 1606, 2362},       {"com10", 81, 1237, 2850, 75, 60, 1087, 2730},
    {"monarch", 80, 1162, 2250, 75, 60, 1012, 2130},  {"dl", 90, 1299, 2598, 71, 59, 1157, 2480},
    {"c5", 91, 1913, 2704, 71, 59, 1771, 2586},       {"b5", 100, 2078, 2952, 71, 59, 1936, 2834},
};

constexpr bool insets_match_widths() {
    for (const paper_size& paper : papers)
        if (paper.width - 2 * paper.portrait_inset != paper.portrait_width ||
            paper.length - 2 * paper.landscape_inset != paper.landscape_width)
            return false;
    return true;
}
static_assert(insets_match_widths(), "a logical page's width is the sheet's less its insets");

constexpr const paper_size* paper_by_code(int code) {
    for (const paper_size& paper : papers)
        if (paper.pcl_code == code) return &paper;
    return nullptr;
}
constexpr const paper_size* paper_by_name(std::string_view name) {
    for (const paper_size& paper : papers)
        if (paper.name == name) return &paper;
    return nullptr;
}

// ESC&l#O: the logical page turned by quarter turns anticlockwise on the
// sheet (its text with it).
enum class orientation { portrait = 0, landscape = 1, reverse_portrait = 2, reverse_landscape = 3 };

// The logical page of a paper in an orientation, and where its points fall
// on the sheet. Logical positions are from the logical page's top left
// corner, y down the page; sheet positions from the sheet's top left corner
// as it is fed, y down its length.
struct logical_page {
    const paper_size* paper = &papers[0];
    orientation turn = orientation::portrait;

    int quarter_turns() const { return static_cast<int>(turn); }
    bool sideways() const { return quarter_turns() % 2 == 1; }
    fine sheet_width() const { return paper->width * fine_per_dot; }
    fine sheet_length() const { return paper->length * fine_per_dot; }
    fine inset() const {
        return (sideways() ? paper->landscape_inset : paper->portrait_inset) * fine_per_dot;
    }
    // Across the page (x) and down it (y).
    fine width() const {
        return (sideways() ? paper->landscape_width : paper->portrait_width) * fine_per_dot;
    }
    fine length() const { return sideways() ? sheet_width() : sheet_length(); }

    position on_sheet(position p) const {
        switch (turn) {
        case orientation::portrait: return {inset() + p.x, p.y};
        case orientation::landscape: return {p.y, sheet_length() - inset() - p.x};
        case orientation::reverse_portrait:
            return {sheet_width() - inset() - p.x, sheet_length() - p.y};
        case orientation::reverse_landscape: return {sheet_width() - p.y, inset() + p.x};
        }
        return p;
    }
};

} // namespace bcfilt_sim::render_detail
