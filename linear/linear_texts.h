// Every host-language text the symbol drawing writes, in one place. They
// follow docs/host-language.md.
#pragma once

#include <string_view>

namespace bcfilt {

// The message that replaces a refused symbol:
//   <introducer> SCPL;SYN;UNIT P;  [MRP 0,-10;]  FONT 1,7;NOTE "<message>",<h>;SYN;RPPL;EXIT;
// The move up is left out for escape requests, which are placed by their
// offsets. h is the height of the frame in millimetres.
namespace message_text {
inline constexpr std::string_view open = "SCPL;SYN;UNIT P;";
inline constexpr std::string_view raise = "MRP 0,-10;";
inline constexpr std::string_view before_message = "FONT 1,7;NOTE \"";
inline constexpr std::string_view after_message = "\",";
inline constexpr std::string_view close = ";SYN;RPPL;EXIT;";
} // namespace message_text

// Around the PCL drawing of a linear symbol. "SYM;" marks the start of a
// symbol for the host; "SYN;" hands the cursor over between the languages.
namespace symbol_frame {
inline constexpr std::string_view open_after_scpl = "SYM;";
inline constexpr std::string_view leave = "EXIT;";
inline constexpr std::string_view before_rppl = "SYN;";
} // namespace symbol_frame

// The human-readable text fonts: index font * 8 + style, fonts 0..5 and
// styles 0..4. '~' stands for ESC and '#' for the size value (pitch for the
// fixed-pitch fonts 0 and 1, points otherwise); a template ends at its 'T'.
// Fonts: 0 mono 0.6 em by pitch, 1 mono 0.5 em by pitch, 2 sans, 3 sans
// condensed, 4 serif, 5 mono by height. Styles: 0 upright, 1 italic,
// 2 bold italic, 3 light, 4 bold; 0, 3 and 4 share the upright widths.
inline constexpr std::string_view text_font_templates[6][5] = {
    {"~(s0p#h0s0b4099T", "~(s0p#h1s0b4099T", "~(s0p#h1s3b4099T", "~(s0p#h0s-3b4099T", "~(s0p#h0s3b4099T"},
    {"~(s0p#h0s0b4102T", "~(s0p#h1s0b4102T", "~(s0p#h1s3b4102T", "~(s0p#h0s-3b4102T", "~(s0p#h0s3b4102T"},
    {"~(s1p#v0s0b4148T", "~(s1p#v1s0b4148T", "~(s1p#v1s3b4148T", "~(s1p#v0s-3b4148T", "~(s1p#v0s3b4148T"},
    {"~(s1p#v0s0b4140T", "~(s1p#v1s0b4140T", "~(s1p#v1s3b4140T", "~(s1p#v0s-3b4140T", "~(s1p#v0s3b4140T"},
    {"~(s1p#v0s0b4101T", "~(s1p#v1s0b4101T", "~(s1p#v1s3b4101T", "~(s1p#v0s-3b4101T", "~(s1p#v0s3b4101T"},
    {"~(s0p#v0s0b23590T", "~(s0p#v1s0b23590T", "~(s0p#v1s3b23590T", "~(s0p#v0s-3b23590T", "~(s0p#v0s3b23590T"},
};
// The text line of an escape request: 12 point sans.
inline constexpr std::string_view escape_text_font = "\x1b(s1p12v0s0b4148T";

// Characters Code 39 maps besides letters and digits, and those of Codabar
// besides digits (with its start and stop letters).
inline constexpr std::string_view code39_punctuation = "-. $/+%";
inline constexpr std::string_view codabar_characters = "-$:/.+ABCDTN*E";

} // namespace bcfilt
