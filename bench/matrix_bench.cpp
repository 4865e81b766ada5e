// The matrix symbols' whole path beside libzint and libqrencode on the same
// data. "ours" is a symbol requested as a barcode font prints it: counted
// data handed to the built plug-in (loaded by the simulated host), which
// parses it, runs the encoder and writes the block font and text lines the
// printer receives. "core" is our encoder alone (the module matrix). The
// libraries only make their module matrix, at the size of ours where their
// options allow (Data Matrix's size, QR Code's version, PDF417's columns).
// Every iteration takes the next of 32 different data of the case (the
// same length and kind of text): the same data again and again would train
// the branch predictors. After the run, a table gives the steady times, the
// ratio of ours to each library as the median of 15 interleaved paired runs
// with its spread (goal: at most 0.5 of the fastest), the first symbol after
// start-up beside the steady one (goal: at most 1.5x), the bytes our output
// takes per symbol and per module.
//
// Cases: Data Matrix 20, 200 and 1,500 bytes of text (the last 144 x 144,
// libzint also in its fast mode); QR Code version 1-L (a short URL), 10-M
// and 40-L (2,900 bytes), byte mode; PDF417 100 and 1,000 bytes of text at
// the level libzint chooses for them.
#include "bench/paired.h"
#include "matrix/data_matrix.h"
#include "matrix/pdf417.h"
#include "matrix/qr_code.h"
#include "sim/job.h"

#include <benchmark/benchmark.h>
#include <zint.h>
#ifdef BCFILT_HAVE_QRENCODE
#include <qrencode.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::string esc = "\x1b";

enum class kind { data_matrix, qr_code, pdf417 };

// The different data of a case, taken in turn.
constexpr size_t pool_size = 32;

struct bench_case {
    const char* name;
    kind symbology;
    std::vector<std::string> data; // pool_size of them
    int level;                     // QR Code: 0-3 for L, M, Q, H; PDF417: 0-8
    std::string selection;         // the barcode font ours prints with
};

uint32_t next_random(uint32_t& state) {
    state = state * 1103515245u + 12345u;
    return state >> 8;
}

// Invoice-like text: words, numbers and punctuation, in an order of its own
// for each seed.
std::string invoice_text(size_t length, uint32_t seed) {
    static const char* const words[] = {"Invoice", "order",    "2024-00017", "total", "EUR",
                                        "1250.00", "customer", "Musterstr.", "42",    "delivery"};
    std::string text;
    while (text.size() < length) {
        text += words[next_random(seed) % 10];
        text += ' ';
    }
    text.resize(length);
    return text;
}

// Lower-case words: one byte segment in every QR encoder.
std::string lower_text(size_t length, uint32_t seed) {
    static const char* const words[] = {"invoice",  "order",  "total", "delivery", "the",
                                        "customer", "amount", "of",    "parcel",   "route"};
    std::string text;
    while (text.size() < length) {
        text += words[next_random(seed) % 10];
        text += ' ';
    }
    text.resize(length);
    return text;
}

// A short web address: three lower-case letters of its own.
std::string short_url(size_t, uint32_t seed) {
    std::string url = "https://qr.io/";
    for (int i = 0; i < 3; ++i)
        url += static_cast<char>('a' + next_random(seed) % 26);
    return url;
}

std::vector<std::string> pool(std::string (*text)(size_t, uint32_t), size_t length) {
    std::vector<std::string> all;
    for (uint32_t seed = 1; all.size() < pool_size; ++seed)
        all.push_back(text(length, seed * 7919));
    return all;
}

const std::vector<bench_case>& cases() {
    static const std::vector<bench_case> all = {
        {"dm_20", kind::data_matrix, pool(invoice_text, 20), 0, "(s24820T"},
        {"dm_200", kind::data_matrix, pool(invoice_text, 200), 0, "(s24820T"},
        {"dm_1500", kind::data_matrix, pool(invoice_text, 1500), 0, "(s24820T"},
        {"qr_v1_L", kind::qr_code, pool(short_url, 0), 0, "(s1p3s24861T"},
        {"qr_v10_M", kind::qr_code, pool(lower_text, 200), 1, "(s2p3s24861T"},
        {"qr_v40_L", kind::qr_code, pool(lower_text, 2900), 0, "(s1p3s24861T"},
        {"pdf_100", kind::pdf417, pool(invoice_text, 100), 3, "(s3p24850T"},
        {"pdf_1000", kind::pdf417, pool(invoice_text, 1000), 5, "(s5p24850T"},
    };
    return all;
}

