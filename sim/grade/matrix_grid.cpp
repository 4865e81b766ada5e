// Locating a matrix symbol's grid on the page and sampling its modules.
//
// The grid is found on the page as drawn (the printer's gain moves both
// edges of a module alike, so the centres stay where the page has them):
// Data Matrix by its solid finder edges and the clock tracks opposite them,
// one module a run; QR Code by its three finders and the timing patterns
// between them. The centres measured there make the grid; how far they
// stray from an even grid is its non-uniformity.
#include "sim/grade/matrix.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace bcfilt_sim::grade {

namespace {

constexpr uint8_t ink_threshold = 128;

bool ink(const page_image& page, int x, int y) {
    return x >= 0 && y >= 0 && x < page.width && y < page.height &&
           page.gray[size_t(y) * size_t(page.width) + size_t(x)] < ink_threshold;
}

// The box of the ink in and just around the scanner's box.
pixel_box tight_ink(const page_image& page, pixel_box box) {
    const int pad = 2 + std::max(box.width(), box.height()) / 50;
    const int x0 = std::max(0, box.left - pad), x1 = std::min(page.width, box.right + pad);
    const int y0 = std::max(0, box.top - pad), y1 = std::min(page.height, box.bottom + pad);
    pixel_box b{x1, y1, x0, y0};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (ink(page, x, y)) {
                b.left = std::min(b.left, x), b.right = std::max(b.right, x + 1);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y + 1);
            }
    return b;
}

struct run {
    int from, to; // pixels [from, to)
    bool dark;
    double middle() const { return (from + to) / 2.0; }
};

// The runs of one colour along a row (or a column) `at`, from `from` to `to`.
std::vector<run> runs_along(const page_image& page, bool along_row, int at, int from, int to) {
    std::vector<run> runs;
    for (int i = from; i < to; ++i) {
        const bool dark = along_row ? ink(page, i, at) : ink(page, at, i);
        if (runs.empty() || runs.back().dark != dark)
            runs.push_back({i, i + 1, dark});
        else
            runs.back().to = i + 1;
    }
    return runs;
}

// Module centres along one axis, fitted to an even grid by least squares.
struct grid_axis {
    std::vector<double> centres;
    double pitch = 0, first = 0; // the fitted grid: first + i * pitch
    double worst = 0;            // the largest distance from it, in pixels
};

grid_axis fitted(std::vector<double> centres) {
    grid_axis axis;
    axis.centres = std::move(centres);
    const double n = double(axis.centres.size());
    if (n < 2) return axis;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < axis.centres.size(); ++i) {
        sx += double(i), sy += axis.centres[i];
        sxx += double(i) * double(i), sxy += double(i) * axis.centres[i];
    }
    axis.pitch = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    axis.first = (sy - axis.pitch * sx) / n;
    for (size_t i = 0; i < axis.centres.size(); ++i)
        axis.worst =
            std::max(axis.worst, std::abs(axis.centres[i] - axis.first - axis.pitch * double(i)));
    return axis;
}

// Where the grid lies on the page and how the symbol is turned: quarter turns
// clockwise that bring it into its own orientation.
struct located {
    grid_axis columns, rows;
    int turns = 0;
    int version = 0; // QR Code
    std::string why_not;
};

// Data Matrix: the two solid sides meet at the finder's corner; the other
// two are the clock tracks, one module a run.
located locate_data_matrix(const page_image& page, const pixel_box& b) {
    located at;
    const auto solid = [&](bool along_row, int line, int from, int to) {
        const std::vector<run> runs = runs_along(page, along_row, line, from, to);
        int dark = 0;
        for (const run& r : runs)
            if (r.dark) dark += r.to - r.from;
        return dark * 10 >= (to - from) * 9;
    };
    const bool top = solid(true, b.top, b.left, b.right);
    const bool bottom = solid(true, b.bottom - 1, b.left, b.right);
    const bool left = solid(false, b.left, b.top, b.bottom);
    const bool right = solid(false, b.right - 1, b.top, b.bottom);
    if (left && bottom && !top && !right)
        at.turns = 0;
    else if (bottom && right && !top && !left)
        at.turns = 1;
    else if (right && top && !bottom && !left)
        at.turns = 2;
    else if (top && left && !bottom && !right)
        at.turns = 3;
    else {
        at.why_not = "no finder edges found";
        return at;
    }
    const auto centres = [&](bool along_row, int line, int from, int to) {
        std::vector<double> c;
        for (const run& r : runs_along(page, along_row, line, from, to))
            c.push_back(r.middle());
        return c;
    };
    at.columns = fitted(centres(true, bottom ? b.top : b.bottom - 1, b.left, b.right));
    at.rows = fitted(centres(false, left ? b.right - 1 : b.left, b.top, b.bottom));
    return at;
}

