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
// g(x) = (x - 3)(x - 3^2) ... (x - 3^k) mod 929 for every level (the leading 1 is
// not stored). One polynomial is multiplied up to degree 512 and copied out at
// every power of two, so the whole store costs the compiler ~131,000 steps.
constexpr std::array<uint16_t, pdf_generator_store_size> pdf_build_generators() {
    std::array<uint16_t, pdf_generator_store_size> store{};
    // A plain array: each std::array access would count as a call against
    // the compiler's constant-evaluation step limit.
    uint32_t poly[pdf_max_check_words + 1] = {};
    constexpr uint32_t minus_one = pdf_field_modulus - 1; // -1 mod 929
    uint32_t power = 3;                                   // 3^i
    poly[0] = pdf_field_modulus - power;                  // x - 3
    poly[1] = 1;
    uint32_t next_store = 0;
    for (uint32_t i = 2; i <= pdf_max_check_words; ++i) {
        power = power * 3 % pdf_field_modulus;
        const uint32_t minus_root = minus_one * power % pdf_field_modulus;
        poly[i] = 1;
        for (uint32_t j = i - 1; j >= 1; --j)
            poly[j] = (poly[j - 1] + minus_root * poly[j]) % pdf_field_modulus;
        poly[0] = minus_root * poly[0] % pdf_field_modulus;
        if ((i & (i - 1)) == 0)
            for (uint32_t j = 0; j < i; ++j)
                store[next_store++] = static_cast<uint16_t>(poly[j]);
    }
    return store;
}

// The store, evaluated once (in prime_field.cpp) rather than in every file
// that includes this header.
extern const std::array<uint16_t, pdf_generator_store_size> pdf_generators;

// The stored coefficients of one level (level <= 8).
inline std::span<const uint16_t> pdf_generator(uint32_t level) {
    return std::span<const uint16_t>(pdf_generators)
        .subspan(pdf_generator_offset(level), pdf_check_word_count(level));
}

// The 2^(level+1) check words c[0..k-1] of `codewords` (the length descriptor,
// data and pads; values above 928 are taken modulo 929) written to `check`,
// which serves as the working register too.
// The symbol carries c[k-1] first and c[0] last. A level above 8 or a `check`
// shorter than k answers error_reed_solomon and writes nothing.
error_code pdf_ec_compute(std::span<const uint16_t> codewords, uint32_t level,
                          std::span<uint32_t> check);

} // namespace bcfilt
