// The layout facts docs/integration.md gives a firmware team, checked on the
// build that runs this test: the sizes and offsets of the header's records
// and the widths of its types, on the 64-bit development host and on the
// 32-bit controllers (PowerPC big-endian, ARM little-endian).
#include <bcfilt/host_interface.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>

namespace {

struct layout {
    size_t pointer, unsigned_long, host_file, host_file_data, host_file_name, host_block,
        host_block_size, host_block_flags, host_block_next;
};

// As the guide's ABI sheet gives them.
constexpr layout lp64 = {8, 8, 40, 8, 16, 24, 8, 12, 16};
constexpr layout ilp32 = {4, 4, 32, 8, 12, 16, 4, 8, 12};

TEST(abi, the_records_are_laid_out_as_the_guide_says) {
    const layout& expected = sizeof(void*) == 8 ? lp64 : ilp32;
    EXPECT_EQ(sizeof(void*), expected.pointer);
    EXPECT_EQ(sizeof(unsigned long), expected.unsigned_long);
    EXPECT_EQ(sizeof(bcf_service), expected.pointer);
    EXPECT_EQ(sizeof(int), 4u);
    EXPECT_EQ(sizeof(host_file), expected.host_file);
    EXPECT_EQ(offsetof(host_file, tag), 0u);
    EXPECT_EQ(offsetof(host_file, handle), 4u);
    EXPECT_EQ(offsetof(host_file, data), expected.host_file_data);
    EXPECT_EQ(offsetof(host_file, name), expected.host_file_name);
    EXPECT_EQ(sizeof(host_block), expected.host_block);
    EXPECT_EQ(offsetof(host_block, base), 0u);
    EXPECT_EQ(offsetof(host_block, size), expected.host_block_size);
    EXPECT_EQ(offsetof(host_block, flags), expected.host_block_flags);
    EXPECT_EQ(offsetof(host_block, next), expected.host_block_next);
}

TEST(abi, the_byte_order_is_the_targets) {
#if defined(__powerpc__)
    EXPECT_EQ(std::endian::native, std::endian::big);
#else
    EXPECT_EQ(std::endian::native, std::endian::little);
#endif
}

} // namespace