// QR Code: a finder at three corners, dark 1, light 1, dark 3, light 1,
// dark 1 modules across its middle; the timing patterns run between them.
located locate_qr(const page_image& page, const pixel_box& b) {
    located at;
    struct corner {
        int x, y, dx, dy; // the corner pixel and the way into the symbol
        bool finder = false;
        double module = 0;
    };
    std::array<corner, 4> corners = {{{b.left, b.top, 1, 1},
                                      {b.right - 1, b.top, -1, 1},
                                      {b.left, b.bottom - 1, 1, -1},
                                      {b.right - 1, b.bottom - 1, -1, -1}}};
    for (corner& c : corners) {
        const auto dark_run = [&](bool along_row) {
            int n = 0;
            while (n < b.width() &&
                   ink(page, c.x + (along_row ? c.dx * n : 0), c.y + (along_row ? 0 : c.dy * n)))
                ++n;
            return n;
        };
        const int across = dark_run(true), down = dark_run(false);
        const double m = across / 7.0;
        if (across < 7 || std::abs(across - down) > std::max(2.0, m)) continue;
        c.module = m;
        // The runs across the finder's middle row.
        const int middle = c.y + c.dy * int(3.5 * m);
        const int from = c.dx > 0 ? c.x : c.x - int(8 * m) - 1,
                  to = c.dx > 0 ? c.x + int(8 * m) + 1 : c.x + 1;
        std::vector<run> runs =
            runs_along(page, true, middle, std::max(0, from), std::min(page.width, to));
        if (c.dx < 0) std::reverse(runs.begin(), runs.end());
        constexpr double expected[] = {1, 1, 3, 1, 1};
        bool pattern = runs.size() >= 6;
        for (size_t i = 0; pattern && i < 5; ++i)
            pattern = runs[i].dark == (i % 2 == 0) &&
                      std::abs((runs[i].to - runs[i].from) - expected[i] * m) <= 0.5 * m + 1;
        c.finder = pattern;
    }
    // A finder's middle row may be damaged: a corner whose outer runs match
    // the others' is taken when only two show the whole pattern.
    if (std::count_if(corners.begin(), corners.end(), [](const corner& c) { return c.finder; }) ==
        2) {
        double m = 0;
        for (const corner& c : corners)
            if (c.finder) m += c.module / 2;
        for (corner& c : corners)
            if (!c.finder && c.module > 0 && std::abs(c.module - m) <= 0.15 * m) c.finder = true;
    }
    const auto finders =
        std::count_if(corners.begin(), corners.end(), [](const corner& c) { return c.finder; });
    if (finders != 3) {
        at.why_not = "no three finder patterns found";
        return at;
    }
    double module = 0;
    for (const corner& c : corners)
        if (c.finder) module += c.module / 3;
    const int side = int(std::lround((b.width() + b.height()) / 2.0 / module));
    at.version = std::clamp(int(std::lround((side - 17) / 4.0)), 1, 40);
    const int modules = 17 + 4 * at.version;
    // Quarter turns clockwise that bring the corner without a finder to the bottom right.
    const int missing = int(
        std::find_if(corners.begin(), corners.end(), [](const corner& c) { return !c.finder; }) -
        corners.begin());
    constexpr int turns_by_missing[] = {2, 1, 3,
                                        0}; // top left, top right, bottom left, bottom right
    at.turns = turns_by_missing[missing];
    const bool finders_on_top = corners[0].finder && corners[1].finder;
    const bool finders_on_left = corners[0].finder && corners[2].finder;
    const auto centres = [&](bool along_row, double line, int from, int to) {
        std::vector<double> c;
        for (const run& r : runs_along(page, along_row, int(line), from, to)) {
            const int k = std::max(1, int(std::lround((r.to - r.from) / module)));
            for (int i = 0; i < k; ++i)
                c.push_back(r.from + (i + 0.5) * (r.to - r.from) / k);
        }
        return c;
    };
    at.columns = fitted(centres(
        true, finders_on_top ? b.top + 6.5 * module : b.bottom - 6.5 * module, b.left, b.right));
    at.rows = fitted(centres(
        false, finders_on_left ? b.left + 6.5 * module : b.right - 6.5 * module, b.top, b.bottom));
    if (int(at.columns.centres.size()) != modules || int(at.rows.centres.size()) != modules)
        at.why_not = "the timing patterns do not count " + std::to_string(modules) + " modules";
    return at;
}

