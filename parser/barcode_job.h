// The current barcode job and the PCL barcode fonts that fill it: a font
// selection whose typeface is a symbology identifier turns the following
// text into barcode data.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace bcfilt {

// P spacing (text options), H pitch (text font), V height (bar height),
// B stroke weight (bar widths), S style (space widths), T typeface.
enum parameter : uint32_t { param_p, param_h, param_v, param_b, param_s, param_t, parameter_count };
inline constexpr std::array<uint32_t, parameter_count> parameter_size = {1, 3, 1, 4, 4, 1};

struct job_parameter {
    std::array<int32_t, 4> values{};
    std::array<uint32_t, 4> places{}; // decimal places of each value
    uint32_t count = 0;               // values given before the letter; 0 when absent
    uint32_t order = 0;               // position among the letters given, from 1
};

enum output_context : uint32_t { context_transparent = 0, context_text = 1, context_command = 2 };

struct barcode_job {
    int32_t type_identifier = 0;
    int32_t requested_typeface = 0; // as given, before substitutions
    int32_t type_index = 0;
    uint32_t job_length = 0; // data bytes in job_data
    std::array<job_parameter, parameter_count> params{};
    uint32_t next_order = 1;
    bool compat_mode = false;
    uint32_t output_context = context_text;
    uint32_t setup_error = 0; // from resolving the font's parameters
    uint32_t max_length = 0;
    uint32_t min_length = 0;
    uint32_t terminator_set = 0;
    uint32_t remaining_capacity = 0;
    bool too_long = false;
    bool at_limit = false;
    uint32_t transparent_count = 0; // bytes of transparent data announced
    uint32_t transparent_seen = 0;
    // Requests by the barcode escape sequence.
    bool escape_barcode_mode = false;
    uint32_t escape_offset_x = 0;
    uint32_t escape_offset_y = 0;
    bool escape_text_flag = false;
    uint32_t escape_code = 0;
};

extern barcode_job job;

// First values of P, H, V, B, S, T last given for a font slot.
using slot_font = std::array<int32_t, parameter_count>;
inline constexpr slot_font default_slot_font = {0, 0, 12, 0, 0, 0};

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

// The data collected so far.
std::span<uint8_t> job_data_bytes();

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
