#include "host/arena.h"
#include "host/tables.h"
#include "plugin/entry_points.h"
#include "plugin/startup.h"

#include <gtest/gtest.h>

using namespace bcfilt;

namespace {

TEST(upper_map, folds_only_ascii_lower_case) {
    for (int byte = 0; byte < 256; ++byte) {
        const int expected = byte >= 'a' && byte <= 'z' ? byte - 32 : byte;
        EXPECT_EQ(upper_map[byte], expected) << byte;
    }
}

TEST(pattern_expansion, one_bit_and_two_bit_forms) {
    constexpr auto one = expand_one_bit(std::array<uint8_t, 2>{0xA0, 0x01});
    EXPECT_EQ((std::array<uint8_t, 16>{2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}), one);
    constexpr auto two = expand_two_bit(std::array<uint8_t, 2>{0x1B, 0xE4});
    EXPECT_EQ((std::array<uint8_t, 8>{1, 2, 3, 4, 4, 3, 2, 1}), two);
}

TEST(tilde, becomes_escape) {
    uint8_t text[] = {'~', '(', 's', '~', 'T', '-'};
    tilde_to_escape(text);
    EXPECT_EQ(text[0], 27);
    EXPECT_EQ(text[3], 27);
    EXPECT_EQ(text[5], '-');
}

TEST(arena, starts_at_the_next_multiple_of_four) {
    alignas(8) uint8_t block[16];
    for (int offset = 0; offset < 8; ++offset) {
        uint8_t* base = align_arena_base(block + offset);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % 4, 0u);
        EXPECT_GE(base, block + offset);
        EXPECT_LT(base, block + offset + 4);
    }
}

} // namespace
