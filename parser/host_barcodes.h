// The host language's barcode commands that the plug-in serves itself:
// "BARC" for Data Matrix, QR Code, Australia Post and Intelligent Mail, the
// streamed form whose data comes from the strings of "TEXT" commands, and
// "XBAR" with its option command "XBCP" for MaxiCode. Every state here is a
// command state of the keyword recognizer (parser/keywords.h).
#pragma once

namespace bcfilt {

void host_barcodes_startup();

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

} // namespace bcfilt
