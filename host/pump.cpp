#include "host/pump.h"

#include "host/arena.h"
#include "host/host_services.h"
#include "host/host_texts.h"
#include "host/output.h"
#include "host/stream_matcher.h"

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

void capture_step(const uint8_t* input, uint32_t length) {
    if (!capture.files_open) open_capture_files();
    if (capture.files_open) {
        write_capture(0, input, length);
        const std::span<const uint8_t> rewritten = intermediate_bytes();
        write_capture(1, rewritten.data(), static_cast<uint32_t>(rewritten.size()));
        write_capture(2, output.begin, output_length());
    }
    if (!capture.print_while_capturing) output.cursor = output.begin;
}

// The parser over `length` bytes at `data`; answers how many it read (fewer
// when a pair was defined in them).
uint32_t parse_input(const uint8_t* data, uint32_t length, uint32_t still_to_come) {
    pump.input_buffer = data;
    pump.input_length = length;
    pump.still_to_come = still_to_come;
    for (pump.input_index = 0; pump.input_index < pump.input_length; ++pump.input_index) {
        pump.current_byte = pump.input_buffer[pump.input_index];
        pump.parser_state();
    }
    return pump.input_length;
}

uint32_t read_rewritten(std::span<const uint8_t> bytes, uint32_t still_to_come) {
    return parse_input(bytes.data(), static_cast<uint32_t>(bytes.size()), still_to_come);
}

// A full intermediate buffer goes to capture file 2 before it is reused.
void record_rewritten(std::span<const uint8_t> bytes) {
    if (!capture.on || capture.failed) return;
    if (!capture.files_open) open_capture_files();
    if (capture.files_open) write_capture(1, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

constexpr rewrite_target parser_target{read_rewritten, record_rewritten};

} // namespace

uint32_t pass_through_reserve() {
    const uint32_t in_input = pump.input_length - std::min(pump.input_index, pump.input_length);
    const uint32_t bounded = std::min(in_input + std::min(pump.still_to_come, BCF_MAX_INPUT_BUFFER),
                                      BCF_MAX_INPUT_BUFFER);
    return pass_through_growth * bounded + held_bytes_bound;
}

void end_parser_input_at(uint32_t end) {
    // Never before the byte being read: the parser always takes that one.
    if (end > pump.input_index && end < pump.input_length) pump.input_length = end;
}

void run_filter(char** buffer, unsigned long* length) {
    if (buffer == nullptr || length == nullptr) return;
    // Not started (the host filters before its first control command): the
    // data goes back untouched.
    if (work_arena == nullptr || pump.parser_state == nullptr) return;

    const auto* input = reinterpret_cast<const uint8_t*>(*buffer);
    // Longer buffers than 4 GiB cannot occur on the controllers; on a 64-bit
    // development host the length is cut to what the pump can count.
    uint32_t count = static_cast<uint32_t>(std::min<unsigned long>(*length, 0xFFFFFFFFu));
    if (input == nullptr) count = 0;
    reset_intermediate();

    // Without active pairs the parser reads the buffer itself; a pair
    // defined in it sends the rest through the matcher.
    if (count == 0 && rewriting_active()) rewrite_stream({}, parser_target);
    for (uint32_t done = 0; done < count;) {
        if (rewriting_active()) {
            rewrite_stream({input + done, count - done}, parser_target);
            break;
        }
        done += parse_input(input + done, count - done, 0);
    }
    pump.input_buffer = input;
    pump.input_length = count;

    if (capture.on && !capture.failed) capture_step(input, count);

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
