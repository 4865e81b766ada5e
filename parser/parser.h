// The print-stream parser's entry: the state the filter pump starts in and
// the settings other parts read.
#pragma once

#include <cstdint>

namespace bcfilt {

// Set by "SHNR": the status page shows its own print count.
extern bool status_count_flag;
// The host's unit for host-language lengths: 0 inch, 1 cm, 2 dots, 3 points.
extern uint16_t unit_code;

// Installs the parser's initial state; `host_unit` is the host's unit code.
void parser_startup(uint16_t host_unit);

} // namespace bcfilt
