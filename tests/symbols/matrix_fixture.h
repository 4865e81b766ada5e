// Matrix symbols (Data Matrix, QR Code, PDF417) through the built plug-in:
// a job that puts the symbol at a known cursor and marks where the cursor
// ends, the symbol's expected place on the page, its modules read back from
// the rendered page, and the page scanned with the symbol inverted back.
#pragma once

#include "symbol_fixture.h"
#include "tests/scan/module_image.h"

#include <bcfilt/host_interface.h>

#include <cstdio>
#include <optional>

namespace matrix_test {

using namespace symbol_test;

// Every job puts the cursor 1 in right of and 5 in below PCL's origin (PCL
// units of 1/300 in), which on Letter is a quarter inch in from the paper's
// left edge and half an inch down (the logical page's edge, the top
// margin): a symbol up to 5.5 in high stands above that line. In 1/600 in
// from the paper's corner:
inline constexpr int cursor_x_dots = 150 + 600;
inline constexpr int cursor_y_dots = 300 + 3000;
inline const std::string at_cursor = esc + "*p300x1500Y";
// After the symbol: a 0.1 in square 1 in right of and 1 in below where the
// symbol left the cursor, far from the symbol's quiet zone. Its ESC also
// ends data sent as text.
inline const std::string marker = esc + "*p+300x+300Y" + esc + "*c30a30b0P";
inline constexpr int marker_offset_dots = 600;

// `data` as counted data: every byte is data, ESC included.
inline std::string counted(const std::string& data) {
    return esc + "&p" + std::to_string(data.size()) + "X" + data;
}

// At the cursor: `before` (e.g. the hex escape character), the barcode font
// `type` with the selection's other fields (e.g. "5,5h6b"), the data
// section as given (text, or counted()), then the marker.
inline std::string symbol_job(int type, const std::string& fields, const std::string& data_section,
                              const std::string& before = "") {
    return at_cursor + before + esc + "(s" + fields + std::to_string(type) + "T" + data_section +
           marker;
}

// The filtered stream of `job` with the control commands `controls` run
// after "2;" (e.g. "U;", the matrix codes' size override).
inline std::vector<uint8_t> filter_with(const std::string& job,
                                        const std::vector<std::string>& controls,
                                        const bcfilt_sim::buffer_split& split = {}) {
    bcfilt_sim::host_settings settings;
    settings.misaligned_block = true;
    bcfilt_sim::printer printer(BCFILT_LIBRARY_PATH, settings);
    printer.control("2;");
    for (const std::string& command : controls)
        printer.control(command);
    return printer.run(bcfilt_sim::bytes_of(job), split);
}

inline printed print_with(const std::string& job, int dpi,
                          const std::vector<std::string>& controls = {}) {
    printed result;
    result.stream = filter_with(job, controls);
    bcfilt_sim::verify_options options;
    options.dpi = dpi;
    result.verified = bcfilt_sim::verify_stream(result.stream, options);
    return result;
}

// A module as printed, in 1/600 in: at 600 dpi when both sizes are at most
// 100 dots and one of them is odd, otherwise at 300 dpi, each size halved
// (dots of 1/300 in, at least one).
struct module_dots {
    int width = 0, height = 0;
};
inline module_dots printed_module(int width, int height) {
    if (width <= 100 && height <= 100 && (width % 2 != 0 || height % 2 != 0))
        return {width, height};
    return {2 * std::max(width / 2, 1), 2 * std::max(height / 2, 1)};
}

// The device pixel of an edge `dots` 1/600 in from the paper's corner.
inline int pixel_edge(long dots, int dpi) {
    return static_cast<int>((2 * dots * dpi + 600) / 1200);
}

// Where a symbol of `columns` x `rows` modules of `module` must stand: its
// bottom left corner at the cursor; with `zone`, the box that many modules
// wider on every side.
inline ink_box expected_box(int columns, int rows, module_dots module, int dpi, int zone = 0) {
    return {pixel_edge(cursor_x_dots - long{zone} * module.width, dpi),
            pixel_edge(cursor_y_dots - long{rows + zone} * module.height, dpi),
            pixel_edge(cursor_x_dots + long{columns + zone} * module.width, dpi),
            pixel_edge(cursor_y_dots + long{zone} * module.height, dpi)};
}

// The smallest quiet zones of the standards, in modules on every side
// (ISO/IEC 16022 for Data Matrix, ISO/IEC 18004 for QR Code): the width of
// an inverted symbol's dark surround.
inline int quiet_zone_of(const std::string& format) {
    return format == "QRCode" ? 4 : format == "DataMatrix" ? 1 : 0;
}

// The ink down to half-way to the marker (the symbol, with an inverted
// one's surround, which reaches below the cursor's line) and the marker's
// below.
inline int marker_split(int dpi) {
    return pixel_edge(cursor_y_dots + marker_offset_dots / 2, dpi);
}
inline ink_box symbol_ink(const bcfilt_sim::page_image& page) {
    return dark_box(page, 0, 0, page.width, marker_split(page.dpi));
}
inline ink_box marker_ink(const bcfilt_sim::page_image& page) {
    return dark_box(page, 0, marker_split(page.dpi), page.width, page.height);
}

// Where the symbol left the cursor, read from the marker, in pixels.
struct cursor_pixels {
    int x = 0, y = 0;
};
inline cursor_pixels cursor_after(const bcfilt_sim::page_image& page) {
    const ink_box m = marker_ink(page);
    return {m.left - page.dpi * marker_offset_dots / 600,
            m.top - page.dpi * marker_offset_dots / 600};
}

// The modules inside `box`, `columns` x `rows` of them, each read at its
// centre: 1 dark, row-major, top row first.
inline std::vector<uint8_t> read_modules(const bcfilt_sim::page_image& page, const ink_box& box,
                                         int columns, int rows) {
    std::vector<uint8_t> modules(size_t(columns) * size_t(rows));
    const long w = box.right - box.left, h = box.bottom - box.top;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int x = box.left + static_cast<int>((2 * c + 1) * w / (2L * columns));
            const int y = box.top + static_cast<int>((2 * r + 1) * h / (2L * rows));
            modules[size_t(r) * size_t(columns) + size_t(c)] =
                page.gray[size_t(y) * size_t(page.width) + size_t(x)] < 128;
        }
    return modules;
}

