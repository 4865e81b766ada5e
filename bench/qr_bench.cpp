// The QR Code encoder against libqrencode and libzint on the same data, all
// three in byte mode with the mask chosen by penalty: a short URL (version 1-L),
// a version 10 symbol and a full version 40-L one. After the run the time
// ratios (CPU time) to each library are printed against the goal (at most
// half).
#include "matrix/qr_code.h"

#include <benchmark/benchmark.h>
#include <qrencode.h>
#include <zint.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct bench_case {
    const char* name;
    std::string data;
    int level; // 0..3 for L, M, Q, H
    uint32_t version;
};

// Lower-case text, so that every encoder keeps one byte segment.
std::string text_of(size_t length) {
    static const char* const words[] = {"invoice",  "order",  "total", "delivery", "the",
                                        "customer", "amount", "of",    "parcel",   "route"};
    std::string text;
    uint32_t state = 12345;
    while (text.size() < length) {
        state = state * 1103515245u + 12345u;
        text += words[(state >> 8) % 10];
        text += ' ';
    }
    text.resize(length);
    return text;
}

const std::vector<bench_case>& cases() {
    static const std::vector<bench_case> all = {
        {"v1_url", "https://qr.io/abc", 0, 1},
        {"v10_M", text_of(200), 1, 10},
        {"v40_L", text_of(2900), 0, 40},
    };
    return all;
}

bcfilt::qr_workspace workspace;
bcfilt::binary_field field;

void bcfilt_qr(benchmark::State& state) {
    const bench_case& c = cases()[size_t(state.range(0))];
    bcfilt::qr_options options;
    options.mode = bcfilt::qr_mode_byte;
    options.ec_level = c.level;
    const auto data = std::span(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size());
    for (auto _ : state) {
        bcfilt::qr_symbol symbol;
        const auto e = bcfilt::encode_qr_symbol(data, options, workspace, field, symbol);
        if (e != bcfilt::error_none || symbol.version != c.version) state.SkipWithError("bcfilt");
        benchmark::DoNotOptimize(symbol.modules.data());
    }
    state.SetLabel(c.name);
}

void bcfilt_qr_automatic(benchmark::State& state) {
    const bench_case& c = cases()[size_t(state.range(0))];
    bcfilt::qr_options options;
    options.mode = bcfilt::qr_mode_automatic;
    options.ec_level = c.level;
    const auto data = std::span(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size());
    for (auto _ : state) {
        bcfilt::qr_symbol symbol;
        const auto e = bcfilt::encode_qr_symbol(data, options, workspace, field, symbol);
        if (e != bcfilt::error_none || symbol.version != c.version) state.SkipWithError("bcfilt");
        benchmark::DoNotOptimize(symbol.modules.data());
    }
    state.SetLabel(c.name);
}

void libqrencode(benchmark::State& state) {
    const bench_case& c = cases()[size_t(state.range(0))];
    constexpr QRecLevel levels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    for (auto _ : state) {
        QRcode* code = QRcode_encodeData(int(c.data.size()),
                                         reinterpret_cast<const unsigned char*>(c.data.data()), 0,
                                         levels[c.level]);
        if (!code || uint32_t(code->version) != c.version) state.SkipWithError("libqrencode");
        benchmark::DoNotOptimize(code);
        QRcode_free(code);
    }
    state.SetLabel(c.name);
}

void libzint(benchmark::State& state) {
    const bench_case& c = cases()[size_t(state.range(0))];
    for (auto _ : state) {
        zint_symbol* symbol = ZBarcode_Create();
        symbol->symbology = BARCODE_QRCODE;
        symbol->option_1 = c.level + 1;
        const int e = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(c.data.data()),
                                      int(c.data.size()));
        if (e >= ZINT_ERROR || uint32_t(symbol->width) != 17 + 4 * c.version)
            state.SkipWithError("libzint");
        benchmark::DoNotOptimize(symbol->encoded_data);
        ZBarcode_Delete(symbol);
    }
    state.SetLabel(c.name);
}

BENCHMARK(bcfilt_qr)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(bcfilt_qr_automatic)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(libqrencode)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(libzint)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Collects each run's time per iteration by (function, case) for the summary.
class ratio_reporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions, the median stands for the case.
        for (const Run& run : runs)
            if (!run.error_occurred &&
                (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
                times_[run.run_name.function_name][run.report_label] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void summary() const {
        std::printf("\n%-8s %12s %12s %12s %12s %10s %10s\n", "case", "bcfilt us", "auto us",
                    "qrencode us", "zint us", "/qrencode", "/zint");
        for (const bench_case& c : cases()) {
            const double ours = at("bcfilt_qr", c.name),
                         automatic = at("bcfilt_qr_automatic", c.name);
            const double qrencode = at("libqrencode", c.name), zint = at("libzint", c.name);
            std::printf("%-8s %12.2f %12.2f %12.2f %12.2f %10.3f %10.3f%s\n", c.name, ours,
                        automatic, qrencode, zint, ours / qrencode, ours / zint,
                        ours * 2 <= qrencode && ours * 2 <= zint ? "" : "  (goal: <= 0.5)");
        }
    }

  private:
    double at(const std::string& function, const std::string& label) const {
        const auto f = times_.find(function);
        if (f == times_.end()) return 0;
        const auto l = f->second.find(label);
        return l == f->second.end() ? 0 : l->second;
    }
    std::map<std::string, std::map<std::string, double>> times_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.summary();
    benchmark::Shutdown();
    return 0;
}
