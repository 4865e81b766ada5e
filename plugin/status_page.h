#pragma once

#include <cstdint>

namespace bcfilt {

// Counts every status page printed; shown only once "SHNR" asked for it.
extern uint32_t page_count;

// Hands the host the status page, one command line at a time.
void print_status_page();

} // namespace bcfilt
