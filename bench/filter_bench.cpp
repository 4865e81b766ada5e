// Filter throughput beside memcpy of the same bytes, for three kinds of job:
// text-heavy PCL, raster-heavy PCL and host-language-heavy. Each job goes
// through the real library (loaded by the simulated host) in 64 KiB buffers,
// and through memcpy in the same buffers; after the run the ratio of the two
// times is printed per job against the project's goals. The text-heavy job
// runs once more with 128 find-and-replace pairs active (128 different
// 8-letter words that never occur in it), against the same job without.
#include "sim/job.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace {

constexpr size_t buffer_size = 65536;
constexpr size_t job_size = 2 * 1024 * 1024;
const std::string esc = "\x1b";

// A fixed generator: the same jobs on every run.
struct lcg {
    uint32_t state;
    uint32_t next() {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    }
    uint32_t below(uint32_t n) { return next() % n; }
};

void append(std::vector<uint8_t>& job, const std::string& text) {
    job.insert(job.end(), text.begin(), text.end());
}

std::string words(lcg& random, size_t length) {
    static const char* const vocabulary[] = {
        "invoice", "order",  "total", "amount",   "customer", "delivery", "the",  "of",
        "and",     "price",  "item",  "quantity", "balance",  "account",  "date", "net",
        "payment", "region", "north", "summary",  "12.50",    "4711",     "2026", "50%"};
    std::string line;
    while (line.size() < length) {
        if (!line.empty()) line += ' ';
        line += vocabulary[random.below(std::size(vocabulary))];
    }
    return line;
}

// Pages of text lines, each after a cursor move, with a font change now and
// then.
std::vector<uint8_t> text_heavy_job() {
    lcg random{1};
    std::vector<uint8_t> job;
    append(job, esc + "E" + esc + "&l26a0o6D" + esc + "(10U" + esc + "(s0p12h10v0s0b4099T");
    for (int line = 0; job.size() < job_size; ++line) {
        append(job, esc + "*p300x" + std::to_string(300 + (line % 60) * 100) + "Y");
        if (random.below(5) == 0)
            append(job,
                   random.below(2) == 0 ? esc + "(s1p12v0s3b4148T" : esc + "(s0p12h10v0s0b4099T");
        append(job, words(random, 50 + random.below(30)) + "\r\n");
        if (line % 60 == 59) append(job, "\f");
    }
    return job;
}

// Mostly raster rows: ESC*b<n>W and n bytes of binary data.
std::vector<uint8_t> raster_heavy_job() {
    lcg random{2};
    std::vector<uint8_t> job;
    append(job, esc + "E" + esc + "*t300R" + esc + "*r2400s1A");
    for (int row = 0; job.size() < job_size; ++row) {
        const uint32_t count = 200 + random.below(400);
        append(job, esc + (row % 3 == 0 ? "*b2m" : "*b") + std::to_string(count) + "W");
        for (uint32_t i = 0; i < count; ++i)
            job.push_back(static_cast<uint8_t>(random.next()));
        if (row % 500 == 499) append(job, esc + "*rB" + esc + "*r1A");
    }
    append(job, esc + "*rB");
    return job;
}

// Long host-language blocks of commands the plug-in passes on.
std::vector<uint8_t> host_language_heavy_job() {
    lcg random{3};
    std::vector<uint8_t> job;
    append(job, esc + "E");
    while (job.size() < job_size) {
        append(job, "^/^\r\nPAGE;\r\nUNIT D;\r\n");
        for (int command = 0; command < 200; ++command) {
            const std::string x = std::to_string(random.below(4800));
            const std::string y = std::to_string(random.below(6600));
            switch (random.below(6)) {
            case 0: append(job, "MAP " + x + "," + y + ";\r\n"); break;
            case 1: append(job, "MRP 0," + y + ";\r\n"); break;
            case 2: append(job, "FONT " + std::to_string(random.below(3)) + ",10;\r\n"); break;
            case 3: append(job, "BLK " + x + ",4;\r\n"); break;
            default: append(job, "TEXT '" + words(random, 40 + random.below(40)) + "';\r\n");
            }
        }
        append(job, "EXIT;\r\n");
    }
    return job;
}

