// MaxiCode (ISO/IEC 16023), modes 2 to 6, from a comma-separated field
// string, and its drawing in the host command language.
#pragma once

#include "matrix/reed_solomon.h"
#include "request/error_codes.h"

#include <array>
#include <cstdint>
#include <span>

namespace bcfilt {

// The module grid: 33 rows of 30 modules, one byte each (1 dark), top row
// first. Odd rows (1, 3, ...) stand half a module to the right and have 29
// modules; their column 29 is always 0.
inline constexpr uint32_t maxicode_rows = 33;
inline constexpr uint32_t maxicode_columns = 30;
inline constexpr uint32_t maxicode_module_count = maxicode_rows * maxicode_columns;

inline constexpr uint32_t maxicode_codeword_count = 144;
inline constexpr uint32_t maxicode_primary_data = 10;
inline constexpr uint32_t maxicode_primary_count = 20; // data and check codewords
// The longest secondary message before error correction (modes 4 and 6,
// including the 9 codewords the primary message carries).
inline constexpr uint32_t maxicode_message_capacity = 93;

struct maxicode_options {
    // The request came from the host command language (XBAR): there, a
    // Structured Append position and count that are both 0 mean one symbol.
    bool from_host_language = false;
};

// Working memory of one symbol; lies in the shared symbol workspace.
struct maxicode_workspace {
    std::array<uint8_t, maxicode_module_count> modules;
    // Primary data and check codewords, then the secondary message and its
    // check codewords interleaved (even half at even positions).
    std::array<uint8_t, maxicode_codeword_count> codewords;
    // The message's codewords before error correction, pads included.
    std::array<uint8_t, maxicode_message_capacity> message;
    // One half (even or odd positions) of the secondary data.
    std::array<uint8_t, 42> half;
};
static_assert(sizeof(maxicode_workspace) <= 169160);
static_assert(alignof(maxicode_workspace) <= 4);

// Encodes `data` (hex escapes already decoded): position and count of a
// Structured Append set, mode, postal code, country code, service class,
// then the message (everything after the sixth comma). On success the
// workspace holds the module grid; nothing else is changed but `field`.
//   32 fewer than seven fields; 31 a non-digit where digits are required,
//   position or count 0, country or service class above 999; 37 position or
//   count above 8 or position above count; 36 mode outside 2..6; 35 a mode 2
//   postal code not of 5 or 9 digits, a mode 3 postal code of more than six
//   characters or with one outside Code Set A; -4 message too long.
error_code encode_maxicode(std::span<const uint8_t> data, const maxicode_options& options,
                           maxicode_workspace& workspace, binary_field& field);

// How the drawing is framed.
struct maxicode_drawing_context {
    // Already in the host command language (output_context 2): no entry and
    // no leaving sequence.
    bool in_host_language = false;
    // The three characters that open host commands.
    std::array<uint8_t, 3> introducer{'^', '/', '^'};
};

// Writes the symbol through the output stream: a downloaded font of hexagon
// glyphs, one line of text per row, and the bullseye. The symbol stands on
// the cursor (its bottom left corner there); the cursor is left where it was.
void draw_maxicode(std::span<const uint8_t, maxicode_module_count> modules,
                   const maxicode_drawing_context& context);

} // namespace bcfilt
