#include "sim/grade/linear.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bcfilt_sim::grade {

namespace {

constexpr int scan_lines = 10;
// The lines are spread from 10 % to 90 % of the bars' height.
constexpr double band_from = 0.1, band_to = 0.9;
// A dip smaller than this is the arithmetic's, not the print's.
constexpr double least_dip = 1e-4;

// An element of the profile: a run of samples on one side of the global
// threshold; its edges where the profile crosses the threshold. Sample i
// stands for the stretch i..i+1, so a profile of n samples spans 0..n.
struct element {
    bool bar = false;
    double from = 0, to = 0;    // edges, in samples (fractional)
    size_t first = 0, last = 0; // samples inside it
    double width() const { return to - from; }
};

std::vector<element> elements_of(std::span<const float> p, double threshold) {
    std::vector<element> out;
    element current{p[0] < threshold, 0, 0, 0, 0};
    for (size_t i = 1; i < p.size(); ++i) {
        const bool bar = p[i] < threshold;
        if (bar == current.bar) continue;
        // The crossing between samples i-1 and i, by linear interpolation.
        const double a = p[i - 1], b = p[i];
        const double crossing = double(i) - 0.5 + (a == b ? 0.5 : (a - threshold) / (a - b));
        current.to = crossing;
        current.last = i - 1;
        out.push_back(current);
        current = {bar, crossing, 0, i, 0};
    }
    current.to = double(p.size());
    current.last = p.size() - 1;
    out.push_back(current);
    return out;
}

// The reflectance an element shows: a space its highest, a bar its lowest.
double shown(std::span<const float> p, size_t first, size_t last, bool bar) {
    const auto [low, high] = std::minmax_element(p.begin() + std::ptrdiff_t(first),
                                                 p.begin() + std::ptrdiff_t(last) + 1);
    return bar ? *low : *high;
}

// Element reflectance non-uniformity: from the element's highest peak to its
// lowest valley (a space), from its lowest valley to its highest peak (a
// bar); a valley has higher samples on both sides of it inside the element.
double non_uniformity(std::span<const float> p, size_t first, size_t last, bool bar) {
    if (last < first + 2) return 0;
    const auto value = [&](size_t i) { return bar ? -double(p[i]) : double(p[i]); };
    const size_t n = last - first + 1;
    std::vector<double> rising(n), falling(n);
    for (size_t i = 0; i < n; ++i)
        rising[i] = std::max(i ? rising[i - 1] : -1e300, value(first + i));
    for (size_t i = n; i-- > 0;)
        falling[i] = std::max(i + 1 < n ? falling[i + 1] : -1e300, value(first + i));
    double deepest = 1e300;
    for (size_t i = 1; i + 1 < n; ++i) {
        const double v = value(first + i);
        if (std::min(rising[i - 1], falling[i + 1]) - v >= least_dip)
            deepest = std::min(deepest, v);
    }
    return deepest == 1e300 ? 0 : rising[n - 1] - deepest;
}

parameter pass_fail(const char* name, double value, const char* unit, bool passed) {
    return {name, value, unit, passed ? 4.0 : 0.0, true};
}

parameter graded(const char* name, double value, const char* unit, const grade_steps& steps) {
    return {name, value, unit, double(grade_of(value, steps)), true};
}

void set_line_grade(scan_line& line) {
    line.grade = 4;
    line.limiting.clear();
    for (const parameter& p : line.parameters)
        if (p.grade < line.grade) line.grade = p.grade, line.limiting = p.name;
}

// Whether a lower value of the parameter is the worse one.
bool lower_is_worse(const std::string& name) {
    return name != "Rmin" && name != "defects";
}

} // namespace

