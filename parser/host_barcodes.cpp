#include "parser/host_barcodes.h"

#include "host/arena.h"
#include "host/hex_escape.h"
#include "host/number_format.h"
#include "host/output.h"
#include "host/tables.h"
#include "parser/command_bytes.h"
#include "parser/keywords.h"
#include "parser/params.h"
#include "parser/parser.h"
#include "parser/parser_bytes.h"
#include "parser/parser_texts.h"
#include "parser/stream.h"
#include "request/identifiers.h"
#include "request/request.h"
#include "symbols/dispatch.h"
#include "symbols/type_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

namespace bcfilt {

symbol_printer host_symbol_printer = print_symbol;

namespace command_bytes {

bool match_text(text_match& match, std::span<const uint8_t> text, byte_sink sink) {
    const uint8_t b = current();
    const uint8_t upper = upper_map[b];
    if (match.index > 0 && upper != upper_map[text[match.index]]) {
        for (uint32_t i = 0; i < match.index; ++i)
            sink(match.bytes[i]);
        match.index = 0;
    }
    if (upper == upper_map[text[match.index]]) {
        match.bytes[match.index++] = b;
        if (match.index < text.size()) return false;
        match.index = 0;
        return true;
    }
    sink(b);
    return false;
}

void take_command() {
    command_language.held_length = 0;
    command_language.mode = text_mode::drop;
    command_language.pass_when_full = false;
}

} // namespace command_bytes

namespace {

namespace id = type_id;
using namespace command_bytes;

// The symbology numbers of "BARC" that the plug-in serves.
constexpr uint32_t barc_data_matrix = 100;
constexpr uint32_t barc_qr_code = 102;
constexpr uint32_t barc_streamed_data_matrix = 120;
constexpr uint32_t barc_streamed_qr_code = 130;
constexpr uint32_t barc_australia_post_standard = 45;
constexpr uint32_t barc_australia_post_customer_2 = 46;
constexpr uint32_t barc_australia_post_customer_3 = 47;
constexpr uint32_t barc_australia_post_reply_paid = 48;
constexpr uint32_t barc_intelligent_mail = 49;

constexpr uint32_t default_module_size = 10; // 1/600 inch
constexpr uint32_t largest_module_size = 1000;
constexpr uint32_t data_matrix_largest_size = 30;
constexpr uint32_t data_matrix_largest_square = 24; // the default largest size
constexpr uint32_t qr_largest_version = 40;
constexpr uint32_t default_qr_option = 3;
constexpr uint32_t largest_qr_option = 4;
constexpr uint32_t default_qr_level = 2;
constexpr uint32_t largest_qr_level = 4;
constexpr uint32_t data_matrix_length_limit = 3116;
constexpr uint32_t qr_length_limit = 7089;
// Raw data that reaches this length is refused (the rest of the command is
// then read as the host reads it, up to its ';').
constexpr uint32_t raw_data_limit = 3116;
// Data kept of one "TEXT" string of a streamed symbol.
constexpr uint32_t streamed_string_limit = 255;

constexpr uint32_t sorting_code_digits = 8;
constexpr uint8_t customer_information_mark = ',';

command_language_state& cl = command_language;

// -- the state of the commands -------------------------------------------------

// A matrix symbol's options as its "BARC" command gave them.
struct matrix_options {
    uint32_t number = 0; // 100, 102, 120 or 130
    uint32_t module_size = default_module_size;
    uint32_t size_min = 1;
    uint32_t size_max = data_matrix_largest_square;
    uint32_t qr_option = default_qr_option;
    uint32_t qr_level = default_qr_level;
};

// The parameters of a matrix "BARC" command, in order after the number.
enum barc_position : uint8_t {
    at_module_size,
    at_size_min,
    at_size_max,
    at_qr_option,
    at_qr_level,
    at_declared_length,
    at_string, // after the declared length and ',': only a quoted string
};

struct barc_command {
    matrix_options options;
    bool max_given = false;
    uint8_t position = at_module_size;
    uint32_t declared_length = 0;
    uint8_t letter = 0;          // postal: the letter as it counts
    bool letter_refused = false; // Intelligent Mail: a letter it does not know
    // The data in string_buffer.
    uint32_t length = 0;   // bytes kept
    uint32_t received = 0; // counted data: bytes seen
    bool too_long = false; // a byte did not fit
    text_match terminator;
    // Quoted data: the held text before it (the opening quote included) is
    // kept, so that a command refused after its string reaches the host
    // whole.
    uint8_t quote = 0;
    bool keep_prefix = false;
    uint32_t prefix_length = 0;
};

struct streamed_symbol {
    bool streaming = false;
    bool complete = false; // at least one string was accepted
    bool too_long = false; // an accepted string did not fit
    matrix_options options;
    uint32_t length = 0;     // bytes in streamed_data
    uint32_t text_start = 0; // the length when the current "TEXT" began
    // The current string.
    uint8_t quote = 0;
    uint32_t string_bytes = 0;
    bool string_too_long = false;
};

barc_command barc;
streamed_symbol streamed;

} // namespace

// -- handing a symbol down --------------------------------------------------------

namespace command_bytes {

// A host-language symbol's request: the command's data and the options it
// gives, in the form the encoders take them (its parser has checked them;
// what a command leaves unset has its default).
symbol_request command_request(int32_t identifier, std::span<const uint8_t> data) {
    symbol_request request;
    request.row = find_type(identifier);
    request.requested_typeface = identifier;
    request.from = front_end::host_command;
    request.context = context_command;
    request.data = data;
    resolved_parameters& options = request.given_options;
    options.qr_level = default_qr_level;
    options.qr_mask = 0;              // automatic
    options.matrix_module_option = 1; // not inverted
    options.matrix_module_size = default_module_size;
    options.qr_mode = default_qr_option;
    return request;
}

void finish_request(symbol_request& request, error_code refusal) {
    request.printing = &update_print_context();
    if (refusal != error_none)
        refuse_symbol(request, refusal);
    else
        host_symbol_printer(request);
}

} // namespace command_bytes

namespace {

bool is_qr(uint32_t number) {
    return number == barc_qr_code || number == barc_streamed_qr_code;
}
bool is_streamed(uint32_t number) {
    return number == barc_streamed_data_matrix || number == barc_streamed_qr_code;
}
int32_t matrix_identifier(uint32_t number) {
    return is_qr(number) ? id::qr_code : id::data_matrix;
}

// Prints a Data Matrix or QR Code symbol, or its refusal.
void print_matrix(const matrix_options& options, std::span<const uint8_t> data, bool too_long) {
    symbol_request request =
        command_request(matrix_identifier(options.number),
                        data.first(std::min<size_t>(data.size(), job_data_size)));
    resolved_parameters& given = request.given_options;
    given.matrix_module_size = options.module_size;
    given.matrix_size_min = options.size_min;
    given.matrix_size_max = options.size_max;
    if (is_qr(options.number)) {
        given.qr_mode = options.qr_option;
        given.qr_level = options.qr_level;
    }
    finish_request(request, too_long ? error_data_too_long : error_none);
}

std::span<uint8_t> string_data() {
    return {work_arena->string_buffer, barc.length};
}

// The data of a "BARC 100" or "BARC 102" command is complete; "BARC 120" and
// "BARC 130" print only what "TEXT" strings gather.
void print_barc_data() {
    if (is_streamed(barc.options.number)) return;
    print_matrix(barc.options, string_data(), barc.too_long);
}

// -- shared byte readers ----------------------------------------------------------------

void append_barc_byte(uint8_t b) {
    if (barc.length < string_buffer_size)
        work_arena->string_buffer[barc.length++] = b;
    else
        barc.too_long = true;
}

// -- BARC: data forms ----------------------------------------------------------------------

void barc_parameter();

// Without a largest size of its own the symbol may grow to the default one
// above its smallest size.
void settle_sizes() {
    matrix_options& o = barc.options;
    if (barc.max_given) return;
    if (is_qr(o.number))
        o.size_max = qr_largest_version;
    else
        o.size_max = o.size_min > data_matrix_largest_square ? data_matrix_largest_size
                                                             : data_matrix_largest_square;
}

void after_raw_terminator() {
    const uint8_t b = current();
    if (is_white(b)) return;
    if (b != ';') {
        swallow_command();
        return;
    }
    resume_keywords();
    print_barc_data();
}

void raw_data() {
    const std::span<const uint8_t> terminator(cl.data_terminator);
    if (match_text(barc.terminator, terminator, append_barc_byte)) {
        cl.command_state = after_raw_terminator;
        return;
    }
    if (barc.length < raw_data_limit) return;
    // No terminator within the limit: refused, and the data (the bytes of a
    // terminator begun too) are read again as commands.
    if (!is_streamed(barc.options.number)) {
        barc.too_long = true;
        print_barc_data();
    }
    for (uint32_t i = 0; i < barc.terminator.index; ++i)
        append_barc_byte(barc.terminator.bytes[i]);
    resume_keywords();
    read_again(string_data());
}

void start_raw_data() {
    settle_sizes();
    take_command();
    barc.length = 0;
    barc.too_long = false;
    barc.terminator = {};
    cl.command_state = raw_data;
}

void counted_data() {
    append_barc_byte(current());
    if (++barc.received < barc.declared_length) return;
    resume_keywords();
    print_barc_data();
}

void start_counted_data() {
    settle_sizes();
    take_command();
    barc.length = 0;
    barc.received = 0;
    barc.too_long = false;
    cl.command_state = counted_data;
}

// A matrix command refused after its quoted string: the host gets it as it
// came, the string with its quotes doubled again.
void pass_quoted_command(bool byte_held) {
    const uint8_t* held = work_arena->held_text;
    write_bytes(held, barc.prefix_length);
    for (const uint8_t b : string_data()) {
        write_byte(b);
        if (b == barc.quote) write_byte(b);
    }
    write_byte(barc.quote);
    write_bytes(held + barc.prefix_length, cl.held_length - barc.prefix_length);
    if (!byte_held) write_byte(current());
    cl.held_length = 0;
    pass_command();
}

// After a matrix command's quoted string: white space, then ';'.
void after_matrix_string() {
    const uint8_t b = current();
    const bool byte_held = cl.mode == text_mode::hold;
    // Further white space is dropped when held text is full (it is lost only
    // if the command then goes to the host).
    if (byte_held && cl.held_length == held_text_size) cl.mode = text_mode::drop;
    if (is_white(b)) return;
    if (b != ';') {
        pass_quoted_command(byte_held);
        return;
    }
    take_command();
    resume_keywords();
    print_barc_data();
}

void postal_string_end();

void quoted_bytes();

// The byte after a closing quote: the same quote again is one quote of the
// data (a doubled quote), anything else ends the string.
void quoted_close() {
    const uint8_t b = current();
    if (b == barc.quote) {
        if (cl.mode == text_mode::hold) --cl.held_length;
        cl.mode = text_mode::drop;
        append_barc_byte(b);
        cl.command_state = quoted_bytes;
        return;
    }
    if (!barc.keep_prefix) {
        postal_string_end();
        return;
    }
    cl.command_state = after_matrix_string;
    after_matrix_string();
}

void quoted_bytes() {
    const uint8_t b = current();
    if (b != barc.quote) {
        append_barc_byte(b);
        return;
    }
    // What follows is held while the command may still go to the host.
    if (barc.keep_prefix && cl.held_length < held_text_size) cl.mode = text_mode::hold;
    cl.command_state = quoted_close;
}

// On the opening quote. With `keep_prefix` the command may still be refused
// (and then reach the host whole); otherwise it is the plug-in's from here.
void start_quoted(bool keep_prefix) {
    barc.quote = current();
    barc.keep_prefix = keep_prefix;
    barc.length = 0;
    barc.too_long = false;
    if (keep_prefix) {
        settle_sizes();
        barc.prefix_length = cl.held_length;
        cl.mode = text_mode::drop;
        cl.pass_when_full = false;
    } else {
        take_command();
    }
    cl.command_state = quoted_bytes;
}

// -- BARC: parameters of the matrix numbers --------------------------------------------

uint32_t largest_size() {
    return is_qr(barc.options.number) ? qr_largest_version : data_matrix_largest_size;
}

// "BARC 120" after its largest size, "BARC 130" after its level: the strings
// of the following "TEXT" commands are the data.
void start_streaming() {
    emit_pending_symbol(); // a complete symbol is not lost to the new one
    streamed = {};
    streamed.streaming = true;
    streamed.options = barc.options;
    swallow_command();
}

void barc_parameter_end() {
    if (!number_ended()) {
        pass_command();
        return;
    }
    const uint8_t b = current();
    matrix_options& o = barc.options;
    uint32_t v = magnitude();
    switch (barc.position) {
    case at_module_size:
        v = length_to_dots(v, param_read.fraction_digits, unit_code);
        if (v == 0) v = default_module_size;
        if (v > largest_module_size) return pass_command();
        o.module_size = v;
        break;
    case at_size_min:
        if (v == 0) v = 1;
        if (v > largest_size()) return pass_command();
        o.size_min = v;
        break;
    case at_size_max:
        if (v == 0) {
            settle_sizes();
            v = o.size_max;
        }
        if (v > largest_size() || v < o.size_min) return pass_command();
        o.size_max = v;
        barc.max_given = true;
        if (o.number == barc_streamed_data_matrix) return start_streaming();
        break;
    case at_qr_option:
        // QR Code's encoder refuses a mode it lacks for "BARC 130" itself.
        if (o.number == barc_qr_code && v > largest_qr_option) return pass_command();
        o.qr_option = v;
        break;
    case at_qr_level:
        if (is_qr(o.number)) {
            if (v == 0) v = default_qr_level;
            if (v > largest_qr_level) return pass_command();
            o.qr_level = v;
        }
        if (o.number == barc_streamed_qr_code) return start_streaming();
        break;
    case at_declared_length:
        if (v > (is_qr(o.number) ? qr_length_limit : data_matrix_length_limit))
            return pass_command();
        barc.declared_length = v;
        if (b == ';') return v == 0 ? pass_command() : start_counted_data();
        barc.position = at_string;
        cl.command_state = barc_parameter;
        return;
    default: return pass_command();
    }
    if (b == ';') return start_raw_data();
    ++barc.position;
    cl.command_state = barc_parameter;
}

// The first byte of a parameter: a quoted string may stand in place of any.
void barc_parameter() {
    const uint8_t b = current();
    if (is_white(b)) return;
    if (is_quote(b)) return start_quoted(true);
    if (barc.position == at_string) return pass_command();
    param_read.continuation = barc_parameter_end;
    if (barc.position == at_module_size)
        read_decimal();
    else
        read_integer();
}

// -- BARC: the postal numbers --------------------------------------------------------------

bool is_australia_post() {
    return barc.options.number >= barc_australia_post_standard &&
           barc.options.number <= barc_australia_post_reply_paid;
}

// Australia Post's table letter as the encoder takes it in parameter P.
int32_t table_value(uint8_t letter) {
    return letter == 'C' ? 1 : letter == 'N' ? 2 : 0;
}

// Intelligent Mail's letter as the human-readable text position.
uint32_t text_position_of(uint8_t letter) {
    switch (letter) {
    case 'B':
    case 'Y': return 4; // below
    case 'A': return 5; // above
    default: return 1;  // none
    }
}

void print_australia_post() {
    const std::span<const uint8_t> data = string_data();
    if (barc.too_long || data.size() < sorting_code_digits) return;
    if (!std::all_of(data.begin(), data.begin() + sorting_code_digits, is_digit)) return;
    const uint32_t number = barc.options.number;
    const bool with_information =
        number == barc_australia_post_customer_2 || number == barc_australia_post_customer_3;
    if (data.size() > sorting_code_digits &&
        (!with_information || data[sorting_code_digits] != customer_information_mark))
        return;
    static_assert(id::australia_post_customer_2 == id::australia_post_standard + 1 &&
                  id::australia_post_customer_3 == id::australia_post_standard + 2 &&
                  id::australia_post_reply_paid == id::australia_post_standard + 3);
    symbol_request request = command_request(
        id::australia_post_standard + static_cast<int32_t>(number - barc_australia_post_standard),
        data);
    request.params[param_p] = {{table_value(barc.letter)}, {}, 1, 1};
    finish_request(request, error_none);
}

void print_intelligent_mail() {
    if (barc.letter_refused || barc.too_long) return;
    // Digits kept, spaces removed; anything else refuses the symbol.
    uint8_t* const bytes = work_arena->string_buffer;
    uint32_t digits = 0;
    for (const uint8_t b : string_data()) {
        if (b == ' ') continue;
        if (!is_digit(b)) return;
        bytes[digits++] = b;
    }
    symbol_request request = command_request(id::intelligent_mail, {bytes, digits});
    request.given_options.text_position = text_position_of(barc.letter);
    finish_request(request, error_none);
}

// The byte after the postal string's closing quote: the rest of the command
// is dropped up to its ';'.
void postal_string_end() {
    if (is_australia_post())
        print_australia_post();
    else
        print_intelligent_mail();
    swallow_command();
}

void postal_string_start() {
    const uint8_t b = current();
    if (is_white(b)) return;
    if (!is_quote(b)) return pass_command();
    start_quoted(false);
}

void postal_letter_end() {
    const uint16_t status = param_read.status;
    if (current() != ',' || (status != status_letter && status != status_empty))
        return pass_command();
    const uint8_t letter = param_read.letter;
    if (is_australia_post()) {
        barc.letter = status == status_empty ? 'A' : letter;
        if (barc.letter != 'C' && barc.letter != 'N' && barc.letter != 'A') return pass_command();
    } else {
        barc.letter = status == status_empty ? 'N' : letter;
        barc.letter_refused =
            barc.letter != 'N' && barc.letter != 'B' && barc.letter != 'Y' && barc.letter != 'A';
    }
    cl.command_state = postal_string_start;
}

// -- BARC: the number -------------------------------------------------------------------------

void barc_number_end() {
    const uint8_t b = current();
    if (param_read.status != status_integer || (b != ',' && b != ';')) return pass_command();
    barc = {};
    barc.options.number = magnitude();
    switch (barc.options.number) {
    case barc_data_matrix:
    case barc_streamed_data_matrix: break;
    case barc_qr_code:
    case barc_streamed_qr_code: barc.options.size_max = qr_largest_version; break;
    case barc_australia_post_standard:
    case barc_australia_post_customer_2:
    case barc_australia_post_customer_3:
    case barc_australia_post_reply_paid:
    case barc_intelligent_mail:
        if (b != ',') return pass_command();
        start_reader(read_letter, postal_letter_end);
        return;
    default: return pass_command();
    }
    if (b == ';') return start_raw_data();
    barc.position = at_module_size;
    cl.command_state = barc_parameter;
}

// -- streamed TEXT ------------------------------------------------------------------------------

void append_streamed_byte(uint8_t b) {
    if (streamed.length < string_buffer_size)
        work_arena->streamed_data[streamed.length++] = b;
    else
        streamed.string_too_long = true;
}

void accept_string() {
    streamed.complete = true;
    streamed.too_long = streamed.too_long || streamed.string_too_long;
    resume_keywords();
}

// Any other byte: what this command added is taken back.
void refuse_string() {
    streamed.length = streamed.text_start;
    swallow_command();
}

void text_option_end() {
    const uint8_t b = current();
    if (is_white(b)) return;
    if (b == ';') return accept_string();
    refuse_string();
}

void text_option() {
    const uint8_t b = current();
    if (is_white(b)) return;
    if (b == ';') return accept_string();
    switch (cl.upper_byte) {
    case 'E': break;
    case 'B': append_streamed_byte('\r'); break;
    case 'L': append_streamed_byte('\n'); break;
    case 'N':
        append_streamed_byte('\r');
        append_streamed_byte('\n');
        break;
    default: return refuse_string();
    }
    cl.command_state = text_option_end;
}

void text_after_string() {
    const uint8_t b = current();
    if (is_white(b)) return;
    if (b == ';') return accept_string();
    if (b == ',') {
        cl.command_state = text_option;
        return;
    }
    refuse_string();
}

void text_string_bytes();

void append_string_byte(uint8_t b) {
    if (streamed.string_bytes++ < streamed_string_limit) append_streamed_byte(b);
}

// The byte after a closing quote: a doubled quote is one quote of the string.
void text_string_close() {
    const uint8_t b = current();
    if (b == streamed.quote) {
        append_string_byte(b);
        cl.command_state = text_string_bytes;
        return;
    }
    cl.command_state = text_after_string;
    text_after_string();
}

void text_string_bytes() {
    const uint8_t b = current();
    if (b == streamed.quote)
        cl.command_state = text_string_close;
    else
        append_string_byte(b);
}

void text_string_open() {
    const uint8_t b = current();
    if (is_white(b)) return;
    if (!is_quote(b)) return swallow_command();
    streamed.quote = b;
    cl.command_state = text_string_bytes;
}

} // namespace

// -- entry points
// -------------------------------------------------------------------------------------

void host_barcodes_startup() {
    barc = {};
    streamed = {};
    maxicode_commands_startup();
}

void act_barc() {
    if (cl.macro_definition) return pass_command();
    cl.pass_when_full = true;
    start_reader(read_integer, barc_number_end);
}

bool gathering_streamed_text() {
    return streamed.streaming;
}

void start_streamed_text() {
    take_command();
    streamed.text_start = streamed.length;
    streamed.string_bytes = 0;
    streamed.string_too_long = false;
    cl.command_state = text_string_open;
}

bool symbol_pending() {
    return streamed.streaming && streamed.complete;
}

void emit_pending_symbol() {
    if (!streamed.streaming || !streamed.complete) return;
    streamed.streaming = false;
    streamed.complete = false;
    print_matrix(streamed.options, {work_arena->streamed_data, streamed.length}, streamed.too_long);
}

void end_streamed_symbol() {
    if (streamed.streaming && streamed.complete) {
        write_introducer();
        emit_pending_symbol();
        write_text(exit_command);
    }
    streamed = {};
}

bool reading_counted_command_data() {
    const state_fn state = cl.command_state;
    return state == counted_data || reading_counted_xbar_data();
}

uint32_t command_request_bytes() {
    const state_fn state = cl.command_state;
    const bool barc_data = state == raw_data || state == after_raw_terminator ||
                           state == counted_data || state == quoted_bytes ||
                           state == quoted_close || state == after_matrix_string;
    return (barc_data ? barc.length : 0) + xbar_request_bytes() +
           (streamed.streaming ? streamed.length : 0);
}

void finish_command_at_job_end() {
    const state_fn state = cl.command_state;
    if (state == raw_data || state == after_raw_terminator) {
        if (state == raw_data)
            for (uint32_t i = 0; i < barc.terminator.index; ++i)
                append_barc_byte(barc.terminator.bytes[i]);
        print_barc_data();
    } else if (finish_xbar_at_job_end()) {
    } else if (state == quoted_bytes && barc.keep_prefix) {
        write_bytes(work_arena->held_text, barc.prefix_length);
        for (const uint8_t b : string_data()) {
            write_byte(b);
            if (b == barc.quote) write_byte(b);
        }
        cl.held_length = 0;
    } else if (state == quoted_close || state == after_matrix_string) {
        if (barc.keep_prefix)
            print_barc_data();
        else
            postal_string_end();
        cl.held_length = 0;
    } else if (state == text_string_open || state == text_string_bytes) {
        streamed.length = streamed.text_start;
    } else if (state == text_string_close || state == text_after_string || state == text_option ||
               state == text_option_end) {
        accept_string();
    }
}

} // namespace bcfilt