std::span<const uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// What the summary needs beside the times.
struct symbol_facts {
    size_t output_bytes = 0; // ours, per symbol (the first data)
    uint32_t modules = 0;    // width x height of our symbol
    std::string size;        // "144 x 144"
};
std::map<std::string, symbol_facts> facts;

// The size of our symbol for one data, which the libraries are held to:
// Data Matrix's width and height, QR Code's version, PDF417's columns.
struct symbol_size {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t version = 0;
    uint32_t columns = 0;
};

// -- ours: the built plug-in ---------------------------------------------------

// The plug-in started and the barcode font selected, with the requests ready
// to hand in again and again.
struct ours_run {
    bcfilt_sim::printer printer;
    std::vector<std::vector<char>> inputs;
    size_t next = 0;

    // A private copy of the library for each printer (its tables and caches
    // as after start-up), except for a profile (callgrind then reads the
    // library's line table in place).
    // With `as_in_a_job` each request comes after the text font and its own
    // selection again, as symbols among text do (each then defines its
    // block font again).
    explicit ours_run(const bench_case& c, bool private_copy = true, bool as_in_a_job = false)
        : printer(BCFILT_LIBRARY_PATH, bcfilt_sim::host_settings{}, private_copy) {
        printer.control("2;");
        printer.filter(bytes(esc + c.selection));
        const std::string before =
            as_in_a_job ? esc + "(s0p12h10v0s0b4099T" + esc + c.selection : "";
        for (const std::string& data : c.data) {
            const std::string request =
                before + esc + "&p" + std::to_string(data.size()) + "X" + data;
            inputs.emplace_back(request.begin(), request.end());
        }
    }
    // The next data's symbol.
    void once() {
        std::vector<char>& input = inputs[next++ % inputs.size()];
        char* data = input.data();
        unsigned long length = input.size();
        printer.exports().filt_exec_1(&data, &length);
        benchmark::DoNotOptimize(data);
        benchmark::DoNotOptimize(length);
    }
    void all() {
        for (size_t i = 0; i < inputs.size(); ++i)
            once();
    }
};

// Every data once, checked: one symbol drawn, no message. Answers the first
// one's output bytes, 0 on failure.
size_t check_ours(const bench_case& c) {
    ours_run run(c);
    size_t first_bytes = 0;
    for (const std::vector<char>& input : run.inputs) {
        const std::vector<uint8_t> output =
            run.printer.filter({reinterpret_cast<const uint8_t*>(input.data()), input.size()});
        const std::string out(output.begin(), output.end());
        if (out.find("SYM ") == std::string::npos || out.find("NOTE") != std::string::npos)
            return 0;
        if (first_bytes == 0) first_bytes = output.size();
    }
    return first_bytes;
}

void ours(benchmark::State& state, const bench_case& c) {
    if (facts[c.name].output_bytes == 0) {
        state.SkipWithError("the plug-in drew no symbol");
        return;
    }
    ours_run run(c);
    for (auto _ : state)
        run.once();
    state.counters["out_bytes"] = double(facts[c.name].output_bytes);
}

// -- core: our encoder alone -------------------------------------------------------

bcfilt::binary_field field;
union {
    bcfilt::data_matrix_workspace data_matrix;
    bcfilt::qr_workspace qr;
    bcfilt::pdf417_workspace pdf417;
} workspace;

