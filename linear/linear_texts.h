// Every host-language text the symbol drawing writes, in one place. They
// follow docs/host-language.md.
#pragma once

#include <string_view>

namespace bcfilt {

// Around the PCL drawing of a linear symbol. "SYM <identifier>;" marks the
// start of a symbol for the host; "SYN;" hands the cursor over between the
// languages.
namespace symbol_frame {
inline constexpr std::string_view marker = "SYM ";
inline constexpr std::string_view leave = "EXIT;";
inline constexpr std::string_view before_rppl = "SYN;";
} // namespace symbol_frame

// The human-readable text fonts 0..5, in styles 0..4. '~' stands for ESC,
// '#' for the size value (pitch for the fixed-pitch fonts 0 and 1, points
// otherwise) and '@' for the style's part; a template ends at its 'T'.
// Fonts: 0 mono 0.6 em by pitch, 1 mono 0.5 em by pitch, 2 sans, 3 sans
// condensed, 4 serif, 5 mono by height. Styles: 0 upright, 1 italic,
// 2 bold italic, 3 light, 4 bold; 0, 3 and 4 share the upright widths.
// (Arrays of characters, not of pointers: the loader relocates none.)
inline constexpr char text_font_templates[6][16] = {
    "~(s0p#h@4099T", "~(s0p#h@4102T", "~(s1p#v@4148T",
    "~(s1p#v@4140T", "~(s1p#v@4101T", "~(s0p#v@23590T",
};
inline constexpr char text_style_parts[5][6] = {"0s0b", "1s0b", "1s3b", "0s-3b", "0s3b"};
// The text line of an escape request: 12 point sans.
inline constexpr std::string_view escape_text_font = "\x1b(s1p12v0s0b4148T";

// Characters Code 39 maps besides letters and digits, and those of Codabar
// besides digits (with its start and stop letters).
inline constexpr std::string_view code39_punctuation = "-. $/+%";
inline constexpr std::string_view codabar_characters = "-$:/.+ABCDabcd";

// -- 2 of 5 family ------------------------------------------------------------

// The second text line of the 13-digit ITF, printed above the bars: this
// text followed by the first two data digits (the destination's region).
inline constexpr std::string_view itf_13_second_line = "Destination area: ";

// -- Symbols drawn by the host's own barcode command --------------------------

// EAN/UPC, POSTNET and the digit-only host types (docs/host-language.md,
// BARC and BMV):
//   ESC&f0S ESC*p0P <introducer> SCPL;UNIT D;SYM <identifier>;  [MRP x, y; ]
//   BARC type, Y|N, "data", h, h, b1, b2, b3, b4, s1, s2, s3, s4;  [BMV value,h; ]
//   [FONT 1,12;MRP 0,<h + 75>; TEXT "<data><check digit>";]  RPPL;EXIT; ESC&f1S ESC*p1P
// The PCL pushes around the host language keep the cursor: a host-drawn
// symbol leaves it where it was. Lengths are in dots of 1/600 inch.
namespace host_barcode_text {
inline constexpr std::string_view push = "\x1b&f0S\x1b*p0P";
inline constexpr std::string_view open = "SCPL;";
inline constexpr std::string_view unit = "UNIT D;";
inline constexpr std::string_view move = "MRP ";
inline constexpr std::string_view barcode = "BARC ";
inline constexpr std::string_view module_value = "BMV ";
// The data line of an escape request, below the bars.
inline constexpr std::string_view before_line_depth = "FONT 1,12;MRP 0,";
inline constexpr std::string_view before_line = "; TEXT \"";
inline constexpr std::string_view after_line = "\";";
// After the symbol: the cursor moves on past its bars, in decipoints.
inline constexpr std::string_view advance = "\x1b&a+";
inline constexpr std::string_view close = "RPPL;";
// After symbol_frame::leave.
inline constexpr std::string_view pop = "\x1b&f1S\x1b*p1P";
} // namespace host_barcode_text

} // namespace bcfilt
