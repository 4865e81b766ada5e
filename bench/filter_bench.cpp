// Filter throughput beside memcpy of the same bytes, for the kinds of job a
// controller filters: text-heavy PCL, raster-heavy PCL, host-language-heavy,
// a job as a driver writes it (a soft font downloaded on every page, every
// word positioned) and a label job (a symbol every 2 KB among text). Each
// job goes through the real library (loaded by the simulated host) in 64 KiB
// buffers, and through memcpy in the same buffers; after the run the ratio of
// the two times is printed per job against the project's goals. The
// text-heavy job runs twice more with 128 find-and-replace pairs active:
// 128 different 8-letter words that never occur in it, and the same with 8
// of the job's own words among them (replaced by words of their length).
// The label job has two companions for tools/bench-instructions.sh: its text
// alone (each symbol's request replaced by as many bytes of words) and its
// symbols alone.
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

// A page as a driver writes it: a soft font downloaded at the top (its
// header, then every glyph's code and its descriptor and bitmap as counted
// data), then every word placed by its own cursor move with both
// coordinates, switching between the downloaded font and a resident bold one
// now and then. 42 % of the bytes are escape sequences, 42 % glyph data
// and 16 % text.
std::vector<uint8_t> driver_like_job() {
    lcg random{5};
    std::vector<uint8_t> job;
    append(job, esc + "E" + esc + "&l26a0o6D" + esc + "&u600D");
    for (int page = 0; job.size() < job_size; ++page) {
        const std::string font_id = std::to_string(page % 8 + 1);
        append(job, esc + "*c" + font_id + "D" + esc + ")s64W");
        for (int i = 0; i < 64; ++i)
            job.push_back(static_cast<uint8_t>(i < 8 ? 0 : random.next()));
        for (int glyph = 0; glyph < 70; ++glyph) {
            const uint32_t rows = 24 + random.below(24);
            const uint32_t size = 16 + rows * 4;
            append(job, esc + "*c" + std::to_string(33 + glyph) + "E" + esc + "(s" +
                            std::to_string(size) + "W");
            for (uint32_t i = 0; i < size; ++i)
                job.push_back(static_cast<uint8_t>(random.next()));
        }
        append(job, esc + "*c" + font_id + "D" + esc + "*c5F" + esc + "(" + font_id + "X");
        for (int line = 0; line < 56; ++line) {
            uint32_t x = 300 + random.below(40);
            const std::string y = std::to_string(400 + line * 110);
            for (int word = 0; word < 14; ++word) {
                if (random.below(40) == 0)
                    append(job, random.below(2) == 0 ? esc + "(s1p12v0s3b4148T"
                                                     : esc + "(" + font_id + "X");
                append(job, esc + "*p" + std::to_string(x) + "x" + y + "Y");
                const std::string text = words(random, 1);
                append(job, text);
                x += static_cast<uint32_t>(text.size()) * 52 + 30 + random.below(8);
            }
        }
        append(job, "\f");
    }
    return job;
}

