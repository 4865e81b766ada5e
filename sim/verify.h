// Proves that what the plug-in drew scans: renders the filtered stream,
// scans every page and compares the symbols found with the symbols the
// stream announced (render_result::drawn). Used by `bcfilt-host --verify`
// and the symbol tests.
#pragma once

#include "sim/render/render.h"
#include "sim/scan/scan.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bcfilt_sim {

struct verify_options {
    int dpi = 600;     // 72..1200
    int host_unit = 0; // as render_options::host_unit
    scan_options scan; // e.g. code39_extended for full-ASCII Code 39
};

// A symbol the scanner decoded.
struct decoded_symbol {
    int page = 0;       // index into verify_result::pages (0 = first page)
    std::string format; // zxing-cpp's name: "Code39", "QRCode", ...
    std::string text;   // as scan_options chose (Code 39: plain or full ASCII)
    // The bars' bounding box in inches from the page's top left corner.
    double left_inch = 0, top_inch = 0, right_inch = 0, bottom_inch = 0;
    found_symbol scanned; // all the scanner reported (its page is 1-based)
};

struct page_tally {
    int drawn = 0;     // symbols announced on the page that a decoder here can read
    int decoded = 0;   // symbols found on it
    int unchecked = 0; // symbols announced whose symbology no decoder here reads
};

// Whether the scanner can read symbols of this type identifier. Industrial
// and Matrix 2 of 5, POSTNET, the digit-only host types and the raw-value
// Code 128 fonts (whose data need not make a whole symbol) cannot be checked
// here; their bars are compared with libzint in the tests instead.
bool decodable_here(int identifier);

struct verify_result {
    std::vector<page_image> pages;
    std::vector<symbol_mark> drawn;
    // Page by page, top to bottom, left to right. Pieces of one symbol that
    // a text line or frame crosses (the scanner reads each) count once: the
    // same reading in the same columns less than 0.2 in apart.
    std::vector<decoded_symbol> found;
    std::vector<note_record> notes;    // refused symbols' messages
    std::vector<std::string> warnings; // the renderer's
    std::vector<size_t> warning_offsets; // render_result::warning_offsets
    // One per page; one more when a symbol was announced on a sheet that
    // was never printed.
    std::vector<page_tally> tally;
    // On every page at least as many symbols decoded as were drawn.
    bool every_symbol_decoded = true;
};

// Throws as render_stream() and scan_page() do.
verify_result verify_stream(std::span<const uint8_t> filtered_stream,
                            const verify_options& options = {});

// The table bcfilt-host --verify prints: one line per found symbol and per
// note, pages counted from 1, then "N symbols drawn, M decoded".
std::string verify_report(const verify_result& result);

} // namespace bcfilt_sim
