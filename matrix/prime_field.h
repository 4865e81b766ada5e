// Reed-Solomon error correction over the prime field GF(929), as PDF417
// (ISO/IEC 15438) uses it: nine generator polynomials, levels 0 to 8, with
// 2^(level+1) check words each.
#pragma once

#include "request/error_codes.h"

#include <array>
#include <cstdint>
#include <span>

namespace bcfilt {

inline constexpr uint32_t pdf_field_modulus = 929;
inline constexpr uint32_t pdf_max_level = 8;
inline constexpr uint32_t pdf_max_check_words = 2u << pdf_max_level; // 512
// Levels 0..8 one after another: 2 + 4 + ... + 512 coefficients.
inline constexpr uint32_t pdf_generator_store_size = 2 * pdf_max_check_words - 2; // 1022

constexpr uint32_t pdf_check_word_count(uint32_t level) {
    return 2u << level;
}
// Where level `level` starts in the store: 2 + 4 + ... + 2^level.
constexpr uint32_t pdf_generator_offset(uint32_t level) {
    return (2u << level) - 2;
}

// The k = 2^(level+1) low-order coefficients g_0 .. g_(k-1) of
// g(x) = (x - 3)(x - 3^2) ... (x - 3^k) mod 929 for level `level` <= 8 (the
// leading 1 is not stored). All nine are built together on first use (start-up
// asks for them) rather than carried in the library's text.
std::span<const uint16_t> pdf_generator(uint32_t level);

// The 2^(level+1) check words c[0..k-1] of `codewords` (the length descriptor,
// data and pads; values above 928 are taken modulo 929) written to `check`,
// which serves as the working register too.
// The symbol carries c[k-1] first and c[0] last. A level above 8 or a `check`
// shorter than k answers error_reed_solomon and writes nothing.
error_code pdf_ec_compute(std::span<const uint16_t> codewords, uint32_t level,
                          std::span<uint32_t> check);

} // namespace bcfilt
