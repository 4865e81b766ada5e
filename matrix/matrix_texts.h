// Every host-language text the matrix symbols' drawing writes, in one place.
// They follow docs/host-language.md.
#pragma once

#include <string_view>

namespace bcfilt {

// MaxiCode (docs/host-language.md, "MaxiCode"): a bitmap font 1841 of two
// glyphs at 600 dots per inch, "M" a dark hexagon 21 dots across and 24
// high, "C" a light one; one line of STXT per module row, 18 dots apart,
// odd rows 10 dots to the right; the bullseye as three rings. The symbol
// stands on the cursor, 630 by 600 dots, and the cursor is left where it was.
//   [ESC&f0S ESC*p0P <introducer>]  SCPL;SYM 24800;UNIT D;DELF 1841;FDEF 1841,600;
//   GDEF 1841,67,21,24;<rows>;  GDEF 1841,77,21,24;<rows>;  FONT 1841;MRP 0,-600;
//   STXT "<30 of M or C>";MRP 10,18;  STXT "<29>";MRP -10,18;  ... STXT "<30>";
//   MRP 304.5,-276;RING 189,156;RING 123,90;RING 57,24;MRP -304.5,300;
//   DELF 1841;RPPL;  [EXIT; ESC&f1S ESC*p1P]
namespace maxicode_text {
// From PCL: the cursor is pushed here and popped after leaving.
inline constexpr std::string_view enter = "\x1b&f0S\x1b*p0P";
inline constexpr std::string_view setup = "SCPL;SYM 24800;UNIT D;";
inline constexpr std::string_view define_font = "DELF 1841;FDEF 1841,600;";
// Glyph rows: two 16-bit words each, 1 to 3 characters a word.
inline constexpr std::string_view light_glyph =
    "GDEF 1841,67,21,24;000000000000000000000000000000000000000000000000;";
inline constexpr std::string_view dark_glyph =
    "GDEF 1841,77,21,24;G00O80/>0C/?`@0O/?x@0_/?|@0//?~@0//?~@0//?~@0//?~@0//?~@0//?~@0//?~@0"
    "//?~@0//?~@0//?~@0//?~@0//?~@0_/?|@0O/?x@0C/?`@0/>0O80G00;";
inline constexpr char dark_module = 'M';
inline constexpr char light_module = 'C';
// Up by the symbol's height to the top row.
inline constexpr std::string_view select_font = "FONT 1841;MRP 0,-600;";
inline constexpr std::string_view row_open = "STXT \"";
inline constexpr std::string_view row_close = "\";";
// From a row of 30 down to one of 29 half a module to the right, and back.
inline constexpr std::string_view step_to_short_row = "MRP 10,18;";
inline constexpr std::string_view step_to_long_row = "MRP -10,18;";
// From the last row's top left corner to the centre of the bullseye, three
// dark rings (the finder's six circles, 9 modules across the largest), and
// back to the symbol's bottom left corner.
inline constexpr std::string_view bullseye =
    "MRP 304.5,-276;RING 189,156;RING 123,90;RING 57,24;MRP -304.5,300;";
inline constexpr std::string_view close = "DELF 1841;RPPL;";
inline constexpr std::string_view leave = "EXIT;\x1b&f1S\x1b*p1P";
} // namespace maxicode_text

} // namespace bcfilt
