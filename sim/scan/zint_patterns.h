#pragma once

// Reference bar patterns from libzint, for symbologies zxing-cpp cannot read (Industrial and
// Matrix 2 of 5, POSTNET, four-state postal codes) and for the simulated host's own drawing
// of EAN/UPC and POSTNET symbols. `zint_symbology` is one of zint.h's BARCODE_* values.
// Every function throws std::runtime_error with zint's message when zint refuses the data.

#include <cstdint>
#include <string>
#include <vector>

namespace bcfilt_sim {

// Widths in modules of the alternating bars and spaces of row 0, starting with a bar, without
// quiet zones; an EAN/UPC add-on follows its main symbol after one space run (the gap).
// `option_2` is zint's option_2 (check digit choice, add-on gap, ...). Symbols of more than
// one row (POSTNET, four-state, stacked codes) are refused: see the functions below.
std::vector<int> zint_linear_modules(int zint_symbology, const std::string& data, int option_2 = 0);

// Two-height postal codes (POSTNET, PLANET): one letter per bar, 'T' tall, 'S' short.
std::string zint_bar_heights(int zint_symbology, const std::string& data);

// Four-state codes (Intelligent Mail, Australia Post, RM4SCC, KIX, Japan Post, Mailmark): one
// letter per bar, 'F' full, 'A' ascender, 'D' descender, 'T' tracker.
std::string zint_four_state(int zint_symbology, const std::string& data);

struct zint_module_row {
    std::vector<uint8_t> modules; // one per module of row 0, 1 = dark, no quiet zones
    // Same length: 1 where zint draws the bar longer than the plain bars, i.e. the EAN/UPC
    // guard bars (and UPC-A/UPC-E's outer digits), which reach further down, and the tall
    // bars of POSTNET/PLANET, which reach further up. All 0 for other symbologies.
    std::vector<uint8_t> long_bar;
    std::string text; // zint's human-readable text ("123456789012+12"), may be empty
};

// What the simulated host needs to draw a linear symbol as zint would. For POSTNET/PLANET
// `modules` holds every bar (the short row) and `long_bar` the tall ones. EAN/UPC guard bars
// are not in zint's module data: they are found by letting zint draw the symbol.
zint_module_row zint_modules(int zint_symbology, const std::string& data, int option_2 = 0);

} // namespace bcfilt_sim