scan_line grade_profile(std::span<const float> p, const profile_symbol& symbol) {
    scan_line line;
    const linear_rules& rules = linear_rules_of(symbol.symbology);
    if (p.size() < 3) {
        line.parameters.push_back({"decode", 0, "", 0, false});
        set_line_grade(line);
        return line;
    }
    const auto [low, high] = std::minmax_element(p.begin(), p.end());
    const double rmin = *low, rmax = *high;
    const double contrast = rmax - rmin;
    const double threshold = rmin + contrast / 2;
    line.parameters.push_back(pass_fail("Rmin", rmin, "%", rmin <= max_rmin_share * rmax));
    line.parameters.push_back({"Rmax", rmax, "%", 4, true});
    line.parameters.push_back(graded("symbol contrast", contrast, "%", symbol_contrast_steps));

    const std::vector<element> all = elements_of(p, threshold);
    // The symbol: its first and last bar where the scanner saw them.
    size_t first = all.size(), last = 0;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].bar && all[i].to > symbol.bars_from - symbol.slack &&
            all[i].from < symbol.bars_to + symbol.slack) {
            first = std::min(first, i);
            last = i;
        }
    const bool has_bars = first < all.size() && first > 0 && last + 1 < all.size();
    std::vector<double> widths;
    for (size_t i = first; has_bars && i <= last; ++i)
        widths.push_back(all[i].width());
    const reference_decode decoded =
        has_bars ? decode_elements(symbol.symbology, widths) : reference_decode{};
    const double module = decoded.decoded ? decoded.module : symbol.module_estimate;
    if (decoded.decoded) line.module = decoded.module;

    // The quiet zones: the light before the first bar and after the last,
    // up to other ink or the end of the scan.
    double quiet_left = 0, quiet_right = 0;
    double need_left = rules.left_quiet, need_right = rules.right_quiet;
    if (symbol.add_on) need_right = std::min(need_right, 7.0);
    if (decoded.reversed) std::swap(need_left, need_right);
    if (has_bars) {
        quiet_left = all[first - 1].width() / module;
        quiet_right = all[last + 1].width() / module;
    }

    // Edge contrast and non-uniformity over the symbol and the part of each
    // quiet zone it asks for.
    double edge_min = contrast, worst_ern = 0;
    if (has_bars) {
        struct range {
            size_t first, last;
            bool bar;
        };
        std::vector<range> ranges;
        const element& before = all[first - 1];
        const auto left_reach =
            size_t(std::max(double(before.first), std::floor(before.to - need_left * module)));
        ranges.push_back({std::min(left_reach, before.last), before.last, false});
        for (size_t i = first; i <= last; ++i)
            if (all[i].last >= all[i].first)
                ranges.push_back({all[i].first, all[i].last, all[i].bar});
        const element& after = all[last + 1];
        const auto right_reach =
            size_t(std::min(double(after.last), std::ceil(after.from + need_right * module)));
        ranges.push_back({after.first, std::max(right_reach, after.first), false});
        for (size_t i = 0; i < ranges.size(); ++i) {
            const range& r = ranges[i];
            worst_ern = std::max(worst_ern, non_uniformity(p, r.first, r.last, r.bar));
            if (i + 1 < ranges.size()) {
                const range& n = ranges[i + 1];
                const double space =
                    shown(p, r.bar ? n.first : r.first, r.bar ? n.last : r.last, false);
                const double bar =
                    shown(p, r.bar ? r.first : n.first, r.bar ? r.last : n.last, true);
                edge_min = std::min(edge_min, space - bar);
            }
        }
    } else {
        edge_min = 0;
    }
    const double modulation = contrast > 0 ? edge_min / contrast : 0;
    const double defects = contrast > 0 ? worst_ern / contrast : 1;
    line.parameters.push_back(pass_fail("minimum edge contrast", edge_min, "%",
                                        has_bars && edge_min >= min_edge_contrast - grade_hair));
    line.parameters.push_back(graded("modulation", modulation, "", modulation_steps));
    line.parameters.push_back(graded("defects", defects, "", defects_steps));
    line.parameters.push_back(graded("decodability",
                                     decoded.decoded ? std::max(0.0, decoded.decodability) : 0, "",
                                     decodability_steps));
    const bool same_data =
        symbol.expected.empty() || decoded.text.empty() || decoded.text == symbol.expected;
    line.parameters.push_back({"decode", 0, "", decoded.decoded && same_data ? 4.0 : 0.0, false});
    const double quiet_share = std::min(quiet_left / need_left, quiet_right / need_right);
    line.parameters.push_back(
        pass_fail("quiet zones",
                  quiet_left / need_left <= quiet_right / need_right ? quiet_left : quiet_right,
                  "X", has_bars && quiet_share >= 1 - grade_hair));
    set_line_grade(line);
    return line;
}

void summarise_lines(symbol_grade& grade) {
    grade.parameters.clear();
    if (grade.lines.empty()) return;
    double total = 0;
    for (const scan_line& line : grade.lines) {
        total += line.grade;
        for (const parameter& p : line.parameters) {
            auto known = std::find_if(grade.parameters.begin(), grade.parameters.end(),
                                      [&](const parameter& q) { return q.name == p.name; });
            if (known == grade.parameters.end()) {
                grade.parameters.push_back(p);
                grade.parameters.back().grade = 0;
                known = grade.parameters.end() - 1;
            } else if (lower_is_worse(p.name) ? p.value < known->value : p.value > known->value) {
                known->value = p.value;
            }
            known->grade += p.grade;
        }
    }
    const double lines = double(grade.lines.size());
    grade.grade = total / lines;
    grade.limiting.clear();
    double lowest = 4;
    for (parameter& p : grade.parameters) {
        p.grade /= lines;
        if (p.grade < lowest - 1e-9) lowest = p.grade, grade.limiting = p.name;
    }
}