// A GTIN-14 of `random` digits with its check digit.
std::string gtin(lcg& random) {
    std::string digits = "0";
    for (int i = 0; i < 12; ++i)
        digits += static_cast<char>('0' + random.below(10));
    int sum = 0;
    for (size_t i = 0; i < digits.size(); ++i)
        sum += (digits[i] - '0') * (i % 2 == 0 ? 3 : 1);
    return digits + static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::string letters_and_digits(lcg& random, size_t length) {
    static constexpr std::string_view characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string text;
    while (text.size() < length)
        text += characters[random.below(characters.size())];
    return text;
}

// The request of the label job's n-th symbol, at the cursor: Code 128,
// GS1-128, Data Matrix, QR Code and RM4SCC in turn, each with data of its
// own, and the text font again after it.
std::string symbol_request(lcg& random, int n) {
    const std::string text_font = esc + "(s0p12h10v0s0b4099T";
    switch (n % 5) {
    case 0: return esc + "(s24700T" + letters_and_digits(random, 12) + "\r\n" + text_font;
    case 1:
        return esc + "(s24720T01" + gtin(random) + "17" +
               std::to_string(260101 + random.below(12) * 100 + random.below(28)) + "10" +
               letters_and_digits(random, 6) + "\r\n" + text_font;
    case 2: {
        const std::string data = "ORDER " + letters_and_digits(random, 10) + " ITEM " +
                                 std::to_string(random.below(100000)) + " QTY " +
                                 std::to_string(1 + random.below(50));
        return esc + "(s24820T" + esc + "&p" + std::to_string(data.size()) + "X" + data + text_font;
    }
    case 3: {
        const std::string data = "https://example.com/track/" + letters_and_digits(random, 16) +
                                 "?route=" + std::to_string(random.below(1000));
        return esc + "(s1p3s24861T" + esc + "&p" + std::to_string(data.size()) + "X" + data +
               text_font;
    }
    default:
        return esc + "(s24780T" + std::to_string(100000 + random.below(900000)) + "\r\n" +
               text_font;
    }
}

// Labels: short lines of text as in the text-heavy job, and every 2 KB a
// symbol placed right of them (where it scans). The same generator gives the label job, its text
// alone (each request replaced by as many bytes of words, so that the job
// keeps its length) and its symbols alone (each request at its place).
enum class label_part { whole, text, symbols };
std::vector<uint8_t> label_job(label_part part) {
    lcg random{6};
    lcg symbol_random{7};
    lcg filler_random{8};
    std::vector<uint8_t> job;
    append(job, esc + "E" + esc + "&l26a0o6D" + esc + "(10U" + esc + "(s0p12h10v0s0b4099T");
    size_t whole_size = job.size(); // of the label job, whichever part is made
    size_t next_symbol = 2048;
    for (int line = 0, symbols = 0; whole_size < job_size; ++line) {
        const std::string y = std::to_string(150 + (line % 60) * 50);
        if (whole_size >= next_symbol) {
            next_symbol += 2048;
            const std::string placed = esc + "*p1500x" + y + "Y";
            const std::string request = symbol_request(symbol_random, symbols++);
            whole_size += placed.size() + request.size();
            if (part == label_part::text)
                append(job,
                       placed + words(filler_random, request.size()).substr(0, request.size()));
            else
                append(job, placed + request);
        }
        std::string text = esc + "*p150x" + y + "Y" + words(random, 20 + random.below(10)) + "\r\n";
        if (line % 60 == 59) text += "\f";
        whole_size += text.size();
        if (part != label_part::symbols) append(job, text);
    }
    return job;
}

const std::vector<uint8_t>& job_of(int kind) {
    static const std::vector<uint8_t> jobs[] = {text_heavy_job(),
                                                raster_heavy_job(),
                                                host_language_heavy_job(),
                                                driver_like_job(),
                                                label_job(label_part::whole),
                                                label_job(label_part::text),
                                                label_job(label_part::symbols)};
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
    double goal;        // filter time / memcpy time; 0: none set
    bool draws = false; // its output is longer than the job: symbols are drawn
};
constexpr job_kind kinds[] = {
    {"text_heavy", 20.0}, {"raster_heavy", 2.0}, {"host_language_heavy", 40.0}, {"driver_like", 0},
    {"label", 0, true},   {"label_text", 0},     {"label_symbols", 0, true}};
// With the find-and-replace pairs, against the same job without.
constexpr double pairs_goal = 2.0;

// The process's CPU time: the development machines are shared, and time
// spent waiting for a core is neither the filter's nor memcpy's.
double cpu_seconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Words of 8 lower-case letters that the jobs never hold: they share most
// first letters and many letter pairs with the text, so the matcher must
// look at them. The first `matching` pairs find words of the text-heavy
// job instead and replace them by their capitals (the job keeps its length).
void define_pairs(bcfilt_sim::printer& printer, int count, int matching) {
    static const char* const found[] = {"invoice", "customer", "delivery", "payment",
                                        "balance", "account",  "quantity", "summary"};
    lcg random{4};
    for (int pair = 0; pair < count; ++pair) {
        std::string word;
        for (int i = 0; i < 8; ++i)
            word += static_cast<char>('a' + random.below(26));
        std::string replacement = "?(s24672T";
        if (pair < std::min<int>(matching, std::size(found))) {
            word = found[pair];
            replacement = word;
            for (char& c : replacement)
                c = static_cast<char>(c - 'a' + 'A');
        }
        printer.control("F," + std::to_string(pair) + ",'" + word + "';");
        printer.control("R," + std::to_string(pair) + ",'" + replacement + "';");
    }
}

// Filters the job once in 64 KiB buffers and ends it; answers the output's
// length, and whether it holds a refused symbol's note.
struct filtered {
    size_t bytes = 0;
    bool notes = false;
};
filtered filter_once(bcfilt_sim::printer& printer, std::vector<uint8_t>& job, bool look_for_notes) {
    filtered result;
    auto take = [&](const char* data, unsigned long length) {
        result.bytes += length;
        if (look_for_notes && length != 0 &&
            std::string_view(data, length).find("NOTE \"") != std::string_view::npos)
            result.notes = true;
    };
    for (size_t offset = 0; offset < job.size(); offset += buffer_size) {
        char* data = reinterpret_cast<char*>(job.data() + offset);
        unsigned long length = std::min(buffer_size, job.size() - offset);
        printer.exports().filt_exec_1(&data, &length);
        benchmark::DoNotOptimize(data);
        take(data, length);
    }
    for (;;) {
        char* end = nullptr;
        unsigned long none = 0;
        printer.exports().filt_exec_1(&end, &none);
        if (none == 0) break;
        take(end, none);
    }
    return result;
}

bool filtered_as_expected(const job_kind& kind, size_t job_bytes, const filtered& result) {
    return kind.draws ? result.bytes > job_bytes && !result.notes : result.bytes == job_bytes;
}

// Every iteration copies the job with memcpy and then filters it, both in
// 64 KiB buffers (and the empty buffers that end a job); the filter's time is
// the benchmark's time. The counters hold the fastest pass of each and their
// ratio.
void bm_job(benchmark::State& state) {
    const job_kind& kind = kinds[state.range(0)];
    std::vector<uint8_t> job = job_of(static_cast<int>(state.range(0)));
    std::vector<uint8_t> copy(buffer_size);
    bcfilt_sim::printer printer(library());
    printer.control("2;");
    define_pairs(printer, static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    if (!filtered_as_expected(kind, job.size(), filter_once(printer, job, true))) {
        state.SkipWithError("the job did not pass as it should");
        return;
    }
    double fastest_copy = 1e9;
    double fastest_filter = 1e9;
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
        filter_once(printer, job, false);
        const double filtered = cpu_seconds();
        state.SetIterationTime(filtered - copied);
        fastest_filter = std::min(fastest_filter, filtered - copied);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * job.size()));
    state.counters["memcpy_us"] = fastest_copy * 1e6;
    state.counters["filter_us"] = fastest_filter * 1e6;
    state.counters["ratio"] = fastest_filter / fastest_copy;
}

