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

std::vector<uint8_t> printer::filter(std::span<const uint8_t> buffer) {
    // The host's buffer is its own: hand the plug-in a private copy.
    std::vector<char> input(buffer.begin(), buffer.end());
    char* data = input.data();
    unsigned long length = input.size();
    plugin_.exports().filt_exec_1(&data, &length);
    const auto* out = reinterpret_cast<const uint8_t*>(data);
    return {out, out + length};
}

std::vector<uint8_t> printer::run(std::span<const uint8_t> job, const buffer_split& split) {
    std::vector<uint8_t> output;
    size_t offset = 0;
    for (const uint32_t length : split_lengths(job.size(), split)) {
        const auto piece = filter(job.subspan(offset, length));
        output.insert(output.end(), piece.begin(), piece.end());
        offset += length;
    }
    return output;
}

} // namespace bcfilt_sim
