// The mask chosen for many random symbols, against the scorer as it was
// before its early stop and table-driven counts: a copy kept here, scoring
// every mask in full, so that any change in the choice shows.
#include "matrix/qr_code.h"
#include "matrix/qr_matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <random>
#include <span>
#include <vector>

using namespace bcfilt;

namespace {

constexpr uint32_t word_bits = 32;
using packed_row = std::array<uint32_t, qr_row_words>;

uint32_t words_of(uint32_t side) {
    return (side + word_bits - 1) / word_bits;
}

uint32_t prefix_mask(uint32_t x, uint32_t count) {
    const uint32_t first = x * word_bits;
    if (count >= first + word_bits) return 0xFFFFFFFF;
    if (count <= first) return 0;
    return (1u << (count - first)) - 1;
}

uint32_t range_mask(uint32_t x, uint32_t from, uint32_t to) {
    return prefix_mask(x, to) & ~prefix_mask(x, from);
}

uint32_t ones(uint32_t v) {
    return uint32_t(std::popcount(v));
}

// Runs, finders and the dark count along the rows.
void reference_rows(const qr_packed_rows& rows, uint32_t side, qr_penalty_parts& parts,
                    uint32_t& dark) {
    const uint32_t words = words_of(side);
    packed_row six_starts, finder_starts;
    for (uint32_t x = 0; x < qr_row_words; ++x) {
        six_starts[x] = prefix_mask(x, side - 5);
        finder_starts[x] = prefix_mask(x, side - 6);
    }
    for (uint32_t r = 0; r < side; ++r) {
        const uint32_t* row = &rows[size_t(r) * qr_row_words];
        uint32_t run_carry = 0;
        for (uint32_t x = 0; x < words; ++x) {
            const uint32_t lo = row[x], hi = x + 1 < words ? row[x + 1] : 0;
            const uint32_t s1 = lo >> 1 | hi << 31, s2 = lo >> 2 | hi << 30,
                           s3 = lo >> 3 | hi << 29;
            const uint32_t s4 = lo >> 4 | hi << 28, s5 = lo >> 5 | hi << 27,
                           s6 = lo >> 6 | hi << 26;
            const uint32_t six =
                ~(lo ^ s1) & ~(s1 ^ s2) & ~(s2 ^ s3) & ~(s3 ^ s4) & ~(s4 ^ s5) & six_starts[x];
            const uint32_t starts = six & ~(six << 1 | run_carry);
            run_carry = six >> 31;
            parts.runs += ones(six) + 3 * ones(starts);
            parts.finders += 40 * ones(lo & ~s1 & s2 & s3 & s4 & ~s5 & s6 & finder_starts[x]);
            dark += ones(lo);
        }
    }
}

// Runs and finders down the columns.
void reference_columns(const qr_packed_rows& rows, uint32_t side, qr_penalty_parts& parts) {
    for (uint32_t x = 0; x < words_of(side); ++x) {
        const uint32_t valid = prefix_mask(x, side);
        auto at = [&](uint32_t r) { return rows[size_t(r) * qr_row_words + x]; };
        uint32_t previous_six = 0;
        for (uint32_t r = 0; r + 5 < side; ++r) {
            const uint32_t a0 = at(r), a1 = at(r + 1), a2 = at(r + 2), a3 = at(r + 3),
                           a4 = at(r + 4), a5 = at(r + 5);
            const uint32_t six =
                ~(a0 ^ a1) & ~(a1 ^ a2) & ~(a2 ^ a3) & ~(a3 ^ a4) & ~(a4 ^ a5) & valid;
            parts.runs += ones(six) + 3 * ones(six & ~previous_six);
            previous_six = six;
            if (r + 6 < side) parts.finders += 40 * ones(a0 & ~a1 & a2 & a3 & a4 & ~a5 & at(r + 6));
        }
    }
}

// Greedy single-colour rectangles by rows, both colours in one scan.
class reference_blocks {
  public:
    reference_blocks(std::span<const uint32_t, qr_packed_words> rows, uint32_t side,
                     std::span<uint32_t, qr_packed_words> covered)
        : rows_(rows), covered_(covered), side_(side), words_(words_of(side)) {
        for (uint32_t x = 0; x < qr_row_words; ++x)
            valid_[x] = prefix_mask(x, side);
    }

