#include "matrix/qr_mixed.h"

#include <array>

namespace bcfilt {
namespace {

// Where a path stands after a prefix of the data.
enum state : uint8_t {
    start,     // nothing written
    numeric_0, // in a numeric segment whose digits fill whole groups of three
    numeric_1, // ... with one digit of a group
    numeric_2, // ... with two
    alpha_0,   // in an alphanumeric segment of whole pairs
    alpha_1,   // ... with one character of a pair
    alpha_end, // after a character that ends its segment (qr_ends_alphanumeric)
    byte_run,
    kanji_run,
    state_count
};

constexpr std::array<uint8_t, state_count> mode_of = {0,
                                                      qr_mode_numeric,
                                                      qr_mode_numeric,
                                                      qr_mode_numeric,
                                                      qr_mode_alphanumeric,
                                                      qr_mode_alphanumeric,
                                                      qr_mode_alphanumeric,
                                                      qr_mode_byte,
                                                      qr_mode_kanji};

// The bits a character adds: the digits of a group 4, 3 and 3 (1, 2 and 3
// digits take 4, 7 and 10 bits), the characters of a pair 6 and 5.
constexpr uint32_t first_digit_bits = 4, next_digit_bits = 3;
constexpr uint32_t single_bits = 6, pair_end_bits = 5;
constexpr uint32_t byte_bits = 8;

constexpr uint32_t unreachable = 0xFFFFFFFF;
using costs = std::array<uint32_t, state_count>;

// Each byte's slot of the scratch keeps, for every state but the start, the
// state the shortest path into it came from, a nibble each.
constexpr uint32_t slot_bytes = 4;
static_assert(state_count - 1 == 2 * slot_bytes && state_count <= 16);

uint8_t came_from(std::span<const uint8_t> scratch, size_t slot, uint32_t s) {
    return uint8_t(scratch[slot * slot_bytes + (s - 1) / 2] >> ((s - 1) % 2 * 4) & 15);
}

bool is_digit(uint8_t byte) {
    return byte >= '0' && byte <= '9';
}

bool is_kanji_pair(uint8_t first, uint8_t second, qr_data_form form) {
    if (!form.kanji || (form.gs1 && (first == qr_fnc1_byte || second == qr_fnc1_byte)))
        return false;
    return qr_kanji_value(first, second) != qr_no_kanji;
}

// The best paths into every state after one more character.
struct step {
    costs cost;
    std::array<uint8_t, state_count> from{};
    uint32_t group = 0;

    explicit step(uint32_t g) : group(g) { cost.fill(unreachable); }

    void offer(state to, uint32_t before, uint8_t source, uint32_t bits) {
        if (before != unreachable && before + bits < cost[to]) {
            cost[to] = before + bits;
            from[to] = source;
        }
    }
    // A new segment of the state's mode after any state of another, or after
    // an ended one.
    void open(state to, const costs& before, uint32_t bits) {
        const uint32_t mode = mode_of[to];
        const uint32_t header = qr_mode_indicator_bits + qr_count_width[mode][group];
        for (uint8_t s = 0; s < state_count; ++s)
            if (mode_of[s] != mode || s == alpha_end) offer(to, before[s], s, header + bits);
    }
};

} // namespace

uint32_t qr_split_mixed(std::span<const uint8_t> data, uint32_t group, qr_data_form form,
                        std::span<uint8_t> scratch) {
    const size_t n = data.size();
    if (n > qr_max_data_length || scratch.size() < n * slot_bytes) return qr_split_overflow;
    if (n == 0) return 0;

    // The costs at the last three positions, by position % 3: a Kanji
    // character reaches back two bytes.
    std::array<costs, 3> rows{};
    rows[0].fill(unreachable);
    rows[0][start] = 0;
    for (size_t q = 1; q <= n; ++q) {
        const costs& before = rows[(q - 1) % 3];
        const uint8_t c = data[q - 1];
        step next(group);
        // Going on in a segment is tried first: of equal paths it is kept.
        if (is_digit(c)) {
            next.offer(numeric_1, before[numeric_0], numeric_0, first_digit_bits);
            next.open(numeric_1, before, first_digit_bits);
            next.offer(numeric_2, before[numeric_1], numeric_1, next_digit_bits);
            next.offer(numeric_0, before[numeric_2], numeric_2, next_digit_bits);
        }
        const uint32_t units = qr_alphanumeric_units(c, form.gs1);
        if (units != 0 && !qr_ends_alphanumeric(data, q - 1, form.gs1)) {
            next.offer(alpha_1, before[alpha_0], alpha_0, single_bits);
            next.open(alpha_1, before, single_bits);
            next.offer(alpha_0, before[alpha_1], alpha_1, pair_end_bits);
        } else if (units != 0) {
            // The last character of its segment: a GS1 '%' (written twice),
            // or FNC1 before one or before FNC1.
            constexpr uint32_t both = single_bits + pair_end_bits;
            const uint32_t after_even = units == 2 ? both : single_bits;
            next.offer(alpha_end, before[alpha_0], alpha_0, after_even);
            next.offer(alpha_end, before[alpha_1], alpha_1, units == 2 ? both : pair_end_bits);
            next.open(alpha_end, before, after_even);
        }
        next.offer(byte_run, before[byte_run], byte_run, byte_bits);
        next.open(byte_run, before, byte_bits);
        if (q >= 2 && is_kanji_pair(data[q - 2], c, form)) {
            const costs& two_before = rows[(q - 2) % 3];
            next.offer(kanji_run, two_before[kanji_run], kanji_run, qr_kanji_value_bits);
            next.open(kanji_run, two_before, qr_kanji_value_bits);
        }
        rows[q % 3] = next.cost;
        for (uint32_t s = 1; s < state_count; s += 2)
            scratch[(q - 1) * slot_bytes + s / 2] = uint8_t(next.from[s] | next.from[s + 1] << 4);
    }

    const costs& last = rows[n % 3];
    uint32_t s = numeric_0;
    for (uint32_t t = numeric_0; t < state_count; ++t)
        if (last[t] < last[s]) s = t;
    const uint32_t bits = last[s];

    // Back along the path: each slot, once read, takes its byte's mode (a
    // Kanji character's first byte too, whose slot the path skips).
    for (size_t q = n; q > 0;) {
        const uint8_t source = came_from(scratch, q - 1, s);
        scratch[(q - 1) * slot_bytes] = mode_of[s];
        if (s == kanji_run) {
            scratch[(q - 2) * slot_bytes] = qr_mode_kanji;
            q -= 2;
        } else {
            q -= 1;
        }
        s = source;
    }
    for (size_t i = 0; i < n; ++i)
        scratch[i] = scratch[i * slot_bytes];
    return bits;
}

void qr_write_mixed(qr_bit_writer& writer, std::span<const uint8_t> data, uint32_t group, bool gs1,
                    std::span<const uint8_t> modes) {
    for (size_t first = 0; first < data.size();) {
        const bool alphanumeric = modes[first] == qr_mode_alphanumeric;
        size_t end = first + 1;
        while (end < data.size() && modes[end] == modes[first] &&
               !(alphanumeric && qr_ends_alphanumeric(data, end - 1, gs1)))
            ++end;
        qr_write_segment(writer, data.subspan(first, end - first), modes[first], group, gs1);
        first = end;
    }
}

} // namespace bcfilt
