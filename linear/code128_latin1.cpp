#include "linear/code128_latin1.h"

#include "host/arena.h"
#include "linear/code128_values.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>

namespace bcfilt {
namespace {

// States: the code set (A, B, C) and whether FNC4 is latched (extended
// characters by default) in A and B. Set C carries digit pairs whatever
// the latch says.
constexpr uint32_t state_count = 6;
constexpr uint32_t set_of(uint32_t state) {
    return state >> 1;
}
constexpr bool latched(uint32_t state) {
    return (state & 1) != 0;
}
constexpr uint32_t state_of(uint32_t set, bool latch) {
    return set << 1 | (latch ? 1 : 0);
}
constexpr uint32_t set_a = 0, set_b = 1, set_c = 2;

constexpr uint8_t shift_value = 98;
constexpr uint8_t fnc1_value = 102;
constexpr uint8_t start_value(uint32_t set) {
    return static_cast<uint8_t>(103 + set);
}
constexpr uint8_t code_value(uint32_t set) { // the code that latches to `set`
    return set == set_a ? 101 : set == set_b ? 100 : 99;
}
constexpr uint8_t fnc4_value(uint32_t set) {
    return set == set_a ? 101 : 100;
}

// The cheapest changes of state between two characters: a code latches
// the set (one value), two FNC4 toggle the latch in A or B (two values).
// Shortest paths over the six states, with each path's first step.
struct state_paths {
    std::array<std::array<uint8_t, state_count>, state_count> cost{};
    std::array<std::array<uint8_t, state_count>, state_count> first{};
};
constexpr state_paths paths = [] {
    state_paths p;
    constexpr uint8_t far = 100;
    for (uint32_t s = 0; s < state_count; ++s)
        for (uint32_t t = 0; t < state_count; ++t) {
            uint8_t step = s == t ? 0 : far;
            if (s != t && latched(s) == latched(t)) step = 1;                     // a code
            if (s != t && set_of(s) == set_of(t) && set_of(s) != set_c) step = 2; // FNC4 FNC4
            p.cost[s][t] = step;
            p.first[s][t] = static_cast<uint8_t>(t);
        }
    for (uint32_t k = 0; k < state_count; ++k)
        for (uint32_t s = 0; s < state_count; ++s)
            for (uint32_t t = 0; t < state_count; ++t)
                if (p.cost[s][k] + p.cost[k][t] < p.cost[s][t]) {
                    p.cost[s][t] = static_cast<uint8_t>(p.cost[s][k] + p.cost[k][t]);
                    p.first[s][t] = p.first[s][k];
                }
    return p;
}();

// How a step of the path takes its characters, in the state it ends in.
enum class take : uint8_t {
    plain,      // the character as the state reads it
    fnc4_shift, // FNC4 for one character of the other latch
    set_shift,  // SHIFT for one character of the other of sets A and B
    digit_pair, // two digits in set C
    fnc1,
};

bool in_set(uint8_t base, uint32_t set) {
    return set == set_a ? base < 96 : set == set_b ? base >= 32 : false;
}
uint8_t value_in(uint8_t base, uint32_t set) {
    return set == set_a && base < 32 ? static_cast<uint8_t>(base + 64)
                                     : static_cast<uint8_t>(base - 32);
}
bool is_digit(uint8_t b) {
    return b >= '0' && b <= '9';
}

// The search's memory, in the symbol workspace (idle while a linear
// symbol is drawn): for each position and state, the step that reached it.
struct step {
    uint8_t from = 0; // the state before the step's changes
    take how = take::plain;
};
constexpr uint32_t most_positions = job_data_size + 1;
struct latin1_workspace {
    std::array<std::array<step, state_count>, most_positions> steps;
    std::array<uint8_t, most_positions> path; // the state at each step's end, or none
};
static_assert(sizeof(latin1_workspace) <= symbol_workspace_bytes);
constexpr uint8_t not_on_path = 0xFF;

latin1_workspace& workspace() {
    return *std::launder(reinterpret_cast<latin1_workspace*>(work_arena->symbol_workspace));
}

using cost_row = std::array<uint32_t, state_count>;
constexpr uint32_t unreached = std::numeric_limits<uint32_t>::max() / 2;

} // namespace

code128_result code128_latin1_values(std::span<const uint8_t> data, bool digit_pairs,
                                     std::span<uint8_t> values) {
    const auto size = static_cast<uint32_t>(data.size());
    if (size == 0) return {error_unknown_class, 0};
    if (size >= most_positions) return {error_data_too_long, 0};
    latin1_workspace& w = workspace();

    // Costs at positions i, i + 1 and i + 2 (a digit pair reaches two on).
    std::array<cost_row, 3> costs;
    for (cost_row& row : costs)
        row.fill(unreached);
    // The start character chooses the set; nothing is latched.
    for (uint32_t set = set_a; set <= set_c; ++set)
        if (set != set_c || digit_pairs) costs[0][state_of(set, false)] = 0;

    const auto offer = [&](uint32_t at, uint32_t ahead, uint32_t state, uint32_t cost, uint8_t from,
                           take how) {
        cost_row& row = costs[(at + ahead) % 3];
        if (cost < row[state]) {
            row[state] = cost;
            w.steps[at + ahead][state] = {from, how};
        }
    };
    for (uint32_t i = 0; i < size; ++i) {
        const cost_row here = costs[i % 3];
        costs[(i + 2) % 3].fill(unreached); // i + 2 is reached from i and i + 1 only
        const uint8_t b = data[i];
        const bool pair = digit_pairs && is_digit(b) && i + 1 < size && is_digit(data[i + 1]);
        for (uint32_t from = 0; from < state_count; ++from) {
            if (here[from] >= unreached) continue;
            for (uint32_t to = 0; to < state_count; ++to) {
                const uint32_t base_cost = here[from] + paths.cost[from][to];
                const auto from_state = static_cast<uint8_t>(from);
                const uint32_t set = set_of(to);
                if (b == code128_latin1_fnc1) {
                    offer(i, 1, to, base_cost + 1, from_state, take::fnc1);
                    continue;
                }
                if (set == set_c) {
                    if (pair) offer(i, 2, to, base_cost + 1, from_state, take::digit_pair);
                    continue;
                }
                const auto base = static_cast<uint8_t>(b & 0x7F);
                const bool extended = b >= 128;
                const uint32_t other = set ^ 1;
                if (in_set(base, set))
                    offer(i, 1, to, base_cost + (extended == latched(to) ? 1 : 2), from_state,
                          extended == latched(to) ? take::plain : take::fnc4_shift);
                else if (in_set(base, other) && extended == latched(to))
                    offer(i, 1, to, base_cost + 2, from_state, take::set_shift);
            }
        }
    }
    // The cheapest end, then the path back to the start.
    uint32_t last = 0;
    for (uint32_t s = 1; s < state_count; ++s)
        if (costs[size % 3][s] < costs[size % 3][last]) last = s;
    if (costs[size % 3][last] >= unreached) return {error_unknown_class, 0};
    std::fill_n(w.path.begin(), size + 1, not_on_path);
    uint32_t first_state = last;
    for (uint32_t at = size, state = last; at > 0;) {
        w.path[at] = static_cast<uint8_t>(state);
        const step s = w.steps[at][state];
        at -= s.how == take::digit_pair ? 2 : 1;
        state = s.from;
        first_state = state;
    }

    code128_value_writer out(values);
    out.put(start_value(set_of(first_state)));
    uint32_t state = first_state;
    for (uint32_t at = 0; at < size;) {
        uint32_t end = at + 1;
        while (w.path[end] == not_on_path)
            ++end;
        const uint32_t to = w.path[end];
        const step s = w.steps[end][to];
        for (uint32_t now = state; now != to;) {
            const uint32_t next = paths.first[now][to];
            if (set_of(next) != set_of(now)) {
                out.put(code_value(set_of(next)));
            } else {
                out.put(fnc4_value(set_of(now)));
                out.put(fnc4_value(set_of(now)));
            }
            now = next;
        }
        const uint32_t set = set_of(to);
        const auto base = static_cast<uint8_t>(data[at] & 0x7F);
        switch (s.how) {
        case take::fnc1: out.put(fnc1_value); break;
        case take::digit_pair:
            out.put(static_cast<uint8_t>(10 * (data[at] - '0') + (data[at + 1] - '0')));
            break;
        case take::plain: out.put(value_in(base, set)); break;
        case take::fnc4_shift:
            out.put(fnc4_value(set));
            out.put(value_in(base, set));
            break;
        case take::set_shift:
            out.put(shift_value);
            out.put(value_in(base, set ^ 1));
            break;
        }
        state = to;
        at = end;
    }
    const uint8_t check = out.check();
    out.put(check);
    out.put(code128_stop_value);
    if (out.count() > values.size()) return {error_data_too_long, 0};
    return {error_none, out.count()};
}

} // namespace bcfilt
