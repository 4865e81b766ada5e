#include "matrix/prime_field.h"

#include <algorithm>

namespace bcfilt {

constexpr std::array<uint16_t, pdf_generator_store_size> pdf_generators = pdf_build_generators();
// (x - 3)(x - 9) = x^2 - 12x + 27
static_assert(pdf_generators[0] == 27 && pdf_generators[1] == pdf_field_modulus - 12);

error_code pdf_ec_compute(std::span<const uint16_t> codewords, uint32_t level,
                          std::span<uint32_t> check) {
    if (level > pdf_max_level || check.size() < pdf_check_word_count(level))
        return error_reed_solomon;
    const auto generator = pdf_generator(level);
    const uint32_t k = static_cast<uint32_t>(generator.size());
    // The remainder register c[0..k-1] as a ring: c[j] is ring[(base + j) mod k], so the
    // shift of each step moves `base` instead of the entries. It holds the negated
    // remainder, so each step adds t x (929 - g_j) to every entry, and is reduced modulo 929
    // only where it leaves the register: an entry collects at most k <= 512 products below
    // 929 x 929 on its way there, well below 2^32.
    const auto ring = check.first(k);
    std::fill(ring.begin(), ring.end(), 0u);
    uint32_t base = 0;
    for (const uint16_t d : codewords) {
        base = base == 0 ? k - 1 : base - 1; // the top entry leaves and becomes c[0]
        const uint32_t t = (d + ring[base]) % pdf_field_modulus;
        ring[base] = 0;
        // c[j] for j = 0 .. k-1-base lies at base + j, the rest wraps to the ring's start.
        const uint32_t first_part = k - base;
        for (uint32_t j = 0; j < first_part; ++j)
            ring[base + j] += t * (pdf_field_modulus - generator[j]);
        for (uint32_t j = first_part; j < k; ++j)
            ring[j - first_part] += t * (pdf_field_modulus - generator[j]);
    }
    // Back in order, c[j] = -(register) mod 929.
    std::rotate(ring.begin(), ring.begin() + base, ring.end());
    for (uint32_t& word : ring) {
        word %= pdf_field_modulus;
        if (word != 0) word = pdf_field_modulus - word;
    }
    return error_none;
}

} // namespace bcfilt
