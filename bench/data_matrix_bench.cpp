// The Data Matrix encoder core beside libzint on the same data: 20, 200 and
// 1,500 bytes of text (the last in 144 x 144), zint in its default and its
// fast encodation mode.
#include "matrix/data_matrix.h"

#include <benchmark/benchmark.h>
#include <zint.h>

#include <string>

namespace {

bcfilt::data_matrix_workspace workspace;
bcfilt::binary_field field;

// Invoice-like text: words, numbers and punctuation.
std::string text_of(size_t length) {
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

void core(benchmark::State& state) {
    const std::string text = text_of(size_t(state.range(0)));
    const std::span<const uint8_t> data{reinterpret_cast<const uint8_t*>(text.data()), text.size()};
    uint32_t side = 0;
    for (auto _ : state) {
        const auto result = bcfilt::encode_data_matrix(data, {}, workspace, field);
        benchmark::DoNotOptimize(result.modules.data());
        side = result.width;
    }
    state.SetLabel(std::to_string(side) + " x " + std::to_string(side));
}

void zint(benchmark::State& state, int mode) {
    const std::string text = text_of(size_t(state.range(0)));
    int side = 0;
    for (auto _ : state) {
        zint_symbol* symbol = ZBarcode_Create();
        symbol->symbology = BARCODE_DATAMATRIX;
        symbol->input_mode = mode;
        symbol->option_3 = DM_SQUARE;
        if (ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(text.data()),
                            int(text.size())) >= ZINT_ERROR)
            state.SkipWithError(symbol->errtxt);
        side = symbol->width;
        ZBarcode_Delete(symbol);
    }
    state.SetLabel(std::to_string(side) + " x " + std::to_string(side));
}

void zint_default(benchmark::State& state) {
    zint(state, DATA_MODE);
}
void zint_fast(benchmark::State& state) {
    zint(state, DATA_MODE | FAST_MODE);
}

BENCHMARK(core)->Arg(20)->Arg(200)->Arg(1500);
BENCHMARK(zint_default)->Arg(20)->Arg(200)->Arg(1500);
BENCHMARK(zint_fast)->Arg(20)->Arg(200)->Arg(1500);

} // namespace

BENCHMARK_MAIN();