// Encodes once; answers the symbol's size (width 0 on failure).
symbol_size encode_core(const bench_case& c, const std::string& data) {
    switch (c.symbology) {
    case kind::data_matrix: {
        bcfilt::data_matrix_options options;
        options.size_max = bcfilt::data_matrix_square_count; // as the font: squares
        const auto result =
            bcfilt::encode_data_matrix(bytes(data), options, workspace.data_matrix, field);
        benchmark::DoNotOptimize(result.modules.data());
        if (result.error != bcfilt::error_none) return {};
        return {.width = result.width, .height = result.height};
    }
    case kind::qr_code: {
        bcfilt::qr_options options;
        options.mode = bcfilt::qr_mode_byte;
        options.ec_level = c.level;
        bcfilt::qr_symbol symbol;
        const auto error =
            bcfilt::encode_qr_symbol(bytes(data), options, workspace.qr, field, symbol);
        benchmark::DoNotOptimize(symbol.modules.data());
        if (error != bcfilt::error_none) return {};
        return {.width = symbol.side, .height = symbol.side, .version = symbol.version};
    }
    case kind::pdf417: {
        bcfilt::pdf417_options options;
        options.level_rule = bcfilt::pdf417_level_rule::fixed;
        options.level = static_cast<uint16_t>(c.level);
        bcfilt::pdf417_symbol symbol;
        const auto error = bcfilt::pdf417_encode(bytes(data), options, workspace.pdf417, symbol);
        benchmark::DoNotOptimize(symbol.modules.data());
        if (error != bcfilt::error_none) return {};
        return {.width = symbol.width, .height = symbol.height, .columns = symbol.columns};
    }
    }
    return {};
}

// Our size for each data of each case.
std::map<std::string, std::vector<symbol_size>> our_sizes;

void core(benchmark::State& state, const bench_case& c) {
    if (our_sizes[c.name].empty()) {
        state.SkipWithError("the core refused the data");
        return;
    }
    size_t next = 0;
    for (auto _ : state)
        encode_core(c, c.data[next++ % c.data.size()]);
    state.SetLabel(facts[c.name].size);
}

void core_all(const bench_case& c) {
    for (const std::string& data : c.data)
        encode_core(c, data);
}

// -- the libraries -------------------------------------------------------------------

// libzint's size number of a square Data Matrix (option_2), 0 for another.
int zint_data_matrix_size(const symbol_size& size) {
    static constexpr uint32_t sides[] = {10, 12, 14, 16, 18, 20, 22, 24, 26,  32,  36,  40,
                                         44, 48, 52, 64, 72, 80, 88, 96, 104, 120, 132, 144};
    if (size.width != size.height) return 0;
    for (size_t i = 0; i < std::size(sides); ++i)
        if (sides[i] == size.width) return static_cast<int>(i) + 1;
    return 0;
}

// One symbol by libzint at our size; false when it refused the data.
bool zint_once(zint_symbol* symbol, const bench_case& c, const std::string& data,
               const symbol_size& size, bool fast) {
    ZBarcode_Clear(symbol);
    switch (c.symbology) {
    case kind::data_matrix:
        symbol->symbology = BARCODE_DATAMATRIX;
        symbol->option_2 = zint_data_matrix_size(size);
        symbol->option_3 = DM_SQUARE;
        break;
    case kind::qr_code:
        symbol->symbology = BARCODE_QRCODE;
        symbol->option_1 = c.level + 1;
        symbol->option_2 = static_cast<int>(size.version);
        break;
    case kind::pdf417:
        symbol->symbology = BARCODE_PDF417;
        symbol->option_1 = c.level;
        symbol->option_2 = static_cast<int>(size.columns);
        break;
    }
    symbol->input_mode = DATA_MODE | (fast ? FAST_MODE : 0);
    const bool encoded =
        ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(data.data()),
                        int(data.size())) < ZINT_ERROR;
    benchmark::DoNotOptimize(symbol->encoded_data);
    return encoded;
}

struct zint_run {
    zint_symbol* symbol = ZBarcode_Create();
    ~zint_run() { ZBarcode_Delete(symbol); }
    bool once(const bench_case& c, size_t i, bool fast) {
        return zint_once(symbol, c, c.data[i], our_sizes[c.name][i], fast);
    }
    bool all(const bench_case& c, bool fast) {
        bool encoded = true;
        for (size_t i = 0; i < c.data.size(); ++i)
            encoded = once(c, i, fast) && encoded;
        return encoded;
    }
    std::string size() const {
        return std::to_string(symbol->width) + " x " + std::to_string(symbol->rows);
    }
};

