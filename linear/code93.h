// Code 93 and full-ASCII Code 93, with the check characters C and K.
#pragma once

#include "request/error_codes.h"
#include "request/request.h"

#include <cstdint>
#include <span>

namespace bcfilt {

// The four shift characters ($), (%), (/), (+) as bytes of converted data.
inline constexpr uint8_t code93_shift_dollar = 252;
inline constexpr uint8_t code93_shift_percent = 253;
inline constexpr uint8_t code93_shift_slash = 254;
inline constexpr uint8_t code93_shift_plus = 255;

struct code93_result {
    error_code error = error_none; // 0, 1 (a byte without a character), 13 (more than the area holds)
    uint32_t count = 0; // bytes or values written
};

// Full ASCII: each byte of `data` as one or two of the 47 characters (shift
// characters as the bytes above) in `converted`. Bytes from 128 upwards other
// than the few national ones answer 1; more than `converted` holds answers 13.
code93_result code93_full_ascii(std::span<const uint8_t> data, std::span<uint8_t> converted);

// The values of `characters` (lower case as upper case, shift bytes 252..255)
// followed by the check characters C and K, written to `values`.
code93_result code93_symbol_values(std::span<const uint8_t> characters, std::span<uint8_t> values);

// The values of the last symbol prepared (in the work arena), until the next.
std::span<const uint8_t> code93_prepared_values();

// The forms the type table's rows ask for (type_entry::variant).
inline constexpr uint8_t code93_plain = 0;
inline constexpr uint8_t code93_full_ascii_form = 1;

error_code encode_code93(const symbol_request& request, symbol_work& work);

} // namespace bcfilt
