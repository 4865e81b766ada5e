// Host-language commands that go to the host as they stand, found sixty-four
// bytes at a time: one bit per byte for the ';', the quotes and the bytes
// that would change how a command is read (the data terminator's first
// character, the hex escape character, ESC, which may begin the universal
// exit). Where a run of blocks holds one
// kind of quote and none of those bytes, the ';' outside quotes are the
// commands' ends, found without reading the commands one by one; the rest
// is left to the command-by-command reading.
#pragma once

#if defined(__SSE2__) && !defined(BCFILT_PORTABLE_SCAN)
#include <emmintrin.h>
#if defined(__x86_64__) && !defined(BCFILT_PORTABLE_SCAN)
#include <immintrin.h>
#endif

#include <cstdint>

namespace bcfilt {

inline constexpr uint32_t command_block_size = 64;

// The first byte of a block in the lowest bit.
struct command_block_masks {
    uint64_t semicolons = 0;
    uint64_t single_quotes = 0;
    uint64_t double_quotes = 0;
    uint64_t stops = 0;
};

// The four bytes that stop the block reading (the same byte may stand
// more than once).
struct command_stop_bytes {
    uint8_t a, b, c, d;
};

// 1 from each opening quote up to (not including) its closing one, for a
// block that begins outside quotes: each bit is the parity of the quotes up
// to and including its byte.
constexpr uint64_t quoted_bytes(uint64_t quotes) {
    quotes ^= quotes << 1;
    quotes ^= quotes << 2;
    quotes ^= quotes << 4;
    quotes ^= quotes << 8;
    quotes ^= quotes << 16;
    return quotes ^ quotes << 32;
}
static_assert(quoted_bytes(0b0100'0100) == 0b0011'1100);
static_assert(quoted_bytes(0b1001) == 0b0111);

// Sixteen bytes at a time (every x86_64 processor).
class sse2_command_blocks {
  public:
    explicit sse2_command_blocks(command_stop_bytes stops)
        : semicolon_(_mm_set1_epi8(';')), single_quote_(_mm_set1_epi8('\'')),
          double_quote_(_mm_set1_epi8('"')), stop_a_(_mm_set1_epi8(static_cast<char>(stops.a))),
          stop_b_(_mm_set1_epi8(static_cast<char>(stops.b))),
          stop_c_(_mm_set1_epi8(static_cast<char>(stops.c))),
          stop_d_(_mm_set1_epi8(static_cast<char>(stops.d))) {}

    command_block_masks operator()(const uint8_t* bytes) const {
        command_block_masks m;
        for (uint32_t part = 0; part < command_block_size / 16; ++part) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
            const uint32_t shift = 16 * part;
            m.semicolons |= lanes(_mm_cmpeq_epi8(v, semicolon_)) << shift;
            m.single_quotes |= lanes(_mm_cmpeq_epi8(v, single_quote_)) << shift;
            m.double_quotes |= lanes(_mm_cmpeq_epi8(v, double_quote_)) << shift;
            m.stops |= lanes(_mm_or_si128(
                           _mm_or_si128(_mm_cmpeq_epi8(v, stop_a_), _mm_cmpeq_epi8(v, stop_b_)),
                           _mm_or_si128(_mm_cmpeq_epi8(v, stop_c_), _mm_cmpeq_epi8(v, stop_d_))))
                       << shift;
        }
        return m;
    }

  private:
    static uint64_t lanes(__m128i equal) { return static_cast<uint16_t>(_mm_movemask_epi8(equal)); }
    __m128i semicolon_, single_quote_, double_quote_, stop_a_, stop_b_, stop_c_, stop_d_;
};

#if defined(__x86_64__) && !defined(BCFILT_PORTABLE_SCAN)
// Thirty-two bytes at a time, where the processor has AVX2.
class avx2_command_blocks {
  public:
    __attribute__((target("avx2"))) explicit avx2_command_blocks(command_stop_bytes stops)
        : semicolon_(_mm256_set1_epi8(';')), single_quote_(_mm256_set1_epi8('\'')),
          double_quote_(_mm256_set1_epi8('"')),
          stop_a_(_mm256_set1_epi8(static_cast<char>(stops.a))),
          stop_b_(_mm256_set1_epi8(static_cast<char>(stops.b))),
          stop_c_(_mm256_set1_epi8(static_cast<char>(stops.c))),
          stop_d_(_mm256_set1_epi8(static_cast<char>(stops.d))) {}

    __attribute__((target("avx2"))) command_block_masks operator()(const uint8_t* bytes) const {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
        command_block_masks m;
        m.semicolons =
            both(_mm256_cmpeq_epi8(low, semicolon_), _mm256_cmpeq_epi8(high, semicolon_));
        m.single_quotes =
            both(_mm256_cmpeq_epi8(low, single_quote_), _mm256_cmpeq_epi8(high, single_quote_));
        m.double_quotes =
            both(_mm256_cmpeq_epi8(low, double_quote_), _mm256_cmpeq_epi8(high, double_quote_));
        m.stops = both(stop(low), stop(high));
        return m;
    }

  private:
    __attribute__((target("avx2"))) static uint64_t both(__m256i low_equal, __m256i high_equal) {
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(low_equal))) |
               static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high_equal))) << 32;
    }
    __attribute__((target("avx2"))) __m256i stop(__m256i v) const {
        return _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(v, stop_a_), _mm256_cmpeq_epi8(v, stop_b_)),
            _mm256_or_si256(_mm256_cmpeq_epi8(v, stop_c_), _mm256_cmpeq_epi8(v, stop_d_)));
    }
    __m256i semicolon_, single_quote_, double_quote_, stop_a_, stop_b_, stop_c_, stop_d_;
};
#endif

} // namespace bcfilt
#endif
