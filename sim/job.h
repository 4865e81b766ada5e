// Streaming a print job through the plug-in's filter, buffer by buffer.
#pragma once

#include "sim/host.h"
#include "sim/plugin.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bcfilt_sim {

struct buffer_split {
    uint32_t buffer_size = 4096;         // fixed buffers of this size...
    std::optional<uint64_t> random_seed; // ...or random sizes 1..buffer_size
};

// Fixed-size or pseudo-random buffer lengths covering `total` bytes. The
// same seed gives the same lengths on every build.
std::vector<uint32_t> split_lengths(size_t total, const buffer_split& split);

// One filter call of a run: the job bytes handed in and the filtered bytes
// handed back.
struct filter_call {
    size_t job_offset = 0;
    size_t job_length = 0;
    size_t output_offset = 0;
    size_t output_length = 0;
};

// The job bytes behind a byte of the filtered stream: those of the filter
// call that wrote it. The plug-in writes most bytes in the call that hands
// them in, but what it held back (an unfinished command or escape sequence,
// a symbol's data, bytes that may begin a find string) comes out with a
// later call, whose job bytes then lie after the byte's origin. With buffers
// of one byte the range is the single byte that made the plug-in write it.
// The final, empty call gives an empty range at the job's end.
struct job_range {
    size_t offset = 0;
    size_t length = 0;
};
job_range job_bytes_behind(const std::vector<filter_call>& calls, size_t filtered_offset);

// A plug-in loaded into a simulated host: start-up through the control
// commands, then filtering.
class printer {
  public:
    printer(const std::filesystem::path& library, host_settings settings = {},
            bool private_copy = true);

    // Runs one control command through api_main (e.g. "2;").
    int control(const std::string& command);
    // How many bytes of the stream the plug-in holds (control letter H,
    // answered through main_start): an unfinished request, string, escape
    // sequence or command.
    int held_bytes();

    // One filter call through filt_exec_1; answers the output.
    std::vector<uint8_t> filter(std::span<const uint8_t> buffer);
    // The whole job in buffers, then an empty buffer that ends the stream,
    // repeated while the plug-in hands back output (it passes on bytes it
    // held for find-and-replace, and input that did not fit one call's
    // output); answers the concatenated output.
    // `progress`, when given, hears after each call how many job bytes went in.
    std::vector<uint8_t> run(std::span<const uint8_t> job, const buffer_split& split = {},
                             const std::function<void(size_t job_bytes)>& progress = {});
    // The filter calls of the last run, in order.
    const std::vector<filter_call>& last_run() const { return last_run_; }

    simulated_host& host() { return host_; }
    const plugin_exports& exports() const { return plugin_.exports(); }

  private:
    simulated_host host_;
    plugin plugin_;
    std::vector<filter_call> last_run_;
};

inline std::span<const uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}
inline std::string text_of(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

} // namespace bcfilt_sim