const std::vector<uint8_t>& job_of(int kind) {
    static const std::vector<uint8_t> jobs[] = {text_heavy_job(), raster_heavy_job(),
                                                host_language_heavy_job()};
    return jobs[kind];
}

// The built library, or another build of it named by BCFILT_LIBRARY (to
// compare two builds on a busy machine).
std::filesystem::path library() {
    const char* configured = std::getenv("BCFILT_LIBRARY");
    return configured != nullptr && *configured != 0 ? configured : BCFILT_LIBRARY_PATH;
}

struct job_kind {
    const char* name;
    double goal; // filter time / memcpy time; 0: none set
};
constexpr job_kind kinds[] = {
    {"text_heavy", 20.0}, {"raster_heavy", 2.0}, {"host_language_heavy", 40.0}};
// With the find-and-replace pairs, against the same job without.
constexpr double pairs_goal = 2.0;

// The process's CPU time: the development machines are shared, and time
// spent waiting for a core is neither the filter's nor memcpy's.
double cpu_seconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Words of 8 lower-case letters that the jobs never hold: they share most
// first letters and many letter pairs with the text, so the matcher must
// look at them.
void define_pairs(bcfilt_sim::printer& printer, int count) {
    lcg random{4};
    for (int pair = 0; pair < count; ++pair) {
        std::string word;
        for (int i = 0; i < 8; ++i)
            word += static_cast<char>('a' + random.below(26));
        printer.control("F," + std::to_string(pair) + ",'" + word + "';");
        printer.control("R," + std::to_string(pair) + ",'?(s24672T';");
    }
}

// Every iteration copies the job with memcpy and then filters it, both in
// 64 KiB buffers (and the empty buffer that ends a job); the filter's time is
// the benchmark's time. The counters hold the fastest pass of each and their
// ratio.
void bm_job(benchmark::State& state) {
    std::vector<uint8_t> job = job_of(static_cast<int>(state.range(0)));
    std::vector<uint8_t> copy(buffer_size);
    bcfilt_sim::printer printer(library());
    printer.control("2;");
    define_pairs(printer, static_cast<int>(state.range(1)));
    double fastest_copy = 1e9;
    double fastest_filter = 1e9;
    size_t output_bytes = 0;
    for (auto _ : state) {
        // Four copies timed together: one takes only tens of microseconds,
        // against the clock's steps of one.
        constexpr int copies = 4;
        const double start = cpu_seconds();
        for (int pass = 0; pass < copies; ++pass) {
            for (size_t offset = 0; offset < job.size(); offset += buffer_size) {
                std::memcpy(copy.data(), job.data() + offset,
                            std::min(buffer_size, job.size() - offset));
                benchmark::DoNotOptimize(copy.data());
                benchmark::ClobberMemory();
            }
        }
        const double copied = cpu_seconds();
        fastest_copy = std::min(fastest_copy, (copied - start) / copies);
        output_bytes = 0;
        for (size_t offset = 0; offset < job.size(); offset += buffer_size) {
            char* data = reinterpret_cast<char*>(job.data() + offset);
            unsigned long length = std::min(buffer_size, job.size() - offset);
            printer.exports().filt_exec_1(&data, &length);
            benchmark::DoNotOptimize(data);
            output_bytes += length;
        }
        char* end = nullptr;
        unsigned long none = 0;
        printer.exports().filt_exec_1(&end, &none);
        output_bytes += none;
        const double filtered = cpu_seconds();
        state.SetIterationTime(filtered - copied);
        fastest_filter = std::min(fastest_filter, filtered - copied);
    }
    if (output_bytes != job.size()) state.SkipWithError("the job did not pass unchanged");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * job.size()));
    state.counters["memcpy_us"] = fastest_copy * 1e6;
    state.counters["filter_us"] = fastest_filter * 1e6;
    state.counters["ratio"] = fastest_filter / fastest_copy;
}

