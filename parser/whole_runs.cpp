#include "parser/whole_runs.h"

#include "host/arena.h"
#include "host/hex_escape.h"
#include "host/output.h"
#include "host/tables.h"
#include "parser/barcode_job.h"
#include "parser/commands.h"
#include "parser/host_barcodes.h"
#include "parser/keyword_table.h"
#include "parser/parser_bytes.h"
#include "parser/parser_texts.h"
#include "parser/stream.h"
#include "parser/wide_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace bcfilt {

namespace {

command_language_state& cl = command_language;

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

// -- passed commands (keyword_start, skip_to_end) -----------------------------

// The data terminator's first character as upper_map gives it, and its
// lower-case form where it has one (upper_map maps both to the first): the
// bytes a scan stops at for it.
command_stop_forms terminator_first_forms() {
    const uint8_t upper = upper_map[cl.data_terminator[0]];
    return {upper,
            upper >= 'A' && upper <= 'Z' ? static_cast<uint8_t>(upper + ('a' - 'A')) : upper};
}

// Where commands passed to the host end, read (with the state pass_command
// leaves) as skip_to_end reads them. Set up once for a run of commands.
class command_end_search {
  public:
    command_end_search()
        : terminator_(cl.data_terminator), forms_(terminator_first_forms()),
          terminator_first_(forms_.upper) {}

    // The offset after the command's ';' or its data terminator, read from
    // `from`; 0 when it does not end within the input.
    uint32_t command_end(const uint8_t* input, uint32_t from, uint32_t length) const {
        bool in_quote = false;
        uint8_t quote = 0;
        uint32_t matched = 0; // terminator characters
        for (uint32_t i = from; i < length; ++i) {
            // Bytes that are no quote, no ';' and cannot begin the terminator
            // change nothing while no terminator is half matched: many at
            // once where the build has the step.
            if (matched == 0) {
                i = command_stop(input, i, length, forms_);
                if (i == length) break;
            }
            const uint8_t b = input[i];
            if (matched == 0 && !in_quote && is_plain_end(b)) return i + 1;
            // A universal exit may begin here: the byte-by-byte reading.
            if (b == escape_byte) return 0;
            const uint8_t u = upper_map[b];
            if (u == upper_map[terminator_[matched]]) {
                if (++matched == terminator_.size()) return i + 1;
            } else if (matched != 0) {
                matched = u == terminator_first_ ? 1 : 0;
            }
            if (in_quote) {
                if (b == quote) in_quote = false;
            } else if (b == '"' || b == '\'') {
                in_quote = true;
                quote = b;
            } else if (b == ';') {
                return i + 1;
            }
        }
        return 0;
    }

    // Where a text command ("TEXT" and its kind) passed to the host ends,
    // read from the byte after its keyword as text_before_quote and
    // text_string read it, when its string goes out as it stands (no hex
    // escape in it); 0 otherwise.
    uint32_t text_end(const uint8_t* input, uint32_t from, uint32_t length) const {
        uint32_t i = from;
        while (i < length && is_white(input[i]))
            ++i;
        if (i == length) return 0;
        const uint8_t quote = input[i];
        if (quote != '"' && quote != '\'') return command_end(input, i, length);
        const auto* string = input + i + 1;
        const auto* close = static_cast<const uint8_t*>(std::memchr(string, quote, length - i - 1));
        if (close == nullptr) return 0;
        const auto string_length = static_cast<size_t>(close - string);
        if (hex_escape_char != 0 && std::memchr(string, hex_escape_char, string_length) != nullptr)
            return 0;
        if (std::memchr(string, escape_byte, string_length) != nullptr) return 0;
        const auto after = static_cast<uint32_t>(close + 1 - input);
        // Most strings end their command.
        if (after < length && is_plain_end(input[after])) return after + 1;
        return command_end(input, after, length);
    }

  private:
    // The usual end of a command: a ';' outside quotes that cannot begin
    // the terminator.
    bool is_plain_end(uint8_t b) const { return b == ';' && terminator_first_ != ';'; }

