#include "matrix/prime_field.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

using namespace bcfilt;

namespace {

uint32_t power_mod(uint32_t base, uint32_t exponent) {
    uint32_t result = 1;
    for (uint32_t i = 0; i < exponent; ++i)
        result = result * base % pdf_field_modulus;
    return result;
}

// A polynomial, highest-order coefficient first, at x.
uint32_t evaluate(const std::vector<uint32_t>& coefficients, uint32_t x) {
    uint32_t value = 0;
    for (const uint32_t c : coefficients)
        value = (value * x + c) % pdf_field_modulus;
    return value;
}

std::vector<uint32_t> check_words(const std::vector<uint16_t>& data, uint32_t level) {
    std::array<uint32_t, pdf_max_check_words> check{};
    EXPECT_EQ(pdf_ec_compute(data, level, check), error_none);
    return {check.begin(), check.begin() + pdf_check_word_count(level)};
}

TEST(PrimeField, LevelZeroIsXMinus3TimesXMinus9) {
    const auto g = pdf_generator(0);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0], 27);
    EXPECT_EQ(g[1], 917);
}

TEST(PrimeField, StoredCoefficientsOfHigherLevels) {
    // The first coefficients of level 1 and 2, as ISO/IEC 15438 lists them.
    EXPECT_EQ(std::vector<uint16_t>(pdf_generator(1).begin(), pdf_generator(1).end()),
              (std::vector<uint16_t>{522, 568, 723, 809}));
    EXPECT_EQ(pdf_generator(2)[0], 237);
    EXPECT_EQ(pdf_generator(8)[0], 352);
    EXPECT_EQ(pdf_generator(8)[511], 263);
}

TEST(PrimeField, EveryLevelVanishesAtItsRoots) {
    for (uint32_t level = 0; level <= pdf_max_level; ++level) {
        const auto g = pdf_generator(level);
        const uint32_t k = pdf_check_word_count(level);
        ASSERT_EQ(g.size(), k);
        std::vector<uint32_t> poly = {1}; // the leading coefficient is not stored
        for (uint32_t j = k; j-- > 0;)
            poly.push_back(g[j]);
        for (uint32_t i = 1; i <= k; ++i)
            ASSERT_EQ(evaluate(poly, power_mod(3, i)), 0u) << "level " << level << " root " << i;
        EXPECT_NE(evaluate(poly, power_mod(3, k + 1)), 0u) << level;
    }
}

TEST(PrimeField, IsoExampleAtLevelOne) {
    // "PDF417": length descriptor 5 and four data codewords; the symbol carries 452 327 657 619.
    const auto c = check_words({5, 453, 178, 121, 239}, 1);
    EXPECT_EQ(c, (std::vector<uint32_t>{619, 657, 327, 452}));
}

TEST(PrimeField, AllZeroDataGivesZeroCheckWords) {
    const std::vector<uint16_t> zeros(40, 0);
    for (uint32_t level = 0; level <= pdf_max_level; ++level)
        for (const uint32_t word : check_words(zeros, level))
            ASSERT_EQ(word, 0) << level;
}

TEST(PrimeField, DataWithCheckWordsIsACodeword) {
    // Data followed by the check words (c[k-1] first) vanishes at 3^1 .. 3^k, as a decoder's
    // syndromes require; values above 928 count modulo 929.
    std::mt19937 random(417);
    for (uint32_t level = 0; level <= pdf_max_level; ++level) {
        std::vector<uint16_t> data(1 + random() % 300);
        for (auto& word : data)
            word = static_cast<uint16_t>(random() % 929);
        data.push_back(929 + 5);
        const auto c = check_words(data, level);
        std::vector<uint32_t> all;
        for (const uint16_t d : data)
            all.push_back(d % pdf_field_modulus);
        for (size_t j = c.size(); j-- > 0;)
            all.push_back(c[j]);
        for (uint32_t i = 1; i <= c.size(); ++i)
            ASSERT_EQ(evaluate(all, power_mod(3, i)), 0u) << "level " << level << " root " << i;
    }
}

TEST(PrimeField, RefusesLevelNineAndShortBuffers) {
    std::array<uint32_t, pdf_max_check_words> check{};
    const std::vector<uint16_t> data = {1, 2, 3};
    EXPECT_EQ(pdf_ec_compute(data, 9, check), error_reed_solomon);
    std::array<uint32_t, 3> small{7, 7, 7};
    EXPECT_EQ(pdf_ec_compute(data, 1, small), error_reed_solomon);
    EXPECT_EQ(small, (std::array<uint32_t, 3>{7, 7, 7}));
    std::array<uint32_t, 4> exact{};
    EXPECT_EQ(pdf_ec_compute(data, 1, exact), error_none);
}

TEST(PrimeField, NoDataGivesZeroCheckWords) {
    for (const uint32_t word : check_words({}, 3))
        EXPECT_EQ(word, 0);
}

} // namespace
