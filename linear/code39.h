// Code 39 (ISO/IEC 16388): plain, modulo 43, full ASCII, space-keeping and
// the older compatibility fonts.
#pragma once

#include "request/error_codes.h"

#include <cstdint>
#include <span>

namespace bcfilt {

// The symbol value of a data byte (0..43), or -1.
int32_t code39_value(uint8_t byte);
// The one or two characters standing for an ASCII byte in full ASCII.
std::span<const uint8_t> code39_full_ascii(uint8_t byte);

error_code encode_code39_plain();
error_code encode_code39_plain_check();
error_code encode_code39_full_ascii();
error_code encode_code39_full_ascii_check();
error_code encode_code39_keep_spaces();
error_code encode_code39_keep_spaces_check();
error_code encode_code39_trimmed();
error_code encode_code39_scaled();

} // namespace bcfilt
