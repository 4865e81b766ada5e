// The human-readable line of a drawn symbol, sized and placed to fit it.
#pragma once

#include "request/request.h"

#include <cstdint>
#include <span>

namespace bcfilt {

// Prints the work's text under, over or inside the bars by its
// text_position, with the cursor on the symbol's baseline at its start.
void print_symbol_text(const symbol_request& request, const symbol_work& work);
// The text line of an escape request, at the request's offsets.
void print_escape_text(const symbol_request& request, const symbol_work& work);

// Layout figures, for tests: advance in 1/2048 em, size in 1/100 point.
struct text_layout {
    uint32_t advance = 0;
    int32_t size = 0;        // N
    int32_t text_width = 0;  // T, 1/600 inch
    int32_t print_width = 0; // P
    int32_t size_value = 0;  // written into the font template
    int32_t box_height = 0;  // G, decipoints
    int32_t text_x = 0, text_y = 0;
    int32_t box_x = 0, box_y = 0, box_width = 0;
};
// Answers false for an empty text (nothing is printed). `gapped_code39`:
// the gapped Code 39 font's wider text.
bool layout_symbol_text(std::span<const uint8_t> text, const resolved_parameters& options,
                        bool gapped_code39, text_layout& layout);

// A second line above the bars after the first: the 13-digit ITF's. Its
// encoder sets it for the one symbol; empty otherwise.
extern symbol_text second_text_line;
// Prints second_text_line, if any, at text position 5.
void print_second_text_line(const symbol_request& request, const symbol_work& work);

} // namespace bcfilt
