// Command mode's whole runs: commands passed to the host whole, and the bytes
// of a command that its state only copies, drops or holds.
#include "parser/whole_runs.h"

#include "host/arena.h"
#include "host/hex_escape.h"
#include "host/output.h"
#include "host/tables.h"
#include "parser/commands.h"
#include "parser/host_barcodes.h"
#include "parser/keyword_table.h"
#include "parser/parser_bytes.h"
#include "parser/stream.h"
#include "parser/wide_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace bcfilt {

namespace {

command_language_state& cl = command_language;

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

} // namespace

bool command_whole_run() {
    return copy_passed_commands() || copy_command_run();
}

} // namespace bcfilt
