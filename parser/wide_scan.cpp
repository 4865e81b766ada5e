#include "parser/wide_scan.h"

#include "parser/parser_texts.h"
#include "parser/plain_escape.h"
#include "parser/plain_stretch.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <span>
#include <type_traits>
#if defined(BCFILT_WIDE_STEPS)
#include <emmintrin.h>
#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif
#endif

namespace bcfilt {

wide_scan_choice wide_scan;

namespace {

using plain_stretch::stretch_end;

#if defined(BCFILT_WIDE_STEPS)
// On x86_64 thirty-two bytes are looked at at once.

// Each of `bytes` repeated `width` times, a row each, as the vector
// compares load them.
template <size_t width, size_t count>
constexpr auto repeated_rows(const std::array<uint8_t, count>& bytes) {
    std::array<std::array<uint8_t, width>, count> rows{};
    for (size_t r = 0; r < count; ++r)
        rows[r].fill(bytes[r]);
    return rows;
}

// Where the rows begin, hidden from the compiler: they are then loaded from
// memory where a loop is set up, not built again from immediates inside it
// (which the compiler does when it sees their bytes).
template <size_t width, size_t count>
const uint8_t* opaque_rows(const std::array<std::array<uint8_t, width>, count>& rows) {
    const uint8_t* first = rows[0].data();
    __asm__("" : "+r"(first));
    return first;
}

// What the sixteen-byte step over an escape sequence compares with, in
// unsigned order as signed (each byte flipped).
constexpr std::array<uint8_t, 4> escape_step_bytes = {0x80, '!' ^ 0x80, ('@' - 1) ^ 0x80,
                                                      ('^' + 1) ^ 0x80};
alignas(16) constexpr auto escape_step_rows = repeated_rows<16>(escape_step_bytes);

// Sixteen bytes of an escape sequence at once while they are whole in it:
// the first that is a control byte, a space or a final (see
// plain_escape_length). The bounds are loaded once for a stretch.
struct sse2_escape_step {
    __m128i flip, generic_first, before_finals, after_finals;
    sse2_escape_step() {
        const uint8_t* rows = opaque_rows(escape_step_rows);
        const auto row = [rows](uint32_t index) {
            return _mm_load_si128(reinterpret_cast<const __m128i*>(rows + index * 16));
        };
        flip = row(0);
        generic_first = row(1);
        before_finals = row(2);
        after_finals = row(3);
    }
    [[gnu::always_inline]] bool operator()(const uint8_t* bytes, size_t& i, size_t end) const {
        for (; end - i >= 16; i += 16) {
            const __m128i v =
                _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)), flip);
            const __m128i below_generic = _mm_cmpgt_epi8(generic_first, v);
            const __m128i final =
                _mm_and_si128(_mm_cmpgt_epi8(v, before_finals), _mm_cmpgt_epi8(after_finals, v));
            const auto mask =
                static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(below_generic, final)));
            if (mask != 0) {
                i += static_cast<size_t>(std::countr_zero(mask));
                return true;
            }
        }
        return false;
    }
};

// 0xFF in each lane of the sixteen bytes at `bytes` that is special. With
// `percent_pairs`, a '%' is special only when another follows it (bytes[16]
// is read).
template <bool utf8, bool percent_pairs> __m128i special_lanes(const uint8_t* bytes) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    __m128i percent = _mm_cmpeq_epi8(v, _mm_set1_epi8('%'));
    if constexpr (percent_pairs) {
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 1));
        percent = _mm_and_si128(percent, _mm_cmpeq_epi8(next, _mm_set1_epi8('%')));
    }
    const __m128i lanes = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(27)),
                     _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(-2)), _mm_set1_epi8(14))),
        _mm_or_si128(percent, _mm_cmpeq_epi8(v, _mm_set1_epi8(introducer_first))));
    if constexpr (utf8) return _mm_or_si128(lanes, v); // the high bit of each byte from 0x80
    return lanes;
}

// The first special byte from `end` on while thirty-three bytes remain, or
// where fewer begin.
template <bool utf8, bool percent_pairs>
uint32_t wide_run_end(const uint8_t* input, uint32_t end, uint32_t length) {
    constexpr uint32_t step = 32;
    for (; length - end > step; end += step) {
        const __m128i low = special_lanes<utf8, percent_pairs>(input + end);
        const __m128i high = special_lanes<utf8, percent_pairs>(input + end + 16);
        if (_mm_movemask_epi8(_mm_or_si128(low, high)) == 0) continue;
        const auto mask = static_cast<uint32_t>(_mm_movemask_epi8(low)) |
                          static_cast<uint32_t>(_mm_movemask_epi8(high)) << 16;
        return end + static_cast<uint32_t>(std::countr_zero(mask));
    }
    return end;
}

#if defined(__x86_64__)
// The bytes the 32-byte scan compares with.
constexpr std::array<uint8_t, 5> wide_pattern_bytes = {'%', 27, 0xFE, 14, introducer_first};
alignas(32) constexpr auto wide_patterns = repeated_rows<32>(wide_pattern_bytes);

