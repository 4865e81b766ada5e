// Code 128 with Latin-1 characters (ISO/IEC 15417 FNC4): the fewest symbol
// values for bytes 0..255, over the code sets, SHIFT and FNC4's single and
// double (latched) forms.
#pragma once

#include "linear/code128.h"

#include <cstdint>
#include <span>

namespace bcfilt {

// The byte that stays a function character among the Latin-1 bytes.
inline constexpr uint8_t code128_latin1_fnc1 = 129;

// The symbol values of `data` (every byte a character of ISO/IEC 8859-1,
// but 129, which is FNC1), start character to STOP, into `values`; set C
// digit pairs only when `digit_pairs` allows them. Errors as
// code128_symbol_values: 13 when `values` cannot hold them, 1 for no data.
code128_result code128_latin1_values(std::span<const uint8_t> data, bool digit_pairs,
                                     std::span<uint8_t> values);

} // namespace bcfilt
