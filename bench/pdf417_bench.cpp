// The PDF417 encoder core beside libzint's BARCODE_PDF417 on the same data:
// invoice-like text of 100 and 1,000 bytes, and 1,000 bytes of binary data.
// Both make the module matrix only (zint's ZBarcode_Encode draws nothing)
// at the same error-correction level. After the run the ratio of the two
// times is printed per case against the goal (at most half of zint's time).
#include "matrix/pdf417.h"

#include <zint.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct bench_case {
    const char* name;
    std::vector<uint8_t> data;
    int level;
};

std::vector<uint8_t> invoice_text(size_t length) {
    const std::string lines = "INVOICE No. 2024-00017 Customer: Muller & Sons Ltd., 12 High St.\r\n"
                              "Item 4711 qty 3 at $19.99 = $59.97; ref #A-55/b\r\n"
                              "Delivery 2024-07-01, account 004711230099887766, total: $1234.50\r\n"
                              "notes: handle with care (fragile) - thank you!\r\n";
    std::vector<uint8_t> data;
    while (data.size() < length)
        data.push_back(static_cast<uint8_t>(lines[data.size() % lines.size()]));
    return data;
}

// Bytes 128..255 only: both encoders send them all in byte compaction.
std::vector<uint8_t> binary(size_t length) {
    std::vector<uint8_t> data(length);
    uint32_t state = 417;
    for (auto& b : data) {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(0x80 | state >> 16);
    }
    return data;
}

// The level zint chooses for itself at these sizes, given to both.
const std::vector<bench_case>& cases() {
    static const std::vector<bench_case> all = {
        {"text_100", invoice_text(100), 3},
        {"text_1000", invoice_text(1000), 5},
        {"binary_1000", binary(1000), 5},
    };
    return all;
}

std::map<std::string, double> nanoseconds; // per case and side, for the summary

bcfilt::pdf417_workspace work;

void ours(benchmark::State& state, const bench_case& c) {
    bcfilt::pdf417_options options;
    options.level_rule = bcfilt::pdf417_level_rule::fixed;
    options.level = static_cast<uint16_t>(c.level);
    bcfilt::pdf417_symbol symbol;
    for (auto _ : state) {
        const auto error = bcfilt::pdf417_encode(c.data, options, work, symbol);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(symbol.modules.data());
    }
    state.counters["modules"] = double(symbol.modules.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.data.size()));
}

void zint(benchmark::State& state, const bench_case& c) {
    zint_symbol* symbol = ZBarcode_Create();
    for (auto _ : state) {
        ZBarcode_Clear(symbol);
        symbol->symbology = BARCODE_PDF417;
        symbol->input_mode = DATA_MODE;
        symbol->option_1 = c.level;
        const int error = ZBarcode_Encode(symbol, c.data.data(), int(c.data.size()));
        if (error >= ZINT_ERROR) state.SkipWithError(symbol->errtxt);
        benchmark::DoNotOptimize(symbol->encoded_data);
    }
    state.counters["modules"] = double(symbol->rows * symbol->width);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.data.size()));
    ZBarcode_Delete(symbol);
}

// Keeps each run's CPU time per iteration for the summary (the machine is shared).
class summary_reporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                nanoseconds[run.benchmark_name()] =
                    run.GetAdjustedCPUTime() *
                    benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                    benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    for (const auto& c : cases()) {
        benchmark::RegisterBenchmark((std::string("pdf417/ours/") + c.name).c_str(),
                                     [&c](benchmark::State& s) { ours(s, c); });
        benchmark::RegisterBenchmark((std::string("pdf417/zint/") + c.name).c_str(),
                                     [&c](benchmark::State& s) { zint(s, c); });
    }
    benchmark::Initialize(&argc, argv);
    summary_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nours / zint time (goal: at most 0.50)\n");
    for (const auto& c : cases()) {
        const auto o = nanoseconds.find(std::string("pdf417/ours/") + c.name);
        const auto z = nanoseconds.find(std::string("pdf417/zint/") + c.name);
        if (o == nanoseconds.end() || z == nanoseconds.end() || z->second <= 0) continue;
        const double ratio = o->second / z->second;
        std::printf("  %-12s %9.0f ns %9.0f ns  %.2f %s\n", c.name, o->second, z->second, ratio,
                    ratio <= 0.5 ? "ok" : "ABOVE GOAL");
    }
    return 0;
}
