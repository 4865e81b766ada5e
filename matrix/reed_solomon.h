// Reed-Solomon check symbols over the binary fields GF(2^m): log/antilog
// tables and a cached generator polynomial, shared by Data Matrix
// (polynomial 301, first root 1), QR Code (285, first root 0) and MaxiCode
// (67, first root 1).
#pragma once

#include "request/error_codes.h"

#include <array>
#include <cstdint>
#include <span>

namespace bcfilt {

inline constexpr uint32_t rs_max_field_size = 4096; // fields up to GF(2^12)
inline constexpr uint32_t rs_max_check_symbols = 1000;

// Log/antilog tables of the field last built and the generator last built;
// lives in the work arena (tests: a static instance). Callers go through
// rs_prepare(), which keeps the cache rule: the tables are rebuilt only when
// the polynomial changes, the generator only when polynomial, first root or
// degree change.
struct binary_field {
    std::array<int16_t, rs_max_field_size> antilog{};
    std::array<int16_t, rs_max_field_size> log{};              // log[0] = -1
    std::array<int16_t, rs_max_check_symbols + 1> generator{}; // log form, -1 for 0
    std::array<int16_t, rs_max_check_symbols> check{};
    uint16_t polynomial = 0; // 0: no field built
    int16_t generator_first_root = 0;
    int16_t generator_degree = -1;   // -1: no generator built
    bool generator_has_zero = false; // a coefficient without a logarithm
    uint16_t degree_m = 0;           // m
    uint32_t modulus = 0;            // 2^m - 1
};

// Builds the tables for `polynomial`; error_reed_solomon (28) when it has no
// bit above bit 0, a degree above 12 (the tables hold GF(2^12) at most) or is
// not primitive (alpha would not reach every non-zero element). On an error
// no field is left built.
error_code rs_init_field(binary_field& field, uint16_t polynomial);

// g(x) = prod_{i=0}^{n-1} (x + alpha^(first_root + i)), stored in log form.
// n is taken within 0..rs_max_check_symbols; a negative first root counts
// from the end of the field (alpha^-1 = alpha^(2^m - 2)). Needs a field.
void rs_make_generator(binary_field& field, int16_t first_root, int16_t n);

// The cache rule: init field / make generator only when needed.
// error_reed_solomon for a field rs_init_field refuses or n outside
// 0..rs_max_check_symbols.
error_code rs_prepare(binary_field& field, uint16_t polynomial, int16_t first_root, int16_t n);

// The n check symbols b[0..n-1] of the data (data[0] the highest-order
// symbol), as 8-bit or 16-bit symbols; each data symbol is taken modulo 2^m
// (its low m bits). Returns a view of field.check (valid until the next
// call); empty when no field is built or n is not the degree of the
// generator last built. The symbol carries them in the order b[n-1], b[n-2],
// ..., b[0] (callers copy in reverse).
std::span<const int16_t> rs_encode(binary_field& field, uint32_t n, std::span<const uint8_t> data);
std::span<const int16_t> rs_encode(binary_field& field, uint32_t n, std::span<const uint16_t> data);

// Long data in an 8-bit field, by whole rows of products instead of one
// product per term: `message` holds the data followed by n zero bytes; on
// return the n bytes hold the check symbols in the order the symbol carries
// them (b[n-1] first), and the data bytes are used up. `products` (at least
// 256 x n bytes) receives the products of the generator with every byte
// value once there is enough data to repay building them; `products_built`
// says they are there, for further blocks of the same generator, and must
// be cleared whenever the generator changes. error_reed_solomon (nothing
// written) when the field is not 8-bit, n is not the generator's degree or
// an area is too small.
error_code rs_divide_bytes(const binary_field& field, uint32_t n, std::span<uint8_t> message,
                           std::span<uint8_t> products, bool& products_built);

} // namespace bcfilt
