#include "symbols/type_table.h"

#include <gtest/gtest.h>

using namespace bcfilt;

namespace {

TEST(type_table, identifiers_ascend_and_are_found_by_index) {
    for (uint32_t i = 0; i < type_count; ++i) {
        if (i > 0) {
            EXPECT_LT(type_table[i - 1].identifier, type_table[i].identifier);
        }
        EXPECT_EQ(lookup_type(static_cast<int32_t>(type_table[i].identifier)),
                  static_cast<int32_t>(i));
    }
    EXPECT_EQ(type_table[7].identifier, 13001u);
    EXPECT_EQ(type_table[8].identifier, 24600u);
}

TEST(type_table, lookup_refuses_what_is_not_a_type) {
    for (const int32_t identifier :
         {0, -24672, 8999, 9000, 9003, 24673 + 1000, 24862, 0xFFFF, 0x10000 + 24672, 0x7FFFFFFF})
        EXPECT_EQ(lookup_type(identifier), -1) << identifier;
}

TEST(type_table, sample_rows_hold_their_defaults) {
    const type_defaults& qr = type_table[lookup_type(24861)];
    EXPECT_EQ(lookup_type(24861), 62);
    EXPECT_EQ(qr.max_length, 7089u);
    EXPECT_EQ(type_table[lookup_type(24860)].max_length, 1167u);
    EXPECT_EQ(lookup_type(24860), 61);

    const type_defaults& code39 = type_table[lookup_type(24672)];
    EXPECT_EQ(code39.terminators, ends_without_space);
    EXPECT_EQ(code39.check, check_class::code39);
    EXPECT_EQ(code39.default_v, 29u);
    EXPECT_EQ(code39.default_widths, (std::array<uint8_t, 4>{6, 18, 18, 18}));

    const type_defaults& gs1 = type_table[lookup_type(24710)];
    EXPECT_EQ(gs1.default_p, 105u);
    EXPECT_EQ(gs1.min_length, 15u);
    EXPECT_EQ(gs1.max_length, 21u);

    const type_defaults& ean13 = type_table[lookup_type(24630)];
    EXPECT_EQ(ean13.host_type, 12u);
    EXPECT_EQ(ean13.default_v, 62u);
    EXPECT_EQ(type_table[lookup_type(24621)].host_type, 35u);
    EXPECT_EQ(type_table[lookup_type(24772)].host_type, 39u);
    EXPECT_EQ(type_table[lookup_type(24672)].host_type, no_host_type);
    EXPECT_EQ(type_table[lookup_type(24786)].check, check_class::postal_customer);
    EXPECT_EQ(type_table[lookup_type(24800)].max_length, 161u);
    EXPECT_EQ(type_table[lookup_type(9002)].default_widths,
              (std::array<uint8_t, 4>{22, 44, 66, 88}));
}

TEST(type_table, postal_and_matrix_types_have_no_linear_defaults) {
    for (uint32_t i = 52; i < type_count; ++i) {
        EXPECT_EQ(type_table[i].default_v, 0u) << i;
        EXPECT_EQ(type_table[i].default_p, 0u) << i;
        EXPECT_EQ(type_table[i].default_widths, (std::array<uint8_t, 4>{})) << i;
        EXPECT_EQ(type_table[i].dimension_class, i <= 57 ? 1u : 2u) << i;
    }
}

TEST(terminator_sets, hold_the_control_bytes_that_end_data) {
    EXPECT_EQ(terminator_sets[0].size(), 8u);
    EXPECT_EQ(terminator_sets[1].size(), 7u);
    EXPECT_EQ(terminator_sets[2].size(), 1u);
    EXPECT_EQ(terminator_sets[0][7], ' ');
    EXPECT_EQ(terminator_sets[2][0], 27);
    for (const uint8_t byte : {27, 13, 10, 12, 9, 14, 15})
        EXPECT_NE(std::find(terminator_sets[1].begin(), terminator_sets[1].end(), byte),
                  terminator_sets[1].end());
}

} // namespace
