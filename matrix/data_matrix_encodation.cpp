#include "matrix/data_matrix_encodation.h"

namespace bcfilt {
namespace {

// States: ASCII, then each scheme's (C40, Text, X12, EDIFACT) first state
// at 1 + 3 x scheme; a state's number past its scheme's first is how many
// values of the current triple or group are written.
constexpr uint32_t ascii_state = 0;
constexpr uint32_t triple_schemes = 3;             // C40, Text, X12
constexpr uint32_t text = 1, x12 = 2, edifact = 3; // C40 is scheme 0
constexpr uint32_t first_state(uint32_t scheme) {
    return 1 + 3 * scheme;
}
constexpr uint32_t edifact_first = first_state(edifact);
// A cost counts codewords from bit 14 up; the low bits tell two ways of as
// many codewords apart, 4 for each latch and 1 for each ASCII codeword of
// data: a tie goes to the way with fewer latches and less ASCII (a C40
// triple padded at the end rather than two letters in ASCII before the
// latch).
constexpr uint32_t tie_bits = 14;
constexpr uint32_t codeword = 1u << tie_bits;
constexpr uint32_t ascii_codeword = codeword + 1;
constexpr uint32_t latch_cost = codeword + 4;
constexpr uint32_t codewords_of(uint32_t cost) {
    return cost >> tie_bits;
}
// The cost of a state never reached: above every reachable one (at most
// 4 values a byte, 3,116 bytes) and, growing by a few codewords a
// position, still below 2^31.
constexpr uint32_t unreached = 0x40000000;

// The ASCII state's steps (low four bits of a position's step); from 3 on,
// the state it unlatched from, plus 2.
constexpr uint8_t step_byte = 0, step_pair = 1, step_run = 2, unlatch_step_offset = 2;
constexpr uint8_t latch_bits = 4;

// After the way back: what encodes each data byte.
enum plan : uint8_t {
    plan_ascii,
    plan_pair, // two digits in one ASCII codeword
    plan_c40,
    plan_text,
    plan_x12,
    plan_edifact,
    plan_run,       // a byte of a Base256 run
    plan_run_start, // the first byte of one
};
constexpr plan plan_of_scheme(uint32_t scheme) {
    return static_cast<plan>(plan_c40 + scheme);
}

// Codeword values.
constexpr uint8_t latch_c40 = 230, latch_base256 = 231, fnc1 = 232, upper_shift = 235;
constexpr uint8_t latch_x12 = 238, latch_text = 239, latch_edifact = 240, unlatch = 254;
constexpr uint8_t digit_pair_base = 130;
constexpr uint8_t edifact_unlatch = 31;
constexpr uint8_t shift_2_fnc1 = 27, shift_2_upper_shift = 30;
constexpr uint32_t longest_short_run = 249; // with a length of one byte
constexpr uint32_t run_length_base = 250;   // a longer run's first length byte counts 250s
constexpr uint8_t run_to_the_end = 0;       // a run's length: to the symbol's end
// An end that is a Base256 run to the symbol's end, beside the 14 states.
constexpr uint8_t run_end_state = data_matrix_search_states;
constexpr int32_t no_long_start = 0x7FFF0000;

bool is_digit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// C40 and Text: the shift set (0 for the basic set, else 1..3) and value of
// a byte below 128. Text is C40 with the letters' cases swapped.
struct set_value {
    uint8_t set;
    uint8_t value;
};
set_value triple_value(uint8_t c, bool is_text) {
    if (is_text && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) c ^= 0x20;
    if (c == ' ') return {0, 3};
    if (is_digit(c)) return {0, static_cast<uint8_t>(c - '0' + 4)};
    if (c >= 'A' && c <= 'Z') return {0, static_cast<uint8_t>(c - 'A' + 14)};
    if (c < ' ') return {1, c};
    if (c < '0') return {2, static_cast<uint8_t>(c - '!')};      // ! .. /
    if (c < 'A') return {2, static_cast<uint8_t>(c - ':' + 15)}; // : .. @
    if (c < '`') return {2, static_cast<uint8_t>(c - '[' + 22)}; // [ .. _
    return {3, static_cast<uint8_t>(c - '`')};                   // ` .. DEL
}

constexpr uint8_t no_value = 0xFF;

uint8_t x12_value(uint8_t c) {
    switch (c) {
    case '\r': return 0;
    case '*': return 1;
    case '>': return 2;
    default: break;
    }
    const set_value v = triple_value(c, false);
    return c < 128 && v.set == 0 ? v.value : no_value;
}

uint8_t edifact_value(uint8_t c) {
    return c >= ' ' && c <= '^' ? c & 0x3F : no_value;
}

// How many values a byte takes in a triple scheme; 0 when it cannot.
uint32_t value_count(uint32_t scheme, uint8_t c, bool is_fnc1) {
    if (scheme == x12) return !is_fnc1 && x12_value(c) != no_value ? 1 : 0;
    if (is_fnc1) return 2;
    const uint32_t shifted = c >= 128 ? 2 : 0; // Upper Shift first
    return shifted + (triple_value(c & 0x7F, scheme == text).set == 0 ? 1 : 2);
}

uint32_t ascii_cost(uint8_t c, bool is_fnc1) {
    return c >= 128 && !is_fnc1 ? 2 : 1;
}

// The ASCII codewords of data[from, end), digit pairs taken as they come.
uint32_t ascii_length(std::span<const uint8_t> data, uint32_t from, bool gs1) {
    uint32_t length = 0;
    for (uint32_t i = from; i < data.size(); ++i) {
        if (is_digit(data[i]) && i + 1 < data.size() && is_digit(data[i + 1])) ++i;
        length += ascii_cost(data[i], gs1 && data[i] == data_matrix_fnc1_byte);
    }
    return length;
}

using cost_row = std::array<uint32_t, data_matrix_search_states>;

struct end_choice {
    uint32_t cost;     // codewords above the capacity: no valid end
    uint32_t position; // where the way back starts
    uint8_t state;
};

// How the data may end in each state, in a symbol with `room` codewords
// left after the state's cost. Written out: with at least end_room[s] left,
// then one codeword (a triple scheme's unlatch, or the EDIFACT unlatch
// value and the group's last bits) unless end_room[s] is 0; EDIFACT's group
// of one value and the unlatch only with three left at its start. Implied:
// with up to implied_room[s] left, the reader takes the rest as ASCII (one
// codeword after a whole triple, two after a whole EDIFACT group), so the
// last bytes may follow in ASCII; a triple of two values and a pad Shift 1
// only when it fills the symbol.
constexpr uint8_t never = 0xFF;
constexpr std::array<uint8_t, data_matrix_search_states> end_room = {
    0, 1, never, never, 1, never, never, 1, never, never, 1, 2, 1, 0};
constexpr std::array<int8_t, data_matrix_search_states> implied_room = {-1, 1,  -1, 0, 1,  -1, 0,
                                                                        1,  -1, -1, 2, -1, -1, -1};

// The cheapest valid end in a symbol of `capacity` codewords. Of equal
// ones: the scheme kept to the later byte, then C40 before Text, X12,
// EDIFACT and ASCII, and a padded triple before a whole one.
constexpr std::array<uint8_t, 10> end_order = {3, 1, 6, 4, 7, 13, 12, 11, 10, 0};
end_choice choose_end(std::span<const uint8_t> data, const data_matrix_search_workspace& work,
                      uint32_t capacity) {
    const uint32_t n = work.length;
    end_choice best{(capacity + 1) * codeword, 0, 0};
    const auto offer = [&](uint32_t cost, uint32_t position, uint32_t state) {
        if (codewords_of(cost) <= capacity && cost < best.cost)
            best = {cost, position, static_cast<uint8_t>(state)};
    };
    // From four bytes before the end: the last bytes in up to two ASCII
    // codewords after an implied unlatch.
    for (uint32_t i = n < 4 ? 0 : n - 4; i <= n; ++i) {
        const uint32_t tail = ascii_length(data, i, work.gs1);
        if (tail > 2) continue;
        const cost_row& row = work.costs[i % data_matrix_search_rows];
        for (const uint32_t s : end_order) {
            const auto room = static_cast<int32_t>(capacity - codewords_of(row[s]));
            if (i == n && end_room[s] != never && room >= end_room[s])
                offer(row[s] + (end_room[s] != 0 ? codeword : 0), n, s);
            if (room >= static_cast<int32_t>(tail) && room <= implied_room[s])
                offer(row[s] + tail * ascii_codeword, i, s);
        }
    }
    if (work.long_start_cost != no_long_start) {
        const auto cost =
            static_cast<uint32_t>(work.long_start_cost + static_cast<int32_t>((n + 2) * codeword));
        if (codewords_of(cost) == capacity) offer(cost, n, run_end_state);
    }
    return best;
}

// Writes codewords, with the state of the scheme being written.
struct codeword_emitter {
    std::span<uint8_t> out;
    uint32_t length;
    uint32_t capacity;
    plan scheme = plan_ascii;
    std::array<uint8_t, 3> values{};
    uint32_t value_count = 0;
    uint32_t bits = 0; // EDIFACT's values not yet written whole
    uint32_t bit_count = 0;

