// Linear symbols graded as ISO/IEC 15416 grades them: ten scan lines spread
// over the bars' height, each line's scan reflectance profile measured
// (Rmin, Rmax, symbol contrast, minimum edge contrast, modulation, defects,
// decodability, decode, quiet zones), each line graded by its lowest
// parameter, the symbol by the mean of its lines.
#pragma once

#include "sim/grade/grades.h"
#include "sim/grade/linear_decode.h"
#include "sim/grade/model.h"

#include <span>
#include <string>

namespace bcfilt_sim::grade {

// What a profile is known to hold, in its samples.
struct profile_symbol {
    linear_symbology symbology = linear_symbology::code128;
    // Where the scanner found the bars; a measured bar within `slack` of
    // these still belongs to the symbol, any other ink is not the symbol's.
    double bars_from = 0, bars_to = 0, slack = 0;
    double module_estimate = 1; // X, for the quiet zones of a symbol that does not decode
    std::string expected;       // the data the scanner read (empty: not compared)
    bool add_on = false;        // EAN/UPC: an add-on follows, 7X after the bars
};

// One scan line's parameters from its reflectance profile (0..1, evenly
// sampled, from the left quiet zone to the right one).
scan_line grade_profile(std::span<const float> profile, const profile_symbol& symbol);

// A linear symbol the scanner found on the page.
struct linear_request {
    pixel_box bars;       // the bars' box in page pixels, as the scanner found it
    int orientation = 0;  // degrees clockwise, as the scanner found it
    std::string format;   // zxing-cpp's name
    std::string expected; // the data it read (Code 39: the characters as printed)
    bool add_on = false;
};

symbol_grade grade_linear(const page_image& page, const linear_request& request,
                          const print_options& print);

// The symbol's parameters from its lines: each one's mean grade and worst
// value; the symbol's grade the mean of the lines' grades.
void summarise_lines(symbol_grade& grade);

} // namespace bcfilt_sim::grade
