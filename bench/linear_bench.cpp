// A linear symbol's whole path beside libzint: 5,000 Code 128 symbols of 80
// digits each, requested with the Code 128 barcode font and placed with a
// cursor move, through the built library (loaded by the simulated host) in
// 64 KiB buffers; and the same job with the font selection left out, so that
// the digits pass as plain text. The per-symbol cost is the difference of the
// two jobs' CPU times over 5,000: the parsing of the request, the encoder
// and the drawing output. Beside it: our encoder alone (the symbol values)
// and libzint's ZBarcode_Encode of the same 80 digits as Code 128 (its bars
// only, no output), both over the job's 5,000 different digit strings in
// turn. After the run a summary gives the fastest times, the bytes of output
// per symbol, the ratios to libzint as the median of 15 interleaved paired
// runs with their spread, and the first symbol after start-up beside the
// steady one.
#include "bench/paired.h"
#include "linear/code128.h"
#include "sim/job.h"

#include <benchmark/benchmark.h>
#include <zint.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr size_t buffer_size = 65536;
constexpr int symbol_count = 5000;
constexpr size_t digit_count = 80;
constexpr int lines_per_page = 25;
const std::string esc = "\x1b";
const std::string code128_font = esc + "(s24700T";

// A fixed generator: the same digits on every run.
struct lcg {
    uint32_t state;
    uint32_t next() {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    }
};

std::string digits_of_symbol(lcg& random) {
    std::string digits;
    while (digits.size() < digit_count)
        digits += static_cast<char>('0' + random.next() % 10);
    return digits;
}

// A label of plain text left of each symbol, as on a parcel list. It also
// keeps the symbols of one 64 KiB buffer within the plug-in's output buffer
// (a symbol writes some 2.5 KB: with less input per symbol the last ones of
// a buffer would not fit and get a message instead).
std::vector<uint8_t> job(bool barcodes) {
    lcg random{7};
    std::string text = esc + "E" + esc + "(s0p12h10v0s0b4099T";
    for (int symbol = 0; symbol < symbol_count; ++symbol) {
        const std::string y = std::to_string(300 + (symbol % lines_per_page) * 240);
        char label[64];
        std::snprintf(label, sizeof label, "Parcel %05d, route %03d, depot %02d, %d.%d kg", symbol,
                      symbol % 997, symbol % 89, 1 + symbol % 23, symbol % 10);
        text += esc + "*p300x" + y + "Y" + label;
        text += esc + "*p1500x" + y + "Y";
        if (barcodes) text += code128_font;
        text += digits_of_symbol(random) + "\r\n";
        // The text font again for the next label (the barcode font stays
        // selected after a symbol otherwise).
        text += esc + "(s0p12h10v0s0b4099T";
        if (symbol % lines_per_page == lines_per_page - 1) text += "\f";
    }
    return {text.begin(), text.end()};
}

const std::vector<uint8_t>& job_of(bool barcodes) {
    static const std::vector<uint8_t> jobs[] = {job(false), job(true)};
    return jobs[barcodes ? 1 : 0];
}

// The built library, or another build of it named by BCFILT_LIBRARY (to
// compare two builds on a busy machine).
std::filesystem::path library() {
    const char* configured = std::getenv("BCFILT_LIBRARY");
    return configured != nullptr && *configured != 0 ? configured : BCFILT_LIBRARY_PATH;
}

double cpu_seconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// The job through the plug-in in 64 KiB buffers and the empty buffers that
// end it (while output comes back: input that did not fit one call's output
// waits for the next); answers the output, appended to `kept` when given.
size_t filter_job(bcfilt_sim::printer& printer, const std::vector<uint8_t>& input,
                  std::vector<uint8_t>& work, std::string* kept) {
    size_t output_bytes = 0;
    for (size_t offset = 0;; offset += buffer_size) {
        const size_t length =
            offset < input.size() ? std::min(buffer_size, input.size() - offset) : 0;
        std::memcpy(work.data(), input.data() + std::min(offset, input.size()), length);
        char* data = length == 0 ? nullptr : reinterpret_cast<char*>(work.data());
        unsigned long out_length = length;
        printer.exports().filt_exec_1(&data, &out_length);
        benchmark::DoNotOptimize(data);
        output_bytes += out_length;
        if (kept != nullptr) kept->append(data, out_length);
        if (length == 0 && out_length == 0) break;
    }
    return output_bytes;
}

