// Every host-language text the postal symbols write, in one place. They
// follow docs/host-language.md ("Postal bars").
#pragma once

#include <string_view>

namespace bcfilt::postal_text {

// <introducer> SCPL;UNIT D;SYM <identifier>;  [MRP ...;FONT 0,10;LTXT "<digits>";MRP ...;]
// MRP dx,dy;BLK w,h;  (one per bar)  MRP dx,dy;RPPL;  EXIT;
inline constexpr std::string_view open = "SCPL;UNIT D;SYM ";
inline constexpr std::string_view move = "MRP ";
inline constexpr std::string_view box = "BLK ";
inline constexpr std::string_view text_font = "FONT 0,10;LTXT \"";
inline constexpr std::string_view text_end = "\";";
inline constexpr std::string_view close = "RPPL;";
inline constexpr std::string_view leave = "EXIT;";

} // namespace bcfilt::postal_text