    uint32_t room() const { return capacity - length; }
    void put(uint32_t value) {
        if (length < out.size()) out[length] = static_cast<uint8_t>(value);
        ++length;
    }
    // Base256's 255-state randomising of the codeword at the next position.
    void put_randomised(uint32_t value) { put(value + (149 * (length + 1)) % 255 + 1); }
    void push_value(uint8_t value) {
        values[value_count++] = value;
        if (value_count < 3) return;
        const uint32_t word = 1600u * values[0] + 40u * values[1] + values[2] + 1;
        put(word >> 8);
        put(word);
        value_count = 0;
    }
    void push_edifact(uint32_t value) {
        bits = (bits << 6) | value;
        bit_count += 6;
        if (bit_count >= 8) {
            bit_count -= 8;
            put(bits >> bit_count);
        }
    }
    void push_triple(uint8_t c, bool is_text, bool is_fnc1) {
        if (is_fnc1) {
            push_value(1);
            push_value(shift_2_fnc1);
            return;
        }
        if (c >= 128) {
            push_value(1);
            push_value(shift_2_upper_shift);
        }
        const set_value v = triple_value(c & 0x7F, is_text);
        if (v.set != 0) push_value(v.set - 1);
        push_value(v.value);
    }

    // Back to ASCII. A triple of two values is padded with Shift 1 (only
    // at the end, filling the symbol); the reader takes the last codeword
    // as ASCII without an unlatch, and after an EDIFACT group the last two.
    void leave() {
        if (scheme >= plan_c40 && scheme <= plan_x12) {
            if (value_count != 0) push_value(0);
            if (room() >= 2) put(unlatch);
        } else if (scheme == plan_edifact && (bit_count != 0 || room() > 2)) {
            push_edifact(edifact_unlatch);
            if (bit_count != 0) put(bits << (8 - bit_count));
            bit_count = 0;
        }
        scheme = plan_ascii;
    }

