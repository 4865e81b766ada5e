// Command mode's entry and exit: the two states the filter pump runs the
// parser in (the stream outside command mode, and command mode), the
// introducer that goes from one to the other, the universal exit that ends
// the job in command mode, and the bytes a request gives back read again.
#include "parser/keywords.h"

#include "host/arena.h"
#include "host/output.h"
#include "host/tables.h"
#include "parser/barcode_job.h"
#include "parser/commands.h"
#include "parser/host_barcodes.h"
#include "parser/parser_bytes.h"
#include "parser/parser_texts.h"
#include "parser/whole_runs.h"
#include "parser/wide_scan.h"

#include <algorithm>
#include <cstring>

namespace bcfilt {

command_language_state command_language;

namespace {
command_language_state& cl = command_language;
} // namespace

void read_again(std::span<const uint8_t> bytes) {
    // Copied first: reading them may fill the buffers they came from.
    uint32_t& used = cl.reread_used;
    const auto count = static_cast<uint32_t>(bytes.size());
    if (count > reread_area_size - used) {
        write_bytes(bytes); // (cannot happen: each kind of request is read again once at most)
        return;
    }
    uint8_t* const area = work_arena->reread_area + used;
    std::memcpy(area, bytes.data(), count);
    used += count;
    const filter_pump saved = pump;
    ++pump.rereading;
    pump.input_buffer = area;
    pump.input_length = count;
    pump.still_to_come = 0;
    for (pump.input_index = 0; pump.input_index < count; ++pump.input_index) {
        pump.current_byte = area[pump.input_index];
        pump.parser_state();
    }
    const parser_state_fn state = pump.parser_state;
    const bool pair_defined = pump.pair_defined_rereading;
    pump = saved;
    pump.parser_state = state;
    used -= count;
    // A pair defined in them applies from the next byte on.
    if (pair_defined) end_parser_input_at(pump.input_index + 1);
}

void write_introducer() {
    write_bytes(cl.introducer.data(), static_cast<uint32_t>(cl.introducer.size()));
}

bool introducer_suspended() {
    return introducer_suspended_by_stream() || job_fonts.raw_value_font;
}

void stream_watch() {
#ifndef BCFILT_BYTEWISE
    // The last byte of a buffer takes the byte's own path: no bulk step
    // could take more, and trying them all costs more than the byte (hosts
    // that hand over a byte or two at a time).
    if (pump.input_length - pump.input_index > 1 && cl.introducer_index == 0 && stream_whole_runs())
        return;
#endif
    const uint8_t b = current();
    if (b == cl.introducer[cl.introducer_index] && !introducer_suspended()) {
        if (++cl.introducer_index == cl.introducer.size()) {
            cl.introducer_index = 0;
            write_introducer();
            cl.held_length = 0;
            cl.mode = text_mode::hold;
            cl.command_state = keyword_start;
            pump.parser_state = command_dispatch;
        }
        return;
    }
    if (cl.introducer_index > 0) {
        // A partial introducer was ordinary data after all.
        const uint32_t partial = cl.introducer_index;
        cl.introducer_index = 0;
        for (uint32_t i = 0; i < partial; ++i)
            feed_stream(cl.introducer[i]);
        if (b == cl.introducer[0] && !introducer_suspended()) {
            cl.introducer_index = 1;
            return;
        }
    }
    stream.stream_state();
}

namespace {

// One byte of command mode, as the command's state takes it.
void dispatch_command_byte() {
    const uint8_t b = current();
    cl.upper_byte = upper_map[b];
    switch (cl.mode) {
    case text_mode::hold:
        // Held text that would overflow goes out as it stands (a "TEXT"
        // string decoded first); the command goes on holding.
        if (cl.held_length == held_text_size) {
            if (cl.command_state == text_string)
                write_decoded_held(0);
            else
                flush_held();
            if (cl.pass_when_full) {
                held_text()[cl.held_length++] = b;
                pass_command();
                return;
            }
        }
        held_text()[cl.held_length++] = b;
        break;
    case text_mode::copy: write_byte(b); break;
    case text_mode::drop: break;
    }
    cl.command_state();
}

// The job ends in command mode: the open command gives back what it held,
// a streamed symbol is printed, and the stream starts afresh after the exit.
void end_job_in_command_mode() {
    finish_command_at_job_end();
    if (!cl.macro_definition) emit_pending_symbol(); // (else after the block)
    if (cl.mode == text_mode::hold) flush_held();
    cl.held_length = 0;
    cl.macro_definition = false;
    cl.introducer_index = 0;
    resume_keywords();
    pump.parser_state = stream_watch;
    end_job_at_universal_exit(true);
}

// The bytes that may begin the universal exit are held aside: its whole
// text ends the job, anything else gives them to the command as they came.
bool hold_for_universal_exit() {
    if (!command_watches_universal_exit()) return false;
    const uint8_t b = current();
    if (b == static_cast<uint8_t>(universal_exit[cl.exit_matched])) {
        if (++cl.exit_matched == universal_exit.size()) {
            cl.exit_matched = 0;
            end_job_in_command_mode();
        }
        return true;
    }
    const uint32_t held = cl.exit_matched;
    cl.exit_matched = 0;
    for (uint32_t i = 0; i < held; ++i) {
        pump.current_byte = static_cast<uint8_t>(universal_exit[i]);
        dispatch_command_byte();
    }
    pump.current_byte = b;
    if (b != escape_byte) return false;
    cl.exit_matched = 1;
    return true;
}

} // namespace

void command_dispatch() {
    if (cl.exit_matched != 0 || current() == escape_byte) {
        if (hold_for_universal_exit()) return;
    }
#ifndef BCFILT_BYTEWISE
    else if (command_state_has_runs() && command_whole_run()) {
        return;
    }
#endif
    dispatch_command_byte();
}

void keywords_startup() {
    wide_scan_startup();
    cl = {};
    cl.introducer = {introducer_first, introducer_middle_default, introducer_last};
    std::copy(data_terminator_initial.begin(), data_terminator_initial.end(),
              cl.data_terminator.begin());
    cl.command_state = keyword_start;
    forget_data_stream_carry();
}

} // namespace bcfilt
