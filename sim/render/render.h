// The simulated printer's page renderer: interprets the byte stream the
// printer receives (PCL 5 subset, PJL, HP-GL/2 skipped, the host command
// language of docs/host-language.md) and draws the pages. The page model is
// described in docs/simulated-printer.md.
#pragma once

#include "sim/render/page_image.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bcfilt_sim {

// A host-language NOTE: the plug-in prints every refused barcode this way.
struct note_record {
    int page = 0; // index into render_result::pages (0 = first page)
    // The frame's box on the paper: its bottom left corner, from the paper's
    // top left corner as fed, y down the paper, and its outer size (for a
    // report to outline the frame), whichever way the page is turned.
    double x_inch = 0, y_inch = 0;
    std::string text; // the message bytes as received
    double width_inch = 0, height_inch = 0;
};

// A symbol the stream announced as drawn: the plug-in writes `SYM <identifier>;` before
// each symbol it draws, its PCL bars and the host's `BARC` alike (the host
// counts symbols).
struct symbol_mark {
    int page = 0;        // index into render_result::pages (0 = first page)
    double x_inch = 0;   // the cursor when the symbol was announced, on the
    double y_inch = 0;   // paper as note_record's corner is
    std::string command; // the announcing host command: "SYM"
    int identifier = 0;  // the symbol's type (typeface number), 0 when not given
};

struct render_options {
    int dpi = 600; // 72..1200
    // The host's unit at start-up (as host_settings::unit): 0 inch, 1 cm,
    // 2 dots, 3 points; `UNIT` changes it, `RES` restores it.
    int host_unit = 0;
    std::filesystem::path font_directory = "/usr/share/fonts/truetype/dejavu";
    // The paper after a reset (one of paper_names()); ESC&l#A changes it.
    std::string paper = "letter";
    // Where new sheets take their pixel buffers from (none: fresh memory).
    page_buffers* buffers = nullptr;
};

// A page as it is ejected, with what the stream recorded on it.
struct rendered_page {
    int index = 0; // 0 = first page
    page_image image;
    std::vector<note_record> notes;
    std::vector<symbol_mark> drawn;
};
// Called with each page as it is ejected, in order.
using page_consumer = std::function<void(rendered_page&&)>;

struct render_result {
    std::vector<page_image> pages; // render_stream() without a consumer only
    std::vector<note_record> notes;
    std::vector<symbol_mark> drawn;    // in stream order
    std::vector<std::string> warnings; // unknown host commands, unsupported settings
    // For each warning, the stream offset of the escape sequence or host
    // command it is about.
    std::vector<size_t> warning_offsets;
};

// The papers render_options::paper takes: letter, legal, executive, a4, a5,
// com10, monarch, dl, c5, b5.
std::vector<std::string_view> paper_names();

// Throws std::invalid_argument for a dpi out of range or an unknown paper,
// and std::runtime_error when a font cannot be loaded.
render_result render_stream(std::span<const uint8_t> stream, const render_options& options = {});
// The same, handing each page to `on_page` as soon as it is printed instead
// of keeping it: a job of any length needs one page's memory. The result
// holds every page's notes and marks, and the warnings.
render_result render_stream(std::span<const uint8_t> stream, const render_options& options,
                            const page_consumer& on_page);

// An 8-bit grayscale PNG with the page's resolution recorded. Throws
// std::runtime_error on failure.
std::vector<uint8_t> encode_png(const page_image& page);
void write_png(const page_image& page, const std::filesystem::path& path);

} // namespace bcfilt_sim
