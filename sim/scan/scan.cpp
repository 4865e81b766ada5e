#include "sim/scan/scan.h"

#define ZX_USE_UTF8
#include <ZXing/Content.h>
#include <ZXing/GTIN.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <tuple>

namespace bcfilt_sim {

namespace {

constexpr uint8_t ink_threshold = 128;

struct box {
    int left = 0, top = 0, right = 0, bottom = 0; // right, bottom exclusive
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
};

box united(const box& a, const box& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

box intersected(const box& a, const box& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

int overlap(int a0, int a1, int b0, int b1) {
    return std::min(a1, b1) - std::max(a0, b0);
}

// A writable copy of part of the page: found symbols are painted white in it so that the
// next single-symbol read finds the next one.
struct gray_view {
    box area; // in page pixels
    std::vector<uint8_t> pixels;

    uint8_t at(int x, int y) const {
        return pixels[size_t(y - area.top) * size_t(area.width()) + size_t(x - area.left)];
    }
    // The box of the ink left within `b`; empty when there is none.
    box ink_box(box b) const {
        b = intersected(b, area);
        if (b.empty()) return {};
        box ink{b.right, b.bottom, b.left, b.top};
        for (int y = b.top; y < b.bottom; ++y) {
            const uint8_t* row = &pixels[size_t(y - area.top) * size_t(area.width())];
            int x = b.left;
            while (x < b.right && row[x - area.left] >= ink_threshold)
                ++x;
            if (x == b.right) continue;
            int end = b.right;
            while (row[end - 1 - area.left] >= ink_threshold)
                --end;
            ink = united(ink, box{x, y, end, y + 1});
        }
        return ink;
    }
    void fill_white(box b) {
        b = intersected(b, area);
        if (b.empty()) return;
        for (int y = b.top; y < b.bottom; ++y) {
            auto* row = &pixels[size_t(y - area.top) * size_t(area.width())];
            std::fill(row + (b.left - area.left), row + (b.right - area.left), uint8_t(255));
        }
    }
};

// Only the pixels inside `ink` are copied; the rest of `area` is white, so that a symbol is
// read alone, whatever stands beside it.
gray_view copy_area(const page_image& page, box area, box ink) {
    gray_view v{area, std::vector<uint8_t>(size_t(area.width()) * size_t(area.height()), 255)};
    ink = intersected(ink, area);
    if (ink.empty()) return v;
    for (int y = ink.top; y < ink.bottom; ++y) {
        const auto* src = &page.gray[size_t(y) * size_t(page.width) + size_t(ink.left)];
        std::copy(
            src, src + ink.width(),
            &v.pixels[size_t(y - area.top) * size_t(area.width()) + size_t(ink.left - area.left)]);
    }
    return v;
}

gray_view copy_area(const page_image& page, box area) {
    return copy_area(page, area, area);
}

// ---- Regions of ink -----------------------------------------------------------------------
//
// zxing-cpp 1.4 cannot be given the whole page: its DataMatrix detector only follows the
// centre row and column of the image, and ReadBarcodes() asserts (aborts) when two linear
// symbols carry the same data. So the page is cut into regions of connected ink, each read
// one symbol at a time.

// Whether each cell of about 0.25 mm square holds ink.
struct ink_map {
    int cell = 1, cols = 0, rows = 0;
    std::vector<uint8_t> ink;
};

// Whether any of the 8 pixels in `word` is ink (below 128: its top bit clear).
bool word_has_ink(uint64_t word) {
    return (~word & 0x8080808080808080ull) != 0;
}
static_assert(ink_threshold == 128, "word_has_ink() tests the top bit");

// The rows of a row of cells are combined first (a byte's top bit is clear where any of
// them holds ink), then the combined row is passed over eight pixels at a time, white
// words skipped.
ink_map map_ink(const page_image& page, int cell) {
    ink_map m;
    m.cell = cell;
    m.cols = (page.width + m.cell - 1) / m.cell;
    m.rows = (page.height + m.cell - 1) / m.cell;
    m.ink.assign(size_t(m.cols) * size_t(m.rows), 0);
    std::vector<int> cell_of(size_t(page.width));
    for (int x = 0; x < page.width; ++x)
        cell_of[size_t(x)] = x / m.cell;
    const auto width = size_t(page.width);
    std::vector<uint8_t> combined(width);
    for (int r = 0; r < m.rows; ++r) {
        const int top = r * m.cell, bottom = std::min(top + m.cell, page.height);
        std::memcpy(combined.data(), &page.gray[size_t(top) * width], width);
        for (int y = top + 1; y < bottom; ++y) {
            const uint8_t* row = &page.gray[size_t(y) * width];
            size_t x = 0;
            for (; x + 8 <= width; x += 8) {
                uint64_t word, into;
                std::memcpy(&word, row + x, sizeof word);
                std::memcpy(&into, &combined[x], sizeof into);
                into &= word;
                std::memcpy(&combined[x], &into, sizeof into);
            }
            for (; x < width; ++x)
                combined[x] &= row[x];
        }
        auto* cells = &m.ink[size_t(r) * size_t(m.cols)];
        size_t x = 0;
        for (; x + 8 <= width; x += 8) {
            uint64_t word;
            std::memcpy(&word, &combined[x], sizeof word);
            if (!word_has_ink(word)) continue;
            for (size_t i = x; i < x + 8; ++i)
                if (combined[i] < ink_threshold) cells[cell_of[i]] = 1;
        }
        for (; x < width; ++x)
            if (combined[x] < ink_threshold) cells[cell_of[x]] = 1;
    }
    return m;
}

// The number of ink pixels in `b`, counted eight at a time.
long ink_pixels(const page_image& page, box b) {
    long ink = 0;
    for (int y = b.top; y < b.bottom; ++y) {
        const uint8_t* row = &page.gray[size_t(y) * size_t(page.width)];
        int x = b.left;
        for (; x + 8 <= b.right; x += 8) {
            uint64_t word;
            std::memcpy(&word, row + x, sizeof word);
            // One per ink byte, summed into the top byte.
            ink += long((((~word >> 7) & 0x0101010101010101ull) * 0x0101010101010101ull) >> 56);
        }
        for (; x < b.right; ++x)
            ink += row[x] < ink_threshold;
    }
    return ink;
}

// The map in cells of `cell` pixels from a finer one whose cells tile them (`cell` a
// multiple of fine.cell): the page is read once for both.
ink_map coarser_map(const ink_map& fine, const page_image& page, int cell) {
    ink_map m;
    m.cell = cell;
    m.cols = (page.width + m.cell - 1) / m.cell;
    m.rows = (page.height + m.cell - 1) / m.cell;
    m.ink.assign(size_t(m.cols) * size_t(m.rows), 0);
    const int per_cell = cell / fine.cell;
    for (int r = 0; r < fine.rows; ++r) {
        const uint8_t* cells = &fine.ink[size_t(r) * size_t(fine.cols)];
        uint8_t* into = &m.ink[size_t(r / per_cell) * size_t(m.cols)];
        int c = 0;
        for (; c + 8 <= fine.cols; c += 8) { // eight empty cells at a time
            uint64_t word;
            std::memcpy(&word, cells + c, sizeof word);
            if (word == 0) continue;
            for (int i = c; i < c + 8; ++i)
                if (cells[i]) into[i / per_cell] = 1;
        }
        for (; c < fine.cols; ++c)
            if (cells[c]) into[c / per_cell] = 1;
    }
    return m;
}

// A piece of ink that joins up when grown: the box (in page pixels) of its ink, and whether
// that ink is only an outline: thin bands along the box's edges around an inside without
// ink (a frame, a table's ruling), which holds no symbol of its own.
struct ink_blob {
    box area;
    bool outline = false;
};

// The pieces of ink that join up when grown by `grow` cells, in the order of their first
// cells, row by row.
std::vector<ink_blob> ink_blobs(const page_image& page, const ink_map& m, int grow) {
    const int cols = m.cols, rows = m.rows;
    const auto& ink = m.ink;
    std::vector<uint8_t> wide, grown;
    if (grow != 0) wide.assign(ink.size(), 0), grown.assign(ink.size(), 0);
    for (int r = 0; r < rows && grow != 0; ++r) {
        const size_t at = size_t(r) * size_t(cols);
        int last = -(1 << 30);
        for (int c = 0; c < cols; ++c)
            if (ink[at + size_t(c)])
                last = c;
            else if (c - last <= grow)
                wide[at + size_t(c)] = 1;
        last = 1 << 30;
        for (int c = cols - 1; c >= 0; --c)
            if (ink[at + size_t(c)])
                last = c, wide[at + size_t(c)] = 1;
            else if (last - c <= grow)
                wide[at + size_t(c)] = 1;
    }
    // Down the columns, a row at a time (the map is stored by rows): the
    // nearest widened cell above and below each cell of the row.
    if (grow != 0) {
        std::vector<int> last(size_t(cols), -(1 << 30));
        for (int r = 0; r < rows; ++r) {
            const size_t at = size_t(r) * size_t(cols);
            for (int c = 0; c < cols; ++c) {
                if (wide[at + size_t(c)]) last[size_t(c)] = r;
                if (r - last[size_t(c)] <= grow) grown[at + size_t(c)] = 1;
            }
        }
        std::fill(last.begin(), last.end(), 1 << 30);
        for (int r = rows - 1; r >= 0; --r) {
            const size_t at = size_t(r) * size_t(cols);
            for (int c = 0; c < cols; ++c) {
                if (wide[at + size_t(c)]) last[size_t(c)] = r;
                if (last[size_t(c)] - r <= grow) grown[at + size_t(c)] = 1;
            }
        }
    }

    // Label the grown ink, 8-connected, as runs of cells joined to the runs they touch in
    // the row above; the box of each label is that of its own ink. Labels are numbered in
    // the order their first runs come, and a label joined to an earlier one takes its
    // number: the blobs come in the order of their first cells, row by row.
    struct cell_run {
        int row, begin, end; // grown cells [begin, end) of the row
        int label;
        int ink_begin, ink_end; // the ink cells among them (none: ink_begin == ink_end)
    };
    const std::vector<uint8_t>& labelled = grow != 0 ? grown : ink; // not grown: the ink
    std::vector<cell_run> runs;
    std::vector<int> parent; // for each label, an earlier label of the same blob, or itself
    auto root = [&parent](int label) {
        while (parent[size_t(label)] != label)
            label = parent[size_t(label)] = parent[size_t(parent[size_t(label)])];
        return label;
    };
    size_t above_begin = 0, above_end = 0; // the runs of the row above
    for (int r = 0; r < rows; ++r) {
        const uint8_t* row = &labelled[size_t(r) * size_t(cols)];
        const uint8_t* row_ink = &ink[size_t(r) * size_t(cols)];
        const size_t row_begin = runs.size();
        size_t above = above_begin;
        for (int c = 0; c < cols;) {
            // The next grown cell, passed over white eight cells at a time.
            if (c + 8 <= cols) {
                uint64_t word;
                std::memcpy(&word, row + c, sizeof word);
                if (word == 0) {
                    c += 8;
                    continue;
                }
            }
            if (!row[c]) {
                ++c;
                continue;
            }
            cell_run run{r, c, c, -1, 0, 0};
            while (run.end < cols && row[run.end])
                ++run.end;
            c = run.end;
            int first = run.begin;
            while (first < run.end && !row_ink[first])
                ++first;
            if (first < run.end) {
                int last = run.end;
                while (!row_ink[last - 1])
                    --last;
                run.ink_begin = first, run.ink_end = last;
            }
            // The runs above that touch this one, corners included.
            while (above < above_end && runs[above].end < run.begin)
                ++above;
            for (size_t a = above; a < above_end && runs[a].begin <= run.end; ++a) {
                const int other = root(runs[a].label);
                if (run.label < 0)
                    run.label = other;
                else if (other != run.label) {
                    const int keep = std::min(other, run.label);
                    parent[size_t(std::max(other, run.label))] = keep;
                    run.label = keep;
                }
            }
            if (run.label < 0) {
                run.label = int(parent.size());
                parent.push_back(run.label);
            }
            runs.push_back(run);
        }
        above_begin = row_begin, above_end = runs.size();
    }

    std::vector<box> cell_boxes(parent.size(), box{1 << 30, 1 << 30, -1, -1});
    for (cell_run& run : runs) {
        run.label = root(run.label);
        if (run.ink_begin < run.ink_end) {
            box& b = cell_boxes[size_t(run.label)];
            b = united(b, box{run.ink_begin, run.row, run.ink_end, run.row + 1});
        }
    }
    // An outline's bands are up to three cells (about 0.75 mm) wide; a piece of ink too
    // small to have an inside is never one.
    constexpr int band = 3;
    std::vector<uint8_t> inked_inside(parent.size(), 0);
    for (const cell_run& run : runs) {
        const box& b = cell_boxes[size_t(run.label)];
        if (run.row < b.top + band || run.row >= b.bottom - band) continue;
        const uint8_t* row_ink = &ink[size_t(run.row) * size_t(cols)];
        for (int c = std::max(run.ink_begin, b.left + band);
             c < std::min(run.ink_end, b.right - band) && !inked_inside[size_t(run.label)]; ++c)
            inked_inside[size_t(run.label)] = row_ink[c];
    }
    std::vector<ink_blob> blobs;
    for (size_t label = 0; label < cell_boxes.size(); ++label) {
        const box& b = cell_boxes[label];
        if (b.empty()) continue;
        const bool has_inside = b.width() > 2 * band && b.height() > 2 * band;
        blobs.push_back(
            {box{b.left * m.cell, b.top * m.cell, std::min(b.right * m.cell, page.width),
                 std::min(b.bottom * m.cell, page.height)},
             has_inside && !inked_inside[label]});
    }
    return blobs;
}

std::vector<box> ink_regions(const page_image& page, const ink_map& m) {
    const double px_per_mm = page.dpi / 25.4;
    // Grown by about 1 mm, bars, modules and the words of a line join up.
    const std::vector<ink_blob> blobs =
        ink_blobs(page, m, std::max(1, int(std::lround(px_per_mm / m.cell))));
    std::vector<box> regions;
    std::vector<uint8_t> outline; // for each region
    for (const ink_blob& blob : blobs) {
        regions.push_back(blob.area);
        outline.push_back(blob.outline);
    }

    // Join side-by-side pieces of one linear symbol: wide spaces of large modules, and the
    // gap before an EAN/UPC add-on (up to 12 modules), are wider than the growth. The pieces
    // are about as tall as each other, which a symbol beside a paragraph is not.
    const int max_gap = int(5 * px_per_mm);
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < regions.size() && !joined; ++i)
            for (size_t j = i + 1; j < regions.size() && !joined; ++j) {
                const box &a = regions[i], &b = regions[j];
                const int max_h = std::max(a.height(), b.height());
                const int max_w = std::max(a.width(), b.width());
                const bool beside =
                    overlap(a.top, a.bottom, b.top, b.bottom) * 5 >= max_h * 4 &&
                    -overlap(a.left, a.right, b.left, b.right) <= std::min(max_gap, max_h / 3);
                const bool stacked =
                    overlap(a.left, a.right, b.left, b.right) * 5 >= max_w * 4 &&
                    -overlap(a.top, a.bottom, b.top, b.bottom) <= std::min(max_gap, max_w / 3);
                if (beside || stacked) {
                    regions[i] = united(a, b);
                    regions.erase(regions.begin() + long(j));
                    outline[i] = false;
                    outline.erase(outline.begin() + long(j));
                    joined = true;
                }
            }
    }
    // A frame's inside is read as the regions in it; the frame alone holds nothing (read
    // whole, its box is a large image of little ink, slow to read).
    for (size_t i = regions.size(); i-- > 0;)
        if (outline[i]) regions.erase(regions.begin() + long(i));

    // Nothing smaller than the smallest symbol worth reading (a 10 x 10 DataMatrix of
    // 0.15 mm modules).
    const int min_side = int(1.5 * px_per_mm);
    std::erase_if(regions, [&](const box& b) {
        return std::max(b.width(), b.height()) < min_side ||
               std::min(b.width(), b.height()) < min_side / 3;
    });
    return regions;
}

// Ink that may be a DataMatrix whatever stands around it: two solid sides meeting at a
// corner (the finder's L). The finder and the clock tracks joined to it are one piece of
// connected ink spanning the whole symbol, so the pieces are taken without growing them, in
// cells of about 0.08 mm: ink a few tenths of a millimetre away stays apart.
int finder_cell(const page_image& page) {
    return std::max(1, int(std::lround(page.dpi / 25.4 / 12)));
}

// `m`: the ink in cells of finder_cell().
std::vector<box> finder_candidates(const page_image& page, const ink_map& m) {
    const double px_per_mm = page.dpi / 25.4;
    // A 10 x 10 symbol of 3-dot modules at 600 dpi.
    const int min_side = int(1.2 * px_per_mm);
    auto dark = [&](int x, int y) {
        return page.gray[size_t(y) * size_t(page.width) + size_t(x)] < ink_threshold;
    };
    std::vector<box> found;
    for (const ink_blob& blob : ink_blobs(page, m, 0)) {
        box b = blob.area;
        if (std::min(b.width(), b.height()) < min_side / 2 ||
            std::max(b.width(), b.height()) < min_side ||
            std::max(b.width(), b.height()) > 7 * std::min(b.width(), b.height()))
            continue;
        // Tighten the cell box to the ink.
        auto row_has_ink = [&](int y) {
            for (int x = b.left; x < b.right; ++x)
                if (dark(x, y)) return true;
            return false;
        };
        auto column_has_ink = [&](int x) {
            for (int y = b.top; y < b.bottom; ++y)
                if (dark(x, y)) return true;
            return false;
        };
        while (b.top < b.bottom && !row_has_ink(b.top))
            ++b.top;
        while (b.bottom > b.top && !row_has_ink(b.bottom - 1))
            --b.bottom;
        while (b.left < b.right && !column_has_ink(b.left))
            ++b.left;
        while (b.right > b.left && !column_has_ink(b.right - 1))
            --b.right;
        if (b.width() < 8 || b.height() < 8) continue;
        auto solid_row = [&](int y) {
            int n = 0;
            for (int x = b.left; x < b.right; ++x)
                n += dark(x, y);
            return n * 20 >= b.width() * 19;
        };
        auto solid_column = [&](int x) {
            int n = 0;
            for (int y = b.top; y < b.bottom; ++y)
                n += dark(x, y);
            return n * 20 >= b.height() * 19;
        };
        // One pixel in from the edge, where a slightly ragged outline is still inside.
        const bool top = solid_row(b.top + 1), bottom = solid_row(b.bottom - 2);
        const bool left = solid_column(b.left + 1), right = solid_column(b.right - 2);
        if (!(top || bottom) || !(left || right)) continue;
        // A frame around other things is no symbol: a DataMatrix is about half ink.
        if (ink_pixels(page, b) * 4 >= long(b.width()) * b.height()) found.push_back(b);
    }
    return found;
}

// ---- One symbol ---------------------------------------------------------------------------

ZXing::BarcodeFormats parse_formats(const std::vector<std::string>& names) {
    if (names.empty()) return ZXing::BarcodeFormat::Any;
    ZXing::BarcodeFormats formats;
    for (const auto& name : names) {
        const auto f = ZXing::BarcodeFormatFromString(name);
        if (f == ZXing::BarcodeFormat::None)
            throw std::invalid_argument("unknown barcode format: " + name);
        formats |= f;
    }
    return formats;
}

bool is_linear(ZXing::BarcodeFormat f) {
    return ZXing::BarcodeFormats(ZXing::BarcodeFormat::LinearCodes).testFlag(f);
}

bool is_ean_upc(ZXing::BarcodeFormat f) {
    using F = ZXing::BarcodeFormat;
    return f == F::EAN8 || f == F::EAN13 || f == F::UPCA || f == F::UPCE;
}

// zxing reports a linear symbol as the scan lines that agreed; widen that to the bars: the
// rows (or columns, for a symbol on its side) that look like the scanned line.
box bar_extent(const gray_view& v, box line, bool along_rows) {
    // `along` runs with the scan line, `across` over the lines.
    auto dark = [&](int along, int across) {
        return (along_rows ? v.at(along, across) : v.at(across, along)) < ink_threshold;
    };
    const int lo = along_rows ? line.left : line.top, hi = along_rows ? line.right : line.bottom;
    const int first = along_rows ? v.area.top : v.area.left;
    const int last = along_rows ? v.area.bottom : v.area.right;
    const int mid = along_rows ? (line.top + line.bottom) / 2 : (line.left + line.right) / 2;
    if (hi - lo < 2) return line;
    std::vector<uint8_t> ref(size_t(hi - lo));
    for (int i = lo; i < hi; ++i)
        ref[size_t(i - lo)] = dark(i, mid);
    auto alike = [&](int across) {
        int same = 0;
        for (int i = lo; i < hi; ++i)
            same += dark(i, across) == bool(ref[size_t(i - lo)]);
        return same * 10 >= (hi - lo) * 9;
    };
    int a0 = mid, a1 = mid + 1;
    while (a0 > first && alike(a0 - 1))
        --a0;
    while (a1 < last && alike(a1))
        ++a1;
    return along_rows ? box{lo, a0, hi, a1} : box{a0, lo, a1, hi};
}

box box_of(const found_symbol& s) {
    return {s.left, s.top, s.right, s.bottom};
}

// `view` is the part of `v` (in page pixels) that zxing was given.
found_symbol to_found(const ZXing::Result& r, const gray_view& v, box view,
                      const scan_options& options) {
    found_symbol s;
    s.format = ZXing::ToString(r.format());
    s.text = r.text();
    s.bytes.assign(r.bytes().begin(), r.bytes().end());
    s.symbology_identifier = r.symbologyIdentifier();
    if (r.hasECI()) {
        // The ECI protocol's form: each ECI as a backslash and six digits.
        const ZXing::ByteArray protocol = r.bytesECI();
        const std::string text(protocol.begin(), protocol.end());
        for (size_t at = 0; at + 7 <= text.size(); ++at) {
            if (text[at] != '\\') continue;
            if (text[at + 1] == '\\') {
                ++at; // a doubled backslash is data
                continue;
            }
            const std::string digits = text.substr(at + 1, 6);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                s.eci = std::stoi(digits);
                break;
            }
        }
    }
    s.gs1 = r.contentType() == ZXing::ContentType::GS1;
    if (s.gs1) {
        ZXing::Content content(ZXing::ByteArray(r.bytes()), ZXing::SymbologyIdentifier{'C', '1'},
                               "GS1");
        s.gs1_hri = content.text(ZXing::TextMode::HRI);
    }
    if (is_ean_upc(r.format())) s.add_on = ZXing::GTIN::EanAddOn(r);
    if (r.format() == ZXing::BarcodeFormat::Code39) {
        s.code39_plain = s.text;
        s.code39_full_ascii = code39_full_ascii(s.text);
        if (options.code39_extended && s.code39_full_ascii) {
            s.text = *s.code39_full_ascii;
            s.bytes.assign(s.text.begin(), s.text.end());
        }
    }
    s.orientation = (r.orientation() + 360) % 360;
    s.sequence_index = r.sequenceIndex();
    s.sequence_size = r.sequenceSize();
    s.sequence_id = r.sequenceId();

