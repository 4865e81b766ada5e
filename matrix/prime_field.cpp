#include "matrix/prime_field.h"

#include <algorithm>

namespace bcfilt {

namespace {

// Levels 0..8 one after another: 2 + 4 + ... + 512 coefficients.
struct generator_store {
    std::array<uint16_t, pdf_generator_store_size> coefficients;
    bool built;
};
generator_store generators;

// One polynomial is multiplied up to degree 512 in the last level's place
// (its leading 1 implied) and copied out below it at every power of two.
void build_generators(std::span<uint16_t, pdf_generator_store_size> store) {
    const auto poly = store.subspan(pdf_generator_offset(pdf_max_level), pdf_max_check_words);
    uint32_t power = 3;                                         // 3^degree
    poly[0] = static_cast<uint16_t>(pdf_field_modulus - power); // x - 3
    for (uint32_t degree = 1; degree < pdf_max_check_words; ++degree) {
        if (degree >= 2 && (degree & (degree - 1)) == 0)
            std::copy_n(poly.begin(), degree, store.begin() + (degree - 2));
        // Times (x - 3^(degree+1)): each coefficient takes the one below it
        // plus the root's negation times itself; the implied 1 counts at the top.
        power = power * 3 % pdf_field_modulus;
        const uint32_t minus_root = pdf_field_modulus - power;
        poly[degree] = static_cast<uint16_t>((poly[degree - 1] + minus_root) % pdf_field_modulus);
        for (uint32_t j = degree - 1; j >= 1; --j)
            poly[j] =
                static_cast<uint16_t>((poly[j - 1] + minus_root * poly[j]) % pdf_field_modulus);
        poly[0] = static_cast<uint16_t>(minus_root * poly[0] % pdf_field_modulus);
    }
}

// target[j] += t x g[j] for `count` entries, four to a step: the division's
// inner loop, where nearly all of its time goes.
void add_multiple(uint32_t* target, const uint16_t* g, uint32_t count, uint32_t t) {
    uint32_t j = 0;
    for (; j + 4 <= count; j += 4) {
        target[j] += t * g[j];
        target[j + 1] += t * g[j + 1];
        target[j + 2] += t * g[j + 2];
        target[j + 3] += t * g[j + 3];
    }
    for (; j < count; ++j)
        target[j] += t * g[j];
}

} // namespace

std::span<const uint16_t> pdf_generator(uint32_t level) {
    if (!generators.built) {
        build_generators(generators.coefficients);
        generators.built = true;
    }
    return std::span<const uint16_t>(generators.coefficients)
        .subspan(pdf_generator_offset(level), pdf_check_word_count(level));
}

error_code pdf_ec_compute(std::span<const uint16_t> codewords, uint32_t level,
                          std::span<uint32_t> check) {
    if (level > pdf_max_level || check.size() < pdf_check_word_count(level))
        return error_reed_solomon;
    const auto generator = pdf_generator(level);
    const uint32_t k = static_cast<uint32_t>(generator.size());
    // The remainder register c[0..k-1] as a ring: c[j] is ring[(base + j) mod k], so the
    // shift of each step moves `base` instead of the entries. It holds the negated
    // remainder, which the check words are, so each step adds t x g_j to every entry, and is
    // reduced modulo 929 only where it leaves the register: an entry collects at most
    // k <= 512 products below 929 x 929 on its way there, well below 2^32.
    const auto ring = check.first(k);
    std::fill(ring.begin(), ring.end(), 0u);
    uint32_t base = 0;
    for (const uint16_t d : codewords) {
        base = base == 0 ? k - 1 : base - 1; // the top entry leaves and becomes c[0]
        const uint32_t t =
            (d + pdf_field_modulus - ring[base] % pdf_field_modulus) % pdf_field_modulus;
        ring[base] = 0;
        // c[j] for j = 0 .. k-1-base lies at base + j, the rest wraps to the ring's start.
        const uint32_t first_part = k - base;
        add_multiple(&ring[base], generator.data(), first_part, t);
        add_multiple(ring.data(), &generator[first_part], base, t);
    }
    // Back in order, c[0] first (three reversals: far less code than a
    // general rotation), and reduced.
    std::reverse(ring.begin(), ring.begin() + base);
    std::reverse(ring.begin() + base, ring.end());
    std::reverse(ring.begin(), ring.end());
    for (uint32_t& word : ring)
        word %= pdf_field_modulus;
    return error_none;
}

} // namespace bcfilt
