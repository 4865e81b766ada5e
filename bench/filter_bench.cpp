// Filter throughput beside memcpy of the same bytes.
#include "sim/job.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

std::vector<uint8_t> text_job(size_t size) {
    std::vector<uint8_t> job;
    const std::string line = "Lorem ipsum dolor sit amet, consectetur adipiscing elit 12345.\r\n";
    while (job.size() < size) job.insert(job.end(), line.begin(), line.end());
    job.resize(size);
    return job;
}

constexpr size_t buffer_size = 65536;

void bm_memcpy(benchmark::State& state) {
    const auto job = text_job(buffer_size);
    std::vector<uint8_t> out(buffer_size);
    for (auto _ : state) {
        std::memcpy(out.data(), job.data(), job.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * job.size()));
}

void bm_filter_text(benchmark::State& state) {
    bcfilt_sim::printer printer(BCFILT_LIBRARY_PATH);
    printer.control("2;");
    auto job = text_job(buffer_size);
    for (auto _ : state) {
        char* data = reinterpret_cast<char*>(job.data());
        unsigned long length = job.size();
        printer.exports().filt_exec_1(&data, &length);
        benchmark::DoNotOptimize(data);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * job.size()));
}

BENCHMARK(bm_memcpy);
BENCHMARK(bm_filter_text);

} // namespace

BENCHMARK_MAIN();
