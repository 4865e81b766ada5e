#include "sim/grade/model.h"

#include <algorithm>
#include <cmath>

namespace bcfilt_sim::grade {

namespace {

constexpr uint8_t ink_threshold = 128; // as the scanner reads the page

struct aperture_size {
    int reference;
    double mm;
};
constexpr aperture_size aperture_sizes[] = {
    {3, 0.075}, {5, 0.125}, {6, 0.150}, {10, 0.250}, {20, 0.500}};

// Linear symbols: the aperture for X from `from_mm` up.
struct linear_aperture {
    double from_mm;
    int reference;
};
constexpr linear_aperture linear_apertures[] = {{0, 3}, {0.180, 5}, {0.330, 10}, {0.635, 20}};
constexpr int ean_upc_aperture = 6;
constexpr double matrix_aperture_share = 0.8;

// A run of ink along a raster row: [from, to) in dots.
struct span {
    double from, to;
};

// Gaussian-like noise per dot, the same for a seed and a dot: the sum of
// four uniform values (variance 1/3 each quarter), scaled to variance 1.
double dot_noise(uint32_t seed, int64_t x, int64_t y) {
    uint64_t h = (uint64_t(seed) << 32) ^ (uint64_t(uint32_t(x)) << 16) ^ uint64_t(uint32_t(y)) ^
                 (uint64_t(uint32_t(y)) << 40);
    double sum = 0;
    for (int i = 0; i < 4; ++i) {
        h += 0x9E3779B97F4A7C15ull;
        uint64_t z = h;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        sum += double(z >> 11) / double(1ull << 53);
    }
    return (sum - 2) * std::sqrt(3.0);
}

std::vector<span> merged(std::vector<span> spans) {
    std::sort(spans.begin(), spans.end(),
              [](const span& a, const span& b) { return a.from < b.from; });
    std::vector<span> out;
    for (const span& s : spans) {
        if (s.to <= s.from) continue;
        if (!out.empty() && s.from <= out.back().to)
            out.back().to = std::max(out.back().to, s.to);
        else
            out.push_back(s);
    }
    return out;
}

std::vector<span> intersected(const std::vector<span>& a, const std::vector<span>& b) {
    std::vector<span> out;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const double from = std::max(a[i].from, b[j].from), to = std::min(a[i].to, b[j].to);
        if (from < to) out.push_back({from, to});
        (a[i].to < b[j].to ? i : j)++;
    }
    return out;
}

} // namespace

bool is_aperture_reference(int reference) {
    return std::any_of(std::begin(aperture_sizes), std::end(aperture_sizes),
                       [&](const aperture_size& a) { return a.reference == reference; });
}

double aperture_mm(int reference) {
    for (const aperture_size& a : aperture_sizes)
        if (a.reference == reference) return a.mm;
    return reference * 0.0254;
}

int aperture_for(double x_mm, symbol_family family) {
    switch (family) {
    case symbol_family::ean_upc: return ean_upc_aperture;
    case symbol_family::matrix: {
        int chosen = aperture_sizes[0].reference;
        for (const aperture_size& a : aperture_sizes)
            if (a.mm <= matrix_aperture_share * x_mm + 1e-9) chosen = a.reference;
        return chosen;
    }
    case symbol_family::linear: break;
    }
    int chosen = linear_apertures[0].reference;
    for (const linear_aperture& a : linear_apertures)
        if (x_mm >= a.from_mm - 1e-9) chosen = a.reference;
    return chosen;
}

printed_area::printed_area(const page_image& page, pixel_box area, const print_options& print,
                           double aperture_dots)
    : print_(print), aperture_(std::max(aperture_dots, 0.25)) {
    area.left = std::clamp(area.left, 0, page.width);
    area.right = std::clamp(area.right, area.left, page.width);
    area.top = std::clamp(area.top, 0, page.height);
    area.bottom = std::clamp(area.bottom, area.top, page.height);
    rows_ = {area.left, area.top, area.width(), area.height(), {}};
    columns_ = {area.top, area.left, area.height(), area.width(), {}};
    rows_.ink.resize(size_t(area.width()) * size_t(area.height()));
    columns_.ink.resize(rows_.ink.size());
    for (int y = 0; y < area.height(); ++y) {
        const uint8_t* row =
            &page.gray[size_t(area.top + y) * size_t(page.width) + size_t(area.left)];
        for (int x = 0; x < area.width(); ++x) {
            const uint8_t ink = row[x] < ink_threshold;
            rows_.ink[size_t(y) * size_t(area.width()) + size_t(x)] = ink;
            columns_.ink[size_t(x) * size_t(area.height()) + size_t(y)] = ink;
        }
    }
}

std::vector<float> printed_area::along_row(double y, double from, double to) const {
    return profile(rows_, false, y, from, to);
}

std::vector<float> printed_area::along_column(double x, double from, double to) const {
    return profile(columns_, true, x, from, to);
}

