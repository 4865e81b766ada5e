#include "sim/scan/zint_patterns.h"

#include <zint.h>

#include <map>
#include <memory>
#include <stdexcept>

namespace bcfilt_sim {

namespace {

struct symbol_deleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using symbol_ptr = std::unique_ptr<zint_symbol, symbol_deleter>;

symbol_ptr encode(int symbology, const std::string& data, int option_2, bool draw = false) {
    symbol_ptr s(ZBarcode_Create());
    if (!s) throw std::runtime_error("zint: out of memory");
    s->symbology = symbology;
    s->option_2 = option_2;
    s->show_hrt = 0;
    s->scale = 0.5f; // one pixel per module when drawn
    s->output_options = BARCODE_NO_QUIET_ZONES;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const int status = draw ? ZBarcode_Encode_and_Buffer(s.get(), bytes, int(data.size()), 0)
                            : ZBarcode_Encode(s.get(), bytes, int(data.size()));
    if (status >= ZINT_ERROR)
        throw std::runtime_error("zint: " + std::string(s->errtxt) + " (symbology " +
                                 std::to_string(symbology) + ", data \"" + data + "\")");
    return s;
}

bool is_set(const zint_symbol& s, int row, int column) {
    return (s.encoded_data[row][column >> 3] >> (column & 7)) & 1;
}

std::vector<uint8_t> module_row(const zint_symbol& s, int row) {
    std::vector<uint8_t> modules(size_t(s.width));
    for (int c = 0; c < s.width; ++c)
        modules[size_t(c)] = is_set(s, row, c);
    return modules;
}

// Bars are one module wide on every other column in the postal codes; per bar, the rows set.
std::vector<unsigned> postal_bars(const zint_symbol& s) {
    std::vector<unsigned> bars;
    for (int c = 0; c < s.width; ++c) {
        unsigned rows = 0;
        for (int r = 0; r < s.rows; ++r)
            if (is_set(s, r, c)) rows |= 1u << r;
        if (rows) bars.push_back(rows);
    }
    return bars;
}

} // namespace

std::vector<int> zint_linear_modules(int zint_symbology, const std::string& data, int option_2) {
    const auto s = encode(zint_symbology, data, option_2);
    // Postal codes' bars differ in height, not width; stacked codes have several rows.
    if (s->rows != 1)
        throw std::runtime_error("zint: symbology " + std::to_string(zint_symbology) +
                                 " is not a one-row linear code (POSTNET: zint_bar_heights, "
                                 "four-state codes: zint_four_state)");
    const auto row = module_row(*s, 0);
    size_t first = 0, last = row.size();
    while (first < last && !row[first])
        ++first;
    while (last > first && !row[last - 1])
        --last;
    std::vector<int> runs;
    for (size_t i = first; i < last; ++i)
        if (i == first || row[i] != row[i - 1])
            runs.push_back(1);
        else
            ++runs.back();
    return runs;
}

std::string zint_bar_heights(int zint_symbology, const std::string& data) {
    const auto s = encode(zint_symbology, data, 0);
    if (s->rows != 2) throw std::runtime_error("zint: not a two-height postal code");
    std::string heights;
    for (unsigned rows : postal_bars(*s))
        heights += rows == 3u ? 'T' : 'S';
    return heights;
}

std::string zint_four_state(int zint_symbology, const std::string& data) {
    const auto s = encode(zint_symbology, data, 0);
    if (s->rows != 3) throw std::runtime_error("zint: not a four-state code");
    // Row 0 is the ascender, row 1 the tracker, row 2 the descender.
    static const std::map<unsigned, char> states = {{7u, 'F'}, {3u, 'A'}, {6u, 'D'}, {2u, 'T'}};
    std::string out;
    for (unsigned rows : postal_bars(*s)) {
        const auto it = states.find(rows);
        if (it == states.end()) throw std::runtime_error("zint: unexpected four-state bar");
        out += it->second;
    }
    return out;
}

zint_module_row zint_modules(int zint_symbology, const std::string& data, int option_2) {
    const auto s = encode(zint_symbology, data, option_2, true);
    zint_module_row out;
    out.text = reinterpret_cast<const char*>(s->text);
    if (s->rows == 2) { // POSTNET, PLANET: row 0 holds the tops of the tall bars
        out.modules = module_row(*s, 1);
        out.long_bar = module_row(*s, 0);
        return out;
    }
    out.modules = module_row(*s, 0);
    out.long_bar.assign(out.modules.size(), 0);
    if (s->rows != 1 || s->bitmap_width != s->width || !s->bitmap) return out;

    // Guard bars are longer only in zint's drawing: compare each bar's lowest pixel with the
    // most common one.
    const int w = s->bitmap_width, h = s->bitmap_height;
    std::vector<int> bottom(size_t(w), -1);
    std::map<int, int> count;
    for (int x = 0; x < w; ++x) {
        if (!out.modules[size_t(x)]) continue;
        for (int y = 0; y < h; ++y)
            if (s->bitmap[3 * (size_t(y) * size_t(w) + size_t(x))] < 128) bottom[size_t(x)] = y;
        ++count[bottom[size_t(x)]];
    }
    int plain = -1, most = 0;
    for (const auto& [y, n] : count)
        if (n > most) plain = y, most = n;
    for (int x = 0; x < w; ++x)
        out.long_bar[size_t(x)] = out.modules[size_t(x)] && bottom[size_t(x)] > plain;
    return out;
}

} // namespace bcfilt_sim