// The page with every pixel inverted: an inverted symbol seen as its normal
// self, its surround as the light quiet zone around it.
inline bcfilt_sim::page_image inverted(bcfilt_sim::page_image page) {
    for (uint8_t& pixel : page.gray)
        pixel = static_cast<uint8_t>(255 - pixel);
    return page;
}

inline std::string as_text(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Byte values for error messages: printable as they are, others as \xNN.
inline std::string shown(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 32 && b < 127) {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}

// What a test expects of a symbol drawn from one request.
struct expected_symbol {
    std::string format; // zxing-cpp's name
    std::string bytes;  // decoded, byte for byte
    int columns = 0;    // modules
    int rows = 0;
    module_dots module;   // as printed, in 1/600 in
    bool inverse = false; // printed dark for light
    // zxing-cpp's corners of the symbol are checked (for truncated PDF417 it
    // guesses the right-hand ones).
    bool scanner_corners = true;
};

// The one symbol of `p`: decoded (inverted back first when printed
// inverted) to `e.bytes`, standing at the cursor with the size expected, the
// cursor left at its bottom right corner. A symbol whose modules are under
// two pixels is too fine for the scanner at the page's resolution: its
// modules are read from the page and scanned at four pixels each. Answers
// what the scanner found.
inline std::optional<bcfilt_sim::found_symbol> expect_symbol(const printed& p,
                                                             const expected_symbol& e) {
    const auto& v = p.verified;
    EXPECT_EQ(v.drawn.size(), 1u) << "symbols the plug-in announced";
    EXPECT_TRUE(v.notes.empty()) << v.notes.front().text;
    EXPECT_TRUE(v.warnings.empty()) << v.warnings.front();
    if (v.pages.size() != 1) {
        ADD_FAILURE() << v.pages.size() << " pages";
        return std::nullopt;
    }
    const bcfilt_sim::page_image& page = v.pages[0];
    const int dpi = page.dpi;
    const ink_box want = expected_box(e.columns, e.rows, e.module, dpi);
    // An inverted symbol's ink is its dark surround, as wide as the quiet zone.
    const int zone = e.inverse ? quiet_zone_of(e.format) : 0;
    const ink_box outline = expected_box(e.columns, e.rows, e.module, dpi, zone);
    const ink_box ink = symbol_ink(page);
    const std::string around = " (and " + std::to_string(zone) + " modules of surround)";
    EXPECT_NEAR(ink.left, outline.left, 1) << "the symbol starts at the cursor" << around;
    EXPECT_NEAR(ink.bottom, outline.bottom, 1) << "it stands on the cursor's line" << around;
    EXPECT_NEAR(ink.right, outline.right, 1) << "width of " << e.columns << " modules" << around;
    EXPECT_NEAR(ink.top, outline.top, 1) << "height of " << e.rows << " modules" << around;
    const cursor_pixels after = cursor_after(page);
    EXPECT_NEAR(after.x, want.right, 1) << "the cursor ends at the symbol's right edge";
    EXPECT_NEAR(after.y, want.bottom, 1) << "and on its line";

    bcfilt_sim::scan_options options;
    options.formats = {e.format};
    const bool too_fine = std::min(e.module.width, e.module.height) * dpi < 2 * 600;
    const bcfilt_sim::page_image upright = e.inverse ? inverted(page) : page;
    std::vector<bcfilt_sim::found_symbol> found;
    if (too_fine) {
        // Rows higher than a module (PDF417) are read a module high at a time.
        const int rows = e.rows * std::max(1, e.module.height / e.module.width);
        const std::vector<uint8_t> modules = read_modules(upright, want, e.columns, rows);
        found = bcfilt_sim::scan_page(
            bcfilt_sim::test::module_matrix_image(modules, e.columns, rows), options);
    } else if (e.inverse) {
        EXPECT_TRUE(v.found.empty()) << "an inverted symbol reads only inverted back";
        found = bcfilt_sim::scan_page(upright, options);
    } else {
        EXPECT_TRUE(v.every_symbol_decoded) << bcfilt_sim::verify_report(v);
        for (const auto& d : v.found)
            found.push_back(d.scanned);
    }
    if (found.size() != 1) {
        ADD_FAILURE() << found.size() << " symbols decoded instead of 1\n"
                      << bcfilt_sim::verify_report(v);
        return std::nullopt;
    }
    const bcfilt_sim::found_symbol& s = found[0];
    EXPECT_EQ(s.format, e.format);
    EXPECT_EQ(shown(as_text(s.bytes)), shown(e.bytes)) << "decoded bytes";
    if (!too_fine && e.scanner_corners) {
        // zxing-cpp's corners lie within a module of the symbol's.
        const int slack_x = std::max(1, e.module.width * dpi / 600);
        const int slack_y = std::max(1, e.module.height * dpi / 600);
        EXPECT_NEAR(s.left, want.left, slack_x);
        EXPECT_NEAR(s.right, want.right, slack_x);
        EXPECT_NEAR(s.top, want.top, slack_y);
        EXPECT_NEAR(s.bottom, want.bottom, slack_y);
    }
    return s;
}

// The only note of `p` (a refused symbol): its text, nothing drawn.
inline std::string only_note(const printed& p) {
    const auto& v = p.verified;
    EXPECT_TRUE(v.drawn.empty()) << "a refused symbol draws nothing";
    EXPECT_TRUE(v.found.empty());
    if (v.notes.size() != 1) {
        ADD_FAILURE() << v.notes.size() << " notes\n" << bcfilt_sim::verify_report(v);
        return {};
    }
    return v.notes[0].text;
}

// Buffer splits a job must not notice.
inline const bcfilt_sim::buffer_split every_split[] = {
    {1, std::nullopt}, {3, std::nullopt}, {64, 1}, {16, 2}, {512, 3},
};

// The filtered stream of `job` is the same however it is split into buffers.
inline void expect_split_invariant(const std::string& job,
                                   const std::vector<std::string>& controls = {}) {
    const std::vector<uint8_t> whole =
        filter_with(job, controls, {BCF_MAX_INPUT_BUFFER, std::nullopt});
    for (const bcfilt_sim::buffer_split& split : every_split) {
        const std::vector<uint8_t> pieces = filter_with(job, controls, split);
        EXPECT_TRUE(pieces == whole)
            << "buffers of " << split.buffer_size
            << (split.random_seed ? " or less, seed " + std::to_string(*split.random_seed) : "")
            << ": " << pieces.size() << " bytes against " << whole.size();
    }
}

} // namespace matrix_test
