// The commands of the host language that the plug-in watches or acts on:
// the states that read each one to its end (copied, held or dropped), the
// keywords' actions, and the ways a command ends.
#include "parser/commands.h"

#include "host/find_replace.h"
#include "host/hex_escape.h"
#include "host/module_state.h"
#include "host/output.h"
#include "host/scrambler.h"
#include "host/tables.h"
#include "parser/barcode_job.h"
#include "parser/host_barcodes.h"
#include "parser/params.h"
#include "parser/parser.h"
#include "parser/parser_bytes.h"
#include "parser/parser_texts.h"

#include <algorithm>

namespace bcfilt {

namespace {

command_language_state& cl = command_language;

void reset_skip() {
    cl.in_quote = false;
    cl.quote = 0;
    cl.terminator_index = 0;
}

} // namespace

void flush_held() {
    write_bytes(held_text(), cl.held_length);
    cl.held_length = 0;
}

void skip_to_end() {
    const uint8_t u = upper();
    // The data terminator ends any command, inside quotes too.
    if (u == upper_map[cl.data_terminator[cl.terminator_index]]) {
        if (++cl.terminator_index == cl.data_terminator.size()) {
            resume_keywords();
            return;
        }
    } else if (cl.terminator_index != 0) {
        cl.terminator_index = u == upper_map[cl.data_terminator[0]] ? 1 : 0;
    }
    const uint8_t b = current();
    if (cl.in_quote) {
        if (b == cl.quote) cl.in_quote = false;
    } else if (b == '"' || b == '\'') {
        cl.in_quote = true;
        cl.quote = b;
    } else if (b == ';') {
        resume_keywords();
    }
}

// -- the commands ------------------------------------------------------------

namespace {

void flush_and_copy() {
    flush_held();
    cl.mode = text_mode::copy;
    reset_skip();
}

// "EXIT": hold to its ';' (quotes are not looked at), then back to the stream.
void exit_to_semicolon() {
    if (current() != ';') return;
    flush_held();
    cl.mode = text_mode::hold;
    cl.command_state = keyword_start;
    pump.parser_state = stream_watch;
}

void text_before_quote() {
    const uint8_t b = current();
    if (is_white(b)) return;
    if (b != '"' && b != '\'') {
        pass_command();
        return;
    }
    flush_held();
    cl.quote = b;
    cl.command_state = text_string;
}

} // namespace

void text_string() {
    if (current() != cl.quote) return;
    write_decoded_held(1);
    flush_held(); // the closing quote
    // Copy to ';', the closing quote not counting as an opening one.
    cl.mode = text_mode::copy;
    reset_skip();
    cl.command_state = skip_to_end;
}

namespace {

void unit_end() {
    const uint8_t b = current();
    if (is_white(b)) return;
    if (b == ';') {
        unit_code = cl.pending_unit;
        resume_keywords();
        return;
    }
    pass_command();
}

void unit_letter() {
    if (is_white(current())) return;
    switch (upper()) {
    case 'I': cl.pending_unit = 0; break;
    case 'C': cl.pending_unit = 1; break;
    case 'D': cl.pending_unit = 2; break;
    case 'P': cl.pending_unit = 3; break;
    default: pass_command(); return;
    }
    cl.command_state = unit_end;
}

bool valid_unit_value() {
    return param_read.status == status_integer && param_read.terminator == ';' &&
           current() == ';' && param_read.value != 0;
}

void uom_read() {
    if (valid_unit_value()) stream.pcl_unit = static_cast<uint32_t>(param_read.value);
    pass_command();
}

void str_read() {
    if (valid_unit_value()) stream.raster_resolution = static_cast<uint32_t>(param_read.value);
    pass_command();
}

void hxnr_read() {
    if (param_read.status == status_integer && (current() == ';' || current() == ','))
        set_escape_char(param_read.value);
    swallow_command();
}

void scrc_character() {
    const uint8_t b = current();
    if (is_white(b)) return;
    if (b != ';') cl.introducer[1] = b;
    pass_command();
}

void grrd_copy() {
    if (upper() == static_cast<uint8_t>(raster_end_text[cl.match_index])) {
        if (++cl.match_index == raster_end_text.size()) resume_keywords();
    } else {
        cl.match_index = upper() == static_cast<uint8_t>(raster_end_text[0]) ? 1 : 0;
    }
}

// "QMFT;" in the print data: the control command's letters follow the ';'.
// The command and its letters leave the stream, up to the ';' that ends
// them (the same rule as for the host's control command). The letters are
// read from the rest of the input; when it ends inside them, the bytes read
// so far are carried and the letters read again, whole, with the next input,
// so the split of the data does not matter. A command longer than the carry
// (control_carry_size bytes) is not performed.
void qmft_skip() {
    if (current() == ';') resume_keywords();
}

void qmft_letters() {
    cl.held_length = 0;
    cl.mode = text_mode::drop;
    const uint32_t start = pump.input_index;
    set_data_stream_position(start);
    forget_pair_string_left_open();
    const int stop = run_control_letter != nullptr ? run_control_letter(command_source::data_stream)
                                                   : end_of_buffer_mark;
    const bool unending = stop == end_of_buffer_mark && run_control_letter != nullptr;
    if (unending && !data_stream_at_limit() && carry_data_stream(start)) {
        pump.input_index = pump.input_length - 1;
        return;
    }
    if (unending || pair_string_left_open()) {
        // Letters that never end (a string never closed): not performed,
        // and read again as commands, from the carried bytes on.
        const std::span<const uint8_t> carried = data_stream_carry();
        resume_keywords();
        read_again(carried);
        forget_data_stream_carry();
        // This byte follows them (the whole way: a universal exit may have
        // begun in them).
        return pump.parser_state();
    }
    forget_data_stream_carry();
    // Every byte before the read position belongs to the letters.
    const uint32_t next = data_stream_position();
    if (next > start) pump.input_index = next - 1;
    if (stop == ';') {
        resume_keywords();
        return;
    }
    cl.command_state = qmft_skip;
    if (next == start) qmft_skip();
}

void qmft_wait() {
    const uint8_t b = current();
    if (is_white(b)) return;
    if (b == ';') {
        forget_data_stream_carry();
        cl.command_state = qmft_letters;
    } else {
        pass_command();
    }
}

uint32_t big_endian_word(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

void updt_payload() {
    write_byte(scramble_byte(current(), cl.payload_index));
    if (++cl.payload_index == cl.payload_length) resume_keywords();
}

void updt_header() {
    cl.header[cl.header_bytes++] = current();
    if (cl.header_bytes < cl.header.size()) return;
    const uint32_t length_word = big_endian_word(cl.header.data()) ^ updt_length_mask;
    const uint32_t marker = big_endian_word(cl.header.data() + 4);
    if (length_word == 0 || length_word % updt_length_divisor != 0 || marker != updt_marker) {
        resume_keywords();
        return;
    }
    cl.payload_length = length_word / updt_length_divisor;
    cl.payload_index = 0;
    scramble_seed(cl.payload_length);
    cl.command_state = updt_payload;
}

void updt_wait() {
    const uint8_t b = current();
    if (is_white(b)) return;
    if (b != ';') {
        swallow_command();
        return;
    }
    cl.held_length = 0;
    cl.mode = text_mode::drop;
    cl.header_bytes = 0;
    cl.command_state = updt_header;
}

void reset_stream_for_command() {
    stream.escape_length = 0;
    stream_reset();
    stream.in_marker_section = false;
    stream.in_binary_transfer = false;
    stream.stream_state = method_pass_through();
}

} // namespace

// Counted data and raster bytes are the commands' own: a universal exit in
// them is data. (The control letters after "QMFT;" are read from the input
// directly.)
bool command_watches_universal_exit() {
    const state_fn state = cl.command_state;
    return state != updt_header && state != updt_payload && state != grrd_copy &&
           state != qmft_letters && !reading_counted_command_data();
}

// -- keyword actions ---------------------------------------------------------

void act_watched() {
    pass_command();
}

// Commands that move the cursor or change the font: a streamed symbol whose
// data is complete is printed first, where it was meant to be.
void act_placement() {
    if (!cl.macro_definition) emit_pending_symbol();
    pass_command();
}

// A block that ends right after its "TEXT" commands keeps its symbol.
void act_exit() {
    if (!cl.macro_definition) emit_pending_symbol();
    cl.command_state = exit_to_semicolon;
}

void act_text() {
    if (cl.macro_definition) return pass_command();
    if (gathering_streamed_text()) return start_streamed_text();
    cl.command_state = text_before_quote;
}

void act_unit() {
    if (cl.macro_definition) return pass_command();
    flush_and_copy();
    cl.command_state = unit_letter;
}

void act_uom() {
    if (cl.macro_definition) return pass_command();
    flush_and_copy();
    start_reader(read_integer, uom_read);
}

void act_str() {
    if (cl.macro_definition) return pass_command();
    flush_and_copy();
    start_reader(read_integer, str_read);
}

void act_res() {
    if (cl.macro_definition) return pass_command();
    emit_pending_symbol();
    reset_stream_for_command();
    cl.introducer[1] = introducer_middle_default;
    std::copy(data_terminator_after_reset.begin(), data_terminator_after_reset.end(),
              cl.data_terminator.begin());
    clear_xbar_options();
    pass_command();
}

void act_sem() {
    if (cl.macro_definition) return pass_command();
    emit_pending_symbol();
    reset_stream_for_command();
    pass_command();
}

void act_scrc() {
    if (cl.macro_definition) return pass_command();
    cl.command_state = scrc_character;
}

void act_mcro() {
    cl.macro_definition = true;
    pass_command();
}

void act_endm() {
    cl.macro_definition = false;
    pass_command();
}

void act_grrd() {
    flush_and_copy();
    cl.match_index = 0;
    cl.command_state = grrd_copy;
}

void act_shnr() {
    if (!cl.macro_definition) status_count_flag = true;
    pass_command();
}

void act_hxnr() {
    if (cl.macro_definition) return swallow_command();
    start_reader(read_integer, hxnr_read);
}

void act_qmft() {
    if (cl.macro_definition) return swallow_command();
    cl.command_state = qmft_wait;
}

void act_updt() {
    cl.command_state = updt_wait;
}

void write_decoded_held(uint32_t keep) {
    const uint32_t length = cl.held_length - keep;
    const uint32_t decoded = decode_hex_escapes(std::span<uint8_t>(held_text(), length));
    write_bytes(held_text(), decoded);
    std::copy(held_text() + length, held_text() + cl.held_length, held_text());
    cl.held_length = keep;
}

void pass_command() {
    cl.pass_when_full = false;
    flush_held();
    cl.mode = text_mode::copy;
    reset_skip();
    cl.command_state = skip_to_end;
    skip_to_end();
}

void swallow_command() {
    cl.pass_when_full = false;
    cl.held_length = 0;
    cl.mode = text_mode::drop;
    reset_skip();
    cl.command_state = skip_to_end;
    skip_to_end();
}

void resume_keywords() {
    cl.keyword_length = 0; // (the letters of the last command are no more)
    cl.pass_when_full = false;
    cl.mode = text_mode::hold;
    cl.command_state = keyword_start;
    reset_skip();
}

void read_command_from_here() {
    resume_keywords();
    keyword_start();
}

void write_held_text() {
    flush_held();
}
} // namespace bcfilt
