#pragma once

// Finds and decodes the barcodes on a rendered page, so tests and
// `bcfilt-host --verify` can prove that what the plug-in drew scans.

#include "sim/render/page_image.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bcfilt_sim {

struct found_symbol {
    int page = 0; // 1-based in scan_pages(); 0 from scan_page()
    // zxing-cpp's name of the symbology: "Code39", "Code93", "Code128", "Codabar", "ITF",
    // "EAN-8", "EAN-13", "UPC-A", "UPC-E", "DataBar", "DataBarExpanded", "DataMatrix",
    // "QRCode", "MicroQRCode", "PDF417", "Aztec", "MaxiCode".
    std::string format;
    // The data as UTF-8. GS1: the element string without the leading FNC1, each further FNC1
    // as the group separator 0x1D. EAN/UPC with add-on: "<main> <add-on>". Codabar: with its
    // start and stop characters. Code 39: see code39_plain / code39_full_ascii.
    std::string text;
    // The data as the symbol carries it, before character-set decoding (GS1: with the 0x1D
    // separators; Code 39 whose text is the full-ASCII reading: that reading's bytes).
    std::vector<uint8_t> bytes;
    bool gs1 = false;                 // FNC1 in first position (GS1-128, GS1 DataMatrix, GS1 QR)
    std::string gs1_hri;              // GS1 only: "(01)09501101530003(10)ABC"
    std::string add_on;               // EAN/UPC only: the EAN-2/EAN-5 add-on digits, if any
    std::string symbology_identifier; // "]C1", "]E3", ...
    // ECI: the first ECI number the symbol carries (-1 for none), as zxing-cpp read it.
    int eci = -1;
    // Code 39 only, whatever scan_options::code39_extended chose for text.
    std::string code39_plain;                     // the characters as printed
    std::optional<std::string> code39_full_ascii; // set when they form valid full-ASCII pairs
    int orientation = 0;                          // degrees, clockwise
    // Structured Append (DataMatrix, QR Code, PDF417, MaxiCode, Aztec): the symbol's 0-based
    // position and the number of symbols (-1 outside a sequence, 0 for a count zxing-cpp
    // could not tell), and what identifies the sequence as zxing-cpp reports it.
    int sequence_index = -1;
    int sequence_size = -1;
    std::string sequence_id;
    // Bounding box in page pixels; right and bottom are one past the last pixel. Linear
    // symbols: the bars, from the first to the last, top to bottom of the scanned bar height.
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct scan_options {
    // Code 39: put the full-ASCII reading ("+A" = 'a') into text when the characters form
    // valid pairs; otherwise text is what is printed.
    bool code39_extended = false;
    bool try_harder = true;
    bool try_rotate = true; // also symbols printed at 90, 180 and 270 degrees
    // zxing-cpp format names (as in found_symbol::format; case, "-" and "_" do not matter);
    // empty = every linear and matrix format zxing-cpp reads.
    std::vector<std::string> formats;
};

// Throws std::invalid_argument for an unknown format name or an image whose gray buffer does
// not match its size. Symbols come back ordered top to bottom, then left to right.
std::vector<found_symbol> scan_page(const page_image& page, const scan_options& options = {});
std::vector<found_symbol> scan_pages(const std::vector<page_image>& pages,
                                     const scan_options& options = {});

// The full-ASCII reading of Code 39 characters ("$M" carriage return, "+A" 'a', "/A" '!',
// "%U" NUL ...); nullopt when a shift character is not followed by a valid partner.
std::optional<std::string> code39_full_ascii(const std::string& plain);

} // namespace bcfilt_sim