// The disc is cut into strips parallel to the scan line; along each strip
// the printed reflectance is summed cell by cell (samples_per_dot cells a
// dot), so that a sample is, strip by strip, the difference of two running
// sums at the ends of the strip's chord.
std::vector<float> printed_area::profile(const raster& r, bool transposed, double across,
                                         double from, double to) const {
    constexpr int cells_per_dot = samples_per_dot;
    const double radius = aperture_ / 2;
    const double half_gain = print_.gain_dots / 2;
    const int samples = std::max(0, int(std::floor((to - from) * cells_per_dot)) + 1);
    std::vector<float> out(size_t(samples), 0.0f);
    if (samples == 0) return out;

    const double grid_from = std::floor(from - radius - std::abs(half_gain)) - 1;
    const double grid_to = std::ceil(to + radius + std::abs(half_gain)) + 1;
    const int cells = int(grid_to - grid_from) * cells_per_dot;

    // The ink runs of every raster row the strips can reach.
    const int first_row = int(std::floor(across - radius - std::abs(half_gain))) - 1;
    const int last_row = int(std::floor(across + radius + std::abs(half_gain))) + 1;
    std::vector<std::vector<span>> runs(size_t(last_row - first_row + 1));
    for (int row = first_row; row <= last_row; ++row) {
        auto& row_runs = runs[size_t(row - first_row)];
        if (row < r.top || row >= r.top + r.height) continue;
        const int x0 = std::max(r.left, int(grid_from)),
                  x1 = std::min(r.left + r.width, int(grid_to));
        const uint8_t* ink = &r.ink[size_t(row - r.top) * size_t(r.width)];
        for (int x = x0; x < x1;) {
            if (!ink[x - r.left]) {
                ++x;
                continue;
            }
            const int begin = x;
            while (x < x1 && ink[x - r.left])
                ++x;
            row_runs.push_back({double(begin), double(x)});
        }
    }
    const auto runs_of = [&](int row) -> const std::vector<span>& {
        static const std::vector<span> none;
        return row < first_row || row > last_row ? none : runs[size_t(row - first_row)];
    };

    const double paper = print_.paper_reflectance, ink = print_.ink_reflectance;
    const int strips = std::clamp(int(std::ceil(2 * aperture_)) + 2, 4, 48);
    std::vector<double> reflectance(static_cast<size_t>(cells));
    std::vector<double> sums(static_cast<size_t>(cells) + 1);
    std::vector<double> total(static_cast<size_t>(samples), 0.0);
    double area = 0;
    for (int k = 0; k < strips; ++k) {
        const double offset = -radius + (k + 0.5) * aperture_ / strips;
        const double half_chord = std::sqrt(std::max(0.0, radius * radius - offset * offset));
        const double y = across + offset;

        // The ink along this strip after the gain: a square spread (or
        // shrink) of half the gain around every dot.
        std::vector<span> strip;
        if (half_gain >= 0) {
            for (int row = int(std::floor(y - 1 - half_gain)) + 1;
                 row <= int(std::floor(y + half_gain)); ++row)
                for (const span& s : runs_of(row))
                    strip.push_back({s.from - half_gain, s.to + half_gain});
            strip = merged(std::move(strip));
        } else {
            const double shrink = -half_gain;
            bool first = true;
            for (int row = int(std::floor(y - shrink)); row <= int(std::floor(y + shrink)); ++row) {
                std::vector<span> shrunk;
                for (const span& s : runs_of(row))
                    if (s.to - s.from > 2 * shrink)
                        shrunk.push_back({s.from + shrink, s.to - shrink});
                strip = first ? shrunk : intersected(strip, shrunk);
                first = false;
            }
        }

        std::fill(reflectance.begin(), reflectance.end(), paper);
        for (const span& s : strip) {
            const double c0 = std::max(0.0, (s.from - grid_from) * cells_per_dot);
            const double c1 = std::min(double(cells), (s.to - grid_from) * cells_per_dot);
            for (int c = int(c0); c < int(std::ceil(c1)) && c < cells; ++c) {
                const double covered = std::min(c1, c + 1.0) - std::max(c0, double(c));
                if (covered > 0) reflectance[size_t(c)] -= (paper - ink) * covered;
            }
        }
        if (print_.noise > 0) {
            const auto row = int64_t(std::floor(y));
            for (int c = 0; c < cells; ++c) {
                const auto dot = int64_t(grid_from) + c / cells_per_dot;
                const double n =
                    print_.noise * (transposed ? dot_noise(print_.noise_seed, row, dot)
                                               : dot_noise(print_.noise_seed, dot, row));
                reflectance[size_t(c)] = std::clamp(reflectance[size_t(c)] + n, 0.0, 1.0);
            }
        }
        sums[0] = 0;
        for (int c = 0; c < cells; ++c)
            sums[size_t(c) + 1] = sums[size_t(c)] + reflectance[size_t(c)] / cells_per_dot;
        const auto sum_to = [&](double x) {
            const double at =
                std::clamp((x - grid_from) * cells_per_dot, 0.0, double(cells) - 1e-9);
            const auto c = size_t(at);
            return sums[c] + (at - double(c)) * reflectance[c] / cells_per_dot;
        };
        for (int s = 0; s < samples; ++s) {
            const double x = from + double(s) / cells_per_dot;
            total[size_t(s)] += sum_to(x + half_chord) - sum_to(x - half_chord);
        }
        area += 2 * half_chord;
    }
    for (size_t s = 0; s < out.size(); ++s)
        out[s] = float(total[s] / area);
    return out;
}

} // namespace bcfilt_sim::grade
