#include "sim/job.h"

#include <algorithm>

namespace bcfilt_sim {
namespace {

// splitmix64: small, and the same numbers on every platform.
uint64_t next_random(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

std::vector<uint32_t> split_lengths(size_t total, const buffer_split& split) {
    std::vector<uint32_t> lengths;
    const uint32_t largest = std::max<uint32_t>(split.buffer_size, 1);
    uint64_t state = split.random_seed.value_or(0);
    for (size_t done = 0; done < total;) {
        uint32_t length = largest;
        if (split.random_seed) length = static_cast<uint32_t>(1 + next_random(state) % largest);
        length = static_cast<uint32_t>(std::min<size_t>(length, total - done));
        lengths.push_back(length);
        done += length;
    }
    return lengths;
}

printer::printer(const std::filesystem::path& library, host_settings settings, bool private_copy)
    : host_(std::move(settings)), plugin_(library, private_copy) {
    plugin_.exports().api_init(host_.services());
}

int printer::control(const std::string& command) {
    host_.set_command(command);
    return plugin_.exports().api_main();
}

int printer::held_bytes() {
    host_.set_command("H;");
    return plugin_.exports().main_start();
}

std::vector<uint8_t> printer::filter(std::span<const uint8_t> buffer) {
    // The host's buffer is its own: hand the plug-in a private copy.
    std::vector<char> input(buffer.begin(), buffer.end());
    char* data = input.data();
    unsigned long length = input.size();
    plugin_.exports().filt_exec_1(&data, &length);
    const auto* out = reinterpret_cast<const uint8_t*>(data);
    return {out, out + length};
}

job_range job_bytes_behind(const std::vector<filter_call>& calls, size_t filtered_offset) {
    const auto call = std::upper_bound(calls.begin(), calls.end(), filtered_offset,
                                       [](size_t offset, const filter_call& c) {
                                           return offset < c.output_offset + c.output_length;
                                       });
    if (call == calls.end())
        return calls.empty() ? job_range{}
                             : job_range{calls.back().job_offset + calls.back().job_length, 0};
    return {call->job_offset, call->job_length};
}

std::vector<uint8_t> printer::run(std::span<const uint8_t> job, const buffer_split& split,
                                  const std::function<void(size_t job_bytes)>& progress) {
    std::vector<uint8_t> output;
    last_run_.clear();
    size_t offset = 0;
    const std::vector<uint32_t> lengths = split_lengths(job.size(), split);
    const auto call = [&](uint32_t length) {
        const auto piece = filter(job.subspan(offset, length));
        last_run_.push_back({offset, length, output.size(), piece.size()});
        output.insert(output.end(), piece.begin(), piece.end());
        offset += length;
        if (progress) progress(offset);
        return !piece.empty();
    };
    for (const uint32_t length : lengths)
        call(length);
    // The job ends with an empty buffer, given again while the plug-in hands
    // back output: what did not fit one call's output comes with the next.
    // (A bound, not a limit any job reaches: a gigabyte of output.)
    constexpr size_t most_final_calls = 1024;
    for (size_t final_call = 0; call(0) && final_call < most_final_calls; ++final_call) {
    }
    return output;
}

} // namespace bcfilt_sim
