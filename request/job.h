// The barcode request being built: the type, the parameters as the request
// gave them and the data. The parser fills it; the symbol layer resolves it;
// the encoders read it.
#pragma once

#include "host/arena.h"

#include <array>
#include <cstdint>
#include <span>

namespace bcfilt {

// P spacing (text options), H pitch (text font), V height (bar height),
// B stroke weight (bar widths), S style (space widths), T typeface.
enum parameter : uint32_t { param_p, param_h, param_v, param_b, param_s, param_t, parameter_count };
inline constexpr std::array<uint32_t, parameter_count> parameter_size = {1, 3, 1, 4, 4, 1};

struct job_parameter {
    std::array<int32_t, 4> values{};
    std::array<uint32_t, 4> places{}; // decimal places of each value
    uint32_t count = 0;               // values given before the letter; 0 when absent
    uint32_t order = 0;               // position among the letters given, from 1
};

// How the data reached the plug-in: counted (every byte is data), as text in
// the PCL stream, or inside a host-language command.
enum output_context : uint32_t { context_transparent = 0, context_text = 1, context_command = 2 };

struct barcode_job {
    int32_t type_identifier = 0;
    int32_t requested_typeface = 0; // as given, before substitutions
    int32_t type_index = 0;
    uint32_t job_length = 0; // data bytes in job_data
    std::array<job_parameter, parameter_count> params{};
    bool compat_mode = false;
    uint32_t output_context = context_text;
    // The type's data limits and terminators, set when the parameters are resolved.
    uint32_t max_length = 0;
    uint32_t min_length = 0;
    uint32_t terminators = 0; // the type's terminator_set
    // Requests by the barcode escape sequence.
    bool escape_barcode_mode = false;
    uint32_t escape_offset_x = 0;
    uint32_t escape_offset_y = 0;
    bool escape_text_flag = false;
    uint32_t escape_code = 0;
};

extern barcode_job job;

// The data collected so far.
inline std::span<uint8_t> job_data_bytes() {
    return {work_arena->job_data, job.job_length};
}

} // namespace bcfilt
