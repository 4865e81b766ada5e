// Streaming a print job through the plug-in's filter, buffer by buffer.
#pragma once

#include "sim/host.h"
#include "sim/plugin.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bcfilt_sim {

struct buffer_split {
    uint32_t buffer_size = 4096;           // fixed buffers of this size...
    std::optional<uint64_t> random_seed;   // ...or random sizes 1..buffer_size
};

// Fixed-size or pseudo-random buffer lengths covering `total` bytes. The
// same seed gives the same lengths on every build.
std::vector<uint32_t> split_lengths(size_t total, const buffer_split& split);

// A plug-in loaded into a simulated host: start-up through the control
// commands, then filtering.
class printer {
  public:
    printer(const std::filesystem::path& library, host_settings settings = {},
            bool private_copy = true);

    // Runs one control command through api_main (e.g. "2;").
    int control(const std::string& command);

    // One filter call through filt_exec_1; answers the output.
    std::vector<uint8_t> filter(std::span<const uint8_t> buffer);
    // The whole job in buffers; answers the concatenated output.
    std::vector<uint8_t> run(std::span<const uint8_t> job, const buffer_split& split = {});

    simulated_host& host() { return host_; }
    const plugin_exports& exports() const { return plugin_.exports(); }

  private:
    simulated_host host_;
    plugin plugin_;
};

inline std::span<const uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}
inline std::string text_of(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

} // namespace bcfilt_sim