constexpr int many_pairs = 128;
constexpr int matching_pairs = 8;

void job_arguments(benchmark::internal::Benchmark* b) {
    for (int kind = 0; kind < static_cast<int>(std::size(kinds)); ++kind)
        b->Args({kind, 0, 0});
    b->Args({0, many_pairs, 0});
    b->Args({0, many_pairs, matching_pairs});
    b->ArgNames({"job", "pairs", "matching"})->Unit(benchmark::kMicrosecond)->UseManualTime();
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

std::string run_name(size_t kind, int pairs, int matching = 0) {
    return "bm_job/job:" + std::to_string(kind) + "/pairs:" + std::to_string(pairs) +
           "/matching:" + std::to_string(matching) + "/manual_time";
}

} // namespace

// "--one-pass=<job>,<pairs>[,<matching>]": the job filtered once, without
// timing, for an instruction counter (tools/bench-instructions.sh); prints
// the job's name and size.
int one_pass(const char* arguments) {
    int kind = 0;
    int pairs = 0;
    int matching = 0;
    if (std::sscanf(arguments, "%d,%d,%d", &kind, &pairs, &matching) < 2 || kind < 0 ||
        kind >= static_cast<int>(std::size(kinds)))
        return 2;
    std::vector<uint8_t> job = job_of(kind);
    // The library read in place: callgrind then has its line table.
    bcfilt_sim::printer printer(library(), bcfilt_sim::host_settings{}, false);
    printer.control("2;");
    define_pairs(printer, pairs, matching);
    const filtered result = filter_once(printer, job, true);
    std::printf("%s %zu bytes\n", kinds[kind].name, job.size());
    return filtered_as_expected(kinds[kind], job.size(), result) ? 0 : 1;
}

// "--write-job=<job>": the job's bytes on standard output (to look at it, or
// to run it through bcfilt-host).
int write_job(const char* argument) {
    const int kind = std::atoi(argument);
    if (kind < 0 || kind >= static_cast<int>(std::size(kinds))) return 2;
    const std::vector<uint8_t>& job = job_of(kind);
    return std::fwrite(job.data(), 1, job.size(), stdout) == job.size() ? 0 : 1;
}

int main(int argc, char** argv) {
    constexpr std::string_view one_pass_option = "--one-pass=";
    constexpr std::string_view write_job_option = "--write-job=";
    if (argc == 2 && std::string_view(argv[1]).starts_with(one_pass_option))
        return one_pass(argv[1] + one_pass_option.size());
    if (argc == 2 && std::string_view(argv[1]).starts_with(write_job_option))
        return write_job(argv[1] + write_job_option.size());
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
    std::printf("\n");
    const auto without = reporter.fastest_us.find(run_name(0, 0));
    for (const int matching : {0, matching_pairs}) {
        const auto with = reporter.fastest_us.find(run_name(0, many_pairs, matching));
        if (without == reporter.fastest_us.end() || with == reporter.fastest_us.end()) continue;
        std::printf("text_heavy with %d find-and-replace pairs (%d matching): %.0f us against "
                    "%.0f us without, %.2fx  (goal %.0fx: %s)\n",
                    many_pairs, matching, with->second, without->second,
                    with->second / without->second, pairs_goal,
                    with->second / without->second <= pairs_goal ? "met" : "MISSED");
    }
    return 0;
}