    // Latches to `next` for the data from `at` on.
    void enter(plan next, std::span<const uint8_t> data, std::span<const uint8_t> plans,
               uint32_t at) {
        static constexpr std::array<uint8_t, 4> latches = {latch_c40, latch_text, latch_x12,
                                                           latch_edifact};
        scheme = next;
        if (next >= plan_c40 && next <= plan_edifact) put(latches[next - plan_c40]);
        if (next != plan_run_start) return;
        put(latch_base256);
        uint32_t run = 1;
        while (at + run < data.size() && plans[at + run] == plan_run)
            ++run;
        if (at + run == data.size() && run > longest_short_run && length + 1 + run == capacity) {
            put_randomised(run_to_the_end);
        } else if (run <= longest_short_run) {
            put_randomised(run);
        } else {
            put_randomised(run / run_length_base + longest_short_run);
            put_randomised(run % run_length_base);
        }
    }
};

} // namespace

void data_matrix_search(std::span<const uint8_t> data, bool gs1, uint32_t start,
                        data_matrix_search_workspace& work) {
    const auto n = static_cast<uint32_t>(data.size());
    work.length = n;
    work.gs1 = gs1;
    work.long_start_cost = no_long_start;
    cost_row& first = work.costs[0];
    first.fill(unreached);
    first[ascii_state] = start * codeword;
    for (uint32_t scheme = 0; scheme <= edifact; ++scheme)
        first[first_state(scheme)] = start * codeword + latch_cost;
    work.steps[0] = 0xF << latch_bits;
    work.ascii_costs[0] = start * codeword;

    // The queue of short-run starts, and the first position a run may start
    // at (none takes an FNC1).
    uint32_t head = 0, tail = 0, barrier = 0;
    const auto start_cost = [&](uint32_t s) {
        return static_cast<int32_t>(work.ascii_costs[s % data_matrix_search_window] - s * codeword);
    };
    work.short_starts[tail++ % data_matrix_search_window] = 0;

    for (uint32_t j = 1; j <= n; ++j) {
        const cost_row& previous = work.costs[(j - 1) % data_matrix_search_rows];
        cost_row& now = work.costs[j % data_matrix_search_rows];
        const uint8_t c = data[j - 1];
        const bool is_fnc1 = gs1 && c == data_matrix_fnc1_byte;

        uint32_t ascii = previous[ascii_state] + ascii_cost(c, is_fnc1) * ascii_codeword;
        uint8_t step = step_byte;
        if (j >= 2 && is_digit(c) && is_digit(data[j - 2])) {
            const uint32_t pair =
                work.costs[(j - 2) % data_matrix_search_rows][ascii_state] + ascii_codeword;
            if (pair < ascii) ascii = pair, step = step_pair;
        }
        if (is_fnc1) {
            head = tail;
            barrier = j;
            work.long_start_cost = no_long_start;
        } else {
            // Base256: latch, length and the bytes since the run's start.
            while (head != tail &&
                   work.short_starts[head % data_matrix_search_window] + longest_short_run < j)
                ++head;
            const auto offer_run = [&](int32_t cost_less_start, uint32_t s, uint32_t overhead) {
                const auto cost = static_cast<uint32_t>(cost_less_start) +
                                  (j + overhead) * codeword + (latch_cost - codeword);
                if (cost < ascii) {
                    ascii = cost;
                    step = step_run;
                    work.run_starts[j] = static_cast<uint16_t>(s);
                }
            };
            if (head != tail) {
                const uint32_t s = work.short_starts[head % data_matrix_search_window];
                offer_run(start_cost(s), s, 2);
            }
            if (j >= run_length_base && j - run_length_base >= barrier) {
                const uint32_t s = j - run_length_base;
                if (start_cost(s) < work.long_start_cost) {
                    work.long_start_cost = start_cost(s);
                    work.long_start = s;
                }
            }
            if (work.long_start_cost != no_long_start)
                offer_run(work.long_start_cost, work.long_start, 3);
        }

        // The triple schemes: a value that begins a triple costs its two
        // codewords. EDIFACT: each value of a group but the fourth one.
        for (uint32_t scheme = 0; scheme < triple_schemes; ++scheme) {
            const uint32_t s = first_state(scheme);
            const uint32_t count = value_count(scheme, c, is_fnc1);
            for (uint32_t k = 0; k < 3; ++k) {
                const uint32_t begun = (k + count + 2) / 3 - (k + 2) / 3;
                now[s + (k + count) % 3] =
                    count == 0 ? unreached : previous[s + k] + 2 * begun * codeword;
            }
        }
        const bool in_edifact = !is_fnc1 && edifact_value(c) != no_value;
        for (uint32_t k = 0; k < 4; ++k)
            now[edifact_first + (k + 1) % 4] =
                in_edifact ? previous[edifact_first + k] + (k < 3 ? codeword : 0) : unreached;

        // Unlatches to ASCII, where the data may end written out: from a
        // whole triple; from EDIFACT with the unlatch value in the group
        // (free as its fourth value).
        for (uint32_t s = 1; s < data_matrix_search_states; ++s) {
            if (end_room[s] == never) continue;
            const uint32_t cost = now[s] + (end_room[s] != 0 ? codeword : 0);
            if (cost < ascii) ascii = cost, step = static_cast<uint8_t>(unlatch_step_offset + s);
        }
        now[ascii_state] = ascii;
        for (uint32_t scheme = 0; scheme <= edifact; ++scheme) {
            const uint32_t s = first_state(scheme);
            if (ascii + latch_cost < now[s]) {
                now[s] = ascii + latch_cost;
                step = static_cast<uint8_t>(step | (1u << (latch_bits + scheme)));
            }
        }
        work.steps[j] = step;
        work.ascii_costs[j % data_matrix_search_window] = ascii;
        while (head != tail &&
               start_cost(work.short_starts[(tail - 1) % data_matrix_search_window]) >=
                   start_cost(j))
            --tail;
        work.short_starts[tail++ % data_matrix_search_window] = static_cast<uint16_t>(j);
    }
}

uint32_t data_matrix_search_length(std::span<const uint8_t> data,
                                   const data_matrix_search_workspace& work, uint32_t capacity) {
    return codewords_of(choose_end(data, work, capacity).cost);
}

uint32_t data_matrix_search_write(std::span<const uint8_t> data, uint32_t start, uint32_t capacity,
                                  data_matrix_search_workspace& work,
                                  std::span<uint8_t> codewords) {
    const end_choice end = choose_end(data, work, capacity);
    const bool gs1 = work.gs1;
    // The way back; the scheme of data byte i goes to steps[i + 1], which the
    // trace has read for the last time when it writes there.
    std::span<uint8_t> plans{work.steps.data() + 1, data.size()};
    uint32_t j = end.position;
    uint32_t state = end.state;
    // After an implied unlatch: the last bytes in ASCII.
    for (uint32_t i = j; i < data.size(); ++i) {
        const bool pair = is_digit(data[i]) && i + 1 < data.size() && is_digit(data[i + 1]);
        plans[i] = pair ? plan_pair : plan_ascii;
        if (pair) plans[++i] = plan_pair;
    }
    if (state == run_end_state) {
        const uint32_t s = work.long_start;
        for (uint32_t i = s; i < j; ++i)
            plans[i] = i == s ? plan_run_start : plan_run;
        j = s;
        state = ascii_state;
    }
    while (j != 0 || state != ascii_state) {
        const uint8_t step = work.steps[j];
        if (state == ascii_state) {
            const uint32_t how = step & 0xF;
            if (how == step_byte) {
                plans[--j] = plan_ascii;
            } else if (how == step_pair) {
                j -= 2;
                plans[j] = plans[j + 1] = plan_pair;
            } else if (how == step_run) {
                const uint32_t s = work.run_starts[j];
                for (uint32_t i = j; i-- > s;)
                    plans[i] = i == s ? plan_run_start : plan_run;
                j = s;
            } else {
                state = how - unlatch_step_offset;
            }
            continue;
        }
        const uint32_t scheme = state < edifact_first ? (state - 1) / 3 : edifact;
        const uint32_t scheme_first = first_state(scheme);
        const uint32_t written = state - scheme_first;
        if (written == 0 && (step >> (latch_bits + scheme)) & 1) {
            state = ascii_state;
            continue;
        }
        --j;
        const uint8_t c = data[j];
        const uint32_t period = scheme == edifact ? 4 : 3;
        const uint32_t count =
            scheme == edifact ? 1 : value_count(scheme, c, gs1 && c == data_matrix_fnc1_byte);
        state = scheme_first + (written + period * 2 - count) % period;
        plans[j] = plan_of_scheme(scheme);
    }

    codeword_emitter out{codewords, start, capacity};
    for (uint32_t i = 0; i < data.size();) {
        const plan p = static_cast<plan>(plans[i]);
        const plan scheme = p == plan_pair ? plan_ascii : p == plan_run ? plan_run_start : p;
        if (scheme != out.scheme || p == plan_run_start) {
            out.leave();
            out.enter(scheme, data, plans, i);
        }
        const uint8_t c = data[i];
        const bool is_fnc1 = gs1 && c == data_matrix_fnc1_byte;
        switch (p) {
        case plan_pair:
            out.put(digit_pair_base + (c - '0') * 10 + (data[i + 1] - '0'));
            ++i;
            break;
        case plan_ascii:
            if (is_fnc1) {
                out.put(fnc1);
            } else if (c >= 128) {
                out.put(upper_shift);
                out.put(c - 127);
            } else {
                out.put(c + 1);
            }
            break;
        case plan_c40:
        case plan_text: out.push_triple(c, p == plan_text, is_fnc1); break;
        case plan_x12: out.push_value(x12_value(c)); break;
        case plan_edifact: out.push_edifact(edifact_value(c)); break;
        default: out.put_randomised(c); break;
        }
        ++i;
    }
    out.leave();
    return out.length;
}

} // namespace bcfilt
