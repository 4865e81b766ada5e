// Every text the parser compares or writes, in one place. They follow
// docs/host-language.md.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace bcfilt {

// The command introducer: first, default middle and last character. "SCRC"
// changes the middle one, "RES" restores the default.
inline constexpr uint8_t introducer_first = '^';
inline constexpr uint8_t introducer_middle_default = '/';
inline constexpr uint8_t introducer_last = '^';

// Ends raw data and any command whose ';' went missing. Compared through the
// upper-case map. The text in force after "RES" is kept apart from the
// initial one, but both read the same, so users meet one terminator.
inline constexpr std::string_view data_terminator_initial = "~END";
inline constexpr std::string_view data_terminator_after_reset = "~END";
// Ends the raster bytes after "GRRD"; compared with the upper-cased byte.
inline constexpr std::string_view raster_end_text = "~EOR";
// Ends the data of "XBAR 0;" (compared with the upper-cased byte).
inline constexpr std::string_view xbar_end_text = "~XEND";
// Leaves the command language: closes a block the plug-in opens itself.
inline constexpr std::string_view exit_command = "EXIT;";

// The MaxiCode fields an "XBAR" symbol of modes 4 to 6 starts with (postal
// code, country code, service class), after the set position, set size and
// mode.
inline constexpr std::string_view maxicode_fixed_fields = "123456789,840,001,";

// A host binary section inside PCL: after the first marker the introducer is
// not looked for; it goes on while every second marker is followed by a
// "<count> 0" record.
inline constexpr std::string_view first_marker = "%%BIN";
inline constexpr std::string_view second_marker = "DATA:";

// PJL after a universal exit: the line prefix, the command after its 'E', and
// the language names after "PC", "PO" and "H". Any other language letter
// selects a language at once; "PCL" itself stays with PCL.
inline constexpr std::string_view pjl_prefix = "@PJL";
inline constexpr std::string_view pjl_enter_language = "NTER LANGUAGE";
inline constexpr std::string_view pjl_after_pc = "LXL";
inline constexpr std::string_view pjl_after_po = "STSCRIPT";
inline constexpr std::string_view pjl_after_h = "PGL";
// After ESC, ends a section in another language (the universal exit).
inline constexpr std::string_view language_end = "%-12345X";
// The universal exit whole: a job boundary wherever it stands outside
// counted binary data.
inline constexpr std::string_view universal_exit = "\x1b%-12345X";

// The font selection written in place of one with typeface 0 and pitch 4.69.
inline constexpr std::string_view pitch_469_replacement = "\x1b(s0p4.6h12v0s0b0T";

// "UPDT" payload header: the length word XOR mask must be a non-zero multiple
// of the divisor (the quotient is the payload length), and the marker word
// must match. Both words big-endian.
inline constexpr uint32_t updt_length_mask = 0x5A17C3E9u;
inline constexpr uint32_t updt_length_divisor = 7u;
inline constexpr uint32_t updt_marker = 0x42434655u; // "BCFU"

} // namespace bcfilt
