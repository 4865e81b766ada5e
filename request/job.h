// The parameters of a barcode request as a barcode font or the barcode
// escape sequence gives them, and how the request's data reached the
// plug-in.
#pragma once

#include "host/arena.h"

#include <array>
#include <cstdint>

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
using job_parameters = std::array<job_parameter, parameter_count>;

// How the data reached the plug-in: counted (every byte is data), as text in
// the PCL stream, or inside a host-language command.
enum output_context : uint32_t { context_transparent = 0, context_text = 1, context_command = 2 };

} // namespace bcfilt