    box b{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    for (const auto& p : r.position())
        b = united(b,
                   box{p.x + view.left, p.y + view.top, p.x + view.left + 1, p.y + view.top + 1});
    b = intersected(b, view);
    if (is_linear(r.format())) {
        const auto& pos = r.position();
        const auto along = pos.topRight() - pos.topLeft();
        b = bar_extent(v, b, std::abs(along.x) >= std::abs(along.y));
    }
    s.left = b.left, s.top = b.top, s.right = b.right, s.bottom = b.bottom;
    return s;
}

bool same_symbol(const found_symbol& a, const found_symbol& b) {
    if (a.format != b.format) return false;
    if (intersected(box_of(a), box_of(b)).empty()) return false;
    // An EAN/UPC read on a line above its add-on is the same symbol as the one with it.
    return a.text == b.text || (!a.add_on.empty() && b.add_on.empty()) ||
           (a.add_on.empty() && !b.add_on.empty());
}

void add_unique(std::vector<found_symbol>& all, found_symbol s) {
    for (auto& known : all)
        if (same_symbol(known, s)) {
            if (known.add_on.empty() && !s.add_on.empty()) known = std::move(s);
            return;
        }
    all.push_back(std::move(s));
}

ZXing::DecodeHints hints_for(const scan_options& options, ZXing::BarcodeFormats formats) {
    ZXing::DecodeHints h;
    h.setFormats(formats);
    h.setTryHarder(options.try_harder);
    h.setTryRotate(options.try_rotate);
    // The pyramid of smaller copies is merged with the same comparison that aborts on
    // identical linear symbols; printed pages have no need of it.
    h.setTryDownscale(false);
    h.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Read);
    h.setReturnCodabarStartEnd(true);
    h.setMaxNumberOfSymbols(1);
    h.setBinarizer(ZXing::Binarizer::FixedThreshold);
    return h;
}

ZXing::Result read_view(const gray_view& v, box view, const ZXing::DecodeHints& hints) {
    view = intersected(view, v.area);
    if (view.empty()) return {};
    const auto* origin = &v.pixels[size_t(view.top - v.area.top) * size_t(v.area.width()) +
                                   size_t(view.left - v.area.left)];
    return ZXing::ReadBarcode(ZXing::ImageView(origin, view.width(), view.height(),
                                               ZXing::ImageFormat::Lum, v.area.width()),
                              hints);
}

// An EAN/UPC symbol read on a line above its add-on's bars (which start lower, under the
// add-on's digits): read it again from a view of its bars and where an add-on would be. The
// view is taken from the page: an add-on much shorter than the main bars, beyond a gap wider
// than the ink's growth, is a region of its own.
void look_for_add_on(const page_image& page, const scan_options& options, found_symbol& s) {
    const int modules = s.format == "EAN-8" ? 67 : s.format == "UPC-E" ? 51 : 95;
    const double module = double(s.right - s.left) / modules;
    if (s.orientation != 0 || module <= 0) return;
    const box view =
        intersected(box{s.left - int(10 * module), s.top, s.right + int(65 * module), s.bottom},
                    box{0, 0, page.width, page.height});
    if (view.empty()) return;
    const gray_view around = copy_area(page, view);
    auto hints =
        hints_for(options, ZXing::BarcodeFormats(ZXing::BarcodeFormatFromString(s.format)));
    hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Require);
    const auto r = read_view(around, view, hints);
    if (r.isValid()) s = to_found(r, around, view, options);
}