    uint32_t score() {
        uint32_t total = 0;
        for (uint32_t r = 0; r + 1 < side_; ++r)
            for (uint32_t dark = 0; dark <= 1; ++dark)
                total += score_row(r, dark != 0);
        return total;
    }

  private:
    // The rectangles whose top row is r. Each run of two or more columns in
    // which rows r and r + 1 are both free is one rectangle (the scan widens
    // it to the run's end and goes on past it), two rows high unless the rows
    // below hold the whole run: 3 (w - 1) per rectangle, i.e. 3 per pair of
    // neighbouring columns in runs, and the rare taller ones on top. One pass
    // over the words, carrying shifts and sums from word to word.
    uint32_t score_row(uint32_t r, bool dark) {
        const bool below = r + 2 < side_;
        packed_row first; // each run's first column, for the taller ones
        uint32_t pairs = 0, extra = 0;
        uint32_t pair_carry = 0, run_carry = 0, end_carry = 0, reach_carry = 0;
        uint32_t both = free_bits(r, 0, dark) & free_bits(r + 1, 0, dark);
        for (uint32_t x = 0; x < words_; ++x) {
            const uint32_t next =
                x + 1 < words_ ? free_bits(r, x + 1, dark) & free_bits(r + 1, x + 1, dark) : 0;
            const uint32_t pair = both & (both >> 1 | next << 31);
            both = next;
            first[x] = 0;
            if ((pair | pair_carry | end_carry | reach_carry) == 0) {
                run_carry = 0;
                continue;
            }
            const uint32_t runs = pair | pair << 1 | pair_carry;
            pair_carry = pair >> 31;
            first[x] = runs & ~(runs << 1 | run_carry);
            run_carry = runs >> 31;
            if (pair != 0) pairs += ones(pair);
            covered_[size_t(r) * qr_row_words + x] |= runs;
            covered_[size_t(r + 1) * qr_row_words + x] |= runs;
            if (!below) continue;
            // Adding a run's first bit carries through the run to the column
            // past it; through the modules of row r + 2 only if all are free.
            const uint32_t held = runs & free_bits(r + 2, x, dark);
            const uint32_t ends = add(runs, first[x], end_carry);
            const uint32_t reached = add(held, first[x], reach_carry);
            for (uint32_t taller = reached & ends & ~runs; taller != 0; taller &= taller - 1) {
                const uint32_t end = x * word_bits + uint32_t(std::countr_zero(taller));
                const uint32_t start = last_set_before(first, end);
                extra += 3 * (end - start - 1) * (grow_down(r + 2, start, end, dark) - 2);
            }
        }
        return 3 * pairs + extra;
    }
    // Covers columns [start, end) from row `from` (known free) down while the
    // rows stay free; answers the rectangle's height from `from` - 2.
    uint32_t grow_down(uint32_t from, uint32_t start, uint32_t end, bool dark) {
        uint32_t r = from;
        const uint32_t x = start / word_bits;
        if (x == (end - 1) / word_bits) { // within one word, the usual case
            const uint32_t span = range_mask(x, start, end);
            do
                covered_[size_t(r++) * qr_row_words + x] |= span;
            while (r < side_ && (free_bits(r, x, dark) & span) == span);
        } else {
            do
                cover(r++, start, end);
            while (r < side_ && all_free(r, start, end, dark));
        }
        return r - from + 2;
    }
    // a + b + carry; carry becomes the carry out.
    static uint32_t add(uint32_t a, uint32_t b, uint32_t& carry) {
        const uint32_t partial = a + b;
        const uint32_t sum = partial + carry;
        carry = uint32_t(partial < a) | uint32_t(sum < partial);
        return sum;
    }
    // The highest set bit below column `column` (there is one).
    static uint32_t last_set_before(const packed_row& bits, uint32_t column) {
        uint32_t x = column / word_bits;
        uint32_t v = bits[x] & prefix_mask(0, column % word_bits);
        while (v == 0)
            v = bits[--x];
        return x * word_bits + word_bits - 1 - uint32_t(std::countl_zero(v));
    }
    // Modules of the colour not yet in a rectangle.
    uint32_t free_bits(uint32_t r, uint32_t x, bool dark) const {
        const size_t i = size_t(r) * qr_row_words + x;
        return (dark ? rows_[i] : ~rows_[i] & valid_[x]) & ~covered_[i];
    }
    bool all_free(uint32_t r, uint32_t from, uint32_t to, bool dark) const {
        for (uint32_t x = from / word_bits; x <= (to - 1) / word_bits; ++x) {
            const uint32_t want = range_mask(x, from, to);
            if ((free_bits(r, x, dark) & want) != want) return false;
        }
        return true;
    }
    void cover(uint32_t r, uint32_t from, uint32_t to) {
        for (uint32_t x = from / word_bits; x <= (to - 1) / word_bits; ++x)
            covered_[size_t(r) * qr_row_words + x] |= range_mask(x, from, to);
    }
    std::span<const uint32_t, qr_packed_words> rows_;
    std::span<uint32_t, qr_packed_words> covered_;
    uint32_t side_;
    uint32_t words_;
    packed_row valid_{};
};

uint32_t reference_penalty(const qr_packed_rows& rows, uint32_t side) {
    qr_penalty_parts parts;
    uint32_t dark = 0;
    reference_rows(rows, side, parts, dark);
    reference_columns(rows, side, parts);
    static qr_packed_rows covered;
    covered.fill(0);
    parts.blocks = reference_blocks(rows, side, covered).score();
    const int32_t d = int32_t(dark * 100000 / (side * side)) - 50000;
    parts.balance = uint32_t(d < 0 ? -d : d) / 5000 * 10;
    return parts.total();
}

// Each mask's rows, module by module from its condition.
const std::vector<qr_packed_rows>& mask_patterns() {
    static const std::vector<qr_packed_rows> patterns = [] {
        std::vector<qr_packed_rows> all(qr_mask_count);
        for (uint32_t m = 0; m < qr_mask_count; ++m)
            for (uint32_t i = 0; i < qr_max_side; ++i)
                for (uint32_t j = 0; j < qr_max_side; ++j)
                    if (qr_mask_applies(m, i, j))
                        all[m][size_t(i) * qr_row_words + j / word_bits] |= 1u << (j % word_bits);
        return all;
    }();
    return patterns;
}

// The mask the reference picks for the unmasked symbol in `ws`.
uint32_t reference_mask(const qr_workspace& ws, uint32_t side) {
    static qr_packed_rows masked;
    std::array<uint32_t, qr_mask_count> penalties{};
    for (uint32_t m = 0; m < qr_mask_count; ++m) {
        const qr_packed_rows& pattern = mask_patterns()[m];
        for (size_t w = 0; w < size_t(side) * qr_row_words; ++w)
            masked[w] = ws.base[w] ^ (pattern[w] & ws.maskable[w]);
        penalties[m] = reference_penalty(masked, side);
    }
    uint32_t best = 0;
    for (uint32_t m = 1; m < qr_mask_count; ++m)
        if (penalties[m] <= penalties[best]) best = m;
    return best;
}

qr_workspace workspace;
binary_field field;

TEST(qr_mask_choice, random_symbols_keep_the_reference_mask) {
    constexpr int symbols = 10000;
    std::mt19937 random(40177);
    std::vector<uint8_t> data;
    uint32_t mismatches = 0, hash = 2166136261u;
    for (int n = 0; n < symbols; ++n) {
        const uint32_t version = 1 + random() % 40, level = random() % 4;
        const uint32_t length = random() % (qr_capacity(version, level, qr_mode_byte) + 1);
        data.resize(length);
        for (uint8_t& b : data)
            b = uint8_t(random());
        qr_options options;
        options.mode = qr_mode_byte;
        options.ec_level = int32_t(level);
        options.size_min = options.size_max = int32_t(version);
        qr_symbol symbol;
        ASSERT_EQ(encode_qr_symbol(data, options, workspace, field, symbol), error_none);
        ASSERT_EQ(symbol.version, version);
        const uint32_t want = reference_mask(workspace, symbol.side);
        if (symbol.mask != want && ++mismatches <= 10)
            ADD_FAILURE() << "symbol " << n << ": version " << version << " level " << level
                          << " length " << length << ": mask " << symbol.mask << ", want " << want;
        hash = (hash ^ symbol.mask) * 16777619u;
    }
    EXPECT_EQ(mismatches, 0u);
    // The masks as first recorded, so that the reference cannot drift either.
    EXPECT_EQ(hash, 1423175538u);
}

} // namespace
