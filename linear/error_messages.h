// Refused symbols: the message printed on the page in their place.
#pragma once

#include <cstdint>
#include <string_view>

namespace bcfilt {

enum error_code : int32_t {
    error_module_too_big = -5,
    error_target_too_long_matrix = -4,
    error_wrong_data_size = -3,
    error_invalid_p = 3,
    error_invalid_h = 4,
    error_invalid_v = 5,
    error_invalid_b = 6,
    error_invalid_s = 7,
    error_data_too_long = 13,
    error_data_too_short = 14,
    error_wrong_char = 15,
    error_number_not_odd = 16,
    error_number_not_even = 17,
    error_comma_expected = 18,
    error_wrong_dpid = 19,
    error_wrong_space = 20,
    error_no_n_encoding = 21,
    error_not_supported_here = 40,
    error_unknown_class = 1,
};

// The message text for a code; "Wrong char" is completed with the byte
// recorded by the last check that failed.
std::string_view error_message(int32_t code);
void record_wrong_char(uint8_t byte);

// Writes the host command that prints the message at the place of the
// refused symbol; nothing for code 0. `context` names the caller (1 counted
// data, 4 terminated data, 17 escape request); it does not change the output.
// A message that does not fit in this call's output is left out.
void report_error(int32_t code, uint32_t context);

} // namespace bcfilt
