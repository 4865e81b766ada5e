// The verifier's Reed-Solomon decoder against the plug-in's encoder: every
// error pattern within half the check codewords is corrected and counted;
// one beyond is not taken for a codeword.
#include "matrix/reed_solomon.h"
#include "sim/grade/rs_decode.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using namespace bcfilt_sim::grade;

std::vector<uint8_t> encoded(const std::vector<uint8_t>& data, int check, const rs_code& code) {
    static bcfilt::binary_field field;
    EXPECT_EQ(bcfilt::rs_prepare(field, code.polynomial, int16_t(code.first_root), int16_t(check)),
              0);
    const auto symbols = bcfilt::rs_encode(field, uint32_t(check), data);
    std::vector<uint8_t> block = data;
    for (size_t i = symbols.size(); i-- > 0;) // the symbol carries them highest first
        block.push_back(uint8_t(symbols[i]));
    return block;
}

TEST(rs_decode, corrects_and_counts_errors_up_to_half_the_check_codewords) {
    std::mt19937 random(7);
    for (const rs_code& code : {data_matrix_code, qr_code_code}) {
        for (const int check : {5, 7, 10, 18, 28}) {
            std::vector<uint8_t> data(20);
            for (uint8_t& d : data)
                d = uint8_t(random());
            const std::vector<uint8_t> clean = encoded(data, check, code);
            for (int errors = 0; errors <= check / 2; ++errors) {
                std::vector<uint8_t> block = clean;
                std::vector<size_t> at(block.size());
                for (size_t i = 0; i < at.size(); ++i)
                    at[i] = i;
                std::shuffle(at.begin(), at.end(), random);
                for (int e = 0; e < errors; ++e)
                    block[at[size_t(e)]] ^= uint8_t(1 + random() % 255);
                const rs_outcome outcome = rs_correct(block, check, code);
                EXPECT_TRUE(outcome.corrected) << check << " " << errors;
                EXPECT_EQ(outcome.errors, errors);
                EXPECT_EQ(block, clean);
            }
        }
    }
}

TEST(rs_decode, a_block_beyond_its_capacity_is_not_corrected) {
    std::mt19937 random(11);
    const int check = 10;
    int refused = 0;
    for (int trial = 0; trial < 50; ++trial) {
        std::vector<uint8_t> data(30);
        for (uint8_t& d : data)
            d = uint8_t(random());
        std::vector<uint8_t> block = encoded(data, check, data_matrix_code);
        const std::vector<uint8_t> clean = block;
        for (int e = 0; e < check; ++e)
            block[size_t(e) * 3] ^= uint8_t(1 + random() % 255);
        const rs_outcome outcome = rs_correct(block, check, data_matrix_code);
        // Ten errors against five correctable: never back to the sent block.
        EXPECT_FALSE(outcome.corrected && block == clean);
        refused += !outcome.corrected;
    }
    EXPECT_GE(refused, 45);
}

} // namespace
