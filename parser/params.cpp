#include "parser/params.h"

#include "parser/decimal_digits.h"

#include "host/arena.h"
#include "host/number_format.h"
#include "host/wide_division.h"
#include "parser/keywords.h"
#include "parser/parser_bytes.h"

#include <algorithm>

namespace bcfilt {

parameter_reading param_read;

namespace {

void fresh(uint16_t status) {
    const state_fn continuation = param_read.continuation;
    const uint8_t terminator = param_read.terminator;
    param_read = {};
    param_read.status = status;
    param_read.continuation = continuation;
    param_read.terminator = terminator;
}

void finish() { param_read.continuation(); }

void fail_here() {
    param_read.status = status_invalid;
    param_read.value = 0;
    param_read.fraction_digits = 0;
    finish();
}

// Appends a decimal digit; a value beyond 32 bits stays at the largest one
// and takes no further digits.
bool append_digit(int32_t digit) {
    if (param_read.saturated) return false;
    auto value = static_cast<uint32_t>(param_read.value);
    const bool taken = append_decimal_digit(value, static_cast<uint32_t>(digit), 0x7FFFFFFF);
    param_read.value = static_cast<int32_t>(value);
    param_read.saturated = !taken;
    return taken;
}

// Sign and point bytes, shared by both number readers.
bool sign_or_point(uint8_t b) {
    if (b == '-' || b == '+') {
        if (param_read.digit_count > 0) param_read.status = status_invalid;
        if (b == '-') param_read.sign = -1;
    } else if (b == '.') {
        if (param_read.point_seen) param_read.status = status_invalid;
        param_read.point_seen = true;
    } else {
        return false;
    }
    ++param_read.digit_count;
    return true;
}

void string_bytes() {
    const uint8_t b = current();
    if (b == param_read.string_quote) {
        command_language.command_state = read_after_value;
        return;
    }
    if (param_read.string_length < max_string_length)
        work_arena->string_buffer[param_read.string_length++] = b;
}

void integer_bytes() {
    const uint8_t b = current();
    if (b >= '0' && b <= '9') {
        if (!param_read.point_seen) append_digit(b - '0');
        ++param_read.digit_count;
    } else if (is_white(b)) {
        // ignored, also between digits
    } else if (b == ',' || b == ';') {
        if (param_read.status != status_integer) param_read.value = 0;
        param_read.terminator = b;
        finish();
    } else if (sign_or_point(b)) {
        // recorded
    } else if (is_quote(b) && param_read.digit_count == 0) {
        read_string();
    } else {
        ++param_read.digit_count;
        fail_here();
    }
}

void decimal_bytes() {
    const uint8_t b = current();
    if (b >= '1' && b <= '9') {
        if (param_read.point_seen) {
            // At most nine fraction digits count; further ones are cut.
            if (param_read.saturated ||
                param_read.fraction_digits + param_read.pending_zeros + 1 > 9)
                return;
            for (; param_read.pending_zeros > 0; --param_read.pending_zeros) {
                if (!append_digit(0)) return;
                ++param_read.fraction_digits;
            }
            if (append_digit(b - '0')) ++param_read.fraction_digits;
        } else {
            append_digit(b - '0');
        }
        ++param_read.digit_count;
    } else if (b == '0') {
        if (param_read.point_seen)
            ++param_read.pending_zeros;
        else
            append_digit(0);
        ++param_read.digit_count;
    } else if (is_white(b)) {
        // ignored
    } else if (b == ',' || b == ';') {
        if (param_read.status == status_invalid) {
            param_read.value = 0;
            param_read.fraction_digits = 0;
        }
        param_read.terminator = b;
        finish();
    } else if (sign_or_point(b)) {
        // recorded
    } else if (is_quote(b) && param_read.digit_count == 0) {
        read_string();
    } else {
        fail_here();
    }
}

void letter_byte() {
    const uint8_t b = current();
    const uint8_t upper = command_language.upper_byte;
    param_read.letter = upper;
    if (upper >= 'A' && upper <= 'Z') {
        param_read.status = status_letter;
        command_language.command_state = read_after_value;
    } else if (b == ',' || b == ';') {
        param_read.status = status_empty;
        read_after_value();
    } else if (!is_white(b)) {
        param_read.status = status_invalid;
        finish();
    }
}

} // namespace

void start_reader(state_fn reader, state_fn continuation) {
    param_read.continuation = continuation;
    command_language.command_state = reader;
}

void read_integer() {
    fresh(status_integer);
    command_language.command_state = integer_bytes;
    integer_bytes();
}

void read_decimal() {
    fresh(status_decimal);
    command_language.command_state = decimal_bytes;
    decimal_bytes();
}

namespace {
// White space may stand before the opening quote.
void string_opening() {
    const uint8_t b = current();
    if (is_quote(b)) {
        param_read.string_quote = b;
        param_read.string_length = 0;
        command_language.command_state = string_bytes;
    } else if (!is_white(b)) {
        param_read.status = status_invalid;
        finish();
    }
}
} // namespace

void read_string() {
    fresh(status_string);
    command_language.command_state = string_opening;
    string_opening();
}

void read_letter() {
    fresh(status_invalid);
    command_language.command_state = letter_byte;
    letter_byte();
}

void read_after_value() {
    command_language.command_state = read_after_value;
    const uint8_t b = current();
    if (is_white(b)) return;
    if (b == ',' || b == ';') {
        param_read.terminator = b;
    } else {
        param_read.string_length = 0;
        param_read.value = 0;
        param_read.status = status_invalid;
    }
    finish();
}

void read_data_end() {
    command_language.command_state = read_data_end;
    const uint8_t b = current();
    if (is_white(b)) return;
    if (b == ';') {
        param_read.status = status_raw_semicolon;
    } else if (b == ',') {
        param_read.status = status_raw_comma;
    } else {
        param_read.status = status_invalid;
        param_read.string_length = 0;
        param_read.value = 0;
    }
    param_read.terminator = b;
    finish();
}

std::span<const uint8_t> string_parameter() {
    return {work_arena->string_buffer, param_read.string_length};
}

uint32_t length_to_dots(uint32_t value, uint32_t fraction_digits, uint32_t unit) {
    uint64_t v = value;
    uint64_t p = powers_of_ten[std::min<uint32_t>(fraction_digits, 9)];
    switch (unit) {
    case 0: v *= 600; break;
    case 1: v *= 23622; p *= 100; break;
    case 3: v *= 25; p *= 3; break;
    default: break; // dots: already 1/600 inch
    }
    const wide_quotient q = divide_wide(v, p);
    const uint64_t result = q.quotient + (q.remainder >= (p + 1) / 2 ? 1 : 0);
    return static_cast<uint32_t>(std::min<uint64_t>(result, 0xFFFFFFFFu));
}

} // namespace bcfilt