    const std::array<uint8_t, 4>& terminator_;
    command_stop_forms forms_;
    uint8_t terminator_first_;
};

// CR LF as the two bytes read as one 16-bit word.
constexpr uint16_t line_end_pair = std::endian::native == std::endian::little ? 0x0A0D : 0x0D0A;

// The first letters of a command and what they make of it.
struct command_start {
    uint32_t first = 0; // its first byte, after white space
    uint32_t key = 0;   // up to four bytes, packed upper-case
    uint32_t count = 0; // letters: the keyword's, or as keyword_miss_length gives
    const keyword_entry* entry = nullptr;
};

// The command from `start` on (a CR LF and other white space skipped);
// `first` is the input's length, and nothing else is read, when only white
// space is left.
[[gnu::always_inline]] inline command_start read_command_start(const uint8_t* input, uint32_t start,
                                                               uint32_t length) {
    // Most commands end a line: CR LF in one comparison.
    if (length - start >= 2) {
        uint16_t two;
        std::memcpy(&two, input + start, sizeof two);
        if (two == line_end_pair) start += 2;
    }
    while (start < length && is_white(input[start]))
        ++start;
    command_start command;
    command.first = start;
    if (start == length) return command;
    const uint32_t available = std::min<uint32_t>(4, length - start);
    command.key = packed_upper({input + start, available});
    command.entry = find_keyword(command.key, available, command.count);
    return command;
}

bool begins_with_letter(const command_start& command) {
    const auto first = static_cast<uint8_t>(command.key >> 24);
    return first >= 'A' && first <= 'Z';
}

// Which commands go to the host whole, as the byte-by-byte reading would
// pass them; passing them changes none of this.
struct passed_command_rule {
    bool placements = cl.macro_definition || !symbol_pending();
    bool texts = cl.macro_definition || !gathering_streamed_text();

    // A bit per pass_kind that is passed (no_keyword's but for the
    // introducer).
    uint32_t passed_kinds() const {
        return 1u << static_cast<uint32_t>(pass_kind::always) |
               uint32_t{placements} << static_cast<uint32_t>(pass_kind::placement) |
               uint32_t{texts} << static_cast<uint32_t>(pass_kind::text) |
               1u << static_cast<uint32_t>(pass_kind::no_keyword);
    }

