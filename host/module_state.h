// Life cycle of the loaded module, and reading the control command's letters.
#pragma once

#include <cstdint>
#include <span>

namespace bcfilt {

struct module_life {
    uint16_t disabled = 0;        // why start-up declined (a BCF_DECLINED_ code): for good
    uint32_t initialized = 0;     // start-up done and the first command performed
    uint32_t host_level = 0;      // as the host reported it on the first call
    uint32_t filter_registered = 0;
    uint32_t enable_indicator = 0; // shown on the status page only
    uint32_t auto_size_override = 0;
};

extern module_life life;

// Where command letters come from.
enum class command_source : int { host_command = 0, data_stream = 1 };

// Returned instead of a byte when the data stream is exhausted; larger than
// every byte, so blank-skipping stops at it and letter tests reject it.
inline constexpr int end_of_buffer_mark = 333333;

// The next byte of a control command: through the host's slot 0, or from the
// current input buffer at the plug-in's own read position.
int read_command_byte(command_source source);
// Reads bytes until one is 33 or above (signed) and answers it.
int next_nonblank(command_source source);
// Reads further bytes while `byte` is below 33 and answers the first that is not.
int skip_blanks(command_source source, int byte);
// Starts reading a command embedded in the print data at input byte
// `index`, after the bytes carried from earlier input (see below).
void set_data_stream_position(uint32_t index);
// The index of the next input byte the data-stream source would read.
uint32_t data_stream_position();

// A control command in the print data that the input ends inside is read
// again, whole, with the next input: its bytes so far are carried. At most
// control_carry_size bytes are read for one command (carried ones included);
// past them the source answers end_of_buffer_mark, whatever the split.
// Keeps the input from `index` to its end; answers false (and forgets every
// carried byte) when the limit would be passed.
bool carry_data_stream(uint32_t index);
void forget_data_stream_carry();
// The bytes carried from earlier input (until forgotten).
std::span<const uint8_t> data_stream_carry();
// Whether the command has read all the bytes it may.
bool data_stream_at_limit();

} // namespace bcfilt
