#pragma once

// Reads the bars of postal symbols from a rendered page: four-state codes (Intelligent Mail,
// Australia Post, RM4SCC and the like) and two-height codes (POSTNET, PLANET). zxing-cpp reads
// none of these, so `bcfilt-host --verify` compares what this reader finds with libzint's bars
// for the same data.

#include "sim/render/page_image.h"

#include <optional>
#include <string>
#include <vector>

namespace bcfilt_sim {

struct postal_symbol {
    // One letter per bar, left to right. Four-state: 'F' full, 'A' ascender, 'D' descender,
    // 'T' tracker. Two-height: 'T' tall, 'S' short (the letters of zint_four_state and
    // zint_bar_heights).
    std::string bars;
    bool four_state = true;
    // Bounding box of the bars in page pixels; right and bottom are one past the last pixel.
    int left = 0, top = 0, right = 0, bottom = 0;
    int bar_width = 0; // pixels, the most common width
    double pitch = 0;  // pixels from one bar's left edge to the next, on average
    // Heights in pixels. Four-state: full bar, ascender (its top to the tracker's foot),
    // descender (the tracker's top to its foot), tracker. Two-height: the tall bars in
    // full_height, the short ones in tracker_height, the other two 0.
    int full_height = 0, ascender_height = 0, descender_height = 0, tracker_height = 0;
};

// Every horizontal row of at least `min_bars` solid, narrow, upright bars at a regular pitch
// whose tops and feet fall on two or three levels (other marks on the page are ignored).
// Symbols come back ordered top to bottom, then left to right.
std::vector<postal_symbol> find_postal_symbols(const page_image& page, int min_bars = 20);

// Whether libzint's bars for `data` are `bars` (letters as in postal_symbol), for a zint.h
// BARCODE_* postal symbology. The plug-in's data forms are taken: Intelligent Mail digits with
// the routing code straight after the 20-digit tracking code, Australia Post "DPID,info".
// nullopt when libzint refuses the data.
std::optional<bool> zint_postal_bars_equal(int zint_symbology, const std::string& data,
                                           const std::string& bars);

} // namespace bcfilt_sim
