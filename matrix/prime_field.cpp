#include "matrix/prime_field.h"

#include <algorithm>

namespace bcfilt {

constexpr std::array<uint16_t, pdf_generator_store_size> pdf_generators = pdf_build_generators();
// (x - 3)(x - 9) = x^2 - 12x + 27
static_assert(pdf_generators[0] == 27 && pdf_generators[1] == pdf_field_modulus - 12);

error_code pdf_ec_compute(std::span<const uint16_t> codewords, uint32_t level,
                          std::span<uint16_t> check) {
    if (level > pdf_max_level || check.size() < pdf_check_word_count(level))
        return error_reed_solomon;
    const auto generator = pdf_generator(level);
    const size_t k = generator.size();
    const auto c = check.first(k);
    std::fill(c.begin(), c.end(), uint16_t{0});
    // The register holds the negated remainder, so each step is one product
    // and one reduction: c[j] = c[j-1] + t * (929 - g_j).
    for (const uint16_t d : codewords) {
        const uint32_t t = (d + c[k - 1]) % pdf_field_modulus;
        for (size_t j = k - 1; j > 0; --j)
            c[j] = static_cast<uint16_t>((c[j - 1] + t * (pdf_field_modulus - generator[j])) %
                                         pdf_field_modulus);
        c[0] = static_cast<uint16_t>(t * (pdf_field_modulus - generator[0]) % pdf_field_modulus);
    }
    for (uint16_t& word : c)
        if (word != 0) word = static_cast<uint16_t>(pdf_field_modulus - word);
    return error_none;
}

} // namespace bcfilt
