#include "host/scrambler.h"

namespace bcfilt {
namespace {

scrambler_state generator;

uint8_t rotate_left(uint8_t v, int n) { return static_cast<uint8_t>((v << n) | (v >> (8 - n))); }

// Advances the three registers after the byte at `index`.
void advance(uint32_t index) {
    generator.a = static_cast<uint8_t>(rotate_left(generator.a, 3) + 0x6D) ^ generator.c;
    if (index % 3 == 2) generator.b = static_cast<uint8_t>(generator.b + 0x35);
    if (index % 7 == 6) generator.c = rotate_left(generator.c, 1);
    // b stays within 0x20..0xDF
    generator.b = static_cast<uint8_t>(0x20 + (generator.b + generator.a) % 0xC0);
}

} // namespace

void scramble_seed(uint32_t length) {
    generator.a = static_cast<uint8_t>(length * 0x9D + 0x11);
    generator.b = static_cast<uint8_t>(0x20 + ((length >> 8) * 0x3B + 0x47) % 0xC0);
    generator.c = static_cast<uint8_t>((length >> 16) ^ (length >> 24) ^ 0xA5);
}

uint8_t scramble_byte(uint8_t byte, uint32_t index) {
    const uint8_t restored = static_cast<uint8_t>(byte - generator.a) ^ generator.b;
    advance(index);
    return restored;
}

uint8_t scramble_forward(uint8_t byte, uint32_t index) {
    const uint8_t scrambled = static_cast<uint8_t>((byte ^ generator.b) + generator.a);
    advance(index);
    return scrambled;
}

} // namespace bcfilt
