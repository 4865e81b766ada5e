// The matrix symbols' whole path beside libzint and libqrencode on the same
// data. "ours" is a symbol requested as a barcode font prints it: counted
// data handed to the built plug-in (loaded by the simulated host), which
// parses it, runs the encoder and writes the block font and text lines the
// printer receives. "core" is our encoder alone (the module matrix). The
// libraries only make their module matrix. After the run, a table gives the
// times, the ratio of ours to the fastest library (goal: at most 0.5), the
// bytes our output takes per symbol and per module.
//
// Cases: Data Matrix 20, 200 and 1,500 bytes of text (the last 144 x 144,
// libzint also in its fast mode); QR Code version 1-L (a short URL), 10-M
// and 40-L (2,900 bytes), byte mode; PDF417 100 and 1,000 bytes of text at
// the level libzint chooses for them.
#include "matrix/data_matrix.h"
#include "matrix/pdf417.h"
#include "matrix/qr_code.h"
#include "sim/job.h"

#include <benchmark/benchmark.h>
#include <zint.h>
#ifdef BCFILT_HAVE_QRENCODE
#include <qrencode.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::string esc = "\x1b";

enum class kind { data_matrix, qr_code, pdf417 };

struct bench_case {
    const char* name;
    kind symbology;
    std::string data;
    int level;             // QR Code: 0-3 for L, M, Q, H; PDF417: 0-8
    std::string selection; // the barcode font ours prints with
};

// Invoice-like text: words, numbers and punctuation.
std::string invoice_text(size_t length) {
    static const char* const words[] = {"Invoice", "order",    "2024-00017", "total", "EUR",
                                        "1250.00", "customer", "Musterstr.", "42",    "delivery"};
    std::string text;
    for (size_t i = 0; text.size() < length; ++i) {
        text += words[(i * 7 + 3) % 10];
        text += ' ';
    }
    text.resize(length);
    return text;
}

// Lower-case words: one byte segment in every QR encoder.
std::string lower_text(size_t length) {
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
        {"dm_20", kind::data_matrix, invoice_text(20), 0, "(s24820T"},
        {"dm_200", kind::data_matrix, invoice_text(200), 0, "(s24820T"},
        {"dm_1500", kind::data_matrix, invoice_text(1500), 0, "(s24820T"},
        {"qr_v1_L", kind::qr_code, "https://qr.io/abc", 0, "(s1p3s24861T"},
        {"qr_v10_M", kind::qr_code, lower_text(200), 1, "(s2p3s24861T"},
        {"qr_v40_L", kind::qr_code, lower_text(2900), 0, "(s1p3s24861T"},
        {"pdf_100", kind::pdf417, invoice_text(100), 3, "(s3p24850T"},
        {"pdf_1000", kind::pdf417, invoice_text(1000), 5, "(s5p24850T"},
    };
    return all;
}

std::span<const uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// What the summary needs beside the times.
struct symbol_facts {
    size_t output_bytes = 0; // ours, per symbol
    uint32_t modules = 0;    // width x height of our symbol
    std::string size;        // "144 x 144"
};
std::map<std::string, symbol_facts> facts;
std::map<std::string, std::map<std::string, double>> cpu_ns; // [implementation][case]

// -- ours: the built plug-in ---------------------------------------------------

// The plug-in started and the barcode font selected, with the request ready
// to hand in again and again.
struct ours_run {
    bcfilt_sim::printer printer;
    std::vector<char> input;

    // A private copy of the library for each printer, except for a profile
    // (callgrind then reads the library's line table in place).
    explicit ours_run(const bench_case& c, bool private_copy = true)
        : printer(BCFILT_LIBRARY_PATH, bcfilt_sim::host_settings{}, private_copy) {
        printer.control("2;");
        printer.filter(bytes(esc + c.selection));
        const std::string request = esc + "&p" + std::to_string(c.data.size()) + "X" + c.data;
        input.assign(request.begin(), request.end());
    }
    void once() {
        char* data = input.data();
        unsigned long length = input.size();
        printer.exports().filt_exec_1(&data, &length);
        benchmark::DoNotOptimize(data);
        benchmark::DoNotOptimize(length);
    }
};

void ours(benchmark::State& state, const bench_case& c) {
    ours_run run(c);

    // Once, checked: one symbol drawn, no message.
    const std::vector<uint8_t> first =
        run.printer.filter({reinterpret_cast<const uint8_t*>(run.input.data()), run.input.size()});
    const std::string out(first.begin(), first.end());
    if (out.find("SYM ") == std::string::npos || out.find("NOTE") != std::string::npos) {
        state.SkipWithError("the plug-in drew no symbol");
        return;
    }
    facts[c.name].output_bytes = first.size();

    for (auto _ : state)
        run.once();
    state.counters["out_bytes"] = double(first.size());
}

