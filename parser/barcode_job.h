// The current barcode job and the PCL barcode fonts that fill it: a font
// selection whose typeface is a symbology identifier turns the following
// text into barcode data.
#pragma once

#include "request/job.h"
#include "request/print_context.h"

#include <array>
#include <cstdint>
#include <span>

namespace bcfilt {

struct font_slots {
    uint8_t active_slot = 0;    // 1 while SO is in effect
    uint8_t selecting_slot = 0; // '(' 0, ')' 1
    std::array<bool, 2> is_barcode{};
    std::array<uint32_t, 2> stored_length{};
    std::array<slot_font, 2> font{default_slot_font, default_slot_font};
    std::array<slot_font, 2> previous{default_slot_font, default_slot_font};
    // Typefaces 9002 and 9012 take raw symbol values: the command
    // introducer is not looked for while one is selected.
    bool raw_value_font = false;
};

extern font_slots job_fonts;

inline constexpr uint32_t max_stored_selection = 100;

void clear_job_parameters();
void reset_font_slots();
bool collecting_barcode_data();

// Called by the stream tracker.
void begin_font_selection(uint8_t slot);   // after "ESC(s" / "ESC)s"
void end_barcode_font_for_symbol_set(uint8_t slot);
void start_transparent_data(uint32_t count); // "ESC&p<n>X" while collecting
void shift_to_slot(uint8_t slot);            // SO (1) or SI (0) in pass-through
void collect_barcode_data();                 // the stream state while collecting

} // namespace bcfilt