// The same in registers, loaded once per stretch.
struct wide_pattern_set {
    __m256i percent_bytes, escape_bytes, shift_mask, shift_bytes, introducer_bytes;
    __attribute__((target("avx2"))) wide_pattern_set() {
        const uint8_t* rows = opaque_rows(wide_patterns);
        // (The lambda gives addresses: it is no AVX2 code itself.)
        const auto row = [rows](uint32_t index) {
            return reinterpret_cast<const __m256i*>(rows + index * 32);
        };
        percent_bytes = _mm256_load_si256(row(0));
        escape_bytes = _mm256_load_si256(row(1));
        shift_mask = _mm256_load_si256(row(2));
        shift_bytes = _mm256_load_si256(row(3));
        introducer_bytes = _mm256_load_si256(row(4));
    }
};

// The same scan with 32-byte registers, where the processor has them
// (AVX2): one compare of each kind per step instead of two.
template <bool utf8, bool percent_pairs>
__attribute__((target("avx2"))) uint32_t avx2_run_end(const uint8_t* input, uint32_t end,
                                                      uint32_t length, const wide_pattern_set& p) {
    constexpr uint32_t step = 32;
    if (length <= step) return end;
    for (const uint32_t last = length - step; end < last; end += step) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(input + end));
        __m256i percent = _mm256_cmpeq_epi8(v, p.percent_bytes);
        if constexpr (percent_pairs) {
            const __m256i next =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(input + end + 1));
            percent = _mm256_and_si256(percent, _mm256_cmpeq_epi8(next, p.percent_bytes));
        }
        __m256i lanes = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(v, p.escape_bytes),
                            _mm256_cmpeq_epi8(_mm256_and_si256(v, p.shift_mask), p.shift_bytes)),
            _mm256_or_si256(percent, _mm256_cmpeq_epi8(v, p.introducer_bytes)));
        if constexpr (utf8) lanes = _mm256_or_si256(lanes, v);
        const auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(lanes));
        if (mask != 0) return end + static_cast<uint32_t>(std::countr_zero(mask));
    }
    return end;
}

// Whether the processor has AVX2 and the system keeps its registers.
bool has_avx2() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    constexpr unsigned osxsave = 1u << 27;
    constexpr unsigned avx = 1u << 28;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & (osxsave | avx)) != (osxsave | avx))
        return false;
    uint32_t saved = 0;
    uint32_t high = 0;
    __asm__("xgetbv" : "=a"(saved), "=d"(high) : "c"(0));
    constexpr uint32_t vector_state = 6; // the 16- and 32-byte registers
    if ((saved & vector_state) != vector_state) return false;
    constexpr unsigned avx2 = 1u << 5;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & avx2) != 0;
}
#endif

#endif

#if defined(BCFILT_WIDE_STEPS)
// The stretch for a kind of text (UTF-8 or not, '%' pairs or single) and
// scan, chosen once per stretch (plain_stretches). With `percent_pairs`, a
// '%' that another does not follow is no stop of the scan.
template <bool utf8, bool percent_pairs> struct sse2_blocks {
    uint32_t operator()(const uint8_t* input, uint32_t end, uint32_t length) const {
        return wide_run_end<utf8, percent_pairs>(input, end, length);
    }
};
template <bool utf8, bool percent_pairs>
uint32_t sse2_stretch_end(const uint8_t* input, uint32_t end, uint32_t length, bool escapes) {
    return stretch_end<sse2_escape_step>(input, end, length, utf8, percent_pairs, escapes,
                                         sse2_blocks<utf8, percent_pairs>{});
}

#if defined(__x86_64__)
template <bool utf8, bool percent_pairs> struct avx2_blocks {
    const wide_pattern_set& patterns;
    __attribute__((target("avx2"))) uint32_t operator()(const uint8_t* input, uint32_t end,
                                                        uint32_t length) const {
        return avx2_run_end<utf8, percent_pairs>(input, end, length, patterns);
    }
};
template <bool utf8, bool percent_pairs>
__attribute__((target("avx2"))) uint32_t avx2_stretch_end(const uint8_t* input, uint32_t end,
                                                          uint32_t length, bool escapes) {
    const wide_pattern_set patterns;
    return stretch_end<sse2_escape_step>(input, end, length, utf8, percent_pairs, escapes,
                                         avx2_blocks<utf8, percent_pairs>{patterns});
}
#endif

#endif