// Reads the symbols in one region, one at a time, painting each white once found. `alone`:
// the region is one symbol's ink, read on white, without the ink around it.
void scan_region(const page_image& page, box region, const scan_options& options,
                 ZXing::BarcodeFormats formats, std::vector<found_symbol>& found,
                 bool alone = false) {
    const double px_per_mm = page.dpi / 25.4;
    // Room for quiet zones and for the DataMatrix reader, which needs white around it.
    const int margin = int(3 * px_per_mm);
    const box area = intersected(box{region.left - margin, region.top - margin,
                                     region.right + margin, region.bottom + margin},
                                 box{0, 0, page.width, page.height});
    gray_view v = alone ? copy_area(page, area, region) : copy_area(page, area);

    ZXing::BarcodeFormats scanned;
    for (auto f : formats)
        if (f != ZXing::BarcodeFormat::MaxiCode) scanned |= f;
    const auto hints = hints_for(options, scanned);
    std::vector<found_symbol> here;
    // zxing is given the ink not yet read, with the same margin around it.
    box view = area;
    for (int attempt = 0; attempt < 32 && !scanned.empty(); ++attempt) {
        const auto r = read_view(v, view, hints);
        if (!r.isValid()) break;
        auto s = to_found(r, v, view, options);
        if (is_ean_upc(r.format()) && s.add_on.empty()) look_for_add_on(page, options, s);
        // A symbol read again although painted out: stop rather than loop.
        if (std::any_of(here.begin(), here.end(), [&](const found_symbol& h) {
                return same_symbol(h, s) && h.text == s.text;
            }))
            break;
        const int pad = std::max(2, int(0.3 * px_per_mm));
        v.fill_white(box{s.left - pad, s.top - pad, s.right + pad, s.bottom + pad});
        here.push_back(std::move(s));
        const box left = v.ink_box(intersected(region, view));
        if (left.empty()) break;
        view = intersected(
            box{left.left - margin, left.top - margin, left.right + margin, left.bottom + margin},
            view);
    }

    // zxing-cpp 1.4 reads MaxiCode only from an image holding nothing but the symbol.
    const double side_mm = std::max(region.width(), region.height()) / px_per_mm;
    if (formats.testFlag(ZXing::BarcodeFormat::MaxiCode) && side_mm > 20 && side_mm < 40) {
        const gray_view tight = copy_area(page, region);
        auto h = hints_for(options, ZXing::BarcodeFormat::MaxiCode);
        h.setIsPure(true);
        const auto r = read_view(tight, region, h);
        if (r.isValid()) {
            auto s = to_found(r, tight, region, options);
            s.left = region.left, s.top = region.top, s.right = region.right,
            s.bottom = region.bottom;
            here.push_back(std::move(s));
        }
    }

    for (auto& s : here)
        add_unique(found, std::move(s));
}

} // namespace

