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

// -- counted transfers -------------------------------------------------------

void count_down() {
    if (--stream.transfer_remaining == 0) {
        stream.in_binary_transfer = false;
        stream.stream_state = stream.resume_state;
    }
}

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

void pjl_line_start();

void start_pjl_line() {
    stream.pjl.line_state = pjl_line_start;
    stream.pjl.index = 0;
    stream.pjl.exit_index = 0;
}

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

// -- marker sections -----------------------------------------------------------

void marker_numbers();

void marker_body() {
    const uint8_t b = current();
    write_byte(b);
    marker_state& m = stream.marker;
    if (b == static_cast<uint8_t>(universal_exit[m.exit_index])) {
        if (++m.exit_index == universal_exit.size()) {
            end_job_at_universal_exit(false);
            return;
        }
    } else {
        m.exit_index = b == escape_byte ? 1 : 0;
    }
    if (b == static_cast<uint8_t>(second_marker[m.second_index])) {
        if (++m.second_index == second_marker.size()) {
            m = {};
            stream.stream_state = marker_numbers;
        }
    } else {
        m.second_index = b == static_cast<uint8_t>(second_marker[0]) ? 1 : 0;
    }
}

// The section ends: everything collected after the second marker is read
// again, then this byte from the start of the parser. The collected bytes
// (digits and separators, which the parser's start passes to the stream
// state anyway) go to the stream state directly: the parser's bulk paths
// read the input buffer at the pump's position, not a replayed byte.
void end_marker_section() {
    uint8_t replay[sizeof(BIG_ARRAYS::marker_collection)];
    const uint32_t count = stream.marker.collected;
    std::memcpy(replay, work_arena->marker_collection, count);
    stream.marker = {};
    stream.in_marker_section = false;
    stream.stream_state = method_pass_through();
    for (uint32_t i = 0; i < count; ++i)
        feed_stream(replay[i]);
    pump.parser_state();
}

void marker_numbers() {
    const uint8_t b = current();
    marker_state& m = stream.marker;
    const bool separator = b == '\r' || b == '\n' || b == ' ';
    if (separator && m.collected == 0 && m.numbers == 0) {
        write_byte(b);
        return;
    }
    // A record that does not fit the collection ends the section.
    if (m.collected == sizeof(BIG_ARRAYS::marker_collection) || !(separator || is_digit(b))) {
        end_marker_section();
        return;
    }
    work_arena->marker_collection[m.collected++] = b;
    if (is_digit(b)) {
        if (!m.in_number) {
            m.in_number = true;
            if (m.numbers < 3) ++m.numbers;
            if (m.numbers <= 2) m.number[m.numbers - 1] = 0;
        }
        // Only whether a number is 0 matters: large ones saturate.
        if (m.numbers <= 2)
            append_decimal_digit(m.number[m.numbers - 1], static_cast<uint32_t>(b - '0'),
                                 0xFFFFFFFFu);
        return;
    }
    m.in_number = false;
    if (m.numbers == 2 && m.number[0] != 0 && m.number[1] == 0) {
        write_bytes(work_arena->marker_collection, m.collected);
        m = {};
        stream.stream_state = marker_body;
    }
}

void marker_first() {
    const uint8_t b = current();
    marker_state& m = stream.marker;
    if (b == static_cast<uint8_t>(first_marker[m.first_index])) {
        write_byte(b);
        if (++m.first_index == first_marker.size()) {
            m = {};
            stream.stream_state = marker_body;
        }
        return;
    }
    m = {};
    stream.in_marker_section = false;
    // Back to the pass-through of the current text method (not only the
    // one-byte one), so a '%' in UTF-8 text does not switch the method off.
    stream.stream_state = method_pass_through();
    // The byte is read afresh from the parser's start, so that a command
    // introducer right after a '%' is still seen.
    if (stream.replaying == 0)
        pump.parser_state();
    else
        stream.stream_state();
}

// -- PJL -----------------------------------------------------------------------

void pjl_plain_line();

