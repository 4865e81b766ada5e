// Reading the control command's letters: from the host or from print data.
#include "host/arena.h"
#include "host/host_services.h"
#include "host/module_state.h"
#include "host/pump.h"

#include <cstring>

namespace bcfilt {

module_life life;

namespace {

// The data-stream source: first the carried bytes, then the current input
// from `position` on.
struct data_stream_reader {
    uint32_t position = 0;
    uint32_t start = 0;   // where the command's bytes in this input begin
    uint32_t carried = 0; // bytes carried from earlier input
    uint32_t carried_read = 0;
};
data_stream_reader reader;

uint32_t bytes_read() {
    return reader.carried_read + (reader.position - reader.start);
}

} // namespace

void set_data_stream_position(uint32_t index) {
    reader.position = index;
    reader.start = index;
    reader.carried_read = 0;
}

uint32_t data_stream_position() {
    return reader.position;
}

bool data_stream_at_limit() {
    return bytes_read() >= control_carry_size;
}

bool carry_data_stream(uint32_t index) {
    const uint32_t count = pump.input_length - std::min(index, pump.input_length);
    if (reader.carried + count >= control_carry_size) return false;
    std::memcpy(work_arena->control_carry + reader.carried, pump.input_buffer + index, count);
    reader.carried += count;
    return true;
}

std::span<const uint8_t> data_stream_carry() {
    return {work_arena->control_carry, reader.carried};
}

void forget_data_stream_carry() {
    reader.carried = 0;
}

int read_command_byte(command_source source) {
    switch (source) {
    case command_source::host_command: return host_next_command_byte();
    case command_source::data_stream:
        if (reader.carried_read < reader.carried)
            return work_arena->control_carry[reader.carried_read++];
        if (bytes_read() >= control_carry_size) return end_of_buffer_mark;
        if (reader.position < pump.input_length) return pump.input_buffer[reader.position++];
        return end_of_buffer_mark;
    }
    return 0;
}

int skip_blanks(command_source source, int byte) {
    while (byte < 33)
        byte = read_command_byte(source);
    return byte;
}

int next_nonblank(command_source source) {
    return skip_blanks(source, read_command_byte(source));
}

} // namespace bcfilt
