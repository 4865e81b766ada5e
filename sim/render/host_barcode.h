// The host's own barcode command, BARC (docs/host-language.md): EAN/UPC with
// add-ons, POSTNET and the digit-only host types 15..18. libzint gives the
// module patterns; the command gives the width of a bar or space of 1..4
// modules and the heights.
#pragma once

#include "sim/render/host_language.h"
#include "sim/render/printer_state.h"

namespace bcfilt_sim::render_detail {

// Draws the symbol of a BARC command at the cursor, lengths in `unit` (the
// host unit in force); the cursor does not move. An unknown type, missing
// or bad parameters or data libzint refuses draw nothing and add a warning.
void draw_host_barcode(printer_state& state, const host_command& command, fine unit);

} // namespace bcfilt_sim::render_detail
