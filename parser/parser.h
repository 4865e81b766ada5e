// The print-stream parser's entry: the state the filter pump starts in and
// the settings other parts read.
#pragma once

#include "host/module_state.h"
#include "request/print_context.h"

#include <cstdint>

namespace bcfilt {

// Set by "SHNR": the status page shows its own print count.
extern bool status_count_flag;
// The host's unit for host-language lengths: 0 inch, 1 cm, 2 dots, 3 points.
extern uint16_t unit_code;

// Performs one control-command letter (QMFT in the print data). The letters
// belong to the entry-point layer above the parser, which hands this in at
// start-up.
using control_letter_fn = int (*)(command_source source);
extern control_letter_fn run_control_letter;

// Installs the parser's initial state; `host_unit` is the host's unit code.
void parser_startup(uint16_t host_unit, control_letter_fn control_letter);

// What drawing needs of the stream's state, filled before every request
// handed to the symbol layer (the request points to it).
extern print_context printing;
const print_context& update_print_context();

// Bytes of the print stream the plug-in holds: those of an unfinished
// request, string, escape sequence or command, a streamed symbol's strings
// not yet printed, bytes held for a find string, input waiting for output
// room. 0 when the stream is read to its end.
uint32_t held_stream_bytes();

} // namespace bcfilt
