// A reversible byte transformation keyed by a block's length and each byte's
// index. The "UPDT" command's payloads are prepared with scramble_forward
// (tools/updt-payload) and restored with scramble_byte.
#pragma once

#include <cstdint>

namespace bcfilt {

struct scrambler_state {
    uint8_t a = 0;
    uint8_t b = 0;
    uint8_t c = 0;
};

// Starts the generator for a block of `length` bytes.
void scramble_seed(uint32_t length);
// Restores the byte at `index`; bytes must come in index order from 0.
uint8_t scramble_byte(uint8_t byte, uint32_t index);
// The inverse of scramble_byte, for preparing payloads.
uint8_t scramble_forward(uint8_t byte, uint32_t index);

} // namespace bcfilt
