// The stream's sections that are not PCL: PJL lines, another language that
// PJL enters (copied up to its end), and the host's marker sections ("%%"
// and the records after it), copied as they stand up to their end.
#include "parser/stream.h"

#include "host/arena.h"
#include "host/output.h"
#include "parser/barcode_job.h"
#include "parser/decimal_digits.h"
#include "parser/parser_bytes.h"
#include "parser/parser_texts.h"

#include <cstring>
#include <string_view>

namespace bcfilt {

namespace {

uint8_t* collection() {
    return work_arena->job_data;
}

// -- marker sections -----------------------------------------------------------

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

} // namespace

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

namespace {

void pjl_line_start();
void pjl_plain_line();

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

void start_pjl_line() {
    stream.pjl.line_state = pjl_line_start;
    stream.pjl.index = 0;
    stream.pjl.exit_index = 0;
}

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

void pjl_watch() {
    // Long PJL lines go out in pieces; a line start holds at most 4 bytes.
    if (stream.escape_length >= 512) {
        write_bytes(collection(), stream.escape_length);
        stream.escape_length = 0;
    }
    collection()[stream.escape_length++] = current();
    stream.pjl.line_state();
}

} // namespace bcfilt
