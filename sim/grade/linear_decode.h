// The reference decode of each linear symbology, from the widths of a
// symbol's bars and spaces as a scan line measured them, and its
// decodability: how much of the decoder's tolerance the most deviant
// measurement leaves (1 = every width as drawn, 0 = on a decision
// threshold).
//
// Two-width symbologies (Code 39, Interleaved 2 of 5, Codabar) are decided
// per character by a threshold halfway between its mean narrow and mean wide
// element: decodability is the least of (threshold - widest narrow) /
// (threshold - mean narrow) and (narrowest wide - threshold) / (mean wide -
// threshold). Edge-to-similar-edge symbologies (Code 128, Code 93, EAN/UPC)
// are decided per character by the distances from one bar's leading edge to
// the next's and from one space's to the next's, in modules of the
// character's width: decodability is 1 - 2 |e - E| for the worst such
// distance e, E its nearest whole number of modules. Print gain moves both
// edges of such a distance alike, so these symbologies keep their
// decodability where the two-width ones lose it.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace bcfilt_sim::grade {

enum class linear_symbology { code39, code128, itf, codabar, code93, ean13, ean8, upca, upce };

struct linear_rules {
    linear_symbology symbology;
    std::string_view format; // zxing-cpp's name
    double left_quiet = 10;  // the quiet zones the symbology asks, in X
    double right_quiet = 10;
    bool two_width = false;
};

// nullptr for a format no reference decoder here reads.
const linear_rules* linear_rules_for(std::string_view format);
const linear_rules& linear_rules_of(linear_symbology symbology);

struct reference_decode {
    bool decoded = false;
    std::string why_not; // when not decoded
    // As zxing-cpp reports the data: Code 39 without its start and stop,
    // Codabar with them, EAN/UPC and ITF the digits; Code 128 and Code 93
    // leave it empty (their check characters are checked instead).
    std::string text;
    double decodability = 0; // 0..1
    double module = 0;       // X in the widths' unit (two-width: the mean narrow element)
    double ratio = 0;        // two-width: mean wide / mean narrow
    bool reversed = false;   // read from the last bar to the first
};

// `widths`: every element from the symbol's first bar to its last, bars and
// spaces in turn. Read in both directions.
reference_decode decode_elements(linear_symbology symbology, std::span<const double> widths);

} // namespace bcfilt_sim::grade
