// The current barcode job and the PCL barcode fonts that fill it: a font
// selection whose typeface is a symbology identifier turns the following
// text into barcode data.
#pragma once

#include "request/job.h"
#include "request/print_context.h"
#include "request/request.h"

#include <array>
#include <cstdint>
#include <span>

namespace bcfilt {

// The barcode font's request as its selection and its data build it.
struct font_job {
    int32_t type_identifier = 0;
    int32_t requested_typeface = 0; // as given, before substitutions
    int32_t type_index = 0;
    uint32_t job_length = 0; // data bytes collected in job_data
    job_parameters params{};
    symbol_extensions extensions; // `x` and `e`
    bool compat_mode = false;
};

extern font_job job;

inline constexpr uint32_t primary_value_size = 12;
inline constexpr uint32_t primary_characteristics = 6;

struct font_slots {
    uint8_t active_slot = 0;    // 1 while SO is in effect
    uint8_t selecting_slot = 0; // '(' 0, ')' 1
    std::array<bool, 2> is_barcode{};
    std::array<uint32_t, 2> stored_length{};
    std::array<slot_font, 2> font{default_slot_font, default_slot_font};
    std::array<slot_font, 2> previous{default_slot_font, default_slot_font};
    // The raw-value fonts (type_flag::raw_values) take symbol values: the
    // command introducer is not looked for while one is selected.
    bool raw_value_font = false;
    // The primary slot's ordinary font as the stream last selected it, one
    // value text per characteristic (P, H, V, S, B, T), so that a symbol's
    // text, printed in the primary slot, can give it back.
    std::array<std::array<uint8_t, primary_value_size>, primary_characteristics> primary_values{};
    std::array<uint8_t, primary_characteristics> primary_lengths{};
};

extern font_slots job_fonts;

inline constexpr uint32_t max_stored_selection = 100;

// "ESC(3@" (the printer's default font) and "ESC(s...T" with the primary
// font's characteristics selected since the last reset, if any.
inline constexpr uint32_t primary_font_restore_size =
    4 + 3 + primary_characteristics * (primary_value_size + 1);
std::span<const uint8_t> primary_font_restore(std::span<uint8_t, primary_font_restore_size> text);

void clear_job_parameters();
void reset_font_slots();
bool collecting_barcode_data();

// Called by the stream tracker.
void begin_font_selection(uint8_t slot); // after "ESC(s" / "ESC)s"
// A selection longer than the escape collection has been written out in
// part: it is no barcode font, and what it gives the primary font is read
// from the part still collected.
void font_selection_written_early();
void end_barcode_font_for_symbol_set(uint8_t slot);
// A whole font selection at the start of `input` ("ESC(s" or "ESC)s" and
// its parameters), read at once when it is a simple one: answers the bytes
// it took, 0 when the selection needs the byte-by-byte reading.
uint32_t read_whole_font_selection(std::span<const uint8_t> input);
// A barcode font is selected for the active slot: its data are collected
// from here, in its request (parser/barcode_data.cpp).
void start_collection();
void start_transparent_data(uint32_t count); // "ESC&p<n>X" while collecting
void shift_to_slot(uint8_t slot);            // SO (1) or SI (0) in pass-through
void collect_barcode_data();                 // the stream state while collecting
// The job ends while data are collected: they are finished as if their
// terminator had come.
void finish_barcode_data();
// Transparent data ("ESC&p<n>X" while collecting) at the start of `input`,
// taken at once up to the byte before its last: answers the bytes taken.
uint32_t take_transparent_data(std::span<const uint8_t> input);

} // namespace bcfilt