#if defined(BCFILT_WIDE_STEPS)
// One bit per byte of a block, the first byte in the lowest bit: the ';',
// the quotes and the bytes that stop the block reading.
struct command_block_masks {
    uint64_t semicolons = 0;
    uint64_t single_quotes = 0;
    uint64_t double_quotes = 0;
    uint64_t stops = 0;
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

#if defined(__x86_64__)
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

// A batch of blocks read with `read_block` (see read_command_blocks).
template <typename block_reader>
[[gnu::always_inline]] inline uint32_t
command_blocks(const uint8_t* input, uint32_t length, uint32_t blocks,
               command_block_reading& reading, std::array<uint32_t, command_ends_size>& ends,
               const block_reader& read_block) {
    constexpr uint32_t written_at_once = 4;
    // (A copy: the ends written might otherwise be the reading's fields.)
    command_block_reading r = reading;
    uint32_t count = 0;
    for (uint32_t read = 0; read < blocks && count <= command_ends_size - command_block_size;
         ++read) {
        if (length - r.block < command_block_size) {
            r.more = false;
            break;
        }
        const command_block_masks m = read_block(input + r.block);
        r.single_quotes |= m.single_quotes != 0;
        r.double_quotes |= m.double_quotes != 0;
        // Both kinds of quote (one may stand inside the other) and the bytes
        // that change the reading are for the command-by-command reading.
        if (m.stops != 0 || (r.single_quotes && r.double_quotes)) {
            r.more = false;
            break;
        }
        const uint64_t quoted = quoted_bytes(m.single_quotes | m.double_quotes) ^ r.open_quote;
        r.open_quote = static_cast<uint64_t>(static_cast<int64_t>(quoted) >> 63);
        uint64_t semicolons = m.semicolons & ~quoted;
        // Most blocks end a few commands: their places are written without a
        // test each (where none is left, a place that is not counted).
        const auto found = static_cast<uint32_t>(std::popcount(semicolons));
        constexpr uint64_t last_bit = uint64_t{1} << 63;
        const uint32_t block = r.block;
        const auto take_first = [&semicolons, block] {
            const auto at = static_cast<uint32_t>(__builtin_ctzll(semicolons | last_bit));
            semicolons &= semicolons - 1;
            return block + at;
        };
        ends[count] = take_first();
        ends[count + 1] = take_first();
        ends[count + 2] = take_first();
        ends[count + 3] = take_first();
        for (uint32_t i = written_at_once; i < found; ++i)
            ends[count + i] = take_first();
        count += found;
        r.block += command_block_size;
    }
    reading = r;
    return count;
}

uint32_t sse2_read_command_blocks(const uint8_t* input, uint32_t length, uint32_t blocks,
                                  command_stop_bytes stops, command_block_reading& reading,
                                  std::array<uint32_t, command_ends_size>& ends) {
    return command_blocks(input, length, blocks, reading, ends, sse2_command_blocks(stops));
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) uint32_t
avx2_read_command_blocks(const uint8_t* input, uint32_t length, uint32_t blocks,
                         command_stop_bytes stops, command_block_reading& reading,
                         std::array<uint32_t, command_ends_size>& ends) {
    return command_blocks(input, length, blocks, reading, ends, avx2_command_blocks(stops));
}
#endif
#endif

} // namespace

#if defined(BCFILT_WIDE_STEPS)
#if defined(__x86_64__)
#define BCFILT_AVX2_STRETCH avx2_stretch_end
#else
#define BCFILT_AVX2_STRETCH sse2_stretch_end
#endif
const std::array<plain_stretch_fn, 8> plain_stretches = {
    sse2_stretch_end<false, false>,    sse2_stretch_end<false, true>,
    sse2_stretch_end<true, false>,     sse2_stretch_end<true, true>,
    BCFILT_AVX2_STRETCH<false, false>, BCFILT_AVX2_STRETCH<false, true>,
    BCFILT_AVX2_STRETCH<true, false>,  BCFILT_AVX2_STRETCH<true, true>};
#undef BCFILT_AVX2_STRETCH
#endif

#if defined(BCFILT_WIDE_STEPS)
uint32_t command_stop(const uint8_t* input, uint32_t i, uint32_t length, command_stop_forms forms) {
    const __m128i first_upper = _mm_set1_epi8(static_cast<char>(forms.upper));
    const __m128i first_lower = _mm_set1_epi8(static_cast<char>(forms.lower));
    for (; length - i >= 16; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(input + i));
        const __m128i stops = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(';')),
                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))),
                         _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\'')),
                                                   _mm_cmpeq_epi8(v, first_upper)),
                                      _mm_cmpeq_epi8(v, first_lower))),
            _mm_cmpeq_epi8(v, _mm_set1_epi8(27)));
        const auto mask = static_cast<uint32_t>(_mm_movemask_epi8(stops));
        if (mask != 0) return i + static_cast<uint32_t>(std::countr_zero(mask));
    }
    return i;
}

uint32_t read_command_blocks(const uint8_t* input, uint32_t length, uint32_t blocks,
                             command_stop_bytes stops, command_block_reading& reading,
                             std::array<uint32_t, command_ends_size>& ends) {
#if defined(__x86_64__)
    if (wide_scan.avx2)
        return avx2_read_command_blocks(input, length, blocks, stops, reading, ends);
#endif
    return sse2_read_command_blocks(input, length, blocks, stops, reading, ends);
}
#endif

void wide_scan_startup() {
#if defined(BCFILT_WIDE_STEPS) && defined(__x86_64__)
    if (!wide_scan.processor_asked) {
        wide_scan.avx2 = has_avx2();
        wide_scan.processor_asked = true;
    }
#endif
}

} // namespace bcfilt
