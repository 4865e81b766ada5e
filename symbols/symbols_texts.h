// Every host-language text the symbol layer writes, in one place. They
// follow docs/host-language.md.
#pragma once

#include <string_view>

namespace bcfilt {

// The message that replaces a refused symbol:
//   <introducer> SCPL;SYN;UNIT P;  [MRP 0,-10;]  FONT 1,7;NOTE "<message>",<h>;
//   [MRP 0,10;]  SYN;RPPL;EXIT;
// The move up (and back down) is left out for escape requests, which are
// placed by their offsets; the introducer and EXIT for requests made inside
// the host language. h is the height of the frame in millimetres.
namespace message_text {
inline constexpr std::string_view open = "SCPL;SYN;UNIT P;";
inline constexpr std::string_view raise = "MRP 0,-10;";
inline constexpr std::string_view before_message = "FONT 1,7;NOTE \"";
inline constexpr std::string_view after_message = "\",";
inline constexpr std::string_view end_note = ";";
inline constexpr std::string_view lower = "MRP 0,10;";
inline constexpr std::string_view close = "SYN;RPPL;";
// Leaves the command language again; not written for a request that came
// inside it.
inline constexpr std::string_view leave = "EXIT;";
} // namespace message_text

} // namespace bcfilt
