// Reading the control command's letters: from the host or from print data.
#include "host/host_services.h"
#include "host/module_state.h"
#include "host/pump.h"

namespace bcfilt {

module_life life;

namespace {
uint32_t data_stream_position = 0;
} // namespace

void set_data_stream_position(uint32_t index) {
    data_stream_position = index;
}

int read_command_byte(command_source source) {
    switch (source) {
    case command_source::host_command: return host_next_command_byte();
    case command_source::data_stream:
        if (data_stream_position < pump.input_length)
            return pump.input_buffer[data_stream_position++];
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
