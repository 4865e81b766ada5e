// Hex escapes in barcode data: with an escape character E chosen by the job,
// E followed by two hex digits stands for one byte.
#pragma once

#include <cstdint>
#include <span>

namespace bcfilt {

// 0 means decoding is off.
extern uint8_t hex_escape_char;

// Accepts 0 (off), DEL and the ASCII punctuation except '!':
// 34..47, 58..64, 91..96, 123..127. Any other value is ignored.
void set_escape_char(int32_t value);

// Rewrites `data` in place and answers the new length. E followed by two hex
// digits becomes one byte; every other byte, an E not followed by two hex
// digits included, stays. Does nothing while the escape character is 0.
uint32_t decode_hex_escapes(std::span<uint8_t> data);

} // namespace bcfilt
