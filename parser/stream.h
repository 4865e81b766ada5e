// Print-stream tracking outside command mode: copies the stream while
// following PCL 5 escape sequences, counted binary data, PJL, other languages
// and HP-GL/2, so that barcode requests are found and binary data is never
// taken for text.
#pragma once

#include "host/pump.h"

#include <array>
#include <cstdint>
#include <span>

namespace bcfilt {

using state_fn = void (*)();

struct utf8_sequence {
    uint8_t expected = 0; // bytes in the sequence being held; 0 when none
    uint8_t count = 0;
    std::array<uint8_t, 4> bytes{};
};

// Numbers inside the escape sequences the tracker interprets. Digits after
// a decimal point are read but do not count: a data count is its whole part.
struct escape_number {
    uint32_t value = 0;
    bool digits = false;
    bool negative = false;
    bool fraction = false;
};

// What an escape sequence longer than the collection becomes. Most are cut
// there and read on as text; one the host gets unchanged whatever follows
// (a parameterised sequence, whose count may still announce data) is
// written out and read on in the same state.
enum class long_sequence : uint8_t { cut, passes, font_selection };

struct marker_state {
    uint32_t exit_index = 0;   // bytes of the universal exit matched in the section
    uint32_t first_index = 0;  // bytes of the first marker matched
    uint32_t second_index = 0; // bytes of the second marker matched
    uint32_t collected = 0;    // bytes in the marker collection
    uint32_t numbers = 0;      // numbers read after the second marker
    std::array<uint32_t, 2> number{};
    bool in_number = false;
};

struct pjl_state {
    state_fn line_state = nullptr; // what the current PJL byte is checked for
    uint32_t index = 0;            // match index into the text being compared
    uint32_t end_index = 0;        // match index into ESC + language_end
    uint32_t line_bytes = 0;       // bytes of the line since it was last written
    uint32_t exit_index = 0;       // bytes of the universal exit matched in a line
};

struct stream_tracking {
    state_fn stream_state = nullptr; // receives the next byte outside command mode
    state_fn resume_state = nullptr; // where an escape sequence returns to
    state_fn escape_state = nullptr; // examines each collected escape byte
    uint32_t escape_length = 0;      // bytes collected (in job_data)
    uint32_t pcl_unit = 300;
    uint32_t raster_resolution = 300;
    uint32_t text_method = 0;        // 0..5, chosen by ESC&t<n>P
    uint32_t text_method_number = 0; // the n last given
    utf8_sequence utf8;
    bool ocr_typeface = false;   // last font selection: typeface 104, spacing 0
    bool ocr_symbol_set = false; // last symbol set: "0O"
    // Counted transfers. The count is followed across any number of calls
    // (a count of 2^32 or more stays at 2^32 - 1: the rest of any job).
    uint32_t transfer_remaining = 0;
    bool raster_flag = false;      // "ESC*b": 'V' counts too
    bool transparent_flag = false; // "ESC&p": 'X' counts too
    bool copy_through_t = false;   // the groups whose 'T' copies to the next final
    bool pattern_group = false;    // "ESC*v": 'T' selects a pattern, no data
    bool paper_source = false;     // "ESC&l": 'H' ends barcode collection
    long_sequence long_kind = long_sequence::cut;
    bool in_binary_transfer = false;
    bool in_marker_section = false;
    uint32_t generic_count = 0;
    escape_number number;
    uint32_t hpgl_watch = 0; // 0 nothing, 1 ESC seen, 2 ESC '%' seen (number in `number`)
    marker_state marker;
    pjl_state pjl;
    // The primary symbol set last selected (characters after "ESC(").
    std::array<uint8_t, 10> symbol_set{};
    uint32_t symbol_set_length = 0;
    uint32_t selection_length = 0; // characters of the symbol-set selection being read
    uint8_t data_escape_char = 27; // treated as ESC by the pass-through states
    uint32_t replaying = 0;        // inside feed_stream: the byte is not the input's
};

extern stream_tracking stream;

// Escape sequences longer than this are passed on as they stand (see
// long_sequence).
inline constexpr uint32_t escape_collection_limit = 512;

void stream_startup();

// The states and operations other parser parts use.
void pass_through_bytes();
void pass_through_utf8();
state_fn method_pass_through(); // the pass-through state of the text method
void collect_escape();
void flush_escape();
void abort_escape();
void discard_escape();
void start_counted_transfer(uint32_t count);
void raw_copy();
void stream_reset();
void pjl_watch();
void start_pjl_line();     // the next byte begins a PJL line
void marker_first();       // after a '%' in the pass-through
void marker_numbers();     // the records after a marker section's second marker
void escape_second_byte(); // the byte after ESC
void generic_sequence();
// Parameterised sequences ("ESC", a character from '!' to '/', a group
// character from '`' to '~', values): one rule for all of them. A final 'W'
// whose value has a non-zero whole part announces that many bytes of data.
void counted_transfer_check();
// The value reader after a group character (`copy_through_t`: the group's
// 'T' with a non-zero value copies up to the next final).
void start_parameter_values(bool copy_through_t);
// Starts collecting an escape sequence with the current byte (the ESC).
void begin_escape();
std::span<const uint8_t> escape_collection();
// The escape states of the raw copies that the whole-run readers
// (parser/whole_runs.cpp) take runs of: counted data, HP-GL/2 watched for
// its exit, and another language up to its end.
void count_down();
void hpgl_watch();
void other_language();

// Hands one byte to the stream state, as if it had arrived in the stream.
void feed_stream(uint8_t byte);

// A universal exit met where the stream tracker holds bytes (or in command
// mode): what it holds goes out as it came, a barcode font's data are
// finished as if their terminator had come; then the exit (its bytes
// written with `exit_bytes`) ends the job.
void end_job_at_universal_exit(bool exit_bytes);
// The bytes at the end of `bytes` that begin the universal exit (up to its
// whole length when it ends there).
uint32_t universal_exit_tail(std::span<const uint8_t> bytes);

// Bytes the tracker holds: an escape sequence or PJL line being collected, a
// barcode font's data, a UTF-8 sequence, a host binary section's record.
uint32_t stream_held_bytes();

inline bool introducer_suspended_by_stream() {
    return stream.in_marker_section || stream.in_binary_transfer;
}

} // namespace bcfilt