constexpr int many_pairs = 128;

void job_arguments(benchmark::internal::Benchmark* b) {
    for (int kind = 0; kind < static_cast<int>(std::size(kinds)); ++kind)
        b->Args({kind, 0});
    b->Args({0, many_pairs});
    b->ArgNames({"job", "pairs"})->Unit(benchmark::kMicrosecond)->UseManualTime();
}

BENCHMARK(bm_job)->Apply(job_arguments);

// Prints as usual and keeps each job's lowest ratio and filter time (over
// repetitions).
class ratio_reporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            keep_lowest(lowest, run, "ratio");
            keep_lowest(fastest_us, run, "filter_us");
        }
    }
    std::map<std::string, double> lowest;
    std::map<std::string, double> fastest_us;

  private:
    static void keep_lowest(std::map<std::string, double>& kept, const Run& run, const char* name) {
        const auto counter = run.counters.find(name);
        if (counter == run.counters.end()) return;
        auto [entry, added] = kept.emplace(run.run_name.str(), counter->second.value);
        if (!added) entry->second = std::min(entry->second, counter->second.value);
    }
};

std::string run_name(size_t kind, int pairs) {
    return "bm_job/job:" + std::to_string(kind) + "/pairs:" + std::to_string(pairs) +
           "/manual_time";
}

} // namespace

// "--one-pass=<job>,<pairs>": the job filtered once, without timing, for an
// instruction counter (tools/bench-instructions.sh); prints the job's size.
int one_pass(const char* arguments) {
    int kind = 0;
    int pairs = 0;
    if (std::sscanf(arguments, "%d,%d", &kind, &pairs) != 2 || kind < 0 ||
        kind >= static_cast<int>(std::size(kinds)))
        return 2;
    std::vector<uint8_t> job = job_of(kind);
    bcfilt_sim::printer printer(library());
    printer.control("2;");
    define_pairs(printer, pairs);
    size_t output_bytes = 0;
    for (size_t offset = 0; offset < job.size(); offset += buffer_size) {
        char* data = reinterpret_cast<char*>(job.data() + offset);
        unsigned long length = std::min(buffer_size, job.size() - offset);
        printer.exports().filt_exec_1(&data, &length);
        output_bytes += length;
    }
    char* end = nullptr;
    unsigned long none = 0;
    printer.exports().filt_exec_1(&end, &none);
    output_bytes += none;
    std::printf("%s %zu bytes\n", kinds[kind].name, job.size());
    return output_bytes == job.size() ? 0 : 1;
}

int main(int argc, char** argv) {
    constexpr std::string_view one_pass_option = "--one-pass=";
    if (argc == 2 && std::string_view(argv[1]).starts_with(one_pass_option))
        return one_pass(argv[1] + one_pass_option.size());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nfilter time / memcpy time (64 KiB buffers):\n");
    for (size_t kind = 0; kind < std::size(kinds); ++kind) {
        const auto found = reporter.lowest.find(run_name(kind, 0));
        if (found == reporter.lowest.end()) continue;
        const double ratio = found->second;
        const bool ok = kinds[kind].goal == 0 || ratio <= kinds[kind].goal;
        if (kinds[kind].goal == 0)
            std::printf("  %-20s %7.2fx\n", kinds[kind].name, ratio);
        else
            std::printf("  %-20s %7.2fx  (goal %.0fx: %s)\n", kinds[kind].name, ratio,
                        kinds[kind].goal, ok ? "met" : "MISSED");
    }
    const auto without = reporter.fastest_us.find(run_name(0, 0));
    const auto with = reporter.fastest_us.find(run_name(0, many_pairs));
    if (without != reporter.fastest_us.end() && with != reporter.fastest_us.end())
        std::printf("\ntext_heavy with %d find-and-replace pairs: %.0f us against %.0f us "
                    "without, %.2fx  (goal %.0fx: %s)\n",
                    many_pairs, with->second, without->second, with->second / without->second,
                    pairs_goal, with->second / without->second <= pairs_goal ? "met" : "MISSED");
    return 0;
}
