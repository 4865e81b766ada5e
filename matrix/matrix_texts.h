// Every host-language text the module-matrix printer writes, in one place.
// They follow docs/host-language.md ("Module matrices").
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
//   removal "1841" removal_end  [leave leave_end]
// The bracketed parts are left out when the request came inside a
// host-language block: the host is in its command language already.
namespace matrix_text {
// PCL, around the command language: the palette is pushed and popped as for
// the host's own barcodes; the cursor is not, since the symbol moves it on.
inline constexpr std::string_view entry = "\x1b*p0P";
inline constexpr std::string_view leave = "EXIT;";
inline constexpr std::string_view leave_end = "\x1b*p1P";

// Saves the host-language unit and fonts (restored by removal_end) and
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

// "DELF1841;RPPL;": the font goes, the saved unit and fonts come back.
inline constexpr std::string_view removal = "DELF";
inline constexpr std::string_view removal_end = ";RPPL;";

// Fixed words of the sequence.
inline constexpr std::string_view delete_font = "DELF";
inline constexpr std::string_view font_number = "1841";
inline constexpr std::string_view move = "MRP";
inline constexpr std::string_view move_up = "MRP0,-";
inline constexpr std::string_view move_down = "MRP0,";
} // namespace matrix_text

} // namespace bcfilt