symbol_grade grade_linear(const page_image& page, const linear_request& request,
                          const print_options& print) {
    symbol_grade result;
    result.wavelength = print.wavelength;
    const linear_rules* rules = linear_rules_for(request.format);
    if (rules == nullptr) {
        result.why_not = request.format + " is not graded here";
        return result;
    }
    const bool along_rows = request.orientation % 180 == 0;
    const pixel_box& bars = request.bars;
    const int along_from = along_rows ? bars.left : bars.top;
    const int along_to = along_rows ? bars.right : bars.bottom;
    const int across_from = along_rows ? bars.top : bars.left;
    const int across_to = along_rows ? bars.bottom : bars.right;
    if (along_to - along_from < 4 || across_to - across_from < 2) {
        result.why_not = "the bars are too small to scan";
        return result;
    }

    // X from the narrowest element drawn on the middle line.
    const int middle = (across_from + across_to) / 2;
    const auto ink = [&](int along) {
        const int x = along_rows ? along : middle, y = along_rows ? middle : along;
        return page.gray[size_t(y) * size_t(page.width) + size_t(x)] < 128;
    };
    int narrowest = along_to - along_from, runs = 0;
    for (int at = along_from; at < along_to; ++runs) {
        const bool dark = ink(at);
        const int begin = at;
        while (at < along_to && ink(at) == dark)
            ++at;
        narrowest = std::min(narrowest, at - begin);
    }
    const double dots_per_mm = page.dpi / 25.4;
    const double x_estimate = std::max(1, narrowest);
    const symbol_family family = rules->symbology >= linear_symbology::ean13
                                     ? symbol_family::ean_upc
                                     : symbol_family::linear;
    result.aperture =
        print.aperture ? print.aperture : aperture_for(x_estimate / dots_per_mm, family);
    const double aperture = aperture_mm(result.aperture) * dots_per_mm;

    // Each scan reaches past the widest quiet zone asked, of X as large as
    // the mean element (bars drawn thinner than their spaces make the
    // narrowest element no measure of X).
    const double mean_element = double(along_to - along_from) / std::max(runs, 1);
    const double reach =
        (std::max(rules->left_quiet, rules->right_quiet) + 4) * std::max(x_estimate, mean_element) +
        aperture + std::abs(print.gain_dots) + 2;
    const int scan_from = std::max(0, int(std::floor(along_from - reach)));
    const int scan_to =
        std::min(along_rows ? page.width : page.height, int(std::ceil(along_to + reach)));
    const int margin = int(std::ceil(aperture + std::abs(print.gain_dots))) + 2;
    const pixel_box area =
        along_rows ? pixel_box{scan_from, across_from - margin, scan_to, across_to + margin}
                   : pixel_box{across_from - margin, scan_from, across_to + margin, scan_to};
    const printed_area printed(page, area, print, aperture);

    constexpr int s = printed_area::samples_per_dot;
    profile_symbol symbol;
    symbol.symbology = rules->symbology;
    symbol.bars_from = (along_from - scan_from) * double(s);
    symbol.bars_to = (along_to - scan_from) * double(s);
    symbol.slack = (x_estimate / 2 + std::abs(print.gain_dots) + aperture) * s;
    symbol.module_estimate = x_estimate * s;
    symbol.expected = request.expected;
    symbol.add_on = request.add_on;
    double modules = 0;
    int decoded_lines = 0;
    for (int i = 0; i < scan_lines; ++i) {
        const double at =
            across_from +
            (across_to - across_from) * (band_from + (band_to - band_from) * i / (scan_lines - 1));
        const std::vector<float> profile = along_rows
                                               ? printed.along_row(at, scan_from, scan_to)
                                               : printed.along_column(at, scan_from, scan_to);
        scan_line line = grade_profile(profile, symbol);
        line.at = at - across_from;
        if (line.module > 0) {
            modules += line.module / s;
            ++decoded_lines;
        }
        result.lines.push_back(std::move(line));
    }
    result.x_mm = (decoded_lines ? modules / decoded_lines : x_estimate) / dots_per_mm;
    result.graded = true;
    summarise_lines(result);
    return result;
}

} // namespace bcfilt_sim::grade