// The module reflectances in the page's orientation, `quiet` more modules
// on every side.
sampled_matrix sample(const printed_area& printed, const located& grid, int quiet) {
    sampled_matrix s;
    s.rows = int(grid.rows.centres.size());
    s.columns = int(grid.columns.centres.size());
    s.quiet = quiet;
    const auto position = [&](const grid_axis& axis, int i) {
        const int n = int(axis.centres.size());
        if (i < 0) return axis.centres.front() + i * axis.pitch;
        if (i >= n) return axis.centres.back() + (i - n + 1) * axis.pitch;
        return axis.centres[size_t(i)];
    };
    const double from = position(grid.columns, -quiet),
                 to = position(grid.columns, s.columns + quiet - 1);
    constexpr int per_dot = printed_area::samples_per_dot;
    s.reflectance.reserve(size_t(s.rows + 2 * quiet) * size_t(s.columns + 2 * quiet));
    for (int r = -quiet; r < s.rows + quiet; ++r) {
        // Pixel row y spans y..y+1: a centre at y + 0.5 reads it evenly.
        const std::vector<float> line = printed.along_row(position(grid.rows, r), from, to);
        for (int c = -quiet; c < s.columns + quiet; ++c) {
            const double at = (position(grid.columns, c) - from) * per_dot;
            const auto i = size_t(std::clamp(std::lround(at), 0l, long(line.size()) - 1));
            s.reflectance.push_back(line[i]);
        }
    }
    const double across = std::abs(grid.columns.pitch), down = std::abs(grid.rows.pitch);
    s.axial_nonuniformity = std::abs(across - down) / ((across + down) / 2);
    s.grid_nonuniformity = std::hypot(grid.columns.worst / across, grid.rows.worst / down);
    return s;
}

// One quarter turn clockwise: the old bottom left corner goes to the top left.
sampled_matrix turned(const sampled_matrix& s) {
    sampled_matrix t = s;
    t.rows = s.columns;
    t.columns = s.rows;
    const int old_width = s.columns + 2 * s.quiet, old_height = s.rows + 2 * s.quiet;
    const int width = old_height;
    for (int r = 0; r < old_width; ++r)
        for (int c = 0; c < width; ++c)
            t.reflectance[size_t(r) * size_t(width) + size_t(c)] =
                s.reflectance[size_t(old_height - 1 - c) * size_t(old_width) + size_t(r)];
    return t;
}

} // namespace

symbol_grade grade_matrix(const page_image& page, const matrix_request& request,
                          const print_options& print) {
    symbol_grade result;
    result.wavelength = print.wavelength;
    const bool qr = request.format == "QRCode";
    if (!qr && request.format != "DataMatrix") {
        result.why_not = request.format + " is not graded here";
        return result;
    }
    const pixel_box box = tight_ink(page, request.box);
    if (box.width() < 8 || box.height() < 8) {
        result.why_not = "no symbol found in its box";
        return result;
    }
    const located grid = qr ? locate_qr(page, box) : locate_data_matrix(page, box);
    if (!grid.why_not.empty()) {
        result.why_not = grid.why_not;
        return result;
    }
    const double dots_per_mm = page.dpi / 25.4;
    const double module = (std::abs(grid.columns.pitch) + std::abs(grid.rows.pitch)) / 2;
    result.x_mm = module / dots_per_mm;
    result.aperture =
        print.aperture ? print.aperture : aperture_for(result.x_mm, symbol_family::matrix);
    const double aperture = aperture_mm(result.aperture) * dots_per_mm;

    const int quiet = qr ? 4 : 1;
    const int reach =
        int(std::ceil((quiet + 1) * module + aperture + std::abs(print.gain_dots))) + 2;
    const printed_area printed(
        page, {box.left - reach, box.top - reach, box.right + reach, box.bottom + reach}, print,
        aperture);
    sampled_matrix samples = sample(printed, grid, quiet);
    for (int t = 0; t < grid.turns; ++t)
        samples = turned(samples);

    matrix_layout layout;
    if (qr) {
        float rmin = 1, rmax = 0;
        for (const float r : samples.reflectance)
            rmin = std::min(rmin, r), rmax = std::max(rmax, r);
        std::vector<uint8_t> dark;
        for (int r = 0; r < samples.rows; ++r)
            for (int c = 0; c < samples.columns; ++c)
                dark.push_back(samples.at(r, c) < (rmin + rmax) / 2);
        const qr_format_reading format = read_qr_format(dark, samples.rows);
        if (format.level < 0) {
            result.why_not = "no format information read";
            return result;
        }
        layout = qr_layout(grid.version, format.level, format.mask);
    } else {
        layout = data_matrix_layout(samples.rows, samples.columns);
    }
    if (layout.rows == 0 || layout.rows != samples.rows || layout.columns != samples.columns) {
        result.why_not = "no symbol of " + std::to_string(samples.rows) + " x " +
                         std::to_string(samples.columns) + " modules";
        return result;
    }
    const symbol_grade graded = grade_sampled(samples, layout);
    result.graded = true;
    result.grade = graded.grade;
    result.limiting = graded.limiting;
    result.parameters = graded.parameters;
    return result;
}

} // namespace bcfilt_sim::grade
