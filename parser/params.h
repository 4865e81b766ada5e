// Parameters of host-language commands: integer, decimal, string and letter
// readers. Each is a command state; when its parameter is complete it runs
// the continuation the command installed, which looks at the status, the
// value and the byte that ended the parameter.
#pragma once

#include "parser/stream.h"

#include <cstdint>
#include <span>

namespace bcfilt {

enum param_status_code : uint16_t {
    status_invalid = 0,
    status_string = 1,
    status_letter = 2,
    status_empty = 3,
    status_integer = 5,
    status_decimal = 6,
    status_raw_semicolon = 8,
    status_raw_comma = 9,
};

struct parameter_reading {
    uint16_t status = status_invalid;
    int32_t value = 0; // magnitude; the sign is kept apart
    int32_t sign = 1;
    uint16_t fraction_digits = 0;
    uint16_t pending_zeros = 0;
    uint32_t digit_count = 0; // bytes of the parameter so far
    bool point_seen = false;
    bool saturated = false; // too many digits: the value stays at its largest
    uint8_t terminator = 0; // ',' or ';' that ended the last parameter
    uint8_t letter = 0;
    uint32_t string_length = 0;
    uint8_t string_quote = 0;
    state_fn continuation = nullptr;
};

extern parameter_reading param_read;

// Strings keep at most this many bytes; the rest up to the quote is dropped.
inline constexpr uint32_t max_string_length = 3117;

// Readers: a command installs one as its command state (with the
// continuation) so that it starts on the next byte.
void read_integer();
void read_decimal();
void read_string();
void read_letter();
void read_after_value();
void read_data_end();
void start_reader(state_fn reader, state_fn continuation);

std::span<const uint8_t> string_parameter();

// A decimal length in the host unit (0 inch, 1 cm, 2 dots, 3 points) in
// 1/600 inch, rounded half up; saturates at the largest 32-bit value.
uint32_t length_to_dots(uint32_t value, uint32_t fraction_digits, uint32_t unit);

} // namespace bcfilt
