// The host language's barcode commands that the plug-in serves itself:
// "BARC" for Data Matrix, QR Code, Australia Post and Intelligent Mail, the
// streamed form whose data comes from the strings of "TEXT" commands, and
// "XBAR" with its option command "XBCP" for MaxiCode. Every state here is a
// command state of the keyword recognizer (parser/keywords.h).
#pragma once

#include "request/error_codes.h"
#include "request/request.h"

#include <cstdint>

namespace bcfilt {

void host_barcodes_startup();

// Where the host language's symbol requests go: print_symbol. A test seam:
// unit tests record the requests the parser makes instead.
using symbol_printer = error_code (*)(const symbol_request& request);
extern symbol_printer host_symbol_printer;

// Keyword actions, run on the keyword's last letter.
void act_barc();
void act_xbar();
void act_xbcp();

// After "BARC 120" or "BARC 130" the strings of "TEXT", "RTXT", "RTTX" and
// "CTXT" are the symbol's data: the command is taken from its keyword on.
bool gathering_streamed_text();
void start_streamed_text();

// Prints the streamed symbol once at least one string was accepted; nothing
// otherwise. Run before the commands that move the cursor or change the
// font, and before "RES", "SEM" and "EXIT".
void emit_pending_symbol();
// Whether emit_pending_symbol would print one now.
bool symbol_pending();

// The print job ends (printer reset or universal exit in the PCL stream): a
// complete streamed symbol is printed in a host-language block of its own
// (possible only when its "EXIT" came inside a macro definition); one still
// gathering is dropped, so that the next job's "TEXT" commands reach the host.
void end_streamed_symbol();

// "RES": no "XBCP" option given, mode 0.
void clear_xbar_options();

// The MaxiCode commands' part of the above (parser/maxicode_commands.cpp).
void maxicode_commands_startup();
bool reading_counted_xbar_data();
uint32_t xbar_request_bytes();
// Answers whether the job's end found terminated "XBAR" data (now printed).
bool finish_xbar_at_job_end();

// Whether the command's bytes now are counted data (a universal exit in
// them is data too).
bool reading_counted_command_data();
// Bytes the commands gathered and have not printed yet: a request's data,
// a streamed symbol's strings.
uint32_t command_request_bytes();
// The job ends in the middle of a command: data gathered for a symbol are
// finished as if their end had come (raw and terminated data printed, a
// streamed string not yet closed taken back); a matrix command whose quoted
// string is still open goes to the host as it came.
void finish_command_at_job_end();

} // namespace bcfilt
