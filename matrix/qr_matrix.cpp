#include "matrix/qr_matrix.h"

#include "host/first_use.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace bcfilt {
namespace {

constexpr uint32_t word_bits = 32;
constexpr uint32_t all_ones = 0xFFFFFFFF;

// The mask patterns as packed rows. Every mask condition repeats after 12
// rows (i mod 2, 3, 4 and 6 decide it) and 6 columns, so 96 columns (three
// words) repeat along a row: word x of a row is word x mod 3.
constexpr uint32_t mask_row_period = 12, mask_column_period = 6, mask_words = 3;
using mask_row = std::array<uint32_t, qr_row_words>;
using mask_row_table =
    std::array<std::array<std::array<uint32_t, mask_words>, mask_row_period>, qr_mask_count>;

// One period of each mask, bit j of a row the column j; the conditions
// themselves stay out of the library's text.
constexpr auto mask_periods = [] {
    std::array<std::array<uint8_t, mask_row_period>, qr_mask_count> periods{};
    for (uint32_t m = 0; m < qr_mask_count; ++m)
        for (uint32_t i = 0; i < mask_row_period; ++i)
            for (uint32_t j = 0; j < mask_column_period; ++j)
                if (qr_mask_applies(m, i, j)) periods[m][i] |= uint8_t(1u << j);
    return periods;
}();

void fill_mask_rows(mask_row_table& table) {
    for (uint32_t m = 0; m < qr_mask_count; ++m)
        for (uint32_t i = 0; i < mask_row_period; ++i)
            for (uint32_t j = 0; j < mask_words * word_bits; ++j)
                if ((mask_periods[m][i] >> (j % mask_column_period)) & 1)
                    table[m][i][j / word_bits] |= 1u << (j % word_bits);
}

// 1.1 KB that the library's text does without.
built_on_first_use<mask_row_table, fill_mask_rows> built_mask_rows;

const mask_row_table& mask_rows() {
    return built_mask_rows.get();
}
static_assert(mask_words * word_bits % mask_column_period == 0);
static_assert([] {
    for (uint32_t m = 0; m < qr_mask_count; ++m)
        for (uint32_t i = 0; i < qr_max_side; ++i)
            for (uint32_t j = 0; j < mask_row_period; ++j)
                if (qr_mask_applies(m, i, j) != qr_mask_applies(m, i % mask_row_period, j))
                    return false;
    for (uint32_t m = 0; m < qr_mask_count; ++m)
        for (uint32_t i = 0; i < mask_row_period; ++i)
            for (uint32_t j = 0; j < qr_max_side; ++j)
                if (qr_mask_applies(m, i, j) != qr_mask_applies(m, i, j % mask_column_period))
                    return false;
    return true;
}());

// The set bits of each byte, in that byte: sums of a few of them count many
// words' bits with one fold at the end.
constexpr uint32_t byte_counts(uint32_t v) {
    v = v - ((v >> 1) & 0x55555555);
    v = (v & 0x33333333) + ((v >> 2) & 0x33333333);
    return (v + (v >> 4)) & 0x0F0F0F0F;
}

constexpr uint32_t sum_of_bytes(uint32_t v) {
    v = (v & 0x00FF00FF) + ((v >> 8) & 0x00FF00FF);
    return (v + (v >> 16)) & 0xFFFF;
}

constexpr uint32_t bit_count(uint32_t v) {
    return (byte_counts(v) * 0x01010101) >> 24;
}

static_assert(qr_row_words * 4 * 8 <= 255);

constexpr uint32_t words_of(uint32_t side) {
    return (side + word_bits - 1) / word_bits;
}

constexpr size_t word_index(uint32_t row, uint32_t col) {
    return size_t(row) * qr_row_words + col / word_bits;
}

// The bits of word x that lie among the first `count` columns.
constexpr uint32_t prefix_mask(uint32_t x, uint32_t count) {
    const uint32_t first = x * word_bits;
    if (count >= first + word_bits) return all_ones;
    if (count <= first) return 0;
    return (1u << (count - first)) - 1;
}

// The bits of word x within columns [from, to).
constexpr uint32_t range_mask(uint32_t x, uint32_t from, uint32_t to) {
    return prefix_mask(x, to) & ~prefix_mask(x, from);
}

void set_module(qr_packed_rows& rows, uint32_t row, uint32_t col, bool value) {
    const uint32_t bit = 1u << (col % word_bits);
    if (value)
        rows[word_index(row, col)] |= bit;
    else
        rows[word_index(row, col)] &= ~bit;
}

// Finders, separators, timing and alignment: their own colour under every
// mask. `length` modules of a row from `col` on (length <= 32), bit k of
// `colours` the colour of the k-th.
void put_function(qr_workspace& ws, uint32_t row, uint32_t col, uint32_t length, uint32_t colours) {
    for (uint32_t x = col / word_bits; x <= (col + length - 1) / word_bits; ++x) {
        const uint32_t span = range_mask(x, col, col + length);
        const uint32_t first = x * word_bits;
        const uint32_t value = first >= col ? colours >> (first - col) : colours << (col - first);
        const size_t i = size_t(row) * qr_row_words + x;
        ws.base[i] = (ws.base[i] & ~span) | (value & span);
        ws.maskable[i] &= ~span;
        ws.occupied[i] |= span;
    }
}

// Format and version areas and the dark module: no codeword bits, masked
// while the masks are scored, written last.
void put_reserved(qr_workspace& ws, uint32_t row, uint32_t col, bool dark) {
    set_module(ws.base, row, col, dark);
    set_module(ws.occupied, row, col, true);
}

void draw_finder(qr_workspace& ws, uint32_t top, uint32_t left) {
    constexpr uint8_t finder_rows[qr_finder_size] = {0x7F, 0x41, 0x5D, 0x5D, 0x5D, 0x41, 0x7F};
    for (uint32_t r = 0; r < qr_finder_size; ++r)
        put_function(ws, top + r, left, qr_finder_size, finder_rows[r]);
}

void draw_alignment(qr_workspace& ws, uint32_t row, uint32_t col) {
    constexpr uint32_t size = 5;
    constexpr uint8_t alignment_rows[size] = {0x1F, 0x11, 0x15, 0x11, 0x1F};
    for (uint32_t r = 0; r < size; ++r)
        put_function(ws, row - 2 + r, col - 2, size, alignment_rows[r]);
}

// Format bit k of the copy beside the top-left finder (bit 0 at row 0 of
// column 8, down the column, then along row 8 to the left edge).
// clang-format off
constexpr std::array<std::array<uint8_t, 2>, qr_format_bits> format_top_left = {{
    {0, 8}, {1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {7, 8}, {8, 8},
    {8, 7}, {8, 5}, {8, 4}, {8, 3}, {8, 2}, {8, 1}, {8, 0},
}};
// clang-format on
constexpr uint32_t format_bits_in_row = 8; // of the second copy: row 8 at the right

struct module_position {
    uint32_t row;
    uint32_t col;
};

// Format bit k of the second copy: bits 0-7 along row 8 from the right edge,
// bits 8-14 down column 8 to the bottom edge.
constexpr module_position format_second(uint32_t side, uint32_t k) {
    if (k < format_bits_in_row) return {8, side - 1 - k};
    return {side - qr_format_bits + k, 8};
}

// Version bit k: a 6 x 3 block above the bottom-left finder and its mirror
// left of the top-right finder (bit 0 at row 0 of column side - 11).
constexpr module_position version_top_right(uint32_t side, uint32_t k) {
    return {k / 3, side - 11 + k % 3};
}

constexpr module_position dark_module(uint32_t side) {
    return {side - 8, 8};
}

} // namespace

void qr_draw_function_patterns(qr_workspace& ws, uint32_t version) {
    const uint32_t side = qr_side(version);
    const uint32_t words = words_of(side);
    for (uint32_t r = 0; r < side; ++r)
        for (uint32_t x = 0; x < qr_row_words; ++x) {
            const size_t i = size_t(r) * qr_row_words + x;
            ws.base[i] = 0;
            ws.occupied[i] = 0;
            ws.maskable[i] = x < words ? prefix_mask(x, side) : 0;
        }

    const uint32_t far = side - qr_finder_size;
    draw_finder(ws, 0, 0);
    draw_finder(ws, 0, far);
    draw_finder(ws, far, 0);
    constexpr uint32_t separator = qr_finder_size + 1;
    put_function(ws, qr_finder_size, 0, separator, 0);
    put_function(ws, qr_finder_size, far - 1, separator, 0);
    put_function(ws, far - 1, 0, separator, 0);
    for (uint32_t k = 0; k < qr_finder_size; ++k) {
        put_function(ws, k, qr_finder_size, 1, 0);
        put_function(ws, k, far - 1, 1, 0);
        put_function(ws, far + k, qr_finder_size, 1, 0);
    }
    // Timing: dark on even columns along row 6, even rows down column 6.
    constexpr uint32_t timing_line = 6;
    constexpr uint32_t even_dark = 0x55555555;
    for (uint32_t from = separator; from < far - 1; from += word_bits) {
        const uint32_t length = std::min(word_bits, far - 1 - from);
        put_function(ws, timing_line, from, length, even_dark >> (from % 2));
    }
    for (uint32_t k = separator; k < far - 1; ++k)
        put_function(ws, k, timing_line, 1, k % 2 == 0 ? 1 : 0);
    std::array<uint8_t, qr_max_alignment> alignment{};
    const uint32_t n = qr_alignment_positions(version, alignment);
    for (uint32_t a = 0; a < n; ++a)
        for (uint32_t b = 0; b < n; ++b) {
            const bool on_finder =
                (a == 0 && b == 0) || (a == 0 && b == n - 1) || (a == n - 1 && b == 0);
            if (!on_finder) draw_alignment(ws, alignment[a], alignment[b]);
        }

    for (uint32_t k = 0; k < qr_format_bits; ++k) {
        put_reserved(ws, format_top_left[k][0], format_top_left[k][1], false);
        const module_position p = format_second(side, k);
        put_reserved(ws, p.row, p.col, false);
    }
    put_reserved(ws, dark_module(side).row, dark_module(side).col, true);
    if (version >= qr_first_version_info) {
        const uint32_t word = qr_version_word(version);
        for (uint32_t k = 0; k < qr_version_bits; ++k) {
            const bool bit = (word >> k) & 1;
            const module_position p = version_top_right(side, k);
            put_reserved(ws, p.row, p.col, bit);
            put_reserved(ws, p.col, p.row, bit);
        }
    }
}

void qr_place_codewords(qr_workspace& ws, uint32_t version, std::span<const uint8_t> codewords) {
    const uint32_t side = qr_side(version);
    constexpr uint32_t timing_column = 6;
    // The codeword bits in order, then 0 for the remainder modules.
    size_t next_byte = 0;
    uint32_t current = 0, left = 0;
    auto next_bit = [&] {
        if (left == 0) {
            current = next_byte < codewords.size() ? codewords[next_byte++] : 0;
            left = 8;
        }
        return (current >> --left) & 1;
    };
    auto place = [&](uint32_t row, uint32_t col) {
        const size_t w = word_index(row, col);
        const uint32_t shift = col % word_bits;
        if (((ws.occupied[w] >> shift) & 1) == 0) ws.base[w] |= next_bit() << shift;
    };
    bool upward = true;
    for (uint32_t right = side - 1; right >= 1; right -= 2) {
        if (right == timing_column) right = timing_column - 1;
        for (uint32_t step = 0; step < side; ++step) {
            const uint32_t row = upward ? side - 1 - step : step;
            place(row, right);
            place(row, right - 1);
        }
        upward = !upward;
        if (right == 1) break;
    }
}

void qr_apply_mask(qr_workspace& ws, uint32_t side, uint32_t mask) {
    const uint32_t words = words_of(side);
    const mask_row_table& rows = mask_rows();
    for (uint32_t r = 0; r < side; ++r) {
        const auto& pattern = rows[mask][r % mask_row_period];
        for (uint32_t x = 0; x < words; ++x) {
            const size_t i = size_t(r) * qr_row_words + x;
            ws.masked[i] = ws.base[i] ^ (pattern[x % mask_words] & ws.maskable[i]);
        }
    }
}

namespace {

// The modules 1 to 6 columns to the right of each module of word x.
struct row_shifts {
    uint32_t s0, s1, s2, s3, s4, s5, s6; // s0 the word itself
};
row_shifts shifts_of(uint32_t lo, uint32_t hi) {
    return {lo,
            lo >> 1 | hi << 31,
            lo >> 2 | hi << 30,
            lo >> 3 | hi << 29,
            lo >> 4 | hi << 28,
            lo >> 5 | hi << 27,
            lo >> 6 | hi << 26};
}

// Where `length` modules of a row fit: columns up to side - length.
mask_row starts_of(uint32_t side, uint32_t length) {
    mask_row starts;
    for (uint32_t x = 0; x < qr_row_words; ++x)
        starts[x] = prefix_mask(x, side + 1 - length);
    return starts;
}

// Penalty part 1 along the rows, part 3 along the rows and down the columns,
// and the dark count. A run of k scores k - 2: one per six-window, 3 more
// per run. Counts are summed in bytes, without branches: at most 8 + 3 x 8
// a byte per word or row step.
void score_rows_and_finders(std::span<const uint32_t, qr_packed_words> rows, uint32_t side,
                            qr_penalty_parts& parts, uint32_t& dark) {
    constexpr uint32_t finder_score = 40;
    const uint32_t words = words_of(side);
    const mask_row six_starts = starts_of(side, 6), finder_starts = starts_of(side, 7);
    uint32_t finders = 0;
    for (uint32_t r = 0; r < side; ++r) {
        const auto row = rows.subspan(size_t(r) * qr_row_words, qr_row_words);
        uint32_t run_carry = 0; // a six-window at the last column of the word before
        uint32_t run_bytes = 0, dark_bytes = 0;
        for (uint32_t x = 0; x < words; ++x) {
            const row_shifts s = shifts_of(row[x], x + 1 < words ? row[x + 1] : 0);
            // Six equal modules from this column on.
            const uint32_t six = ~(s.s0 ^ s.s1) & ~(s.s1 ^ s.s2) & ~(s.s2 ^ s.s3) & ~(s.s3 ^ s.s4) &
                                 ~(s.s4 ^ s.s5) & six_starts[x];
            const uint32_t starts = six & ~(six << 1 | run_carry);
            run_carry = six >> 31;
            run_bytes += byte_counts(six) + 3 * byte_counts(starts);
            const uint32_t finder =
                s.s0 & ~s.s1 & s.s2 & s.s3 & s.s4 & ~s.s5 & s.s6 & finder_starts[x];
            if (finder != 0) finders += bit_count(finder);
            dark_bytes += byte_counts(s.s0);
        }
        parts.runs += sum_of_bytes(run_bytes);
        dark += sum_of_bytes(dark_bytes);
    }
    for (uint32_t x = 0; x < words; ++x) {
        // Down the column word: its words in the last seven rows.
        const auto word = rows.subspan(x);
        uint32_t a0 = word[0], a1 = word[qr_row_words], a2 = word[2 * qr_row_words],
                 a3 = word[3 * qr_row_words], a4 = word[4 * qr_row_words],
                 a5 = word[5 * qr_row_words];
        for (uint32_t r = 6; r < side; ++r) {
            const uint32_t a6 = word[size_t(r) * qr_row_words];
            const uint32_t finder = a0 & ~a1 & a2 & a3 & a4 & ~a5 & a6;
            if (finder != 0) finders += bit_count(finder);
            a0 = a1, a1 = a2, a2 = a3, a3 = a4, a4 = a5, a5 = a6;
        }
    }
    parts.finders += finder_score * finders;
}

// Penalty part 1 down the columns, until the parts pass `limit`.
void score_column_runs(std::span<const uint32_t, qr_packed_words> rows, uint32_t side,
                       qr_penalty_parts& parts, uint32_t limit) {
    const uint32_t words = words_of(side);
    static_assert(qr_max_side * 64 <= 0xFFFF);
    for (uint32_t x = 0; x < words && parts.total() <= limit; ++x) {
        const uint32_t valid = prefix_mask(x, side);
        uint32_t previous_six = 0;
        uint32_t run_halves = 0; // summed in two halves, at most 64 each per row
        const auto word = rows.subspan(x);
        uint32_t a0 = word[0], a1 = word[qr_row_words], a2 = word[2 * qr_row_words],
                 a3 = word[3 * qr_row_words], a4 = word[4 * qr_row_words];
        for (uint32_t r = 5; r < side; ++r) {
            const uint32_t a5 = word[size_t(r) * qr_row_words];
            const uint32_t six =
                ~(a0 ^ a1) & ~(a1 ^ a2) & ~(a2 ^ a3) & ~(a3 ^ a4) & ~(a4 ^ a5) & valid;
            const uint32_t bytes = byte_counts(six) + 3 * byte_counts(six & ~previous_six);
            run_halves += (bytes & 0x00FF00FF) + ((bytes >> 8) & 0x00FF00FF);
            previous_six = six;
            a0 = a1, a1 = a2, a2 = a3, a3 = a4, a4 = a5;
        }
        parts.runs += (run_halves & 0xFFFF) + (run_halves >> 16);
    }
}

// Penalty part 2: greedy single-colour rectangles, scanned by rows. The
// rectangles of one colour never touch the modules of the other, so both
// colours share the row scan and the record of covered modules.
class block_scorer {
  public:
    block_scorer(std::span<const uint32_t, qr_packed_words> rows, uint32_t side,
                 std::span<uint32_t, qr_packed_words> covered)
        : rows_(rows), covered_(covered), side_(side), words_(words_of(side)) {
        for (uint32_t x = 0; x < qr_row_words; ++x)
            valid_[x] = prefix_mask(x, side);
    }

