// Timing helpers of the symbol benchmarks: the process's CPU time, ratios of
// two implementations as the median of interleaved paired runs with their
// spread, and the cost of the first symbol after start-up beside the steady
// one.
#pragma once

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace bench {

// The process's CPU time in nanoseconds: the machines are shared, and time
// spent waiting for a core is nobody's.
inline double cpu_ns() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

inline double time_ns(const std::function<void()>& run) {
    const double start = cpu_ns();
    run();
    return cpu_ns() - start;
}

// The median and the lowest and highest of `values` (not empty).
struct spread {
    double median = 0;
    double low = 0;
    double high = 0;
};
inline spread spread_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

// `a` and `b` run one after the other `rounds` times, which goes first
// changing every round, so that the machine's load falls on both alike; the
// ratio a / b of each round, as median and spread.
inline spread paired_ratio(const std::function<void()>& a, const std::function<void()>& b,
                           int rounds = 15) {
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        double a_ns = 0;
        double b_ns = 0;
        if (round % 2 == 0) {
            a_ns = time_ns(a);
            b_ns = time_ns(b);
        } else {
            b_ns = time_ns(b);
            a_ns = time_ns(a);
        }
        ratios.push_back(a_ns / b_ns);
    }
    return spread_of(ratios);
}

inline void print_spread(const spread& s) {
    std::printf("%6.2f [%.2f-%.2f]", s.median, s.low, s.high);
}

} // namespace bench
