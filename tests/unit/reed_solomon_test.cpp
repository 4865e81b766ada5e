#include "matrix/reed_solomon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace bcfilt;

namespace {

constexpr uint16_t data_matrix_polynomial = 301;
constexpr uint16_t qr_polynomial = 285;
constexpr uint16_t maxicode_polynomial = 67;

binary_field shared_field;

// The check symbols in the order the symbol carries them: b[n-1] first.
template <typename symbol>
std::vector<int> transmitted_check(uint16_t polynomial, int16_t first_root,
                                   const std::vector<symbol>& data, int16_t n) {
    EXPECT_EQ(rs_prepare(shared_field, polynomial, first_root, n), error_none);
    const auto check = rs_encode(shared_field, static_cast<uint32_t>(n), std::span{data});
    return {check.rbegin(), check.rend()};
}

TEST(reed_solomon, field_elements) {
    struct element_case {
        uint16_t polynomial;
        uint32_t exponent;
        int value;
        uint32_t modulus;
    };
    const element_case cases[] = {
        {qr_polynomial, 8, 0x1D, 255},
        {data_matrix_polynomial, 8, 0x2D, 255},
        {maxicode_polynomial, 6, 3, 63},
    };
    for (const auto& c : cases) {
        binary_field& field = shared_field;
        ASSERT_EQ(rs_init_field(field, c.polynomial), error_none) << c.polynomial;
        EXPECT_EQ(field.antilog[c.exponent], c.value) << c.polynomial;
        EXPECT_EQ(field.log[static_cast<uint32_t>(c.value)], c.exponent) << c.polynomial;
        EXPECT_EQ(field.log[2], 1);
        EXPECT_EQ(field.log[0], -1);
        EXPECT_EQ(field.modulus, c.modulus);
        // Every non-zero element exactly once among alpha^0 .. alpha^(q-2).
        std::vector<int> seen(field.modulus + 1, 0);
        for (uint32_t i = 0; i < field.modulus; ++i)
            ++seen[static_cast<uint32_t>(field.antilog[i])];
        EXPECT_EQ(seen[0], 0);
        for (uint32_t x = 1; x <= field.modulus; ++x)
            EXPECT_EQ(seen[x], 1) << c.polynomial << " element " << x;
    }
}

TEST(reed_solomon, refused_polynomials_leave_no_field) {
    // No bit above bit 0; degree 13 (larger than the tables); x^8 + 1 and
    // x^4 + x^3 + x^2 + x + 1 (not primitive: alpha never or too soon
    // returns to 1).
    for (const uint16_t polynomial : {0, 1, 0x2000 | 0x1B, 0x101, 0x1F}) {
        binary_field& field = shared_field;
        ASSERT_EQ(rs_init_field(field, data_matrix_polynomial), error_none);
        EXPECT_EQ(rs_init_field(field, polynomial), error_reed_solomon) << polynomial;
        EXPECT_EQ(field.polynomial, 0) << polynomial;
        EXPECT_TRUE(rs_encode(field, 0, std::span<const uint8_t>{}).empty());
        EXPECT_EQ(rs_prepare(field, polynomial, 1, 5), error_reed_solomon) << polynomial;
    }
    // GF(2^12) is the largest field the tables hold: x^12 + x^6 + x^4 + x + 1.
    EXPECT_EQ(rs_init_field(shared_field, 0x1053), error_none);
    EXPECT_EQ(shared_field.modulus, 4095u);
}

TEST(reed_solomon, generator_of_two_roots) {
    // (x + 1)(x + 2) = x^2 + 3x + 2 over 285: logs 1, 25 and log 1.
    ASSERT_EQ(rs_prepare(shared_field, qr_polynomial, 0, 2), error_none);
    EXPECT_EQ(shared_field.generator[0], 1);
    EXPECT_EQ(shared_field.generator[1], 25);
    EXPECT_TRUE(shared_field.generator[2] == 0 || shared_field.generator[2] == 255);
    EXPECT_EQ(shared_field.generator_degree, 2);
}

TEST(reed_solomon, standards_worked_examples) {
    // ISO/IEC 16022: "123456" in a 10 x 10 symbol.
    EXPECT_EQ(transmitted_check<uint8_t>(data_matrix_polynomial, 1, {142, 164, 186}, 5),
              (std::vector<int>{114, 25, 5, 88, 102}));
    // ISO/IEC 18004: "01234567" as version 1-M.
    EXPECT_EQ(transmitted_check<uint8_t>(
                  qr_polynomial, 0,
                  {16, 32, 12, 86, 97, 128, 236, 17, 236, 17, 236, 17, 236, 17, 236, 17}, 10),
              (std::vector<int>{165, 36, 212, 193, 237, 54, 199, 135, 44, 85}));
    // The same data as 16-bit symbols gives the same check symbols.
    EXPECT_EQ(transmitted_check<uint16_t>(data_matrix_polynomial, 1, {142, 164, 186}, 5),
              (std::vector<int>{114, 25, 5, 88, 102}));
}

TEST(reed_solomon, all_zero_data_gives_zero_check_symbols) {
    struct zero_case {
        uint16_t polynomial;
        int16_t first_root;
        int16_t n;
    };
    for (const auto& c : {zero_case{data_matrix_polynomial, 1, 68}, zero_case{qr_polynomial, 0, 30},
                          zero_case{maxicode_polynomial, 1, 28}}) {
        const std::vector<uint8_t> zeros(40, 0);
        EXPECT_EQ(transmitted_check(c.polynomial, c.first_root, zeros, c.n),
                  std::vector<int>(static_cast<size_t>(c.n), 0))
            << c.polynomial;
    }
}

// Data followed by its check symbols, evaluated at each root of the
// generator (Horner, highest order first): 0 everywhere.
template <typename symbol>
void expect_zero_at_the_roots(uint16_t polynomial, int16_t first_root, int16_t n,
                              const std::vector<symbol>& data) {
    const auto check = transmitted_check(polynomial, first_root, data, n);
    ASSERT_EQ(check.size(), static_cast<size_t>(n));
    std::vector<uint32_t> codeword(data.begin(), data.end());
    codeword.insert(codeword.end(), check.begin(), check.end());
    const auto& field = shared_field;
    const auto times_alpha_power = [&](uint32_t value, uint32_t power) -> uint32_t {
        if (value == 0) return 0;
        return static_cast<uint32_t>(
            field.antilog[(static_cast<uint32_t>(field.log[value]) + power) % field.modulus]);
    };
    for (int16_t i = 0; i < n; ++i) {
        const auto root = static_cast<uint32_t>(first_root + i) % field.modulus;
        uint32_t value = 0;
        for (const uint32_t c : codeword)
            value = times_alpha_power(value, root) ^ c;
        EXPECT_EQ(value, 0u) << polynomial << " n " << n << " root " << root;
    }
}

TEST(reed_solomon, codeword_is_a_multiple_of_the_generator) {
    const std::vector<uint8_t> bytes = {1, 2, 3, 200, 255, 0, 17, 63, 99};
    for (const int16_t n : {1, 7, 28, 68})
        expect_zero_at_the_roots(data_matrix_polynomial, 1, n, bytes);
    expect_zero_at_the_roots(qr_polynomial, 0, 30, bytes);
    // 63 roots in GF(64): x^63 + 1, a generator of zero coefficients.
    const std::vector<uint8_t> sixty_fourths = {1, 62, 33, 0, 7};
    expect_zero_at_the_roots(maxicode_polynomial, 1, 63, sixty_fourths);
    EXPECT_EQ(shared_field.generator[1], -1);
    // GF(2^12) with 12-bit symbols: sums of logarithms past the table's end.
    const std::vector<uint16_t> words = {4095, 1, 2048, 0, 3333, 77};
    expect_zero_at_the_roots(uint16_t{0x1053}, 0, 20, words);
}

TEST(reed_solomon, symbols_are_taken_modulo_the_field_size) {
    // GF(64): 64 + 5 counts as 5, 16-bit values too.
    EXPECT_EQ(transmitted_check<uint8_t>(maxicode_polynomial, 1, {69, 255}, 10),
              transmitted_check<uint8_t>(maxicode_polynomial, 1, {5, 63}, 10));
    EXPECT_EQ(transmitted_check<uint16_t>(maxicode_polynomial, 1, {0xFFC5, 63}, 10),
              transmitted_check<uint8_t>(maxicode_polynomial, 1, {5, 63}, 10));
}

TEST(reed_solomon, degree_mismatch_and_limits) {
    ASSERT_EQ(rs_prepare(shared_field, data_matrix_polynomial, 1, 5), error_none);
    const std::vector<uint8_t> data = {1, 2, 3};
    EXPECT_TRUE(rs_encode(shared_field, 6, std::span{data}).empty());
    EXPECT_EQ(rs_encode(shared_field, 5, std::span{data}).size(), 5u);
    EXPECT_EQ(rs_prepare(shared_field, data_matrix_polynomial, 1, -1), error_reed_solomon);
    EXPECT_EQ(rs_prepare(shared_field, data_matrix_polynomial, 1, 1001), error_reed_solomon);
    ASSERT_EQ(rs_prepare(shared_field, data_matrix_polynomial, 1, 1000), error_none);
    EXPECT_EQ(rs_encode(shared_field, 1000, std::span{data}).size(), 1000u);
    ASSERT_EQ(rs_prepare(shared_field, data_matrix_polynomial, 1, 0), error_none);
    EXPECT_TRUE(rs_encode(shared_field, 0, std::span{data}).empty());
    // Called directly, the degree is clamped to the buffer.
    rs_make_generator(shared_field, 1, 2000);
    EXPECT_EQ(shared_field.generator_degree, 1000);
}

TEST(reed_solomon, cache_rule) {
    binary_field& field = shared_field;
    ASSERT_EQ(rs_prepare(field, data_matrix_polynomial, 1, 5), error_none);
    // Marks that survive only when nothing is rebuilt.
    constexpr int16_t mark = 0x7777;
    field.antilog[300] = mark;
    field.generator[900] = mark;
    ASSERT_EQ(rs_prepare(field, data_matrix_polynomial, 1, 5), error_none);
    EXPECT_EQ(field.antilog[300], mark);
    EXPECT_EQ(field.generator[900], mark);

    // Another degree or first root: the generator only.
    field.generator[6] = mark;
    ASSERT_EQ(rs_prepare(field, data_matrix_polynomial, 1, 7), error_none);
    EXPECT_EQ(field.antilog[300], mark);
    EXPECT_NE(field.generator[6], mark);
    ASSERT_EQ(rs_prepare(field, data_matrix_polynomial, 0, 7), error_none);
    EXPECT_EQ(field.generator_first_root, 0);
    EXPECT_EQ(field.antilog[300], mark);

    // A Data Matrix symbol after a MaxiCode job that loaded polynomial 67
    // (and stopped before encoding) still gets the right check symbols.
    ASSERT_EQ(rs_prepare(field, maxicode_polynomial, 1, 5), error_none);
    EXPECT_EQ(transmitted_check<uint8_t>(data_matrix_polynomial, 1, {142, 164, 186}, 5),
              (std::vector<int>{114, 25, 5, 88, 102}));
    // Same degree and first root, other field: the generator is rebuilt with it.
    ASSERT_EQ(rs_prepare(field, maxicode_polynomial, 1, 5), error_none);
    EXPECT_EQ(field.modulus, 63u);
    EXPECT_EQ(transmitted_check<uint8_t>(data_matrix_polynomial, 1, {142, 164, 186}, 5),
              (std::vector<int>{114, 25, 5, 88, 102}));
}

// Rows of products give the same check symbols as one product per term.
TEST(reed_solomon, division_by_rows_of_products) {
    static std::array<uint8_t, 256 * 68> products;
    struct division_case {
        uint16_t polynomial;
        int16_t first_root;
        int16_t n;
        size_t length; // from 64 on, with the rows of products
    };
    for (const auto& c :
         {division_case{data_matrix_polynomial, 1, 5, 3},
          division_case{data_matrix_polynomial, 1, 68, 175},
          division_case{data_matrix_polynomial, 1, 62, 156},
          division_case{data_matrix_polynomial, 1, 18, 63},
          division_case{data_matrix_polynomial, 1, 18, 64},
          division_case{qr_polynomial, 0, 30, 123}, division_case{qr_polynomial, 0, 7, 19}}) {
        std::vector<uint8_t> data(c.length);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>((i * 151 + c.length) % 256 * (i % 5 != 0));
        const auto expected = transmitted_check(c.polynomial, c.first_root, data, c.n);
        std::vector<uint8_t> message = data;
        message.resize(data.size() + static_cast<size_t>(c.n), 0);
        bool built = false;
        ASSERT_EQ(
            rs_divide_bytes(shared_field, static_cast<uint32_t>(c.n), message, products, built),
            error_none);
        EXPECT_EQ(built, c.length >= 64);
        EXPECT_EQ(
            std::vector<int>(message.begin() + static_cast<ptrdiff_t>(data.size()), message.end()),
            expected)
            << c.polynomial << " n " << c.n;

        // A short block after a long one uses the rows already built.
        std::vector<uint8_t> short_block = {142, 164, 186};
        const auto short_expected = transmitted_check(c.polynomial, c.first_root, short_block, c.n);
        short_block.resize(3 + static_cast<size_t>(c.n), 0);
        ASSERT_EQ(
            rs_divide_bytes(shared_field, static_cast<uint32_t>(c.n), short_block, products, built),
            error_none);
        EXPECT_EQ(std::vector<int>(short_block.begin() + 3, short_block.end()), short_expected);
    }
}

TEST(reed_solomon, division_by_rows_refuses_what_it_cannot_do) {
    static std::array<uint8_t, 256 * 10> products;
    std::vector<uint8_t> message(80, 7);
    const auto untouched = message;
    bool built = false;
    ASSERT_EQ(rs_prepare(shared_field, data_matrix_polynomial, 1, 10), error_none);
    EXPECT_EQ(rs_divide_bytes(shared_field, 9, message, products, built), error_reed_solomon);
    EXPECT_EQ(rs_divide_bytes(shared_field, 10, std::span{message}.first(9), products, built),
              error_reed_solomon);
    EXPECT_EQ(rs_divide_bytes(shared_field, 10, message, std::span{products}.first(2559), built),
              error_reed_solomon);
    ASSERT_EQ(rs_prepare(shared_field, maxicode_polynomial, 1, 10), error_none);
    EXPECT_EQ(rs_divide_bytes(shared_field, 10, message, products, built), error_reed_solomon);
    EXPECT_EQ(message, untouched);
    EXPECT_FALSE(built);
}

} // namespace
