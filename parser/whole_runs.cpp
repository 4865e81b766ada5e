// The stream's whole runs outside command mode (parser/command_runs.cpp has
// command mode's), each beside the byte states it stands for.
#include "parser/whole_runs.h"

#include "host/arena.h"
#include "host/output.h"
#include "parser/barcode_job.h"
#include "parser/parser_bytes.h"
#include "parser/parser_texts.h"
#include "parser/stream.h"
#include "parser/wide_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace bcfilt {

namespace {

uint8_t* collection() {
    return work_arena->job_data;
}

// -- font selections (pass_through_bytes, paren_group) -------------------------

// A font selection whole at `at` (see read_whole_font_selection), read from a
// pass-through state at its ESC, as the pass-through hands begin_escape the
// ESC; answers false, the pump where it was, when it needs the byte-by-byte
// reading.
[[gnu::always_inline]] inline bool read_font_selection_at(uint32_t at) {
    const bool passing = stream.stream_state == pass_through_bytes ||
                         (stream.stream_state == pass_through_utf8 && stream.utf8.expected == 0);
    const std::span<const uint8_t> input(pump.input_buffer + at, pump.input_length - at);
    if (!passing || input[0] != escape_byte) return false;
    pump.current_byte = escape_byte;
    const uint32_t count = read_whole_font_selection(input);
    if (count == 0) return false;
    pump.input_index = at + count - 1;
    return true;
}

// -- plain text (pass_through_bytes, pass_through_utf8) ------------------------

// Copies at once the run of bytes that the pass-through would copy one by
// one, escape sequences it passes on unchanged included; answers false when
// the current byte needs the byte-by-byte path.
bool copy_plain_run() {
    if (stream.stream_state != pass_through_bytes &&
        !(stream.stream_state == pass_through_utf8 && stream.utf8.expected == 0))
        return false;
    // Another escape character would be one more special byte.
    if (stream.data_escape_char != 27) return false;
    const bool utf8 = stream.stream_state == pass_through_utf8;
    // An escape sequence leaves the stream in its resume state. A '%' that
    // does not begin a marker section leaves it in its method's
    // pass-through (the marker matcher is at rest in the pass-through
    // states, and is so again after a mismatch).
    const bool escapes = stream.resume_state == stream.stream_state;
    const bool percents = stream.stream_state == method_pass_through();
    const uint8_t* input = pump.input_buffer;
    const uint32_t length = pump.input_length;
    const uint32_t begin = pump.input_index;
    const uint32_t end = plain_stretch_end(input, begin, length, {utf8, percents, escapes});
    if (end == begin) return false;
    write_bytes(input + begin, end - begin);
    pump.input_index = end - 1;
    // A font selection where the run stops is read at once too (saving a
    // round through the pump's bulk steps).
    if (end < length) read_font_selection_at(end);
    return true;
}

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

// Counted data from `from` on, `count` bytes of it (all in the input), as
// raw_copy takes them: the transfer's last byte goes through raw_copy
// itself, which ends the transfer.
void copy_counted_data(uint32_t from, uint32_t count) {
    if (count == 0) return;
    const bool ends = count == stream.transfer_remaining;
    const uint32_t bulk = ends ? count - 1 : count;
    write_bytes(pump.input_buffer + from, bulk);
    stream.transfer_remaining -= bulk;
    pump.input_index = from + count - 1;
    if (ends) {
        pump.current_byte = pump.input_buffer[pump.input_index];
        raw_copy();
    }
}

// Whether a raster row may begin at `at`.
bool raster_row_at(const uint8_t* input, uint32_t at, uint32_t length) {
    return length - at > 3 && input[at] == escape_byte && input[at + 1] == '*' &&
           input[at + 2] == 'b';
}

// Raster rows ("ESC*b<n>W", "ESC*b2m<n>W", planes "ESC*b<n>V"), most of a
// raster image, each taken whole with its data while they follow one another
// in this buffer. A row that another follows leaves the state as it found it
// and is copied as it stands; the last enters the states the byte-by-byte
// reading enters: its ESC begins the sequence as the pass-through begins
// it, its bytes are collected, its count starts the counted transfer as the
// final 'W' or 'V' does, and its data go through the counted copy.
bool copy_raster_rows() {
    const uint8_t* input = pump.input_buffer;
    const uint32_t length = pump.input_length;
    constexpr uint32_t longest_header = 32;
    if (stream.stream_state != pass_through_bytes) return false;
    // After a whole row the stream resumes in the state it came from: rows
    // follow one another only when that is plain passing.
    const bool rows_follow = stream.resume_state == pass_through_bytes;
    uint32_t i = pump.input_index;
    // Rows are copied straight to the output while they fit; one that does
    // not goes through the writer, which takes what fits and notes the rest.
    uint8_t* cursor = output.cursor;
    auto room = static_cast<size_t>(output.limit - cursor);
    for (bool row_begins = raster_row_at(input, i, length); row_begins;) {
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
        const uint32_t next = j + 1 + data;
        row_begins = rows_follow && data == count && raster_row_at(input, next, length);
        // A row cut short by the buffer's end leaves its data to the copy.
        if (!row_begins) {
            output.cursor = cursor;
            pump.input_index = j;
            pump.current_byte = escape_byte;
            pass_through_bytes();
            std::memcpy(collection() + 1, input + i + 1, header - 1);
            stream.escape_length = header;
            start_counted_transfer(count);
            copy_counted_data(j + 1, data);
            return true;
        }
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
        i = next;
    }
    output.cursor = cursor;
    if (i == pump.input_index) return false;
    pump.input_index = i - 1;
    return true;
}

// -- the stream's other whole runs -------------------------------------------------

// (A call of its own: inlined in the loop of stream_whole_runs, it costs the
// plain text's runs more than the call.)
[[gnu::noinline]] bool stream_bulk_copy() {
    if (copy_raster_rows() || read_font_selection_at(pump.input_index) || step_escape())
        return true;
    if (const uint32_t taken = take_transparent_data(
            {pump.input_buffer + pump.input_index, pump.input_length - pump.input_index})) {
        pump.input_index += taken - 1;
        return true;
    }
    uint32_t count = 0;
    if (stream.stream_state == raw_copy && stream.escape_state == count_down) {
        copy_counted_data(pump.input_index, std::min(stream.transfer_remaining,
                                                     pump.input_length - pump.input_index));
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

} // namespace

bool stream_whole_runs() {
    // (After a run the loop leaves before the input's last byte itself.)
    while (copy_plain_run() || stream_bulk_copy()) {
        if (pump.parser_state != stream_watch || pump.input_index + 1 >= pump.input_length)
            return true;
        pump.current_byte = pump.input_buffer[++pump.input_index];
    }
    return false;
}

} // namespace bcfilt