std::optional<std::string> code39_full_ascii(const std::string& plain) {
    std::string out;
    for (size_t i = 0; i < plain.size(); ++i) {
        const char c = plain[i];
        if (c != '$' && c != '%' && c != '/' && c != '+') {
            out += c;
            continue;
        }
        if (i + 1 >= plain.size()) return std::nullopt;
        const char n = plain[++i];
        if (n < 'A' || n > 'Z') return std::nullopt;
        const int k = n - 'A';
        switch (c) {
        case '+': out += char('a' + k); break;
        case '$': out += char(1 + k); break;
        case '/':
            if (n <= 'O')
                out += char('!' + k);
            else if (n == 'Z')
                out += ':';
            else
                return std::nullopt;
            break;
        default: // '%'
            if (n <= 'E')
                out += char(27 + k); // ESC FS GS RS US
            else if (n <= 'J')
                out += char(';' + k - 5); // ; < = > ?
            else if (n <= 'O')
                out += char('[' + k - 10); // [ \ ] ^ _
            else if (n <= 'T')
                out += char('{' + k - 15); // { | } ~ DEL
            else if (n == 'U')
                out += '\0';
            else if (n == 'V')
                out += '@';
            else if (n == 'W')
                out += '`';
            else
                out += char(127);
            break;
        }
    }
    return out;
}