    // The score, or once it passes `limit`, the score so far.
    uint32_t score(uint32_t limit) {
        uint32_t total = 0;
        for (uint32_t r = 0; r + 1 < side_ && total <= limit; ++r)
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
        mask_row first; // each run's first column, for the taller ones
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
            if (pair != 0) pairs += bit_count(pair);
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
    static uint32_t last_set_before(const mask_row& bits, uint32_t column) {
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
    mask_row valid_{};
};

uint32_t balance_score(uint32_t dark, uint32_t side) {
    constexpr uint32_t scale = 100000, half = 50000, step = 5000, step_score = 10;
    const int32_t d = int32_t(dark * scale / (side * side)) - int32_t(half);
    return uint32_t(d < 0 ? -d : d) / step * step_score;
}

// Parts 3 and 4 and the rows' part 1: cheap, and most of the penalty, so
// the masks are ordered by them.
qr_penalty_parts score_first(std::span<const uint32_t, qr_packed_words> rows, uint32_t side) {
    qr_penalty_parts parts;
    uint32_t dark = 0;
    score_rows_and_finders(rows, side, parts, dark);
    parts.balance = balance_score(dark, side);
    return parts;
}

// The columns' part 1 and part 2 added, until the parts pass `limit`.
void score_rest(std::span<const uint32_t, qr_packed_words> rows, uint32_t side,
                std::span<uint32_t, qr_packed_words> covered, uint32_t limit,
                qr_penalty_parts& parts) {
    if (parts.total() <= limit) score_column_runs(rows, side, parts, limit);
    if (parts.total() > limit) return;
    std::fill_n(covered.begin(), size_t(side) * qr_row_words, 0u);
    block_scorer blocks(rows, side, covered);
    parts.blocks = blocks.score(limit - parts.total());
}

} // namespace

qr_penalty_parts qr_penalty(std::span<const uint32_t, qr_packed_words> rows, uint32_t side,
                            std::span<uint32_t, qr_packed_words> covered, uint32_t limit) {
    qr_penalty_parts parts = score_first(rows, side);
    score_rest(rows, side, covered, limit, parts);
    return parts;
}

uint32_t qr_choose_mask(qr_workspace& ws, uint32_t side) {
    // The rows, finders and balance of every mask first; then the masks in the
    // order of that score, each scored on only while it stays at or below
    // the best so far. A mask that passes the best cannot win, and one that ties with
    // the best is scored in full, so the pick is that of full scores.
    std::array<qr_penalty_parts, qr_mask_count> parts{};
    std::array<uint8_t, qr_mask_count> order{};
    for (uint32_t m = 0; m < qr_mask_count; ++m) {
        qr_apply_mask(ws, side, m);
        parts[m] = score_first(ws.masked, side);
        // Inserted in order (std::stable_sort would take memory).
        uint32_t k = m;
        for (; k > 0 && parts[order[k - 1]].total() > parts[m].total(); --k)
            order[k] = order[k - 1];
        order[k] = uint8_t(m);
    }
    uint32_t best = UINT32_MAX, applied = qr_mask_count - 1;
    for (const uint8_t m : order) {
        qr_penalty_parts& p = parts[m];
        if (p.total() <= best) {
            qr_apply_mask(ws, side, m);
            applied = m;
            score_rest(ws.masked, side, ws.covered, best, p);
            best = std::min(best, p.total());
        }
        ws.penalties[m] = p.total();
    }
    const uint32_t chosen = qr_pick_mask(ws.penalties);
    if (chosen != applied) qr_apply_mask(ws, side, chosen);
    return chosen;
}

uint32_t qr_pick_mask(std::span<const uint32_t, qr_mask_count> penalties) {
    uint32_t best = 0;
    for (uint32_t m = 1; m < qr_mask_count; ++m)
        if (penalties[m] <= penalties[best]) best = m;
    return best;
}

void qr_write_modules(qr_workspace& ws, uint32_t version, uint32_t level, uint32_t mask) {
    const uint32_t side = qr_side(version);
    // Four modules at a time from the packed rows.
    constexpr auto nibbles = [] {
        std::array<std::array<uint8_t, 4>, 16> table{};
        for (uint32_t v = 0; v < 16; ++v)
            for (uint32_t b = 0; b < 4; ++b)
                table[v][b] = uint8_t((v >> b) & 1);
        return table;
    }();
    for (uint32_t r = 0; r < side; ++r) {
        const auto out = std::span(ws.modules).subspan(size_t(r) * side, side);
        uint32_t c = 0;
        for (; c + 4 <= side; c += 4)
            std::memcpy(&out[c],
                        nibbles[(ws.masked[word_index(r, c)] >> (c % word_bits)) & 15].data(), 4);
        for (; c < side; ++c)
            out[c] = uint8_t((ws.masked[word_index(r, c)] >> (c % word_bits)) & 1);
    }
    auto put = [&](uint32_t row, uint32_t col, bool dark) {
        ws.modules[size_t(row) * side + col] = dark;
    };
    const uint32_t format = qr_format_word(level, mask);
    for (uint32_t k = 0; k < qr_format_bits; ++k) {
        const bool bit = (format >> k) & 1;
        put(format_top_left[k][0], format_top_left[k][1], bit);
        const module_position p = format_second(side, k);
        put(p.row, p.col, bit);
    }
    put(dark_module(side).row, dark_module(side).col, true);
    if (version >= qr_first_version_info) {
        const uint32_t word = qr_version_word(version);
        for (uint32_t k = 0; k < qr_version_bits; ++k) {
            const bool bit = (word >> k) & 1;
            const module_position p = version_top_right(side, k);
            put(p.row, p.col, bit);
            put(p.col, p.row, bit);
        }
    }
}

} // namespace bcfilt