void zint(benchmark::State& state, const bench_case& c, bool fast) {
    zint_run run;
    if (our_sizes[c.name].empty() || !run.all(c, fast)) {
        state.SkipWithError(run.symbol->errtxt);
        return;
    }
    size_t next = 0;
    for (auto _ : state)
        run.once(c, next++ % c.data.size(), fast);
    state.SetLabel(run.size());
}

#ifdef BCFILT_HAVE_QRENCODE
// One symbol by libqrencode at our version; its width, 0 when it refused.
int qrencode_once(const bench_case& c, size_t i) {
    constexpr QRecLevel levels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    const std::string& data = c.data[i];
    QRcode* code =
        QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char*>(data.data()),
                          static_cast<int>(our_sizes[c.name][i].version), levels[c.level]);
    if (code == nullptr) return 0;
    const int width = code->width;
    benchmark::DoNotOptimize(code->data);
    QRcode_free(code);
    return width;
}

bool qrencode_all(const bench_case& c) {
    bool encoded = true;
    for (size_t i = 0; i < c.data.size(); ++i)
        encoded = qrencode_once(c, i) != 0 && encoded;
    return encoded;
}

void qrencode(benchmark::State& state, const bench_case& c) {
    if (our_sizes[c.name].empty() || !qrencode_all(c)) {
        state.SkipWithError("libqrencode refused the data");
        return;
    }
    size_t next = 0;
    int width = 0;
    for (auto _ : state)
        width = qrencode_once(c, next++ % c.data.size());
    state.SetLabel(std::to_string(width) + " x " + std::to_string(width));
}
#endif

// -- the summary -------------------------------------------------------------------

// Each library that makes the case's symbology, with a pass over the pool.
struct library_pass {
    const char* name;
    std::function<void()> all;
};
std::vector<library_pass> libraries_of(const bench_case& c, zint_run& zint_symbols) {
    std::vector<library_pass> all;
    all.push_back({"zint", [&c, &zint_symbols] { zint_symbols.all(c, false); }});
    if (c.symbology == kind::data_matrix)
        all.push_back({"zint_fast", [&c, &zint_symbols] { zint_symbols.all(c, true); }});
#ifdef BCFILT_HAVE_QRENCODE
    if (c.symbology == kind::qr_code) all.push_back({"qrencode", [&c] { qrencode_all(c); }});
#endif
    return all;
}

// The first symbol after start-up over the steady one (the median of the
// pool's others in the same printer), for a fresh plug-in each trial; the
// symbols as in a job, with text between them.
struct first_symbol {
    bench::spread ratio;
    double first_us = 0;
    double steady_us = 0;
};
first_symbol first_symbol_cost(const bench_case& c) {
    constexpr int trials = 9;
    std::vector<double> ratios, firsts, steadies;
    for (int trial = 0; trial < trials; ++trial) {
        ours_run run(c, true, true);
        const double first = bench::time_ns([&run] { run.once(); });
        std::vector<double> others;
        for (size_t i = 1; i < run.inputs.size(); ++i)
            others.push_back(bench::time_ns([&run] { run.once(); }));
        const double steady = bench::spread_of(others).median;
        ratios.push_back(first / steady);
        firsts.push_back(first / 1000);
        steadies.push_back(steady / 1000);
    }
    return {bench::spread_of(ratios), bench::spread_of(firsts).median,
            bench::spread_of(steadies).median};
}

