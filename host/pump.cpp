#include "host/pump.h"

#include "host/arena.h"
#include "host/host_services.h"
#include "host/host_texts.h"
#include "host/output.h"

#include <bcfilt/host_interface.h>

#include <algorithm>
#include <cstring>

namespace bcfilt {

filter_pump pump;
capture_settings capture;

namespace {

host_file capture_files[3];

// The most a pass-through byte can grow to in the output (a replaced font
// selection is at most twice its input), plus what the parser may be holding
// from earlier buffers (held command text, an escape sequence, a marker
// section, a PJL line).
constexpr uint32_t pass_through_growth = 2;
constexpr uint32_t held_bytes_bound = 16384;

static_assert(pass_through_growth * BCF_MAX_INPUT_BUFFER + held_bytes_bound <
                  output_buffer_size - 256 * 1024,
              "a maximal input buffer must leave room for symbols");

const char* capture_name(int file) {
    return capture.custom_names ? work_arena->capture_names[file]
                                : default_capture_names[file].data();
}

void open_capture_files() {
    for (int file = 0; file < 3; ++file) {
        const char* name = capture_name(file);
        host_file_discard(name);
        if (host_file_create(name, &capture_files[file]) != 0) {
            capture.failed = true;
            return;
        }
    }
    capture.files_open = true;
}

void write_capture(int file, const uint8_t* data, uint32_t count) {
    if (host_file_write(capture_files[file], data, count) != count) capture.failed = true;
}

void capture_step() {
    if (!capture.files_open) open_capture_files();
    if (capture.files_open) {
        write_capture(0, pump.input_buffer, pump.input_length);
        write_capture(1, work_arena->intermediate_buffer, pump.intermediate_length);
        write_capture(2, output.begin, output_length());
    }
    if (!capture.print_while_capturing) output.cursor = output.begin;
}

} // namespace

uint32_t pass_through_reserve() {
    const uint32_t remaining = pump.input_length - std::min(pump.input_index, pump.input_length);
    const uint32_t bounded = std::min(remaining, BCF_MAX_INPUT_BUFFER);
    return pass_through_growth * bounded + held_bytes_bound;
}

void run_filter(char** buffer, unsigned long* length) {
    if (buffer == nullptr || length == nullptr) return;
    // Not started (the host filters before its first control command): the
    // data goes back untouched.
    if (work_arena == nullptr || pump.parser_state == nullptr) return;

    pump.input_buffer = reinterpret_cast<const uint8_t*>(*buffer);
    // Longer buffers than 4 GiB cannot occur on the controllers; on a 64-bit
    // development host the length is cut to what the pump can count.
    pump.input_length = static_cast<uint32_t>(std::min<unsigned long>(*length, 0xFFFFFFFFu));
    if (pump.input_buffer == nullptr) pump.input_length = 0;
    pump.intermediate_length = 0;

    for (pump.input_index = 0; pump.input_index < pump.input_length; ++pump.input_index) {
        pump.current_byte = pump.input_buffer[pump.input_index];
        pump.parser_state();
    }

    if (capture.on && !capture.failed) capture_step();

    *buffer = reinterpret_cast<char*>(output.begin);
    *length = output_length();
    output_rewind();
}

bool file_name_char(int byte) {
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9'))
        return true;
    return byte > 0 && byte < 128 &&
           std::memchr(capture_name_punctuation.data(), byte, capture_name_punctuation.size()) !=
               nullptr;
}

int capture_control(command_source source) {
    int byte = next_nonblank(source);
    if (byte != ',') return byte;

    byte = next_nonblank(source);
    uint32_t number = 0;
    bool digits = false;
    while (byte >= '0' && byte <= '9') {
        number = number * 10 + static_cast<uint32_t>(byte - '0'); // wraps; only 0 and 1 act
        digits = true;
        byte = read_command_byte(source);
    }
    byte = skip_blanks(source, byte);

    if (digits) {
        if (byte != ';' && byte != ',') return byte;
        if (number == 1) {
            capture.on = true;
        } else if (number == 0) {
            if (capture.files_open) {
                capture.files_open = false;
                for (const host_file& file : capture_files) host_file_close(file);
            }
            capture.on = false;
            capture.print_while_capturing = true;
        }
        return byte;
    }

    switch (byte) {
    case 'P': case 'p': capture.print_while_capturing = true; return byte;
    case 'N': case 'n': capture.print_while_capturing = false; return byte;
    case '"': case '\'': break;
    default: return byte;
    }

    // A file-name prefix of at most 20 characters between matching quotes. It
    // is restricted to letters, digits and harmless punctuation, so a name
    // cannot leave the host's file area.
    const int quote = byte;
    capture.custom_names = false;
    constexpr uint32_t max_prefix = 20;
    uint32_t count = 0;
    for (;;) {
        byte = read_command_byte(source);
        if (byte == end_of_buffer_mark) return byte;
        if (!file_name_char(byte) || count == max_prefix) break;
        for (auto& name : work_arena->capture_names) name[count] = static_cast<char>(byte);
        ++count;
    }
    if (byte != quote) return byte;
    for (int file = 0; file < 3; ++file) {
        char* name = work_arena->capture_names[file];
        const std::string_view suffix = default_capture_names[file];
        std::memcpy(name + count, suffix.data(), suffix.size());
        name[count + suffix.size()] = '\0';
    }
    capture.custom_names = true;
    return quote;
}

} // namespace bcfilt
