// Code 128 and GS1-128 (ISO/IEC 15417): automatic and preferred code sets, raw-value fonts.
#pragma once

#include "request/error_codes.h"
#include "request/request.h"

#include <cstdint>
#include <span>

namespace bcfilt {

// How the code sets are chosen: 0 automatic (set C for digit runs of 4),
// 1 set A preferred, 2 set B preferred (no set C runs), 3 digit pairs (runs
// of 2), 4 GS1-128 (as 0, with FNC1 after the start), 5 GS1-128 from an odd
// count of digits with their check digit appended (runs of 2, FNC1).
enum code128_mode : uint32_t {
    code128_automatic = 0,
    code128_prefer_a = 1,
    code128_prefer_b = 2,
    code128_digit_pairs = 3,
    code128_gs1 = 4,
    code128_gs1_check = 5,
};

struct code128_result {
    // 0, 1 (a byte no code set holds, or nothing to encode), 13 (too many values).
    error_code error = error_none;
    uint32_t count = 0; // values written
};

// The symbol values of `data`, from the start character to STOP (check
// character included), written to `values`. More values than `values` holds
// answer 13 (what `values` then holds is of no use). The data is as the encoder
// gets it: mode 5's check digit already appended, mode 3's digit runs even.
code128_result code128_symbol_values(std::span<const uint8_t> data, code128_mode mode,
                                     std::span<uint8_t> values);

// The values of the last symbol prepared (in the work arena), until the next.
std::span<const uint8_t> code128_prepared_values();

// The forms of Code 128 the type table's rows ask for (type_entry::variant):
// the modes above, and the raw-value fonts whose bytes are the symbol values
// less 32 or 33.
inline constexpr uint8_t code128_values_less_32 = 6;
inline constexpr uint8_t code128_values_less_33 = 7;
inline constexpr uint8_t code128_stop_value = 106;
// What a raw-value font's bytes lie above.
constexpr uint8_t code128_value_offset(uint8_t variant) {
    return variant == code128_values_less_32 ? 32 : 33;
}

// The encoder of the type table. The human-readable text is the data
// without its function bytes 128..135 (FNC1 and the others are instructions
// to the scanner, not characters a reader expects to see), with mode 3's
// leading zero and mode 5's check digit; byte 245 is shown as given, though
// the bars carry it as "@". The raw-value fonts print no text.
error_code encode_code128(const symbol_request& request, symbol_work& work);

} // namespace bcfilt
