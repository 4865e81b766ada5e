// "XBCP" and "XBAR": MaxiCode in the host language. The options of mode 8
// (the plug-in's) gathered slot by slot, then the data, counted or ended by
// an end text, become one symbol; mode 0 is the host's own, passed through.
#include "parser/host_barcodes.h"

#include "host/arena.h"
#include "host/hex_escape.h"
#include "host/number_format.h"
#include "host/output.h"
#include "parser/command_bytes.h"
#include "parser/keywords.h"
#include "parser/params.h"
#include "parser/parser_texts.h"
#include "request/identifiers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

namespace bcfilt {

namespace {

using namespace command_bytes;

constexpr uint32_t xbar_slot_count = 15;
constexpr uint32_t xbar_values_per_slot = 3;
constexpr uint32_t xbar_mode_served = 8;
constexpr uint32_t xbar_largest_count = 500;
// Terminated "XBAR" data: its end text must be complete within this many bytes.
constexpr uint32_t xbar_terminated_window = 499;
constexpr uint32_t postal_code_text_size = 6;
// Slots whose value names a byte of the data that stands for a control byte.
constexpr uint32_t first_substitution_slot = 11;
constexpr std::array<uint8_t, 4> substituted_bytes = {4, 28, 29, 30}; // EOT, FS, GS, RS
constexpr uint32_t lowest_substituted_value = 33;
constexpr uint32_t highest_substituted_value = 255;
// XBCP slots: 0 mode, 1 symbol mode, 2 set position, 3 set size, 4 postal
// code, 5 country code, 6 service class.
constexpr uint32_t slot_mode = 0;
constexpr uint32_t slot_symbol_mode = 1;
constexpr uint32_t slot_set_position = 2;
constexpr uint32_t slot_set_size = 3;
constexpr uint32_t slot_postal_code = 4;
constexpr uint32_t slot_country_code = 5;
constexpr uint32_t slot_service_class = 6;
constexpr uint32_t lowest_symbol_mode = 2;
constexpr uint32_t highest_symbol_mode = 6;
constexpr uint32_t highest_structured_mode = 3; // modes 2 and 3 carry a postal code
constexpr uint32_t field_digits = 3;            // country code and service class

command_language_state& cl = command_language;

struct xbar_slot {
    uint16_t count = 0; // values given; 0 when the slot is not
    std::array<uint32_t, xbar_values_per_slot> values{};
};

struct xbar_options {
    std::array<xbar_slot, xbar_slot_count> slots{};
    uint32_t mode = 0;
    std::array<uint8_t, postal_code_text_size> postal_text{};
    uint32_t postal_text_length = 0;
    bool postal_is_text = false;
};

// The "XBCP" or "XBAR" command being read.
struct xbar_command {
    uint32_t slot = 0;
    uint32_t value_index = 0;
    uint32_t count = 0; // n of "XBAR n;"
    uint32_t received = 0;
    uint32_t length = 0; // gathered bytes in string_buffer
    text_match end_text;
    bool served = false; // mode 8: the plug-in's
};

xbar_options xbar;
xbar_command xbar_reading;

// -- XBCP -----------------------------------------------------------------------------------------

void clear_xbar_slots_from_1() {
    for (uint32_t k = 1; k < xbar_slot_count; ++k)
        xbar.slots[k] = {};
    xbar.postal_is_text = false;
    xbar.postal_text_length = 0;
}

void xbcp_value_end() {
    const uint8_t b = current();
    const bool ended = b == ',' || b == ';';
    const uint32_t k = xbar_reading.slot;
    const uint32_t i = xbar_reading.value_index;
    xbar_slot& slot = xbar.slots[k];
    if (ended && param_read.status == status_string && k == slot_postal_code && i == 0 &&
        xbar.mode == xbar_mode_served) {
        const std::span<const uint8_t> text = string_parameter();
        xbar.postal_text_length =
            std::min<uint32_t>(static_cast<uint32_t>(text.size()), postal_code_text_size);
        std::copy_n(text.begin(), xbar.postal_text_length, xbar.postal_text.begin());
        xbar.postal_is_text = true;
        slot = {};
        slot.count = 1;
    } else if (ended && param_read.status == status_integer) {
        const uint32_t v = magnitude();
        slot.values[i] = v;
        slot.count = static_cast<uint16_t>(i + 1);
        if (i == 0 && k == slot_postal_code) xbar.postal_is_text = false;
        if (i == 0 && k == slot_mode) {
            if (v == xbar_mode_served) clear_xbar_slots_from_1();
            xbar.mode = v == xbar_mode_served ? xbar_mode_served : 0;
        }
    } else {
        slot = {};
        if (k == slot_postal_code) xbar.postal_is_text = false;
        return pass_command();
    }
    if (b == ',' && i + 1 < xbar_values_per_slot) {
        xbar_reading.value_index = i + 1;
        start_reader(read_integer, xbcp_value_end);
        return;
    }
    pass_command();
}

void xbcp_slot_end() {
    const uint8_t b = current();
    if (param_read.status != status_integer || (b != ',' && b != ';') ||
        magnitude() >= xbar_slot_count)
        return pass_command();
    xbar_reading.slot = magnitude();
    if (b == ';') {
        if (xbar_reading.slot == slot_mode) {
            clear_xbar_slots_from_1();
            xbar.mode = 0;
        }
        return pass_command();
    }
    xbar_reading.value_index = 0;
    start_reader(read_integer, xbcp_value_end);
}

// -- XBAR
// ------------------------------------------------------------------------------------------

std::span<const uint8_t> xbar_end_bytes() {
    return {reinterpret_cast<const uint8_t*>(xbar_end_text.data()), xbar_end_text.size()};
}

void append_xbar_byte(uint8_t b) {
    // At most xbar_largest_count bytes arrive before the data ends.
    if (xbar_reading.length < string_buffer_size)
        work_arena->string_buffer[xbar_reading.length++] = b;
}

void drop_byte(uint8_t) {}

uint32_t write_number(uint8_t* out, uint32_t value, uint32_t width) {
    const formatted_number digits = format_integer(value);
    uint32_t n = 0;
    for (uint32_t pad = digits.length; pad < width; ++pad)
        out[n++] = '0';
    std::memcpy(out + n, digits.text, digits.length);
    return n + digits.length;
}

// The MaxiCode data text: set position, set size, mode, the primary fields
// and the gathered message. The values are written whole: one the encoder
// does not allow is refused there.
void build_xbar_symbol() {
    const xbar_slot& mode_slot = xbar.slots[slot_symbol_mode];
    const uint32_t mode = mode_slot.values[0];
    if (mode_slot.count == 0 || mode < lowest_symbol_mode || mode > highest_symbol_mode) return;
    const bool structured = mode <= highest_structured_mode;
    if (structured && xbar.slots[slot_postal_code].count == 0) return;

    uint8_t* const message = work_arena->string_buffer;
    const uint32_t message_length = xbar_reading.length;
    for (uint32_t i = 0; i < message_length; ++i) {
        for (uint32_t s = 0; s < substituted_bytes.size(); ++s) {
            const xbar_slot& slot = xbar.slots[first_substitution_slot + s];
            const uint32_t v = slot.values[0];
            if (slot.count != 0 && v >= lowest_substituted_value &&
                v <= highest_substituted_value && message[i] == v) {
                message[i] = substituted_bytes[s];
                break;
            }
        }
    }

    uint8_t* const text = work_arena->symbol_data;
    uint32_t n = 0;
    const auto field = [&](uint32_t value, uint32_t width) {
        n += write_number(text + n, value, width);
        text[n++] = ',';
    };
    field(xbar.slots[slot_set_position].values[0], 1);
    field(xbar.slots[slot_set_size].values[0], 1);
    field(mode, 1);
    if (structured) {
        if (xbar.postal_is_text) {
            std::memcpy(text + n, xbar.postal_text.data(), xbar.postal_text_length);
            n += xbar.postal_text_length;
            text[n++] = ',';
        } else {
            field(xbar.slots[slot_postal_code].values[0], 1);
        }
        for (const uint32_t k : {slot_country_code, slot_service_class})
            if (xbar.slots[k].count != 0) field(xbar.slots[k].values[0], field_digits);
    } else {
        std::memcpy(text + n, maxicode_fixed_fields.data(), maxicode_fixed_fields.size());
        n += static_cast<uint32_t>(maxicode_fixed_fields.size());
    }
    std::memcpy(text + n, message, message_length);
    symbol_request request = command_request(type_id::maxicode, {text, n + message_length});
    finish_request(request, error_none);
}

// After the data: the rest of the command up to its ';'.
void swallow_from_here() {
    swallow_command();
}
void pass_from_here() {
    pass_command();
}

// After counted data: white space, then the command's ';', or else the
// next command (a count one short leaves a line end, not the next command,
// to the rest of this one).
void xbar_after_count() {
    const uint8_t b = current();
    if (is_white(b)) return;
    if (b != ';') return read_command_from_here();
    if (xbar_reading.served)
        cl.held_length = 0;
    else
        write_held_text();
    resume_keywords();
}

void start_after_count() {
    cl.mode = text_mode::hold;
    cl.held_length = 0;
    cl.command_state = xbar_after_count;
}

void xbar_counted_data() {
    append_xbar_byte(current());
    if (++xbar_reading.received < xbar_reading.count) return;
    build_xbar_symbol();
    start_after_count();
}

// No end text within the window: the data gathered (with this byte) are
// read again as commands.
void read_xbar_data_again() {
    resume_keywords();
    read_again({work_arena->string_buffer, xbar_reading.length});
}

void xbar_terminated_data() {
    if (++xbar_reading.received > xbar_terminated_window) {
        symbol_request request = command_request(type_id::maxicode, {});
        finish_request(request, error_data_too_long);
        for (uint32_t i = 0; i < xbar_reading.end_text.index; ++i)
            append_xbar_byte(xbar_reading.end_text.bytes[i]);
        append_xbar_byte(current());
        return read_xbar_data_again();
    }
    if (!match_text(xbar_reading.end_text, xbar_end_bytes(), append_xbar_byte)) return;
    build_xbar_symbol();
    cl.command_state = swallow_from_here;
}

// Mode 0: the host's own; counted data reaches it unchanged.
void xbar_pass_counted() {
    if (++xbar_reading.received == xbar_reading.count) start_after_count();
}

// Mode 0, terminated data: held, then given to the host with its hex escapes
// decoded.
void xbar_pass_terminated() {
    if (++xbar_reading.received > xbar_terminated_window) {
        // The command went to the host; its data are read again.
        // (Held: its end text begun, and this byte.)
        std::memcpy(work_arena->string_buffer, work_arena->held_text, cl.held_length);
        xbar_reading.length = cl.held_length;
        cl.held_length = 0;
        return read_xbar_data_again();
    }
    if (!match_text(xbar_reading.end_text, xbar_end_bytes(), drop_byte)) return;
    write_decoded_held();
    cl.command_state = pass_from_here;
}

void xbar_count_end() {
    const uint8_t b = current();
    const bool served = xbar.mode == xbar_mode_served;
    if (param_read.status != status_integer || b != ';')
        return served ? swallow_command() : pass_command();
    const uint32_t n = magnitude();
    xbar_reading = {};
    xbar_reading.count = n;
    xbar_reading.served = served;
    if (served) {
        take_command();
        if (n > xbar_largest_count) return resume_keywords(); // what follows is read as commands
        cl.command_state = n == 0 ? xbar_terminated_data : xbar_counted_data;
        return;
    }
    if (n > xbar_largest_count) return pass_command();
    cl.pass_when_full = false;
    if (n > 0) {
        write_bytes(work_arena->held_text, cl.held_length);
        cl.held_length = 0;
        cl.mode = text_mode::copy;
        cl.command_state = xbar_pass_counted;
        return;
    }
    write_decoded_held();
    cl.command_state = xbar_pass_terminated;
}

} // namespace

void maxicode_commands_startup() {
    xbar = {};
    xbar_reading = {};
}

void act_xbcp() {
    if (cl.macro_definition) return pass_command();
    start_reader(read_integer, xbcp_slot_end);
}

void act_xbar() {
    if (cl.macro_definition) return pass_command();
    cl.pass_when_full = true;
    start_reader(read_integer, xbar_count_end);
}

void clear_xbar_options() {
    xbar = {};
}

bool reading_counted_xbar_data() {
    const state_fn state = cl.command_state;
    return state == xbar_counted_data || state == xbar_pass_counted;
}

uint32_t xbar_request_bytes() {
    const state_fn state = cl.command_state;
    return state == xbar_counted_data || state == xbar_terminated_data ? xbar_reading.length : 0;
}

bool finish_xbar_at_job_end() {
    if (cl.command_state != xbar_terminated_data) return false;
    for (uint32_t i = 0; i < xbar_reading.end_text.index; ++i)
        append_xbar_byte(xbar_reading.end_text.bytes[i]);
    build_xbar_symbol();
    return true;
}

} // namespace bcfilt
