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
// section, a PJL line, bytes a request gives back).
constexpr uint32_t pass_through_growth = 2;
constexpr uint32_t held_bytes_bound = 16384;
// While input may wait, each piece leaves this much for a symbol drawn in it
// (sixteen times the largest two-dimensional symbol), and a symbol ends its
// piece.
constexpr uint32_t symbol_room = 256 * 1024;

static_assert(pass_through_growth * BCF_MAX_INPUT_BUFFER + held_bytes_bound <
                  output_buffer_size - 256 * 1024,
              "a maximal input buffer must leave room for symbols");
static_assert(pass_through_growth * (waiting_input_size + BCF_MAX_INPUT_BUFFER) +
                      held_bytes_bound <=
                  output_buffer_size,
              "the waiting input and a maximal buffer must still pass through");

waiting_input waiting;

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

// This call's reading: whether it stopped for room, and how much input is
// left after what the parser reads now (for the stopping rule).
struct call_reading {
    bool stopped = false;
    uint32_t after_stretch = 0; // this call's bytes after the stretch being read
};
call_reading reading;

uint32_t room() {
    return static_cast<uint32_t>(output.end - output.cursor);
}

// The parser over `length` bytes at `data`; answers how many it read (fewer
// when a pair was defined in them, or when it stopped for room). While the
// input may wait it reads in pieces whose pass-through fits beside a
// symbol's room, and stops when not even one byte does.
uint32_t parse_input(const uint8_t* data, uint32_t length, uint32_t still_to_come) {
    uint32_t done = 0;
    while (done < length) {
        uint32_t piece = length - done;
        const uint32_t rest = piece + still_to_come; // to the end of this call's input
        pump.may_stop = rest <= waiting_input_size;
        if (!pump.may_stop) {
            piece = std::min(piece, rest - waiting_input_size); // until the rest fits to wait
        } else {
            const uint32_t spare = room() > held_bytes_bound + symbol_room
                                       ? room() - held_bytes_bound - symbol_room
                                       : 0;
            piece = std::min(piece, spare / pass_through_growth);
            if (piece == 0) {
                reading.stopped = true;
                break;
            }
        }
        pump.input_buffer = data + done;
        pump.input_length = piece;
        pump.still_to_come = still_to_come + (length - done - piece);
        pump.pair_defined = false;
        pump.piece_ends = false;
        for (pump.input_index = 0; pump.input_index < pump.input_length; ++pump.input_index) {
            pump.current_byte = pump.input_buffer[pump.input_index];
            pump.parser_state();
            // (After the byte's own step, bulk or not.)
            if (pump.piece_ends) pump.input_length = pump.input_index + 1;
        }
        done += pump.input_length;
        if (pump.pair_defined) break;
    }
    pump.may_stop = false;
    return done;
}

uint32_t read_rewritten(std::span<const uint8_t> bytes, uint32_t still_to_come) {
    return parse_input(bytes.data(), static_cast<uint32_t>(bytes.size()),
                       still_to_come + reading.after_stretch);
}

bool reading_stopped() {
    return reading.stopped;
}

// A full intermediate buffer goes to capture file 2 before it is reused.
void record_rewritten(std::span<const uint8_t> bytes) {
    if (!capture.on || capture.failed) return;
    if (!capture.files_open) open_capture_files();
    if (capture.files_open) write_capture(1, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

constexpr rewrite_target parser_target{read_rewritten, record_rewritten, reading_stopped};

// One stretch of this call's bytes, through the pairs while they are
// active; answers how many were used.
uint32_t read_stretch(const uint8_t* data, uint32_t length, uint32_t still_to_come) {
    reading.after_stretch = still_to_come;
    uint32_t done = 0;
    while (done < length && !reading.stopped) {
        if (rewriting_active())
            return done + rewrite_stream({data + done, length - done}, parser_target);
        done += parse_input(data + done, length - done, still_to_come);
    }
    return done;
}

} // namespace

uint32_t pass_through_reserve() {
    const uint32_t in_input = pump.input_length - std::min(pump.input_index, pump.input_length);
    // While the input may wait, only the piece must still pass through;
    // otherwise all of this call's input (no more than can pass through).
    constexpr uint32_t most_input = waiting_input_size + BCF_MAX_INPUT_BUFFER;
    const uint32_t to_come = pump.may_stop ? 0 : std::min(pump.still_to_come, most_input);
    return pass_through_growth * std::min(in_input + to_come, most_input) + held_bytes_bound;
}

void symbol_drawn() {
    if (pump.may_stop && pump.rereading == 0) pump.piece_ends = true;
}

uint32_t waiting_input_length() {
    return waiting.length;
}

void pump_startup() {
    waiting = {};
    reading = {};
}

void end_parser_input_at(uint32_t end) {
    // Bytes given back are read whole: new pairs apply from the input after
    // them (read_again cuts it there).
    if (pump.rereading != 0) {
        pump.pair_defined_rereading = true;
        return;
    }
    // Never before the byte being read: the parser always takes that one.
    if (end <= pump.input_index) return;
    if (end < pump.input_length) pump.input_length = end;
    // (Also where the definition ends with the piece: the pieces after it
    // go through the matcher.)
    pump.pair_defined = true;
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

    // The input that waited is read first, then this buffer. Without active
    // pairs the parser reads the bytes itself; a pair defined in them sends
    // the rest through the matcher. When the output buffer fills up, reading
    // stops and the rest waits for the next call (an empty one too): it
    // always fits (parse_input stops only then).
    reading = {};
    uint8_t* const store = work_arena->waiting_input;
    const uint32_t waited = waiting.length;
    const uint32_t waited_used = read_stretch(store, waited, count);
    const uint32_t input_used = reading.stopped ? 0 : read_stretch(input, count, 0);
    // The empty buffer ends the job: bytes held for a find string are
    // decided as they stand, once nothing waits before them.
    if (count == 0 && !reading.stopped && rewriting_active()) rewrite_stream({}, parser_target);
    // What was not read waits, in order.
    waiting.length = waited - waited_used;
    std::memmove(store, store + waited_used, waiting.length);
    if (input_used < count) {
        std::memcpy(store + waiting.length, input + input_used, count - input_used);
        waiting.length += count - input_used;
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