size_t count_of(const std::string& text, std::string_view what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

struct summary {
    double barcode_job_us = 0;
    double plain_job_us = 0;
    double core_ns = 0;
    double zint_ns = 0;
    size_t barcode_output = 0;
    size_t plain_output = 0;
};
summary fastest;

void keep_fastest(double& kept, double value) {
    if (kept == 0 || value < kept) kept = value;
}

// Both jobs in every iteration, one after the other, so that the machine's
// load falls on both alike; the iteration's time is the difference.
void bm_whole_path(benchmark::State& state) {
    bcfilt_sim::printer printer(library());
    printer.control("2;");
    std::vector<uint8_t> work(buffer_size);

    // Once, checked: every symbol drawn, no message on the page.
    std::string output;
    fastest.barcode_output = filter_job(printer, job_of(true), work, &output);
    if (count_of(output, "SYM ") != symbol_count || count_of(output, "NOTE") != 0) {
        state.SkipWithError("the plug-in did not draw every symbol");
        return;
    }
    fastest.plain_output = filter_job(printer, job_of(false), work, nullptr);
    if (fastest.plain_output != job_of(false).size()) {
        state.SkipWithError("the plain job did not pass unchanged");
        return;
    }

    for (auto _ : state) {
        const double start = cpu_seconds();
        filter_job(printer, job_of(true), work, nullptr);
        const double barcodes_done = cpu_seconds();
        filter_job(printer, job_of(false), work, nullptr);
        const double plain_done = cpu_seconds();
        const double barcode_job = barcodes_done - start;
        const double plain_job = plain_done - barcodes_done;
        state.SetIterationTime(std::max(barcode_job - plain_job, 0.0) / symbol_count);
        keep_fastest(fastest.barcode_job_us, barcode_job * 1e6);
        keep_fastest(fastest.plain_job_us, plain_job * 1e6);
    }
    state.counters["barcode_job_us"] = fastest.barcode_job_us;
    state.counters["plain_job_us"] = fastest.plain_job_us;
    state.counters["out_B_per_symbol"] = double(fastest.barcode_output) / symbol_count;
}
BENCHMARK(bm_whole_path)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(20);

// The job's digit strings, each its own.
const std::vector<std::string>& symbol_digits() {
    static const std::vector<std::string> all = [] {
        lcg random{7};
        std::vector<std::string> digits;
        for (int symbol = 0; symbol < symbol_count; ++symbol)
            digits.push_back(digits_of_symbol(random));
        return digits;
    }();
    return all;
}

void core_once(const std::string& digits) {
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(digits.data()),
                                        digits.size());
    std::array<uint8_t, 128> values{};
    const auto result = bcfilt::code128_symbol_values(data, bcfilt::code128_automatic, values);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(values.data());
}

void bm_core(benchmark::State& state) {
    size_t next = 0;
    for (auto _ : state)
        core_once(symbol_digits()[next++ % symbol_count]);
}
BENCHMARK(bm_core);

bool zint_once(zint_symbol* symbol, const std::string& digits) {
    ZBarcode_Clear(symbol);
    symbol->symbology = BARCODE_CODE128;
    const bool encoded =
        ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(digits.data()),
                        int(digits.size())) < ZINT_ERROR;
    benchmark::DoNotOptimize(symbol->encoded_data);
    return encoded;
}

void bm_zint(benchmark::State& state) {
    zint_symbol* symbol = ZBarcode_Create();
    size_t next = 0;
    for (auto _ : state)
        if (!zint_once(symbol, symbol_digits()[next++ % symbol_count])) {
            state.SkipWithError(symbol->errtxt);
            break;
        }
    state.SetLabel(std::to_string(symbol->width) + " modules");
    ZBarcode_Delete(symbol);
}
BENCHMARK(bm_zint);

// Keeps the fastest CPU time per iteration of the encoders (the machine is
// shared: the fastest of several repetitions is the one least disturbed).
class summary_reporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const double ns = run.GetAdjustedCPUTime() *
                              benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                              benchmark::GetTimeUnitMultiplier(run.time_unit);
            const std::string name = run.run_name.function_name;
            if (name == "bm_core") keep_fastest(fastest.core_ns, ns);
            if (name == "bm_zint") keep_fastest(fastest.zint_ns, ns);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// One label and its symbol, the next digits each call, as in the job.
struct single_symbols {
    bcfilt_sim::printer printer{library()};
    std::vector<uint8_t> work = std::vector<uint8_t>(buffer_size);
    lcg random{11};
    single_symbols() {
        printer.control("2;");
        filter_job(printer, bytes(esc + "E" + esc + "(s0p12h10v0s0b4099T"), work, nullptr);
    }
    static std::vector<uint8_t> bytes(const std::string& text) {
        return {text.begin(), text.end()};
    }
    void once() {
        const std::vector<uint8_t> label =
            bytes(esc + "*p300x300YParcel 00001" + esc + "*p1500x300Y" + code128_font +
                  digits_of_symbol(random) + "\r\n" + esc + "(s0p12h10v0s0b4099T");
        filter_job(printer, label, work, nullptr);
    }
};

