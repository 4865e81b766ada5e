// Every text the host-binding code writes or compares, in one place. The
// host-language texts follow docs/host-language.md.
#pragma once

#include <array>
#include <string_view>

namespace bcfilt {

// Registration with the host's stream-filter mechanism.
inline constexpr const char* filter_name = "QMFT";
inline constexpr const char* filter_export_name = "filt_exec_1";

// Capture files: input, find-and-replace stage, output. Literals, so each
// view's data() is NUL-terminated.
inline constexpr std::array<std::string_view, 3> default_capture_names = {
    "bcfcap-in.dat", "bcfcap-fr.dat", "bcfcap-out.dat"};
// Characters allowed in a capture-name prefix besides letters and digits.
// No '.', '/', '\\' or ':', so a prefix can neither climb out of the host's
// file area nor hide a file.
inline constexpr std::string_view capture_name_punctuation = "-_+=#@~!()[]";

// The status page, one host command line per call of the execute slot.
namespace status_page_text {
inline constexpr const char* open_page = "PAGE;UNIT P;FONT 0,10;";
inline constexpr const char* line_prefix = "MZP;MRP 0,14;TEXT ";
inline constexpr const char* title = "bcfilt barcode plug-in";
inline constexpr const char* subtitle = "Barcode fonts, ESC i and host-language barcode commands";
inline constexpr const char* host_heading = "Host";
inline constexpr const char* level_heading = "Host level (78 up)";
inline constexpr const char* settings_heading = "Status";
inline constexpr const char* fonts_note =
    "Typefaces 9002 to 24861 select barcode fonts; print the data as text.";
inline constexpr const char* escape_note = "ESC i draws one symbol; BARC, XBAR draw matrix codes.";
inline constexpr const char* capture_note = "Capture: QMFT;S,1;";
inline constexpr const char* find_replace_note = "Find and replace: QMFT;F,n,'text';";
inline constexpr const char* close_page = "MZP;MRP 0,28;FOOT ";
inline constexpr const char* closing_text = "End of bcfilt status";
} // namespace status_page_text

} // namespace bcfilt
