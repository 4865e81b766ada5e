#include "sim/scan/postal_reader.h"

#include "sim/scan/zint_patterns.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <numeric>
#include <stdexcept>
#include <tuple>

namespace bcfilt_sim {

namespace {

constexpr uint8_t dark_below = 128;

struct box {
    int left = 0, top = 0, right = 0, bottom = 0; // right, bottom one past
    long pixels = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

static_assert(dark_below == 128, "next_dark() tests the top bit");

// The first dark pixel of the row from `x` on (or `width`): white pixels are
// passed over eight at a time.
int next_dark(const uint8_t* row, int x, int width) {
    for (; x + 8 <= width; x += 8) {
        uint64_t word;
        std::memcpy(&word, row + x, sizeof word);
        if ((~word & 0x8080808080808080ull) != 0) break;
    }
    while (x < width && row[x] >= dark_below)
        ++x;
    return x;
}

// 4-connected dark regions, found from the runs of dark pixels row by row.
std::vector<box> dark_regions(const page_image& page) {
    struct run {
        int x0, x1; // x1 one past
        int y;
    };
    std::vector<run> runs;
    std::vector<int> parent;
    const auto find = [&parent](int i) {
        while (parent[size_t(i)] != i)
            i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        return i;
    };
    size_t previous_begin = 0, previous_end = 0;
    for (int y = 0; y < page.height; ++y) {
        const uint8_t* row = page.gray.data() + size_t(y) * size_t(page.width);
        const size_t begin = runs.size();
        for (int x = 0; x < page.width;) {
            if (row[x] >= dark_below) {
                x = next_dark(row, x + 1, page.width);
                continue;
            }
            const int x0 = x;
            while (x < page.width && row[x] < dark_below)
                ++x;
            runs.push_back({x0, x, y});
            parent.push_back(int(runs.size() - 1));
        }
        // Join the runs that overlap one of the row above.
        size_t p = previous_begin;
        for (size_t r = begin; r < runs.size(); ++r) {
            while (p < previous_end && runs[p].x1 <= runs[r].x0)
                ++p;
            for (size_t q = p; q < previous_end && runs[q].x0 < runs[r].x1; ++q) {
                const int a = find(int(r)), b = find(int(q));
                if (a != b) parent[size_t(std::max(a, b))] = std::min(a, b);
            }
        }
        previous_begin = begin;
        previous_end = runs.size();
    }
    std::map<int, box> by_root;
    for (size_t i = 0; i < runs.size(); ++i) {
        const run& r = runs[i];
        auto [it, added] = by_root.try_emplace(find(int(i)), box{r.x0, r.y, r.x1, r.y + 1, 0});
        box& b = it->second;
        b.left = std::min(b.left, r.x0);
        b.right = std::max(b.right, r.x1);
        b.top = std::min(b.top, r.y);
        b.bottom = std::max(b.bottom, r.y + 1);
        b.pixels += r.x1 - r.x0;
    }
    std::vector<box> boxes;
    boxes.reserve(by_root.size());
    for (const auto& [root, b] : by_root)
        boxes.push_back(b);
    return boxes;
}

struct chain {
    std::vector<box> bars;
    int band_top = 0, band_bottom = 0; // the rows every bar so far covers
    double pitch() const {
        return bars.size() < 2
                   ? 0
                   : double(bars.back().left - bars.front().left) / double(bars.size() - 1);
    }
};

int most_common(std::vector<int> values) {
    std::map<int, int> count;
    for (int v : values)
        ++count[v];
    return std::max_element(count.begin(), count.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// The bars of a chain as a symbol, if their tops and feet fall on two levels each (at most).
std::optional<postal_symbol> read_chain(const chain& c) {
    int high_top = c.bars[0].top, low_top = high_top;
    int high_foot = c.bars[0].bottom, low_foot = high_foot;
    for (const box& b : c.bars) {
        high_top = std::min(high_top, b.top);
        low_top = std::max(low_top, b.top);
        high_foot = std::min(high_foot, b.bottom);
        low_foot = std::max(low_foot, b.bottom);
    }
    // Rendering may round one edge a pixel either way.
    const int slack = 2;
    const bool tops_differ = low_top - high_top > slack;
    const bool feet_differ = low_foot - high_foot > slack;
    if (!tops_differ && !feet_differ) return std::nullopt; // one height: no postal code
    const int top_split = (high_top + low_top + 1) / 2;
    const int foot_split = (high_foot + low_foot) / 2;
    // Every edge must lie near one of its two levels.
    for (const box& b : c.bars) {
        if (std::min(b.top - high_top, low_top - b.top) > slack) return std::nullopt;
        if (std::min(b.bottom - high_foot, low_foot - b.bottom) > slack) return std::nullopt;
    }

    postal_symbol s;
    s.four_state = feet_differ;
    std::vector<int> widths;
    for (const box& b : c.bars) {
        const bool rises = tops_differ && b.top < top_split;
        const bool falls = feet_differ && b.bottom > foot_split;
        if (s.four_state)
            s.bars += rises ? (falls ? 'F' : 'A') : (falls ? 'D' : 'T');
        else
            s.bars += rises ? 'T' : 'S';
        widths.push_back(b.width());
    }
    s.left = c.bars.front().left;
    s.right = c.bars.back().right;
    s.top = high_top;
    s.bottom = low_foot;
    for (const box& b : c.bars)
        s.right = std::max(s.right, b.right);
    s.bar_width = most_common(widths);
    s.pitch = c.pitch();
    s.full_height = low_foot - high_top;
    if (s.four_state) {
        s.ascender_height = high_foot - high_top;
        s.descender_height = low_foot - low_top;
        s.tracker_height = high_foot - low_top;
    } else {
        s.tracker_height = low_foot - low_top;
    }
    return s;
}

} // namespace

std::vector<postal_symbol> find_postal_symbols(const page_image& page, int min_bars) {
    if (page.width < 0 || page.height < 0 ||
        page.gray.size() != size_t(page.width) * size_t(page.height))
        throw std::invalid_argument("find_postal_symbols: gray buffer does not match the size");
    const int dpi = page.dpi > 0 ? page.dpi : 600;
    // A postal bar is at most 0.05 in wide, at least 0.02 in and at most 0.5 in high, upright
    // and solid.
    const int widest = std::max(2, dpi / 20);
    const int lowest = std::max(4, dpi / 50);
    const int highest = dpi / 2;
    std::vector<box> bars;
    for (const box& b : dark_regions(page)) {
        if (b.width() > widest || b.height() < lowest || b.height() > highest) continue;
        if (b.height() < b.width() * 3 / 2) continue;
        if (b.pixels * 10 < long(b.width()) * b.height() * 9) continue;
        bars.push_back(b);
    }
    std::sort(bars.begin(), bars.end(), [](const box& a, const box& b) {
        return std::tie(a.left, a.top) < std::tie(b.left, b.top);
    });

    std::vector<chain> open, done;
    for (const box& b : bars) {
        // Chains whose last bar lies too far behind are finished.
        for (size_t i = 0; i < open.size();) {
            const box& last = open[i].bars.back();
            if (b.left - last.left > 5 * std::max(last.width(), 2) + dpi / 50) {
                done.push_back(std::move(open[i]));
                open.erase(open.begin() + long(i));
            } else {
                ++i;
            }
        }
        chain* best = nullptr;
        double best_miss = 0;
        for (chain& c : open) {
            const box& last = c.bars.back();
            const int step = b.left - last.left;
            if (step <= last.width()) continue; // no gap
            if (std::abs(b.width() - last.width()) > std::max(2, last.width() / 3)) continue;
            const int band_top = std::max(c.band_top, b.top);
            const int band_bottom = std::min(c.band_bottom, b.bottom);
            if (band_bottom - band_top < std::max(3, lowest / 2)) continue;
            double miss = 0;
            if (c.bars.size() >= 2) {
                miss = std::abs(step - c.pitch());
                if (miss > std::max(2.0, c.pitch() / 5)) continue;
            } else if (step > 4 * std::max(last.width(), b.width())) {
                continue;
            }
            if (!best || miss < best_miss) best = &c, best_miss = miss;
        }
        if (best) {
            best->bars.push_back(b);
            best->band_top = std::max(best->band_top, b.top);
            best->band_bottom = std::min(best->band_bottom, b.bottom);
        } else {
            open.push_back({{b}, b.top, b.bottom});
        }
    }
    for (chain& c : open)
        done.push_back(std::move(c));

    std::vector<postal_symbol> found;
    for (const chain& c : done) {
        if (c.bars.size() < size_t(std::max(min_bars, 2))) continue;
        if (auto s = read_chain(c)) found.push_back(std::move(*s));
    }
    std::sort(found.begin(), found.end(), [](const postal_symbol& a, const postal_symbol& b) {
        return std::tie(a.top, a.left) < std::tie(b.top, b.left);
    });
    return found;
}

std::optional<bool> zint_postal_bars_equal(int zint_symbology, const std::string& data,
                                           const std::string& bars) {
    std::string zint_data = data;
    switch (zint_symbology) {
    case BARCODE_USPS_IMAIL:
        if (zint_data.size() > 20 && zint_data.find('-') == std::string::npos)
            zint_data = data.substr(0, 20) + "-" + data.substr(20);
        break;
    case BARCODE_AUSPOST:
    case BARCODE_AUSREPLY:
    case BARCODE_AUSROUTE:
    case BARCODE_AUSREDIRECT:
        if (zint_data.size() > 8 && zint_data[8] == ',')
            zint_data = data.substr(0, 8) + data.substr(9);
        break;
    default: break;
    }
    try {
        const bool two_height =
            zint_symbology == BARCODE_POSTNET || zint_symbology == BARCODE_PLANET;
        return (two_height ? zint_bar_heights(zint_symbology, zint_data)
                           : zint_four_state(zint_symbology, zint_data)) == bars;
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

} // namespace bcfilt_sim
