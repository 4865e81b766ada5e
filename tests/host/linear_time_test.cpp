// Command mode costs the same per byte whatever its bytes: runs of the
// introducer or of keywords without a ';' are read once, not again from
// every introducer. Checked as ratios of times in one process, never as a
// time: each input against plain text of the same size.
#include "plugin_fixture.h"

#include <algorithm>
#include <chrono>

namespace {

std::string repeated(const std::string& piece, size_t size) {
    std::string job;
    while (job.size() < size)
        job += piece;
    return job;
}

// The fastest of a few runs, in one buffer of the largest size.
double seconds_for(bcfilt_sim::printer& printer, const std::string& job) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        printer.run(bcfilt_sim::bytes_of(job), {.buffer_size = 262144, .random_seed = {}});
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

TEST(command_mode, takes_time_in_proportion_to_its_bytes) {
    constexpr size_t size = 240 * 1024;
    constexpr double most_times_plain = 150;
    const std::string text = repeated("Plain text, words and numbers 12345 on a line.\r\n", size);
    const struct {
        const char* what;
        std::string job;
    } inputs[] = {
        {"introducers", repeated("^/^", size)},
        {"introducers and spaces", repeated("^/^ ", size)},
        {"a macro, then introducers", "^/^MCRO;" + repeated("^/^", size)},
        {"keywords without ';'", "^/^" + repeated("FONT 1 ", size)},
        {"introducers' first characters", repeated("^", size)},
        {"introducers' first two characters", repeated("^/", size)},
        {"escapes", repeated("\x1b", size)},
        {"percent signs", repeated("%", size)},
        {"an open quote", "^/^XYZ '" + repeated("^/^;", size)},
        {"barcode data", "\x1b(s24820T" + repeated("^/", size)},
        {"raw BARC data", "^/^BARC 100;" + repeated("BARC 100;", size)},
        {"streamed TEXT", "^/^BARC 120,10,1,24;" + repeated("TEXT 'a';", size)},
    };
    auto printer = started_printer();
    const double plain = seconds_for(*printer, text);
    for (const auto& input : inputs) {
        const double ratio = seconds_for(*printer, input.job) / plain;
        std::printf("%s: %.1f times plain text\n", input.what, ratio);
        // Byte by byte, 2 to 20 times the bulk copy of plain text natively,
        // up to 80 times on the controllers' builds (a run of ESC bytes, each
        // one a sequence cut short); read again from every introducer, a run
        // of them took 4,000 times.
        EXPECT_LT(ratio, most_times_plain) << input.what;
    }
}

} // namespace
