// Code 39 (ISO/IEC 16388): plain, modulo 43, full ASCII, space-keeping and
// the older compatibility fonts.
#pragma once

#include <cstdint>
#include <span>

namespace bcfilt {

// The symbol value of a data byte (0..43), or -1.
int32_t code39_value(uint8_t byte);
// The one or two characters standing for an ASCII byte in full ASCII.
std::span<const uint8_t> code39_full_ascii(uint8_t byte);

uint32_t encode_code39_plain();
uint32_t encode_code39_plain_check();
uint32_t encode_code39_full_ascii();
uint32_t encode_code39_full_ascii_check();
uint32_t encode_code39_keep_spaces();
uint32_t encode_code39_keep_spaces_check();
uint32_t encode_code39_trimmed();
uint32_t encode_code39_scaled();

} // namespace bcfilt
