#include "matrix/reed_solomon.h"

#include <algorithm>
#include <cstring>

namespace bcfilt {
namespace {

constexpr uint32_t max_degree_m = 12;
constexpr int16_t no_log = -1;

// alpha^(a + b) for two logarithms in 0..modulus: one subtraction instead of
// a remainder, since antilog[modulus] = alpha^0 is built too.
int16_t antilog_of_sum(const binary_field& field, uint32_t a, uint32_t b) {
    uint32_t sum = a + b;
    if (sum >= field.modulus) sum -= field.modulus;
    return field.antilog[sum];
}

uint32_t reduced_exponent(const binary_field& field, int32_t exponent) {
    const auto modulus = static_cast<int32_t>(field.modulus);
    const int32_t rest = exponent % modulus;
    return static_cast<uint32_t>(rest < 0 ? rest + modulus : rest);
}

// Systematic division by g(x); check[] is the remainder register, check[n-1]
// its highest-order symbol.
template <typename symbol>
std::span<const int16_t> divide_by_generator(binary_field& field, uint32_t n,
                                             std::span<const symbol> data) {
    if (field.polynomial == 0 || field.generator_degree < 0 ||
        n != static_cast<uint32_t>(field.generator_degree))
        return {};
    const std::span<int16_t> check{field.check.data(), n};
    for (auto& b : check)
        b = 0;
    if (n == 0) return check;
    const auto mask = field.modulus;
    // The common case: antilog built twice over (sums of two logarithms need
    // no reduction) and no zero coefficient in the generator.
    const bool plain_terms =
        2 * field.modulus <= rs_max_field_size - 1 && !field.generator_has_zero;
    if (plain_terms) {
        const int16_t* generator = field.generator.data();
        const int16_t* antilog = field.antilog.data();
        int16_t* b = check.data();
        for (const symbol d : data) {
            const int16_t f = field.log[(static_cast<uint32_t>(b[n - 1]) ^ d) & mask];
            if (f == no_log) {
                std::memmove(b + 1, b, (n - 1) * sizeof(int16_t));
                b[0] = 0;
                continue;
            }
            for (uint32_t j = n - 1; j > 0; --j)
                b[j] = static_cast<int16_t>(b[j - 1] ^ antilog[generator[j] + f]);
            b[0] = antilog[generator[0] + f];
        }
        return check;
    }
    for (const symbol d : data) {
        const uint32_t feedback = (static_cast<uint32_t>(check[n - 1]) ^ d) & mask;
        const int16_t f = field.log[feedback];
        if (f == no_log) {
            for (uint32_t j = n - 1; j > 0; --j)
                check[j] = check[j - 1];
            check[0] = 0;
            continue;
        }
        const auto f_log = static_cast<uint32_t>(f);
        for (uint32_t j = n - 1; j > 0; --j) {
            const int16_t g = field.generator[j];
            check[j] =
                g == no_log
                    ? check[j - 1]
                    : static_cast<int16_t>(check[j - 1] ^
                                           antilog_of_sum(field, static_cast<uint32_t>(g), f_log));
        }
        const int16_t g0 = field.generator[0];
        check[0] = g0 == no_log ? 0 : antilog_of_sum(field, static_cast<uint32_t>(g0), f_log);
    }
    return check;
}

} // namespace

error_code rs_init_field(binary_field& field, uint16_t polynomial) {
    field.polynomial = 0;
    field.generator_degree = -1;
    field.degree_m = 0;
    field.modulus = 0;
    uint32_t m = 15;
    while (m > 0 && (polynomial & (1u << m)) == 0)
        --m;
    if (m == 0 || m > max_degree_m) return error_reed_solomon;

    const uint32_t size = 1u << m;
    const uint32_t modulus = size - 1;
    for (uint32_t x = 0; x < size; ++x)
        field.log[x] = no_log;
    // alpha^i by repeated doubling, reduced by the polynomial. A polynomial
    // is primitive exactly when alpha first returns to 1 at i = 2^m - 1.
    uint32_t power = 1;
    for (uint32_t i = 0; i < modulus; ++i) {
        if (i > 0 && power == 1) return error_reed_solomon;
        field.antilog[i] = static_cast<int16_t>(power);
        field.log[power] = static_cast<int16_t>(i);
        power <<= 1;
        if ((power & size) != 0) power ^= polynomial;
    }
    if (power != 1) return error_reed_solomon;
    // alpha^i for i up to 2 (2^m - 1) where the table holds them (m <= 11),
    // so that the sum of two logarithms indexes it directly.
    const uint32_t repeated = std::min(2 * modulus + 1, rs_max_field_size);
    for (uint32_t i = modulus; i < repeated; ++i)
        field.antilog[i] = field.antilog[i - modulus];

    field.degree_m = static_cast<uint16_t>(m);
    field.modulus = modulus;
    field.polynomial = polynomial;
    return error_none;
}

void rs_make_generator(binary_field& field, int16_t first_root, int16_t n) {
    if (field.polynomial == 0) return;
    const uint32_t degree =
        n < 0 ? 0u
              : (static_cast<uint32_t>(n) > rs_max_check_symbols ? rs_max_check_symbols
                                                                 : static_cast<uint32_t>(n));
    // Built in polynomial form, g[degree] the leading coefficient.
    auto& g = field.generator;
    g[0] = 1;
    for (uint32_t i = 0; i < degree; ++i) {
        const uint32_t root =
            reduced_exponent(field, int32_t{first_root} + static_cast<int32_t>(i));
        g[i + 1] = 0;
        for (uint32_t j = i + 1; j > 0; --j) {
            const int16_t scaled =
                g[j] == 0 ? int16_t{0}
                          : antilog_of_sum(field, static_cast<uint32_t>(field.log[g[j]]), root);
            g[j] = static_cast<int16_t>(g[j - 1] ^ scaled);
        }
        g[0] = antilog_of_sum(field, static_cast<uint32_t>(field.log[g[0]]), root);
    }
    bool has_zero = false;
    for (uint32_t j = 0; j <= degree; ++j) {
        g[j] = field.log[g[j]];
        has_zero = has_zero || g[j] == no_log;
    }
    field.generator_has_zero = has_zero;
    field.generator_first_root = first_root;
    field.generator_degree = static_cast<int16_t>(degree);
}

error_code rs_prepare(binary_field& field, uint16_t polynomial, int16_t first_root, int16_t n) {
    if (n < 0 || static_cast<uint32_t>(n) > rs_max_check_symbols) return error_reed_solomon;
    if (field.polynomial != polynomial || polynomial == 0) {
        const error_code result = rs_init_field(field, polynomial);
        if (result != error_none) return result;
    }
    if (field.generator_degree != n || field.generator_first_root != first_root)
        rs_make_generator(field, first_root, n);
    return error_none;
}

std::span<const int16_t> rs_encode(binary_field& field, uint32_t n, std::span<const uint8_t> data) {
    return divide_by_generator(field, n, data);
}

std::span<const int16_t> rs_encode(binary_field& field, uint32_t n,
                                   std::span<const uint16_t> data) {
    return divide_by_generator(field, n, data);
}

namespace {

constexpr uint32_t byte_values = 256;
// From about this much data on, building all 255 rows of products costs
// less than one product per term: two rows give each further one
// (x * g = (x - low bit) * g + low bit * g).
constexpr size_t whole_table_data = 64;

// target = a ^ b over `count` bytes (target may be a), a machine word at a
// time: exclusive or is the same in any byte order and word size.
void xor_bytes(uint8_t* target, const uint8_t* a, const uint8_t* b, uint32_t count) {
    using word = size_t;
    uint32_t j = 0;
    for (; j + sizeof(word) <= count; j += sizeof(word)) {
        word x;
        word y;
        std::memcpy(&x, a + j, sizeof x);
        std::memcpy(&y, b + j, sizeof y);
        x ^= y;
        std::memcpy(target + j, &x, sizeof x);
    }
    for (; j < count; ++j)
        target[j] = static_cast<uint8_t>(a[j] ^ b[j]);
}

// lead x g(x), without the leading term, highest order first: one row of
// products. GF(256)'s antilog is built twice over, so sums of logarithms
// index it directly.
void lead_times_generator(const binary_field& field, uint32_t n, uint8_t lead, uint8_t* target) {
    const int16_t* power = &field.antilog[static_cast<uint32_t>(field.log[lead])];
    for (uint32_t j = 0; j < n; ++j) {
        const int16_t g = field.generator[n - 1 - j];
        target[j] = g == no_log ? uint8_t{0} : static_cast<uint8_t>(power[g]);
    }
}

void build_products(const binary_field& field, uint32_t n, std::span<uint8_t> products) {
    std::memset(products.data(), 0, n);
    for (uint32_t x = 1; x < byte_values; ++x) {
        uint8_t* row = &products[x * size_t{n}];
        const uint32_t low_bit = x & (0u - x);
        if (low_bit == x) {
            lead_times_generator(field, n, static_cast<uint8_t>(x), row);
        } else {
            xor_bytes(row, &products[(x - low_bit) * size_t{n}], &products[low_bit * size_t{n}], n);
        }
    }
}

} // namespace

error_code rs_divide_bytes(const binary_field& field, uint32_t n, std::span<uint8_t> message,
                           std::span<uint8_t> products, bool& products_built) {
    if (field.polynomial == 0 || field.modulus != byte_values - 1 || field.generator_degree < 0 ||
        n != static_cast<uint32_t>(field.generator_degree) || message.size() < n ||
        products.size() / byte_values < n)
        return error_reed_solomon;
    if (n == 0) return error_none;
    const size_t data_count = message.size() - n;
    // A zero coefficient (none in the codes in use) has no logarithm: such a
    // generator always goes through the rows of products.
    const int16_t* const generator = field.generator.data();
    if (!products_built && (data_count >= whole_table_data || field.generator_has_zero)) {
        build_products(field, n, products);
        products_built = true;
    }
    const bool by_rows = products_built; // a local: not reloaded after each byte written
    for (size_t i = 0; i < data_count; ++i) {
        const uint8_t lead = message[i];
        if (lead == 0) continue;
        uint8_t* const target = &message[i + 1];
        if (by_rows) {
            xor_bytes(target, target, &products[lead * size_t{n}], n);
            continue;
        }
        // One antilog per term: log(lead) + log(g_j), no zero to test for.
        // The terms run forward while the generator's coefficients run
        // backward from g_(n-1); four to a step, so that the loop's own
        // instructions are a small part of the work.
        const int16_t* const power = &field.antilog[static_cast<uint32_t>(field.log[lead])];
        const int16_t* g = generator + n;
        uint8_t* term = target;
        for (uint32_t steps = n / 4; steps > 0; --steps, term += 4, g -= 4) {
            term[0] ^= static_cast<uint8_t>(power[g[-1]]);
            term[1] ^= static_cast<uint8_t>(power[g[-2]]);
            term[2] ^= static_cast<uint8_t>(power[g[-3]]);
            term[3] ^= static_cast<uint8_t>(power[g[-4]]);
        }
        for (uint32_t rest = n % 4; rest > 0; --rest)
            *term++ ^= static_cast<uint8_t>(power[*--g]);
    }
    return error_none;
}

} // namespace bcfilt