void print_summary() {
    std::printf("\nSteady costs (CPU time per symbol, 32 different data in turn, median of 15 "
                "passes); ratios of paired passes, median [lowest-highest] of 15:\n");
    std::printf("%-9s %-9s %8s %8s  %-28s  %-30s\n", "case", "size", "ours us", "core us",
                "ours / library", "core / library");
    for (const bench_case& c : cases()) {
        const symbol_facts& f = facts[c.name];
        if (our_sizes[c.name].empty() || f.output_bytes == 0) continue;
        ours_run run(c);
        zint_run zint_symbols;
        const auto ours_pass = [&run] { run.all(); };
        const auto core_pass = [&c] { core_all(c); };
        std::vector<double> ours_ns, core_ns;
        for (int i = 0; i < 15; ++i) {
            ours_ns.push_back(bench::time_ns(ours_pass));
            core_ns.push_back(bench::time_ns(core_pass));
        }
        const double per_symbol = 1000.0 * pool_size;
        std::printf("%-9s %-9s %8.1f %8.1f\n", c.name, f.size.c_str(),
                    bench::spread_of(ours_ns).median / per_symbol,
                    bench::spread_of(core_ns).median / per_symbol);
        for (const library_pass& library : libraries_of(c, zint_symbols)) {
            const bench::spread ours_ratio = bench::paired_ratio(ours_pass, library.all);
            const bench::spread core_ratio = bench::paired_ratio(core_pass, library.all);
            std::printf("  %-26s ", library.name);
            bench::print_spread(ours_ratio);
            std::printf("%s  ", ours_ratio.median <= 0.5 ? "        " : " (> 0.5)");
            bench::print_spread(core_ratio);
            std::printf("\n");
        }
    }
    std::printf("\nFirst symbol after start-up (a fresh plug-in, median of 9) beside the steady "
                "one:\n");
    std::printf("%-9s %10s %10s  %-22s %8s %7s\n", "case", "first us", "steady us",
                "first / steady", "out B", "B/mod");
    for (const bench_case& c : cases()) {
        const symbol_facts& f = facts[c.name];
        if (f.output_bytes == 0) continue;
        const first_symbol cost = first_symbol_cost(c);
        std::printf("%-9s %10.1f %10.1f  ", c.name, cost.first_us, cost.steady_us);
        bench::print_spread(cost.ratio);
        std::printf("%s %8zu %7.2f\n", cost.ratio.median <= 1.5 ? "  " : " !", f.output_bytes,
                    f.modules ? double(f.output_bytes) / f.modules : 0.0);
    }
    std::printf("ours: the whole path; the libraries at our symbol's size; !: first symbol above "
                "1.5x the steady one; out B: bytes our output takes per symbol; B/mod: per "
                "module.\n");
}

// Our sizes and output, found once before the runs.
void find_facts() {
    for (const bench_case& c : cases()) {
        std::vector<symbol_size> sizes;
        for (const std::string& data : c.data) {
            const symbol_size size = encode_core(c, data);
            if (size.width == 0) {
                sizes.clear();
                break;
            }
            sizes.push_back(size);
        }
        our_sizes[c.name] = sizes;
        if (sizes.empty()) continue;
        symbol_facts& f = facts[c.name];
        f.modules = sizes[0].width * sizes[0].height;
        f.size = std::to_string(sizes[0].width) + " x " + std::to_string(sizes[0].height);
        // (Marked when the data give sizes of their own.)
        if (std::any_of(sizes.begin(), sizes.end(), [&sizes](const symbol_size& size) {
                return size.width != sizes[0].width || size.height != sizes[0].height;
            }))
            f.size += "~";
        f.output_bytes = check_ours(c);
    }
}

} // namespace

// "--profile <implementation>/<case> [count]": that one alone, count times
// (default 1000), outside the benchmark loop, for callgrind (ours_in_a_job:
// ours with the fonts selected before each request).
int profile(const std::string& name, long count) {
    const size_t slash = name.find('/');
    const std::string implementation = name.substr(0, slash);
    const std::string wanted = slash == std::string::npos ? "" : name.substr(slash + 1);
    for (const bench_case& c : cases()) {
        if (c.name != wanted) continue;
        if (implementation == "ours" || implementation == "ours_in_a_job") {
            ours_run run(c, false, implementation == "ours_in_a_job");
            for (long i = 0; i < count; ++i)
                run.once();
        } else if (implementation == "core") {
            for (long i = 0; i < count; ++i)
                encode_core(c, c.data[static_cast<size_t>(i) % c.data.size()]);
        } else if (implementation == "zint" || implementation == "zint_fast") {
            find_facts(); // our sizes
            zint_run run;
            for (long i = 0; i < count; ++i)
                run.once(c, static_cast<size_t>(i) % c.data.size(), implementation == "zint_fast");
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
    find_facts();
    // "--summary": the table alone, without the single runs.
    const bool summary_only = argc == 2 && std::string(argv[1]) == "--summary";
    for (const bench_case& c : cases()) {
        if (summary_only) break;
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
    if (!summary_only) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    print_summary();
    return 0;
}