// -- core: our encoder alone -------------------------------------------------------

bcfilt::binary_field field;
union {
    bcfilt::data_matrix_workspace data_matrix;
    bcfilt::qr_workspace qr;
    bcfilt::pdf417_workspace pdf417;
} workspace;

// Encodes once; answers the symbol's width and height (0 on failure).
std::pair<uint32_t, uint32_t> encode_core(const bench_case& c) {
    switch (c.symbology) {
    case kind::data_matrix: {
        bcfilt::data_matrix_options options;
        options.size_max = bcfilt::data_matrix_square_count; // as the font: squares
        const auto result =
            bcfilt::encode_data_matrix(bytes(c.data), options, workspace.data_matrix, field);
        benchmark::DoNotOptimize(result.modules.data());
        if (result.error != bcfilt::error_none) return {0, 0};
        return {result.width, result.height};
    }
    case kind::qr_code: {
        bcfilt::qr_options options;
        options.mode = bcfilt::qr_mode_byte;
        options.ec_level = c.level;
        bcfilt::qr_symbol symbol;
        const auto error =
            bcfilt::encode_qr_symbol(bytes(c.data), options, workspace.qr, field, symbol);
        benchmark::DoNotOptimize(symbol.modules.data());
        if (error != bcfilt::error_none) return {0, 0};
        return {symbol.side, symbol.side};
    }
    case kind::pdf417: {
        bcfilt::pdf417_options options;
        options.level_rule = bcfilt::pdf417_level_rule::fixed;
        options.level = static_cast<uint16_t>(c.level);
        bcfilt::pdf417_symbol symbol;
        const auto error = bcfilt::pdf417_encode(bytes(c.data), options, workspace.pdf417, symbol);
        benchmark::DoNotOptimize(symbol.modules.data());
        if (error != bcfilt::error_none) return {0, 0};
        return {symbol.width, symbol.height};
    }
    }
    return {0, 0};
}

void core(benchmark::State& state, const bench_case& c) {
    const auto [width, height] = encode_core(c);
    if (width == 0) {
        state.SkipWithError("the core refused the data");
        return;
    }
    facts[c.name].modules = width * height;
    facts[c.name].size = std::to_string(width) + " x " + std::to_string(height);
    for (auto _ : state)
        encode_core(c);
    state.SetLabel(facts[c.name].size);
}

// -- the libraries -------------------------------------------------------------------

// One symbol by libzint; false when it refused the data.
bool zint_once(zint_symbol* symbol, const bench_case& c, bool fast) {
    ZBarcode_Clear(symbol);
    switch (c.symbology) {
    case kind::data_matrix:
        symbol->symbology = BARCODE_DATAMATRIX;
        symbol->option_3 = DM_SQUARE;
        break;
    case kind::qr_code:
        symbol->symbology = BARCODE_QRCODE;
        symbol->option_1 = c.level + 1;
        break;
    case kind::pdf417:
        symbol->symbology = BARCODE_PDF417;
        symbol->option_1 = c.level;
        break;
    }
    symbol->input_mode = DATA_MODE | (fast ? FAST_MODE : 0);
    const bool encoded =
        ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(c.data.data()),
                        int(c.data.size())) < ZINT_ERROR;
    benchmark::DoNotOptimize(symbol->encoded_data);
    return encoded;
}

void zint(benchmark::State& state, const bench_case& c, bool fast) {
    zint_symbol* symbol = ZBarcode_Create();
    for (auto _ : state)
        if (!zint_once(symbol, c, fast)) {
            state.SkipWithError(symbol->errtxt);
            break;
        }
    state.SetLabel(std::to_string(symbol->width) + " x " + std::to_string(symbol->rows));
    ZBarcode_Delete(symbol);
}

#ifdef BCFILT_HAVE_QRENCODE
void qrencode(benchmark::State& state, const bench_case& c) {
    constexpr QRecLevel levels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    int width = 0;
    for (auto _ : state) {
        QRcode* code = QRcode_encodeData(int(c.data.size()),
                                         reinterpret_cast<const unsigned char*>(c.data.data()), 0,
                                         levels[c.level]);
        if (code == nullptr) {
            state.SkipWithError("libqrencode refused the data");
            break;
        }
        width = code->width;
        benchmark::DoNotOptimize(code->data);
        QRcode_free(code);
    }
    state.SetLabel(std::to_string(width) + " x " + std::to_string(width));
}
#endif

