// Find-and-replace pairs defined by the control-command letters 'F' and 'R'.
// The plug-in keeps the ordered list of active pairs (shown on the status
// page); it does not rewrite the print data with them.
#pragma once

#include "host/module_state.h"

#include <cstdint>
#include <span>

namespace bcfilt {

struct active_pair {
    uint32_t pair; // index 0..127 of the find and replacement strings
    uint32_t find_length;
    uint32_t replacement_length;
};

extern uint32_t active_pair_count;
// Longest find string first; equal lengths in ascending pair order.
std::span<const active_pair> active_pairs();

void find_replace_startup();
// Letters 'F'/'f' (find) and 'R'/'r' (replacement); answers the last byte read.
int define_pair_text(command_source source, int letter);

std::span<const uint8_t> find_string(uint32_t pair);
std::span<const uint8_t> replacement_string(uint32_t pair);

} // namespace bcfilt