    bool passes(const uint8_t* input, const command_start& command) const {
        if (command.entry == nullptr) {
            // No keyword: the command is passed from the byte that showed it
            // (a first byte that begins none, or the letter that ends the
            // match); the introducer and letters that end too soon are left
            // to the byte-by-byte reading.
            return input[command.first] != cl.introducer[0] &&
                   !(begins_with_letter(command) && command.count == 0);
        }
        const pass_kind kind = kind_of_keyword(static_cast<uint8_t>(command.entry - keywords));
        return ((passed_kinds() >> static_cast<uint32_t>(kind)) & 1u) != 0;
    }
};

// Passed commands read from their ends: the ';' outside quotes of whole
// blocks (read_command_blocks), gathered for a number of blocks and then
// read command after command, with no branch on the kind of command.
// Answers the first byte of the first command not passed, or of the one that
// does not end within the blocks.
uint32_t passed_commands_by_blocks(const uint8_t* input, uint32_t begin, uint32_t length,
                                   const passed_command_rule& rule, command_stop_bytes stops) {
    // The first batch is one block and each next one twice the last, up to
    // this: the blocks read after a command that is not passed are read for
    // nothing, and such a command often comes soon after the last.
    constexpr uint32_t most_blocks = 16;
    std::array<uint32_t, command_ends_size> ends;
    const uint32_t passed_kinds = rule.passed_kinds();
    const uint8_t introducer = cl.introducer[0];
    uint32_t next = begin; // the next command's first byte
    command_block_reading reading{.block = begin};
    uint32_t batch_blocks = 1;
    for (;;) {
        const uint32_t count =
            read_command_blocks(input, length, batch_blocks, stops, reading, ends);
        batch_blocks = std::min(2 * batch_blocks, most_blocks);
        for (uint32_t i = 0; i < count; ++i) {
            // The command's ';' (at ends[i], before the input's end) stops
            // both steps.
            uint32_t first = next;
            if (first < ends[i]) {
                uint16_t two;
                std::memcpy(&two, input + first, sizeof two);
                if (two == line_end_pair) first += 2;
            }
            while (is_white(input[first]))
                ++first;
            if (length - first < 4) {
                if (!rule.passes(input, read_command_start(input, next, length))) return next;
            } else {
                const pass_kind kind =
                    every_index_pass_kind[four_letter_keyword(packed_upper({input + first, 4}))];
                const bool introduced = kind == pass_kind::no_keyword && input[first] == introducer;
                if (((passed_kinds >> static_cast<uint32_t>(kind)) & 1u) == 0 || introduced)
                    return next;
            }
            next = ends[i] + 1;
        }
        if (!reading.more) return next;
    }
}

// Whole commands that go to the host as they stand, one after another while
// they lie whole in the input: white space, a keyword the plug-in only
// watches, and the rest to the command's end, copied at once. The state left
// is the one the byte-by-byte reading leaves after them. Answers false when
// the current byte needs another path.
bool copy_passed_commands() {
    if (cl.command_state != keyword_start || cl.mode != text_mode::hold || cl.pass_when_full ||
        cl.held_length != 0)
        return false;
    const uint8_t* input = pump.input_buffer;
    const uint32_t length = pump.input_length;
    const uint32_t begin = pump.input_index;
    // Introducers (after white space) start the recognition again: they go
    // to the host as they stand, as many as follow one another.
    uint32_t after_introducers = begin;
    for (uint32_t at = begin; length - at >= cl.introducer.size();) {
        while (at < length && is_white(input[at]))
            ++at;
        if (length - at < cl.introducer.size() ||
            std::memcmp(input + at, cl.introducer.data(), cl.introducer.size()) != 0)
            break;
        at += static_cast<uint32_t>(cl.introducer.size());
        after_introducers = at;
    }
    if (after_introducers != begin) {
        write_bytes(input + begin, after_introducers - begin);
        pump.input_index = after_introducers - 1;
        resume_keywords(); // as after the byte-by-byte reading's last introducer
        return true;
    }
    const passed_command_rule rule;
    // A first command that is not passed leaves at once: the block reading
    // would otherwise read on to the next ';' for nothing, at every byte of
    // a run of introducers.
    if (const command_start first = read_command_start(input, begin, length);
        first.first == length || !rule.passes(input, first))
        return false;
    uint32_t end = begin;
    // (Hosts that hand over a few bytes at a time never have a whole block.)
    if constexpr (wide_steps) {
        if (length - begin >= command_block_size) {
            // The terminator's first character in both cases, and the hex
            // escape character, change the reading.
            const command_stop_forms terminator = terminator_first_forms();
            const command_stop_bytes stops{terminator.upper, terminator.lower, hex_escape_char,
                                           escape_byte};
            end = passed_commands_by_blocks(input, begin, length, rule, stops);
        }
    }
    const command_end_search search;
    while (end < length) {
        const command_start command = read_command_start(input, end, length);
        if (command.first == length || !rule.passes(input, command)) break;
        const uint32_t first = command.first;
        uint32_t command_end = 0;
        if (command.entry == nullptr) {
            command_end = search.command_end(
                input, begins_with_letter(command) ? first + command.count - 1 : first, length);
        } else if (command.entry->action == act_text && !cl.macro_definition) {
            command_end = search.text_end(input, first + command.count, length);
        } else {
            command_end = search.command_end(input, first + command.count - 1, length);
        }
        if (command_end == 0) break;
        end = command_end;
    }
    if (end == begin) return false;
    write_bytes(input + begin, end - begin);
    pump.input_index = end - 1;
    // As skip_to_end leaves the last command at its end.
    resume_keywords();
    return true;
}

// -- a command's own bytes (skip_to_end, text_string) ---------------------------

// The bytes of a command that its state only copies or drops (up to a quote,
// ';' or the data terminator's first character), or only holds as a TEXT
// string (up to its closing quote), taken at once; answers false when the
// current byte needs the byte-by-byte path.
bool copy_command_run() {
    const bool skipping =
        cl.command_state == skip_to_end && cl.terminator_index == 0 && cl.mode != text_mode::hold;
    const bool string = cl.command_state == text_string && cl.mode == text_mode::hold;
    if (!skipping && !string) return false;
    const uint8_t terminator = upper_map[cl.data_terminator[0]];
    const auto plain = [&](uint8_t b) {
        if (upper_map[b] == terminator || b == escape_byte) return false;
        if (cl.in_quote) return b != cl.quote;
        return b != '"' && b != '\'' && b != ';';
    };
    const uint8_t* input = pump.input_buffer;
    const uint32_t begin = pump.input_index;
    uint32_t end = begin;
    if (string) {
        const void* quote = std::memchr(input + begin, cl.quote, pump.input_length - begin);
        end = quote != nullptr ? static_cast<uint32_t>(static_cast<const uint8_t*>(quote) - input)
                               : pump.input_length;
        if (const void* exit = std::memchr(input + begin, escape_byte, end - begin))
            end = static_cast<uint32_t>(static_cast<const uint8_t*>(exit) - input);
    } else {
        while (end < pump.input_length && plain(input[end]))
            ++end;
    }
    if (end == begin) return false;
    if (string) {
        // Held as command_dispatch holds: a full held text goes out first.
        for (uint32_t i = begin; i < end;) {
            if (cl.held_length == held_text_size) write_decoded_held(0);
            const uint32_t count = std::min(end - i, held_text_size - cl.held_length);
            std::memcpy(held_text() + cl.held_length, input + i, count);
            cl.held_length += count;
            i += count;
        }
    } else if (cl.mode == text_mode::copy) {
        write_bytes(input + begin, end - begin);
    }
    cl.upper_byte = upper_map[input[end - 1]];
    pump.input_index = end - 1;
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

bool command_whole_run() {
    return copy_passed_commands() || copy_command_run();
}

} // namespace bcfilt