// Keeps each run's CPU time per iteration (the machine is shared).
class summary_reporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred &&
                (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")) {
                const std::string name = run.run_name.function_name; // "impl/case"
                const size_t slash = name.find('/');
                cpu_ns[name.substr(0, slash)][name.substr(slash + 1)] =
                    run.GetAdjustedCPUTime() *
                    benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                    benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        ConsoleReporter::ReportRuns(runs);
    }
};

std::optional<double> time_of(const std::string& implementation, const std::string& name) {
    const auto i = cpu_ns.find(implementation);
    if (i == cpu_ns.end()) return std::nullopt;
    const auto t = i->second.find(name);
    if (t == i->second.end()) return std::nullopt;
    return t->second;
}

void print_summary() {
    std::printf("\n%-9s %-9s %9s %9s %9s %9s %9s %7s %8s %7s\n", "case", "size", "ours us",
                "core us", "zint us", "fast us", "qrenc us", "ratio", "out B", "B/mod");
    const char* const libraries[] = {"zint", "zint_fast", "qrencode"};
    for (const bench_case& c : cases()) {
        const symbol_facts& f = facts[c.name];
        auto us = [&](const char* implementation) {
            const auto t = time_of(implementation, c.name);
            char text[16] = "-";
            if (t) std::snprintf(text, sizeof text, "%.1f", *t / 1000);
            return std::string(text);
        };
        double fastest = 0;
        for (const char* library : libraries)
            if (const auto t = time_of(library, c.name); t && (fastest == 0 || *t < fastest))
                fastest = *t;
        const auto mine = time_of("ours", c.name);
        const double ratio = mine && fastest > 0 ? *mine / fastest : 0;
        std::printf("%-9s %-9s %9s %9s %9s %9s %9s %7.2f %8zu %7.2f%s\n", c.name, f.size.c_str(),
                    us("ours").c_str(), us("core").c_str(), us("zint").c_str(),
                    us("zint_fast").c_str(), us("qrencode").c_str(), ratio, f.output_bytes,
                    f.modules ? double(f.output_bytes) / f.modules : 0.0,
                    ratio <= 0.5 ? "" : "  (goal: <= 0.5)");
    }
    std::printf("ratio: ours (whole path) / the fastest library; out B: bytes our output takes "
                "per symbol; B/mod: per module.\n");
}

} // namespace

// "--profile <implementation>/<case> [count]": that one alone, count times
// (default 1000), outside the benchmark loop, for callgrind.
int profile(const std::string& name, long count) {
    const size_t slash = name.find('/');
    const std::string implementation = name.substr(0, slash);
    const std::string wanted = slash == std::string::npos ? "" : name.substr(slash + 1);
    for (const bench_case& c : cases()) {
        if (c.name != wanted) continue;
        if (implementation == "ours") {
            ours_run run(c, false);
            for (long i = 0; i < count; ++i)
                run.once();
        } else if (implementation == "core") {
            for (long i = 0; i < count; ++i)
                encode_core(c);
        } else if (implementation == "zint" || implementation == "zint_fast") {
            zint_symbol* symbol = ZBarcode_Create();
            for (long i = 0; i < count; ++i)
                zint_once(symbol, c, implementation == "zint_fast");
            ZBarcode_Delete(symbol);
        } else {
            break;
        }
        return 0;
    }
    std::fprintf(stderr, "no such benchmark: %s\n", name.c_str());
    return 1;
}

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--profile")
        return profile(argv[2], argc >= 4 ? std::atol(argv[3]) : 1000);
    for (const bench_case& c : cases()) {
        const std::string name = c.name;
        benchmark::RegisterBenchmark(("ours/" + name).c_str(), [&c](benchmark::State& s) {
            ours(s, c);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("core/" + name).c_str(), [&c](benchmark::State& s) {
            core(s, c);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("zint/" + name).c_str(), [&c](benchmark::State& s) {
            zint(s, c, false);
        })->Unit(benchmark::kMicrosecond);
        if (c.symbology == kind::data_matrix)
            benchmark::RegisterBenchmark(("zint_fast/" + name).c_str(), [&c](benchmark::State& s) {
                zint(s, c, true);
            })->Unit(benchmark::kMicrosecond);
#ifdef BCFILT_HAVE_QRENCODE
        if (c.symbology == kind::qr_code)
            benchmark::RegisterBenchmark(("qrencode/" + name).c_str(), [&c](benchmark::State& s) {
                qrencode(s, c);
            })->Unit(benchmark::kMicrosecond);
#endif
    }
    benchmark::Initialize(&argc, argv);
    summary_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    print_summary();
    return 0;
}
