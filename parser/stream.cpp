#include "parser/stream.h"

#include "host/arena.h"
#include "host/hex_escape.h"
#include "host/output.h"
#include "parser/barcode_job.h"
#include "parser/decimal_digits.h"
#include "parser/escape_request.h"
#include "parser/host_barcodes.h"
#include "parser/parser_bytes.h"
#include "parser/parser_texts.h"

#include <algorithm>
#include <cstring>

namespace bcfilt {

stream_tracking stream;

namespace {

uint8_t* collection() {
    return work_arena->job_data;
}

void reset_number() {
    stream.number = {};
}

// Accumulates a decimal digit; large values stay at the largest (a count
// that large means "everything that follows"). Digits after the point are
// no part of the value.
void add_digit(uint8_t digit) {
    escape_number& n = stream.number;
    n.digits = true;
    if (!n.fraction) append_decimal_digit(n.value, static_cast<uint32_t>(digit - '0'), 0xFFFFFFFFu);
}

constexpr bool is_group_character(uint8_t b) {
    return b >= '`' && b <= '~';
}

// The bytes of a parameterised sequence's values: digits, one decimal point,
// signs and spaces (ignored), and the lower-case letter that ends a value
// (the next one starts). Answers false for any other byte.
bool read_value_byte(uint8_t b) {
    if (is_digit(b)) {
        add_digit(b);
    } else if (b == '.') {
        stream.number.fraction = true;
    } else if (b == ' ' || b == '+' || b == '-') {
        // ignored
    } else if (is_lower(b)) {
        // A combined sequence ("ESC*b2m120W"): only the final's own value
        // is the data count.
        reset_number();
    } else {
        return false;
    }
    return true;
}

} // namespace

// -- counted transfers -------------------------------------------------------

void count_down() {
    if (--stream.transfer_remaining == 0) {
        stream.in_binary_transfer = false;
        stream.stream_state = stream.resume_state;
    }
}

namespace {

void copy_through_final() {
    if (is_final(current())) {
        stream.in_binary_transfer = false;
        stream.stream_state = stream.resume_state;
    }
}

// -- the groups after ESC ----------------------------------------------------

void symbol_set_selection() {
    const uint8_t b = current();
    const uint32_t characters = stream.escape_length - 2; // after ESC and '(' or ')'
    if (characters > 10 || !(is_digit(b) || is_final(b))) {
        abort_escape();
        return;
    }
    if (is_digit(b)) return;
    const std::span<const uint8_t> text(collection() + 2, characters);
    stream.ocr_symbol_set = characters == 2 && text[0] == '0' && text[1] == 'O';
    if (collection()[1] == '(') {
        std::copy(text.begin(), text.end(), stream.symbol_set.begin());
        stream.symbol_set_length = characters;
    }
    end_barcode_font_for_symbol_set(collection()[1] == ')' ? 1 : 0);
    stream.resume_state = method_pass_through();
    flush_escape();
}

void paren_group() {
    const uint8_t b = current();
    const uint8_t slot = collection()[1] == ')' ? 1 : 0;
    if (b == 's') {
        begin_font_selection(slot);
    } else if (is_digit(b)) {
        stream.escape_state = symbol_set_selection;
    } else if (b == 'f') {
        start_parameter_values(true);
    } else if (is_group_character(b)) {
        start_parameter_values(false);
    } else {
        generic_sequence();
    }
}

void raster_resolution_value() {
    const uint8_t b = current();
    if (is_digit(b)) {
        add_digit(b);
    } else if (b == 'R') {
        if (stream.number.value != 0) stream.raster_resolution = stream.number.value;
        flush_escape();
    } else {
        stream.escape_state = counted_transfer_check;
        counted_transfer_check();
    }
}

bool is_configuration_character(uint8_t b) {
    constexpr uint8_t characters[] = {27, 34, 35, 36, 47, 63, 92, 123, 124, 125, 126};
    return std::find(std::begin(characters), std::end(characters), b) != std::end(characters);
}

// "ESC**": the plug-in's own configuration; never reaches the host.
void configuration_sequence() {
    const uint8_t b = current();
    if (is_digit(b)) {
        add_digit(b);
    } else if (b == '%' && collection()[stream.escape_length - 2] == escape_byte) {
        abort_escape(); // the ESC begins a universal exit, say: read again from it
    } else if (is_configuration_character(b)) {
        if (stream.number.digits) {
            generic_sequence();
            return;
        }
        stream.number.value = b;
    } else if (b == ' ' || b == '+' || b == '-') {
        // ignored
    } else if (b == 'H') {
        set_escape_char(static_cast<int32_t>(std::min<uint32_t>(stream.number.value, 0x7FFFFFFF)));
        discard_escape();
    } else if (b == 'J') {
        discard_escape();
    } else {
        generic_sequence();
    }
}

void star_group() {
    const uint8_t b = current();
    switch (b) {
    case 'v':
        stream.pattern_group = true;
        start_parameter_values(true);
        break;
    case 'c':
    case 'l':
    case 'm':
    case 'o':
    case 'i': start_parameter_values(true); break;
    case 'b':
        stream.raster_flag = true;
        start_parameter_values(true);
        break;
    case 't':
        stream.long_kind = long_sequence::passes;
        stream.escape_state = raster_resolution_value;
        break;
    case '*': stream.escape_state = configuration_sequence; break;
    default:
        if (is_group_character(b))
            start_parameter_values(false);
        else
            generic_sequence();
    }
}

uint32_t method_for(uint32_t number, uint32_t unchanged) {
    switch (number) {
    case 0:
    case 1: return 0;
    case 21: return 1;
    case 31: return 2;
    case 38: return 3;
    case 83: return 4;
    case 1008: return 5;
    default: return unchanged;
    }
}

void text_method_value() {
    const uint8_t b = current();
    if (is_digit(b)) {
        add_digit(b);
        return;
    }
    if (b != 'P') {
        abort_escape();
        return;
    }
    const uint32_t number = stream.number.value;
    const uint32_t method = method_for(number, 0xFFFFFFFFu);
    if (method != 0xFFFFFFFFu) {
        stream.text_method = method;
        stream.text_method_number = number;
        if (number == 83 || number == 1008) stream.utf8 = {};
    }
    stream.resume_state = method_pass_through(); // ends barcode collection
    flush_escape();
}

void unit_of_measure_value() {
    const uint8_t b = current();
    if (is_digit(b)) {
        add_digit(b);
    } else if (b == 'D') {
        if (stream.number.value != 0) stream.pcl_unit = stream.number.value;
        flush_escape();
    } else {
        stream.escape_state = counted_transfer_check;
        counted_transfer_check();
    }
}

// "ESC&l": 'H' (paper source) ends barcode collection; bytes that are no
// final are collected and otherwise ignored. A 'W' counts as in every
// parameterised sequence.
void page_control() {
    const uint8_t b = current();
    if (!is_final(b)) {
        if (!read_value_byte(b)) reset_number();
        return;
    }
    if (b == 'W' && stream.number.value != 0) {
        start_counted_transfer(stream.number.value);
        return;
    }
    if (b == 'H') stream.resume_state = method_pass_through();
    flush_escape();
}

void transparent_barcode_count() {
    const uint8_t b = current();
    if (is_digit(b)) {
        add_digit(b);
    } else if (b == '.') {
        stream.number.fraction = true;
    } else if (b == ' ' || b == '+') {
        // ignored
    } else if (b == 'X') {
        start_transparent_data(stream.number.value);
    } else {
        generic_sequence();
    }
}

void ampersand_group() {
    const uint8_t b = current();
    switch (b) {
    case 't':
        stream.long_kind = long_sequence::passes;
        stream.escape_state = text_method_value;
        break;
    case 'u':
        stream.long_kind = long_sequence::passes;
        stream.escape_state = unit_of_measure_value;
        break;
    case 'l':
        stream.long_kind = long_sequence::passes;
        stream.escape_state = page_control;
        break;
    case 'p':
        if (collecting_barcode_data()) {
            stream.escape_state = transparent_barcode_count;
        } else {
            stream.transparent_flag = true;
            start_parameter_values(true);
        }
        break;
    case 'n': start_parameter_values(true); break;
    default:
        if (is_group_character(b))
            start_parameter_values(false);
        else
            generic_sequence();
    }
}

} // namespace

void hpgl_watch() {
    const uint8_t b = current();
    switch (stream.hpgl_watch) {
    case 2:
        if (is_digit(b)) {
            add_digit(b);
            return;
        }
        if (b == '-') {
            stream.number.negative = true;
            return;
        }
        if (b == 'A') {
            stream.hpgl_watch = 0;
            stream.resume_state = stream.stream_state = method_pass_through();
            return;
        }
        if (b == 'X' && stream.number.negative && stream.number.value == 12345) {
            end_job_at_universal_exit(false); // (its bytes went out with HP-GL/2's)
            return;
        }
        break;
    case 1:
        if (b == '%') {
            stream.hpgl_watch = 2;
            reset_number();
            return;
        }
        break;
    default: break;
    }
    stream.hpgl_watch = b == escape_byte ? 1 : 0;
}

namespace {

// The job ends at a universal exit: the stream starts afresh with PJL.
void universal_exit_effects() {
    stream_reset();
    stream.escape_length = 0;
    stream.in_marker_section = false;
    stream.in_binary_transfer = false;
    stream.hpgl_watch = 0;
    stream.marker = {};
    stream.resume_state = stream.stream_state = pjl_watch;
    start_pjl_line();
}

void percent_value() {
    const uint8_t b = current();
    if (is_digit(b)) {
        add_digit(b);
    } else if (b == '-') {
        stream.number.negative = true;
    } else if (b == 'X' && stream.number.negative && stream.number.value == 12345) {
        end_streamed_symbol(); // the job ends
        flush_escape();
        universal_exit_effects();
    } else if (b == 'B') {
        stream.resume_state = raw_copy;
        flush_escape();
        stream.hpgl_watch = 0;
        stream.escape_state = hpgl_watch;
    } else {
        generic_sequence();
    }
}

} // namespace

// -- public states and operations ---------------------------------------------

state_fn method_pass_through() {
    return stream.text_method >= 4 ? pass_through_utf8 : pass_through_bytes;
}

std::span<const uint8_t> escape_collection() {
    return {collection(), stream.escape_length};
}

void feed_stream(uint8_t byte) {
    const uint8_t saved = pump.current_byte;
    pump.current_byte = byte;
    ++stream.replaying;
    stream.stream_state();
    --stream.replaying;
    pump.current_byte = saved;
}

void begin_escape() {
    collection()[0] = current();
    stream.escape_length = 1;
    stream.generic_count = 0;
    stream.raster_flag = false;
    stream.transparent_flag = false;
    stream.copy_through_t = false;
    stream.pattern_group = false;
    stream.paper_source = false;
    stream.long_kind = long_sequence::cut;
    reset_number();
    stream.escape_state = escape_second_byte;
    stream.stream_state = collect_escape;
}

namespace {
// Writes the first `count` bytes of the collection and empties it; the
// stream goes on in the resume state. A universal exit begun in the
// sequence's data (an ESC i request's, say) is read again from its ESC.
void pass_collection(uint32_t count) {
    // (Past the sequence's own ESC.)
    const uint32_t begun = count > 1 ? universal_exit_tail({collection() + 1, count - 1}) : 0;
    std::array<uint8_t, universal_exit.size()> exit_bytes{};
    std::copy_n(collection() + count - begun, begun, exit_bytes.begin());
    write_bytes(collection(), count - begun);
    stream.escape_length = 0;
    stream.stream_state = stream.resume_state;
    for (uint32_t i = 0; i < begun; ++i)
        feed_stream(exit_bytes[i]);
}
} // namespace

void collect_escape() {
    if (stream.escape_length == escape_collection_limit) {
        if (stream.long_kind == long_sequence::cut) {
            // Longer than any sequence the plug-in acts on: passed on as it
            // stands, and read on from this byte.
            pass_collection(stream.escape_length);
            stream.stream_state();
            return;
        }
        write_bytes(collection(), stream.escape_length);
        stream.escape_length = 0;
        // The host gets this one unchanged whatever follows (leading zeros
        // do not change whether its data are counted): what was collected
        // has gone out, and the reading goes on.
        if (stream.long_kind == long_sequence::font_selection) font_selection_written_early();
    }
    collection()[stream.escape_length++] = current();
    stream.escape_state();
}

void flush_escape() {
    write_bytes(collection(), stream.escape_length);
    stream.escape_length = 0;
    stream.stream_state = stream.resume_state;
}

void abort_escape() {
    pass_collection(stream.escape_length - 1);
    stream.stream_state();
}

uint32_t universal_exit_tail(std::span<const uint8_t> bytes) {
    // The exit's only ESC is its first byte: the tail begins at the last ESC
    // of the bytes, when it is near enough to the end.
    const auto size = static_cast<uint32_t>(bytes.size());
    const uint32_t first = size - std::min<uint32_t>(size, universal_exit.size());
    uint32_t at = size;
    while (at > first && bytes[at - 1] != escape_byte)
        --at;
    if (at == first) return 0;
    for (uint32_t i = at; i < size; ++i)
        if (bytes[i] != static_cast<uint8_t>(universal_exit[i - at + 1])) return 0;
    return size - at + 1;
}

namespace {
// What the stream holds goes out as it came; a barcode font's data are
// finished.
void give_back_stream() {
    const state_fn state = stream.stream_state;
    if (state == collect_barcode_data) {
        finish_barcode_data();
    } else if (state == collect_escape || state == pjl_watch) {
        write_bytes(collection(), stream.escape_length);
    } else if (state == marker_numbers) {
        write_bytes(work_arena->marker_collection, stream.marker.collected);
    } else if (state == pass_through_utf8) {
        write_bytes(stream.utf8.bytes.data(), stream.utf8.count);
    }
}
} // namespace

uint32_t stream_held_bytes() {
    const state_fn state = stream.stream_state;
    if (state == collect_escape || state == pjl_watch) return stream.escape_length;
    if (state == marker_numbers) return stream.marker.collected;
    if (state == pass_through_utf8) return stream.utf8.count;
    if (collecting_barcode_data()) return job.job_length + (state == collect_barcode_data ? 0 : 1);
    return 0;
}

void end_job_at_universal_exit(bool exit_bytes) {
    end_streamed_symbol();
    give_back_stream();
    if (exit_bytes) write_text(universal_exit);
    universal_exit_effects();
}

void discard_escape() {
    stream.escape_length = 0;
    stream.stream_state = stream.resume_state;
}

void start_parameter_values(bool copy_through_t) {
    stream.copy_through_t = copy_through_t;
    stream.long_kind = long_sequence::passes;
    stream.escape_state = counted_transfer_check;
}

void start_counted_transfer(uint32_t count) {
    write_bytes(collection(), stream.escape_length);
    stream.escape_length = 0;
    stream.raster_flag = false;
    stream.transparent_flag = false;
    stream.in_binary_transfer = true;
    stream.transfer_remaining = count;
    stream.escape_state = count_down;
    stream.stream_state = raw_copy;
}

void raw_copy() {
    write_byte(current());
    stream.escape_state();
}

void generic_sequence() {
    stream.escape_state = generic_sequence;
    const uint8_t b = current();
    if (b < 32) {
        abort_escape();
    } else if (is_final(b) || b == ' ' || ++stream.generic_count >= 512) {
        flush_escape();
    }
}

void counted_transfer_check() {
    const uint8_t b = current();
    if (read_value_byte(b)) return;
    const uint32_t count = stream.number.value;
    if (count != 0 &&
        (b == 'W' || (b == 'V' && stream.raster_flag) || (b == 'X' && stream.transparent_flag))) {
        start_counted_transfer(count);
    } else if (count != 0 && b == 'T' && stream.copy_through_t && !stream.pattern_group) {
        // ("ESC*v<n>T" selects a pattern and carries no data.)
        write_bytes(collection(), stream.escape_length);
        stream.escape_length = 0;
        stream.in_binary_transfer = true;
        stream.escape_state = copy_through_final;
        stream.stream_state = raw_copy;
    } else {
        reset_number();
        generic_sequence();
    }
}

namespace {
// After a parameterised character the tracker has no group of its own for:
// a group character makes it a parameterised sequence like any other.
void parameterised_group() {
    if (is_group_character(current()))
        start_parameter_values(false);
    else
        generic_sequence();
}
} // namespace

void escape_second_byte() {
    const uint8_t b = current();
    switch (b) {
    case '(':
    case ')': stream.escape_state = paren_group; return;
    case '*': stream.escape_state = star_group; return;
    case '%': stream.escape_state = percent_value; return;
    case '&': stream.escape_state = ampersand_group; return;
    case 'i': begin_escape_request(); return;
    case 'E':
        end_streamed_symbol(); // the job ends
        stream_reset();
        stream.resume_state = pass_through_bytes;
        flush_escape();
        return;
    default:
        if (b >= 48 && b <= 126)
            flush_escape();
        else if (b >= '!' && b <= '/')
            stream.escape_state = parameterised_group;
        else
            generic_sequence();
    }
}

void pass_through_bytes() {
    const uint8_t b = current();
    if (b == escape_byte || b == stream.data_escape_char) {
        begin_escape();
        return;
    }
    switch (b) {
    case 14:
        write_byte(b);
        shift_to_slot(1);
        break;
    case 15:
        write_byte(b);
        shift_to_slot(0);
        break;
    case '%':
        stream.in_marker_section = true;
        stream.marker = {};
        stream.stream_state = marker_first;
        marker_first();
        break;
    default: write_byte(b);
    }
}

void pass_through_utf8() {
    const uint8_t b = current();
    utf8_sequence& u = stream.utf8;
    if (u.expected != 0) {
        if ((b & 0xC0) == 0x80) {
            u.bytes[u.count++] = b;
            if (u.count < u.expected) return;
            const bool ocr = stream.ocr_typeface && stream.ocr_symbol_set && u.count == 3 &&
                             u.bytes[0] == 0xE2 && u.bytes[1] == 0x91 && u.bytes[2] >= 0x80 &&
                             u.bytes[2] <= 0x82;
            if (ocr) {
                constexpr uint8_t ocr_characters[] = {126, 96, 95};
                write_byte(ocr_characters[u.bytes[2] - 0x80]);
            } else {
                write_bytes(u.bytes.data(), u.count);
            }
            u = {};
            return;
        }
        write_bytes(u.bytes.data(), u.count);
        u = {};
    }
    uint8_t length = 0;
    if (b >= 0xC0 && b <= 0xDF) length = 2;
    if (b >= 0xE0 && b <= 0xEF) length = 3;
    if (b >= 0xF0 && b <= 0xF7) length = 4;
    if (length != 0) {
        u.expected = length;
        u.count = 1;
        u.bytes[0] = b;
        return;
    }
    pass_through_bytes();
}

void stream_reset() {
    clear_job_parameters();
    reset_font_slots();
    stream.symbol_set_length = 0;
    hex_escape_char = 0;
    stream.text_method = 0;
    stream.resume_state = pass_through_bytes;
    stream.utf8 = {};
    stream.ocr_typeface = false;
    stream.ocr_symbol_set = false;
    stream.pcl_unit = 300;
    stream.raster_resolution = 300;
}

void stream_startup() {
    stream = {};
    stream.data_escape_char = 27;
    stream.resume_state = pass_through_bytes;
    stream.stream_state = pass_through_bytes;
}

} // namespace bcfilt