std::vector<found_symbol> scan_page(const page_image& page, const scan_options& options) {
    if (page.width <= 0 || page.height <= 0 || page.dpi <= 0 ||
        page.gray.size() != size_t(page.width) * size_t(page.height))
        throw std::invalid_argument("page image size does not match its pixels");
    const auto formats = parse_formats(options.formats);

    // Cells of about 0.25 mm; the DataMatrix finders' of about 0.08 mm.
    const int cell = std::max(1, int(std::lround(page.dpi / 25.4 / 4)));
    const bool finders = formats.testFlag(ZXing::BarcodeFormat::DataMatrix);
    std::optional<ink_map> fine;
    if (finders) fine = map_ink(page, finder_cell(page));
    const ink_map ink =
        fine && cell % fine->cell == 0 ? coarser_map(*fine, page, cell) : map_ink(page, cell);
    const std::vector<box> candidates =
        finders ? finder_candidates(page, *fine) : std::vector<box>{};
    // A DataMatrix is a candidate: the DataMatrix reader, slow on bars and lines, is given
    // only the regions that hold one.
    auto no_data_matrix = formats;
    no_data_matrix.setFlag(ZXing::BarcodeFormat::DataMatrix, false);
    std::vector<found_symbol> found;
    for (const box& region : ink_regions(page, ink)) {
        const bool finder = std::any_of(candidates.begin(), candidates.end(), [&](const box& c) {
            return !intersected(c, region).empty();
        });
        scan_region(page, region, options, finder ? formats : no_data_matrix, found);
    }

    // A DataMatrix that shares its region with other ink is missed when it does not lie on
    // the region's centre lines, and its reader gives up when ink stands close around it:
    // read it again alone, on white.
    if (finders)
        for (const box& candidate : candidates) {
            const bool known = std::any_of(found.begin(), found.end(), [&](const found_symbol& s) {
                return !intersected(candidate, box_of(s)).empty();
            });
            if (!known)
                scan_region(page, candidate, options, ZXing::BarcodeFormat::DataMatrix, found,
                            true);
        }

    std::sort(found.begin(), found.end(), [](const found_symbol& a, const found_symbol& b) {
        return std::tie(a.top, a.left) < std::tie(b.top, b.left);
    });
    return found;
}

std::vector<found_symbol> scan_pages(const std::vector<page_image>& pages,
                                     const scan_options& options) {
    std::vector<found_symbol> all;
    for (size_t i = 0; i < pages.size(); ++i)
        for (auto& s : scan_page(pages[i], options)) {
            s.page = int(i) + 1;
            all.push_back(std::move(s));
        }
    return all;
}

} // namespace bcfilt_sim
