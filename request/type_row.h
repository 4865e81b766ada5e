// What the type table says about one symbology, as the symbol layer and the
// encoders read it: dimension, data limits and terminators, the data check,
// defaults, the encoder and its variant, and what the type takes from a font
// selection. The rows themselves are in symbols/type_table.cpp.
#pragma once

#include "request/error_codes.h"
#include "request/identifiers.h"

#include <array>
#include <cstdint>

namespace bcfilt {

struct symbol_request;
struct symbol_work;

inline constexpr uint32_t no_host_type = host_barcode_type::none;
// Where a refused symbol's note stands when its type is unknown (hundredths).
inline constexpr uint32_t default_note_offset = 300;

enum dimension : uint8_t { linear = 0, four_state = 1, two_dimensional = 2 };

// Which bytes end a font's data (terminator_sets).
enum terminator_set : uint8_t { ends_with_space = 0, ends_without_space = 1, ends_at_escape = 2 };

// What data a type accepts, and what it quietly leaves out (symbols/data_checks.cpp).
enum class check_class : uint8_t {
    digits,          // digits; spaces and controls left out
    code39,          // the 43 characters (the older fonts' stars left out)
    full_ascii,      // ASCII and a few Latin-1 letters; controls of text left out
    code128_bytes,   // bytes up to the function characters (135)
    code128_set_a,   // set A: lower case read as upper case
    code128_set_c,   // digits and FNC1
    codabar,         // digits and the Codabar characters
    postal_customer, // Australia Post: the sorting code and customer information
    any_bytes,       // two-dimensional: every byte
    symbol_values,   // each byte a Code 128 value (bytes - 32 or - 33)
    digit_pairs,     // each byte a digit pair (40..139)
};

// Encodes and prints a symbol of the row's type: the request as its front end
// built it, and the work the symbol layer prepared for it (the resolved
// options, the checked data, the text).
using encoder_fn = error_code (*)(const symbol_request& request, symbol_work& work);

// What a type does with the fields of its font selection, beyond the
// defaults (one bit each).
namespace type_flag {
inline constexpr uint32_t no_text = 1u << 0;        // P is not read; no text
inline constexpr uint32_t qr_options = 1u << 1;     // P level, H mask, S mode
inline constexpr uint32_t table_choice = 1u << 2;   // P chooses an encoding table (0..2)
inline constexpr uint32_t postnet = 1u << 3;        // text 1 and 9-point bars, whatever is given
inline constexpr uint32_t no_text_font = 1u << 4;   // H is not read
inline constexpr uint32_t size_range = 1u << 5;     // H gives the symbol size range
inline constexpr uint32_t text_font_100 = 1u << 6;  // H defaults to 100
inline constexpr uint32_t height_doubled = 1u << 7; // V counts double
inline constexpr uint32_t height_96_60 = 1u << 8;   // V scaled by 96/60
inline constexpr uint32_t no_bar_fields = 1u << 9;  // nothing is read after H
inline constexpr uint32_t module_size = 1u << 10;   // V inverse option, B module size
inline constexpr uint32_t widths_from_height = 1u << 11;  // B and S follow a given V
inline constexpr uint32_t pitch_selection = 1u << 12;     // writes its own pitch; H 100
inline constexpr uint32_t width_multiples = 1u << 13;     // B and S: multiples of V / 2
inline constexpr uint32_t slot_height = 1u << 14;         // V from the slot; own widths
inline constexpr uint32_t narrow_from_height = 1u << 15;  // B and S from V alone
inline constexpr uint32_t star_framed = 1u << 16;         // data framed by '*'
inline constexpr uint32_t ends_at_second_star = 1u << 17; // ... and ends at the second
inline constexpr uint32_t at_and_comma = 1u << 18;        // '@' and ',' are data
inline constexpr uint32_t own_length_check = 1u << 19;    // no minimum length check
inline constexpr uint32_t raw_values = 1u << 20;          // data are symbol values: no introducer
// The options of `x` and `e` the type takes (request/extensions.h).
inline constexpr uint32_t takes_gs1 = 1u << 21;      // option 1: GS1 element strings, checked
inline constexpr uint32_t takes_gs1_text = 1u << 22; // option 2: bracketed AIs in the text
inline constexpr uint32_t takes_dense = 1u << 23;    // option 3: every encodation
inline constexpr uint32_t takes_latin1 = 1u << 24;   // option 4: Latin-1 through FNC4
inline constexpr uint32_t takes_eci = 1u << 25;      // `e`: an ECI number
} // namespace type_flag

// Fields as narrow as their values allow: the table is carried in the
// controllers' code space (32 bytes a row on the 32-bit builds).
struct type_entry {
    uint16_t identifier;
    dimension dimension_class;
    terminator_set terminators;
    check_class check;
    uint16_t max_length;
    uint16_t min_length;
    uint16_t host_type;                    // the host's own barcode type, or no_host_type
    uint8_t default_v;                     // bar height in points
    uint8_t default_p;                     // text option
    std::array<uint8_t, 4> default_widths; // classes 1..4, 1/600 inch
    uint16_t note_offset;                  // where a refusal's note stands, in hundredths
    encoder_fn encoder;
    uint8_t variant; // which form of its symbology the encoder draws (its own enumeration)
    uint32_t flags;  // type_flag bits
    bool has(uint32_t flag) const { return (flags & flag) != 0; }
};

} // namespace bcfilt
