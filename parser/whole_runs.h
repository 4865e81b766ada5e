// Whole runs of bytes taken at once where they lie whole in the input and a
// byte state would only copy, hold or collect them one by one; each leaves
// the state the bytes would have left (docs/architecture.md, "Byte by byte,
// and whole runs"). Not called in the BCFILT_BYTEWISE build.
#pragma once

#include "parser/commands.h"

namespace bcfilt {

// Outside command mode, from the current byte: plain text and the escape
// sequences passed in it, font selections, raster rows, transparent symbol
// data, the bytes of escape sequences being collected, counted data, other
// languages and HP-GL/2; one run after another, as the pump would hand over
// the byte after each (no run begins an introducer). Answers true when the stream_watch needs no
// more of this call (the parser's state changed, or the byte before the input's last is taken),
// false when the current byte needs the byte-by-byte path.
bool stream_whole_runs();

// In command mode, from the current byte: commands passed to the host whole,
// and the bytes of a command that its state only copies, drops or holds.
// Answers false when the byte needs the byte-by-byte path.
bool command_whole_run();
// Whether the command state has whole runs (the test before the call, which
// every byte of the other states would cost).
inline bool command_state_has_runs() {
    const state_fn state = command_language.command_state;
    return state == keyword_start || state == skip_to_end || state == text_string;
}

} // namespace bcfilt
