// Every host-language text the matrix symbols' printing writes, in one
// place. They follow docs/host-language.md ("Module matrices", "MaxiCode").
#pragma once

#include <cstdint>
#include <string_view>

namespace bcfilt {

// A matrix symbol in the downloaded block font (font 1841), written as:
//   [entry introducer] set-up <identifier> ";"
//   "DELF1841" font_header "1841," <0|1> font_name <2mw> "," <2mh> font_glyphs
//   16 x ( glyph "1841," <code> "," <2mh> "," <2mw> ",0,0," <64mw> ";" <rows> ";" )
//   resolution <600|300> ";"  "MRP0,-" <height x mh> ";"
//   select <size> select_end
//   per pair of module rows: text '"' <codes 41..56> '"' ";MRP0," <2mh> ";"
//   "MRP" <width x mw> "," <0 or -mh> ";"
//   [inverted: the dark surround, 5 x ( "BLK" <w> "," <h> ";" "MRP" <dx> "," <dy> ";" )]
//   removal  [leave]
// The bracketed parts are left out when the request came inside a
// host-language block: the host is in its command language already.
namespace matrix_text {
// PCL, around the command language: the palette is pushed and popped as for
// the host's own barcodes; the cursor is not, since the symbol moves it on.
inline constexpr std::string_view entry = "\x1b*p0P";
inline constexpr std::string_view leave = "EXIT;\x1b*p1P";

// Saves the host-language unit and fonts (restored by removal) and
// announces the symbol with its type identifier.
inline constexpr std::string_view setup = "SCPL;SYM ";

// The block font's declaration, after "DELF1841" (a stale copy is deleted
// first): number, resolution flag, name, cell width, cell height, first
// code, glyph count.
inline constexpr std::string_view font_header = ";BFNT ";
inline constexpr std::string_view font_name = ",'bcfilt 2x2 block',";
inline constexpr std::string_view font_glyphs = ",41,16;";
inline constexpr std::string_view glyph = "GLYF ";

// Dot units at the symbol's resolution: "DOTS 600;" or "DOTS 300;".
inline constexpr std::string_view resolution = "DOTS ";

// "FONT 1841,<size>;": the size, 0.24 x the cell height in points, is the
// font's nominal size; the host prints bitmap glyphs dot for dot.
inline constexpr std::string_view select = "FONT 1841,";
inline constexpr std::string_view select_end = ";";

// Prints a string at the cursor without moving it.
inline constexpr std::string_view text = "LTXT";

// The font goes, the saved unit and fonts come back.
inline constexpr std::string_view removal = "DELF1841;RPPL;";

// Fixed words of the sequence.
inline constexpr std::string_view delete_font = "DELF";
inline constexpr std::string_view font_number = "1841";
static_assert(removal.starts_with(delete_font) &&
              removal.substr(delete_font.size()).starts_with(font_number));
// The keywords of the commands after the last line, a move and a filled
// box, in one text: "MRP" at 0, "BLK" at keyword_length.
inline constexpr std::string_view move_and_box = "MRPBLK";
inline constexpr uint32_t keyword_length = 3;
inline constexpr std::string_view move_up = "MRP0,-";
inline constexpr std::string_view move_down = "MRP0,";
static_assert(move_up.starts_with(move_and_box.substr(0, keyword_length)));
} // namespace matrix_text

// MaxiCode (docs/host-language.md, "MaxiCode"): font 1841 of two glyphs at
// 600 dpi, "M" a dark hexagon 21 dots across and 24 high with its points up
// and down, "C" a light one; one LTXT line per module row, the rows 18 dots
// apart and every second one 10 dots to the right; the bullseye as three
// rings. The symbol, 630 x 600 dots, stands on the cursor (its bottom left
// corner there); the cursor is left where it was:
//   [enter <introducer>] setup define_font light_glyph dark_glyph select_font
//   33 x ( row_open <30 or 29 of M, C> row_close  [step_to_short_row | step_to_long_row] )
//   bullseye close [leave]
// The bracketed parts are left out when the request came inside a
// host-language block.
namespace maxicode_text {
// PCL around the command language: the cursor and the palette are pushed
// and popped, as for the host's own barcodes.
inline constexpr std::string_view enter = "\x1b&f0S\x1b*p0P";
inline constexpr std::string_view leave = "EXIT;\x1b&f1S\x1b*p1P";
// Saves the unit and fonts (restored by close) and announces the symbol.
inline constexpr std::string_view setup = "SCPL;SYM 24800;";
inline constexpr std::string_view define_font =
    "DELF1841;BFNT 1841,1,'bcfilt MaxiCode hexagon',21,24,67,11;";
// Glyphs 21 x 24 dots, hanging below the cursor, advancing 21 dots (672/32):
// rows of two words each.
inline constexpr std::string_view light_glyph =
    "GLYF 1841,67,24,21,0,0,672;000000000000000000000000000000000000000000000000;";
inline constexpr std::string_view dark_glyph =
    "GLYF 1841,77,24,21,0,0,672;G00O80/>0C/?`@0O/?x@0_/?|@0//?~@0//?~@0//?~@0//?~@0//?~@0//?~@0"
    "//?~@0//?~@0//?~@0//?~@0//?~@0//?~@0_/?|@0O/?x@0C/?`@0/>0O80G00;";
inline constexpr char dark_module = 'M';
inline constexpr char light_module = 'C';
// Dots of 1/600 inch, the font, and up by the symbol's height to the top row.
inline constexpr std::string_view select_font = "DOTS 600;FONT 1841;MRP0,-600;";
inline constexpr std::string_view row_open = "LTXT\"";
inline constexpr std::string_view row_close = "\";";
// From a row of 30 down to one of 29 half a module to the right, and back.
inline constexpr std::string_view step_to_short_row = "MRP10,18;";
inline constexpr std::string_view step_to_long_row = "MRP-10,18;";
// From the last row's top left corner to the centre of the bullseye (the
// 15th module of the 17th row), its three dark rings (the finder's six
// circles: 9 modules across the largest, the smallest as tall as a module),
// and back to the symbol's bottom left corner.
inline constexpr std::string_view bullseye =
    "MRP304.5,-276;RING 189,156;RING 123,90;RING 57,24;MRP-304.5,300;";
// The font goes, the saved unit and fonts come back.
inline constexpr std::string_view close = "DELF1841;RPPL;";
} // namespace maxicode_text

} // namespace bcfilt