void other_language() {
    const uint8_t b = current();
    write_byte(b);
    pjl_state& p = stream.pjl;
    const uint8_t expected =
        p.end_index == 0 ? escape_byte : static_cast<uint8_t>(language_end[p.end_index - 1]);
    if (b == expected) {
        if (++p.end_index == language_end.size() + 1) {
            clear_job_parameters();
            stream_reset();
            stream.in_marker_section = false;
            stream.resume_state = stream.stream_state = pjl_watch;
            p.end_index = 0;
            start_pjl_line();
        }
    } else {
        p.end_index = b == escape_byte ? 1 : 0;
    }
}

void select_other_language() {
    write_bytes(collection(), stream.escape_length);
    stream.escape_length = 0;
    stream.in_marker_section = true;
    stream.pjl.end_index = 0;
    stream.stream_state = other_language;
}

void pjl_text_confirm() {
    const uint8_t b = current();
    const bool letter = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    if (letter)
        pjl_plain_line();
    else
        select_other_language();
}

std::string_view pjl_expected_text;

void pjl_language_text() {
    if (current() != static_cast<uint8_t>(pjl_expected_text[stream.pjl.index])) {
        pjl_plain_line();
        return;
    }
    if (++stream.pjl.index == pjl_expected_text.size()) stream.pjl.line_state = pjl_text_confirm;
}

void expect_language_text(std::string_view text) {
    pjl_expected_text = text;
    stream.pjl.index = 0;
    stream.pjl.line_state = pjl_language_text;
}

void pjl_after_p() {
    const uint8_t b = current();
    if (b == 'C')
        expect_language_text(pjl_after_pc);
    else if (b == 'O')
        expect_language_text(pjl_after_po);
    else
        pjl_plain_line();
}

void pjl_language_letter() {
    const uint8_t b = current();
    if (b == ' ') return;
    if (b == 'P') {
        stream.pjl.line_state = pjl_after_p;
    } else if (b == 'H') {
        expect_language_text(pjl_after_h);
    } else if (b >= 'A' && b <= 'Z') {
        select_other_language();
    } else {
        pjl_plain_line();
    }
}

void pjl_before_equals() {
    const uint8_t b = current();
    if (b == ' ') return;
    if (b == '=')
        stream.pjl.line_state = pjl_language_letter;
    else
        pjl_plain_line();
}

void pjl_enter_text() {
    if (current() != static_cast<uint8_t>(pjl_enter_language[stream.pjl.index])) {
        pjl_plain_line();
        return;
    }
    if (++stream.pjl.index == pjl_enter_language.size()) stream.pjl.line_state = pjl_before_equals;
}

void pjl_after_prefix() {
    const uint8_t b = current();
    if (b == ' ') return;
    if (b == 'E') {
        stream.pjl.index = 0;
        stream.pjl.line_state = pjl_enter_text;
    } else {
        pjl_plain_line();
    }
}

// The rest of a PJL line is passed on at its LF; a universal exit in it
// (the line's LF lost) ends the job.
void pjl_plain_line() {
    stream.pjl.line_state = pjl_plain_line;
    const uint8_t b = current();
    uint32_t& exit_index = stream.pjl.exit_index;
    if (b == static_cast<uint8_t>(universal_exit[exit_index])) {
        if (++exit_index == universal_exit.size()) {
            end_job_at_universal_exit(false);
            return;
        }
    } else {
        exit_index = b == escape_byte ? 1 : 0;
    }
    if (b == '\n') {
        stream.in_marker_section = false;
        flush_escape();
        start_pjl_line();
        return;
    }
}

