// Options beyond the classic font parameters, each off unless a job asks for
// it: a font selection's `x` gives a list of option codes, its `e` an ECI
// number. Without them every symbol is drawn exactly as before.
#pragma once

#include <cstdint>

namespace bcfilt {

// The option codes of `x`.
enum class extension : uint8_t {
    gs1 = 1, // the data are GS1 element strings, checked (GS1 DataMatrix, GS1 QR Code, GS1-128)
    gs1_text = 2, // GS1-128: the text under the symbol with the AIs in brackets (checked too)
    dense = 3,    // Data Matrix and QR Code: every encodation, the fewest codewords
    latin1 = 4,   // Code 128: bytes 128..255 as Latin-1 through FNC4
};
inline constexpr uint32_t highest_extension = 4;
// The largest ECI number (six digits).
inline constexpr uint32_t highest_eci = 999999;

struct symbol_extensions {
    uint8_t options = 0;         // bit (1 << code) for each option code given
    bool unknown_option = false; // a code that is no option (or a value with decimals)
    bool eci_given = false;
    bool eci_invalid = false; // above highest_eci, negative or with decimals
    uint32_t eci = 0;

    bool has(extension e) const { return (options & (1u << static_cast<uint32_t>(e))) != 0; }
    bool any() const { return options != 0 || unknown_option || eci_given || eci_invalid; }
};

} // namespace bcfilt
