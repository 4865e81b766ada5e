// The filter pump: feeds each byte of a print-data buffer to the parser and
// hands the output buffer back to the host; carries the capture mode. While
// find-and-replace pairs are active (or bytes are held for them) the parser
// reads the stream the matcher rewrote instead (host/stream_matcher.h).
#pragma once

#include "host/module_state.h"

#include <cstdint>

namespace bcfilt {

using parser_state_fn = void (*)();

// What the parser reads: the host's buffer, or a stretch of the rewritten
// stream.
struct filter_pump {
    const uint8_t* input_buffer = nullptr;
    uint32_t input_length = 0;
    uint32_t input_index = 0; // the byte being processed
    uint8_t current_byte = 0;
    parser_state_fn parser_state = nullptr;
    uint32_t still_to_come = 0; // bytes of this filter call after input_buffer's
    uint32_t rereading = 0;     // the parser reads bytes given back (read_again)
    // The rest of this call's input may wait for the next call: the parser
    // reads it in pieces whose output is sure to fit (see run_filter).
    bool may_stop = false;
    bool pair_defined = false; // the input was cut where a pair was defined
    bool pair_defined_rereading = false; // a pair was defined in bytes read again
    bool piece_ends = false;   // a symbol was drawn: the piece ends after this byte
};

// Input that waits for the next call, in the work arena, as the host gave
// it (the find-and-replace stage keeps what it holds itself).
struct waiting_input {
    uint32_t length = 0;
};

extern filter_pump pump;

// Processes one buffer and replaces it by the plug-in's output. An empty
// buffer ends the stream for the find-and-replace stage: bytes it holds are
// decided and passed on.
void run_filter(char** buffer, unsigned long* length);

// The parser stops reading its current input at `end` (a find-and-replace
// pair was defined there, in the print data); the pump hands it the rest
// through the matcher, with the new pairs.
void end_parser_input_at(uint32_t end);

// Output that a symbol drawn now must leave free, so that every byte still
// to come in this buffer (and everything held from earlier ones) fits.
uint32_t pass_through_reserve();
// A symbol was drawn: while the input may wait, its piece ends after this
// byte, so that the next symbol again finds room for itself.
void symbol_drawn();
// Bytes of input waiting for the next call.
uint32_t waiting_input_length();
// Nothing waits.
void pump_startup();

// The control-command letter 'S'.
int capture_control(command_source source);
bool file_name_char(int byte);

struct capture_settings {
    bool on = false;
    bool files_open = false;
    bool failed = false; // sticky for the module's life
    bool print_while_capturing = true;
    bool custom_names = false;
};
extern capture_settings capture;

} // namespace bcfilt