void print_summary() {
    if (fastest.barcode_job_us == 0) return;
    const double per_symbol_us = (fastest.barcode_job_us - fastest.plain_job_us) / symbol_count;
    constexpr double goal_us = 5;
    std::printf("\nCode 128, %zu digits, %d symbols (fastest passes, CPU time):\n", digit_count,
                symbol_count);
    std::printf("  barcode job %10.0f us, plain job %10.0f us\n", fastest.barcode_job_us,
                fastest.plain_job_us);
    std::printf("  ours, whole path  %7.2f us per symbol  (goal <= %.0f us: %s)\n", per_symbol_us,
                goal_us, per_symbol_us <= goal_us ? "met" : "MISSED");
    std::printf("  our encoder core  %7.2f us\n", fastest.core_ns / 1000);
    std::printf("  libzint encode    %7.2f us\n", fastest.zint_ns / 1000);
    std::printf("  output            %7.0f bytes per symbol (%.0f more than the plain job)\n",
                double(fastest.barcode_output) / symbol_count,
                (double(fastest.barcode_output) - double(fastest.plain_output)) / symbol_count);

    {
        // Paired runs over the 5,000 digit strings: the whole path (the barcode
        // job less the plain one) and the core, each beside libzint.
        bcfilt_sim::printer printer(library());
        printer.control("2;");
        std::vector<uint8_t> work(buffer_size);
        zint_symbol* symbol = ZBarcode_Create();
        const auto zint_pass = [symbol] {
            for (const std::string& digits : symbol_digits())
                zint_once(symbol, digits);
        };
        const auto core_pass = [] {
            for (const std::string& digits : symbol_digits())
                core_once(digits);
        };
        const auto plain_ns = [&] {
            return bench::time_ns([&] { filter_job(printer, job_of(false), work, nullptr); });
        };
        std::vector<double> whole_ratios;
        for (int round = 0; round < 15; ++round) {
            const double zint_ns = bench::time_ns(zint_pass);
            const double barcode_ns =
                bench::time_ns([&] { filter_job(printer, job_of(true), work, nullptr); });
            whole_ratios.push_back((barcode_ns - plain_ns()) / zint_ns);
        }
        std::printf("  paired, median [lowest-highest] of 15: whole path / libzint ");
        bench::print_spread(bench::spread_of(whole_ratios));
        std::printf(", core / libzint ");
        bench::print_spread(bench::paired_ratio(core_pass, zint_pass));
        std::printf("\n");
        ZBarcode_Delete(symbol);
    }

    // The first symbol after start-up (a fresh plug-in) beside the steady
    // one (the median of the next 31 in the same plug-in).
    std::vector<double> ratios, firsts, steadies;
    for (int trial = 0; trial < 9; ++trial) {
        single_symbols labels;
        const double first = bench::time_ns([&labels] { labels.once(); });
        std::vector<double> others;
        for (int i = 0; i < 31; ++i)
            others.push_back(bench::time_ns([&labels] { labels.once(); }));
        const double steady = bench::spread_of(others).median;
        ratios.push_back(first / steady);
        firsts.push_back(first / 1000);
        steadies.push_back(steady / 1000);
    }
    const bench::spread ratio = bench::spread_of(ratios);
    std::printf("  first label with its symbol after start-up %.1f us, steady %.1f us: ",
                bench::spread_of(firsts).median, bench::spread_of(steadies).median);
    bench::print_spread(ratio);
    std::printf("  (goal <= 1.5: %s)\n", ratio.median <= 1.5 ? "met" : "MISSED");
}

} // namespace

// "--one-pass=<0|1>": the plain (0) or the barcode job (1) filtered once,
// without timing, for an instruction counter; prints the job's size.
// "--write=<file>": the barcode job's output to a file.
int main(int argc, char** argv) {
    constexpr std::string_view one_pass_option = "--one-pass=";
    constexpr std::string_view write_option = "--write=";
    if (argc == 2 && std::string_view(argv[1]).starts_with(one_pass_option)) {
        const bool barcodes = std::string_view(argv[1] + one_pass_option.size()) == "1";
        bcfilt_sim::printer printer(library());
        printer.control("2;");
        std::vector<uint8_t> work(buffer_size);
        const size_t output_bytes = filter_job(printer, job_of(barcodes), work, nullptr);
        std::printf("%s %zu bytes, %zu out\n", barcodes ? "barcode" : "plain",
                    job_of(barcodes).size(), output_bytes);
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]).starts_with(write_option)) {
        bcfilt_sim::printer printer(library());
        printer.control("2;");
        std::vector<uint8_t> work(buffer_size);
        std::string output;
        filter_job(printer, job_of(true), work, &output);
        FILE* file = std::fopen(argv[1] + write_option.size(), "wb");
        if (file == nullptr) return 1;
        std::fwrite(output.data(), 1, output.size(), file);
        return std::fclose(file) == 0 ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    summary_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    print_summary();
    return 0;
}
