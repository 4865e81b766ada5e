// Proves that what the plug-in drew scans: renders the filtered stream,
// scans every page and compares the symbols found with the symbols the
// stream announced (render_result::drawn). Used by `bcfilt-host --verify`
// and the symbol tests.
#pragma once

#include "sim/gs1/lint.h"
#include "sim/grade/grades.h"
#include "sim/grade/model.h"
#include "sim/render/render.h"
#include "sim/scan/postal_reader.h"
#include "sim/scan/scan.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bcfilt_sim {

// A smaller copy of a page, as a PNG.
struct page_picture {
    std::vector<uint8_t> png;
    int width = 0, height = 0; // its pixels
};

struct verify_options {
    int dpi = 600;                // 72..1200
    int host_unit = 0;            // as render_options::host_unit
    std::string paper = "letter"; // as render_options::paper
    scan_options scan;            // e.g. code39_extended for full-ASCII Code 39
    // Pages are encoded and scanned on this many threads while the next ones
    // are drawn; the results are the same for every number.
    int threads = 1;
    bool read_symbols = true; // false: the pages are only drawn (and encoded)
    bool png = false;         // encode every page as PNG (page_check::png)
    // When set, made of every page (page_check::picture) on the thread that
    // checks it, before its pixels are reused: the report's pictures.
    std::function<page_picture(const page_image&)> picture;
    // Grade every symbol found as a verifier would once printed so
    // (sim/grade/grade.h).
    std::optional<grade::print_options> grade;
};

// A symbol the scanner decoded, or a postal symbol the bar reader read,
// decoded and found drawn as libzint draws it.
struct decoded_symbol {
    int page = 0; // index into verify_result::pages (0 = first page)
    // zxing-cpp's name: "Code39", "QRCode", ...; postal symbols:
    // "IntelligentMail", "AustraliaPost", "RM4SCC", "POSTNET".
    std::string format;
    // As scan_options chose (Code 39: plain or full ASCII). Postal symbols:
    // the data in the plug-in's form (Intelligent Mail: the routing code
    // straight after the tracking code; Australia Post: "DPID,information").
    std::string text;
    // Postal symbols: the check character, the format control code and
    // table, what libzint was given; shown after the text in the report.
    std::string note;
    // The bars' bounding box in inches from the page's top left corner.
    double left_inch = 0, top_inch = 0, right_inch = 0, bottom_inch = 0;
    found_symbol scanned;                // all the scanner reported (its page is 1-based)
    std::optional<postal_symbol> postal; // postal symbols: the bars as read
    // GS1 symbols (FNC1 first: ]C1, ]d2, ]Q3, ]e0...): their data checked
    // against the whole AI table; the table notes the findings.
    std::optional<gs1::lint_result> gs1;
    std::optional<grade::symbol_grade> grade; // verify_options::grade given
};

// A postal symbol the stream announced that was not found near its mark,
// did not decode, or whose bars are not libzint's for the data they carry.
struct unread_symbol {
    int page = 0;
    int identifier = 0;
    std::string format;
    // The bars' top left corner when they were found, else the mark's cursor.
    double x_inch = 0, y_inch = 0;
    std::string why;
    std::optional<postal_symbol> postal; // the bars, when found
};

struct page_tally {
    int drawn = 0;     // symbols announced on the page that a decoder here can read
    int decoded = 0;   // symbols found on it
    int unchecked = 0; // symbols announced whose symbology no decoder here reads
};

// Whether a decoder here reads symbols of this type identifier: zxing-cpp,
// or the postal bar reader and decoders (Intelligent Mail, Australia Post,
// RM4SCC, POSTNET). Industrial and Matrix 2 of 5, MSI Plessey, Code 11 and
// the raw-value Code 128 fonts (whose data need not make a whole symbol)
// cannot be checked here; their bars are compared with libzint in the tests
// instead.
bool decodable_here(int identifier);

// Everything about one page, at the moment it is finished.
struct page_check {
    int index = 0; // 0 = first page
    int width = 0, height = 0, dpi = 0;
    std::vector<uint8_t> png;          // with verify_options::png
    page_picture picture;              // with verify_options::picture
    std::vector<decoded_symbol> found; // as verify_result::found
    std::vector<unread_symbol> unread;
    std::vector<note_record> notes;
    std::vector<symbol_mark> drawn;
    page_tally tally;
};
// Called once per page, in page order, on the thread that called verify_stream().
using page_check_consumer = std::function<void(const page_check&)>;

struct verify_result {
    std::vector<page_image> pages; // verify_stream() without a consumer only
    std::vector<symbol_mark> drawn;
    // Page by page, top to bottom, left to right. Pieces of one symbol that
    // a text line or frame crosses (the scanner reads each) count once: the
    // same reading in the same columns less than 0.2 in apart.
    std::vector<decoded_symbol> found;
    std::vector<unread_symbol> unread;   // postal symbols that did not pass
    std::vector<note_record> notes;      // refused symbols' messages
    std::vector<std::string> warnings;   // the renderer's
    std::vector<size_t> warning_offsets; // render_result::warning_offsets
    // One per page; one more when a symbol was announced on a sheet that
    // was never printed.
    std::vector<page_tally> tally;
    // On every page at least as many symbols decoded as were drawn, and no
    // postal symbol unread.
    bool every_symbol_decoded = true;
    bool graded = false; // verify_options::grade given
};

// Throws as render_stream() and scan_page() do.
verify_result verify_stream(std::span<const uint8_t> filtered_stream,
                            const verify_options& options = {});
// The same, handing each page's results to `on_page` as the page is done
// instead of keeping the pages: a job of any length needs the memory of
// about one page per thread.
verify_result verify_stream(std::span<const uint8_t> filtered_stream, const verify_options& options,
                            const page_check_consumer& on_page);

// The table bcfilt-host --verify prints: one line per found symbol, per
// unread postal symbol and per note, pages counted from 1, then "N symbols
// drawn, M decoded". A symbol's line shows the symbology identifier the
// decoder reports ("]C1" GS1-128, "]C0" Code 128, ...; "-" for postal
// symbols and notes) and, quoted, the bytes the symbol carries
// (found_symbol::bytes, not zxing-cpp's UTF-8 text; postal symbols: text),
// control bytes, DEL and bytes from 0x80 up as \xHH. Graded: a grade
// column after the position ("-" where nothing is graded), and after the
// text the parameters graded below A.
std::string verify_report(const verify_result& result);

} // namespace bcfilt_sim