void pjl_line_start() {
    const uint8_t b = current();
    if (b == static_cast<uint8_t>(pjl_prefix[stream.pjl.index])) {
        if (++stream.pjl.index == pjl_prefix.size()) {
            stream.in_marker_section = true;
            stream.pjl.line_state = pjl_after_prefix;
        }
        return;
    }
    // Not PJL: back to PCL with the bytes held so far.
    uint8_t held[4];
    const uint32_t count = stream.escape_length - 1;
    std::memcpy(held, collection(), count);
    stream.escape_length = 0;
    stream.in_marker_section = false;
    stream.resume_state = stream.stream_state = method_pass_through();
    for (uint32_t i = 0; i < count; ++i)
        feed_stream(held[i]);
    stream.stream_state();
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

void pjl_watch() {
    // Long PJL lines go out in pieces; a line start holds at most 4 bytes.
    if (stream.escape_length >= 512) {
        write_bytes(collection(), stream.escape_length);
        stream.escape_length = 0;
    }
    collection()[stream.escape_length++] = current();
    stream.pjl.line_state();
}

namespace {

// Bytes from the current one up to (not including) the first that `stop`
// holds for, within this input buffer and at most `limit` bytes.
template <typename Stop> uint32_t run_length(Stop stop, uint32_t limit = 0xFFFFFFFFu) {
    const uint8_t* input = pump.input_buffer;
    const uint32_t begin = pump.input_index;
    const uint32_t end = begin + std::min(limit, pump.input_length - begin);
    uint32_t i = begin;
    while (i < end && !stop(input[i]))
        ++i;
    return i - begin;
}

void copy_run(uint32_t count) {
    write_bytes(pump.input_buffer + pump.input_index, count);
    pump.input_index += count - 1;
}

// In a sequence the parser does not interpret, a byte from '!' up that is no
// final only goes to the collection: takes as many such bytes from `from` on
// as the collection and the sequence's length limit allow; answers how many.
uint32_t generic_run(uint32_t from) {
    const uint8_t* input = pump.input_buffer;
    const uint32_t room = std::min(escape_collection_limit - stream.escape_length,
                                   uint32_t{511} - stream.generic_count);
    const uint32_t end = from + std::min(room, pump.input_length - from);
    uint32_t i = from;
    while (i < end && input[i] > ' ' && !is_final(input[i]))
        ++i;
    const uint32_t count = i - from;
    std::memcpy(collection() + stream.escape_length, input + from, count);
    stream.escape_length += count;
    stream.generic_count += count;
    return count;
}

// Hands the bytes of an escape sequence straight to the collection, as the
// parser's start would one by one (no other bulk path applies to them), until
// the sequence ends, a byte could begin the command introducer or the buffer
// ends. The pump's position follows each byte.
bool step_escape() {
    uint32_t i = pump.input_index;
    if (stream.stream_state == pass_through_bytes && current() == escape_byte)
        begin_escape();
    else if (stream.stream_state == collect_escape && current() != introducer_first)
        collect_escape();
    else
        return false;
    while (stream.stream_state == collect_escape) {
        if (stream.escape_state == generic_sequence) {
            if (const uint32_t count = generic_run(i + 1); count != 0) {
                i += count;
                pump.input_index = i;
                pump.current_byte = pump.input_buffer[i];
            }
        }
        if (i + 1 >= pump.input_length) break;
        const uint8_t b = pump.input_buffer[i + 1];
        if (b == introducer_first) break;
        pump.input_index = ++i;
        pump.current_byte = b;
        collect_escape();
    }
    return true;
}

// Raster rows ("ESC*b<n>W", "ESC*b2m<n>W", planes "ESC*b<n>V"), most of a
// raster image, each taken whole with its data while they follow one another
// in this buffer. The state left is the one the escape states and the counted
// copy would leave byte by byte.
bool copy_raster_rows() {
    const uint8_t* input = pump.input_buffer;
    const uint32_t length = pump.input_length;
    constexpr uint32_t longest_header = 32;
    if (stream.stream_state != pass_through_bytes) return false;
    // After a whole row the stream resumes in the state it came from: rows
    // follow one another only when that is plain passing.
    const bool rows_follow = stream.resume_state == pass_through_bytes;
    uint32_t i = pump.input_index;
    // The last row taken: the state is left as its bytes leave it.
    uint32_t last_row = 0;
    uint32_t last_header = 0;
    uint32_t last_count = 0;
    uint32_t last_data = 0;
    // Rows are copied straight to the output while they fit; one that does
    // not goes through the writer, which takes what fits and notes the rest.
    uint8_t* cursor = output.cursor;
    auto room = static_cast<size_t>(output.limit - cursor);
    while (length - i > 3 && input[i] == escape_byte && input[i + 1] == '*' &&
           input[i + 2] == 'b') {
        // Parameters of at most nine digits (they cannot overflow), each
        // group ended by a lower-case letter; then the final.
        const uint32_t header_end = length - i > longest_header ? i + longest_header : length;
        uint32_t j = i + 3;
        uint32_t count = 0;
        uint32_t digits = 0;
        for (; j < header_end; ++j) {
            const uint8_t b = input[j];
            if (is_digit(b) && digits < 9) {
                count = count * 10 + static_cast<uint32_t>(b - '0');
                ++digits;
            } else if (is_lower(b)) {
                count = 0;
                digits = 0;
            } else {
                break;
            }
        }
        if (j == length || count == 0 || (input[j] != 'W' && input[j] != 'V')) break;
        const uint32_t header = j + 1 - i;
        const uint32_t data = std::min(count, length - (j + 1));
        const uint32_t row = header + data;
        if (row <= room) {
            std::memcpy(cursor, input + i, row);
            cursor += row;
            room -= row;
        } else {
            output.cursor = cursor;
            write_bytes(input + i, row);
            cursor = output.cursor;
            room = static_cast<size_t>(output.limit - cursor);
        }
        last_row = i;
        last_header = header;
        last_count = count;
        last_data = data;
        i = j + 1 + data;
        // A row cut short by the buffer's end leaves its data to the copy.
        if (data < count || !rows_follow) break;
    }
    output.cursor = cursor;
    if (i == pump.input_index) return false;
    std::memcpy(collection(), input + last_row, last_header);
    stream.escape_length = 0;
    stream.generic_count = 0;
    stream.raster_flag = false;
    stream.transparent_flag = false;
    stream.number = {.value = last_count, .digits = true, .negative = false};
    stream.escape_state = count_down;
    stream.transfer_remaining = last_count - last_data;
    stream.in_binary_transfer = stream.transfer_remaining != 0;
    stream.stream_state = stream.in_binary_transfer ? raw_copy : stream.resume_state;
    pump.input_index = i - 1;
    return true;
}

// A font selection read whole (see read_whole_font_selection).
bool read_font_selection_at_once() {
    const bool passing = stream.stream_state == pass_through_bytes ||
                         (stream.stream_state == pass_through_utf8 && stream.utf8.expected == 0);
    if (!passing || current() != escape_byte) return false;
    const uint32_t count = read_whole_font_selection(
        {pump.input_buffer + pump.input_index, pump.input_length - pump.input_index});
    if (count == 0) return false;
    pump.input_index += count - 1;
    return true;
}

} // namespace

bool stream_bulk_copy() {
    if (copy_raster_rows() || read_font_selection_at_once() || step_escape()) return true;
    if (const uint32_t taken = take_transparent_data(
            {pump.input_buffer + pump.input_index, pump.input_length - pump.input_index})) {
        pump.input_index += taken - 1;
        return true;
    }
    uint32_t count = 0;
    if (stream.stream_state == raw_copy && stream.escape_state == count_down) {
        count = run_length([](uint8_t) { return false; }, stream.transfer_remaining);
        if (count == 0) return false;
        copy_run(count);
        stream.transfer_remaining -= count;
        if (stream.transfer_remaining == 0) {
            stream.in_binary_transfer = false;
            stream.stream_state = stream.resume_state;
        }
        return true;
    }
    if (stream.stream_state == other_language && stream.pjl.end_index == 0) {
        count = run_length([](uint8_t b) { return b == escape_byte; });
    } else if (stream.stream_state == raw_copy && stream.escape_state == hpgl_watch &&
               stream.hpgl_watch == 0) {
        // HP-GL/2 is still watched for the command introducer.
        count = run_length([](uint8_t b) { return b == escape_byte || b == introducer_first; });
    }
    if (count == 0) return false;
    copy_run(count);
    return true;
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
