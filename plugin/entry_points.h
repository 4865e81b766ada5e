// The entry points' work (plugin/exports.cpp exports them) and the control
// command's letters.
#pragma once

#include "host/module_state.h"

namespace bcfilt {

int run_control_command();
int run_host_letter();
void run_flagged_filter(char** buffer, unsigned long* length, long* flag);
// Reads and performs one command letter; answers the last byte read.
int run_command_letter(command_source source);
// Everything back to the state at load, as if the library had been loaded
// afresh (the service table too). For test drivers that reuse one process.
void reset_module_state();

} // namespace bcfilt
