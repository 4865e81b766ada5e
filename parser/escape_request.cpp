#include "parser/escape_request.h"

#include "host/arena.h"
#include "host/hex_escape.h"
#include "parser/barcode_job.h"
#include "parser/decimal_digits.h"
#include "parser/parser.h"
#include "parser/parser_bytes.h"
#include "parser/parser_texts.h"
#include "parser/stream.h"
#include "request/identifiers.h"
#include "symbols/dispatch.h"
#include "symbols/messages.h"
#include "symbols/type_table.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace bcfilt {
namespace {

enum request_field : uint32_t { f_t, f_s, f_m, f_u, f_x, f_y, f_o, f_d, f_r, field_count, f_none = field_count };

constexpr uint32_t max_request_data = escape_request_data_size;
constexpr uint32_t number_limit = 107374183;
constexpr std::array<uint32_t, 8> units_per_ten_inches = {254, 100, 1000, 120, 1200, 2540, 3000, 7200};

struct escape_request {
    std::array<uint32_t, field_count> value{};
    std::array<bool, field_count> given{};
    uint32_t pending = f_none; // the field the number being read belongs to
    uint32_t number = 0;
    error_code error = error_none;
    uint32_t length = 0; // data bytes, kept apart from the escape collection
    bool skip_flag = false;
};

escape_request request;

// The data while the request is read: the escape collection occupies the
// start of job_data, so the data waits in an area of its own.
uint8_t* request_data() {
    return work_arena->escape_request_data;
}

// The bytes after 'L', up to a backslash followed by another byte, print
// nothing and leave the stream; the sequence is kept meanwhile, so that one
// whose backslash does not come within the data limit goes to the host as
// it came, and the stream is read again from there.
// A universal exit in the data: the job ends there, the sequence goes to
// the host as it came.
bool ends_job(uint8_t b) {
    if (b != 'X' || universal_exit_tail(escape_collection()) != universal_exit.size()) return false;
    end_job_at_universal_exit(false);
    return true;
}

void escape_skip() {
    const uint8_t b = current();
    if (ends_job(b)) return;
    if (b == '\\') {
        request.skip_flag = !request.skip_flag;
    } else if (request.skip_flag) {
        stream.escape_length = 0;
        stream.resume_state = stream.stream_state = method_pass_through();
        stream.stream_state();
        return;
    }
    if (++request.length > max_request_data) abort_escape();
}

void start_skip() {
    request.skip_flag = false;
    request.length = 0;
    stream.escape_state = escape_skip;
}

struct translation {
    int32_t identifier = 0;
    error_code error = error_none;
};

// Code 14 and 134: every byte is a number 0..99 written as two digits.
error_code expand_number_bytes(uint8_t* data, uint32_t& length) {
    for (uint32_t i = 0; i < length; ++i) {
        if (data[i] > 99) {
            record_wrong_char(data[i]);
            return error_wrong_char;
        }
    }
    for (uint32_t i = length; i-- > 0;) {
        const uint8_t v = data[i];
        data[2 * i] = static_cast<uint8_t>('0' + v / 10);
        data[2 * i + 1] = static_cast<uint8_t>('0' + v % 10);
    }
    length *= 2;
    return error_none;
}

// GS1: "%1".."%4" are the function characters, "%A" "%B" "%C" "%S" vanish,
// "%%" is a percent sign.
void translate_percent(uint8_t* data, uint32_t& length) {
    uint32_t out = 0;
    for (uint32_t i = 0; i < length; ++i) {
        const uint8_t b = data[i];
        if (b != '%' || i + 1 == length) {
            data[out++] = b;
            continue;
        }
        const uint8_t next = data[i + 1];
        if (next >= '1' && next <= '4') {
            data[out++] = static_cast<uint8_t>(0x81 + (next - '1'));
            ++i;
        } else if (next == 'A' || next == 'B' || next == 'C' || next == 'S') {
            ++i;
        } else if (next == '%') {
            data[out++] = '%';
            ++i;
        } else {
            data[out++] = b;
        }
    }
    length = out;
}

translation translate(uint32_t code, bool check, uint8_t* data, uint32_t& length, uint32_t counted) {
    switch (code) {
    case 0:
        if (length > 0 && data[length - 1] == '*') --length;
        if (length > 0 && data[0] == '*') {
            std::memmove(data, data + 1, --length);
        }
        return {check ? type_id::code39_keep_spaces_check : type_id::code39_keep_spaces};
    case 1: {
        if ((length + (check ? 1 : 0)) % 2 != 0) {
            std::memmove(data + 1, data, length++);
            data[0] = '0';
        }
        return {check ? type_id::itf_check : type_id::itf};
    }
    case 5: {
        if (counted > 13) return {0, error_data_too_long};
        if (counted < 8) return {0, error_data_too_short};
        if (counted > 8 && counted < 12) return {0, error_wrong_size};
        if (!check) --length; // the given check digit: checked, then the host computes it
        return {counted == 13 ? type_id::ean_13 : counted == 12 ? type_id::upc_a : type_id::ean_8};
    }
    case 6: return {type_id::upc_e};
    case 9: return {check ? type_id::codabar_check : type_id::codabar};
    case 12: return {type_id::code128_set_a};
    case 13: return {type_id::code128_set_b};
    case 14: return {type_id::code128_set_c_too, expand_number_bytes(data, length)};
    case 132:
    case 133: translate_percent(data, length); return {type_id::gs1_128};
    case 134: return {type_id::gs1_128, expand_number_bytes(data, length)};
    default: return {0, error_not_supported};
    }
}

bool is_accepted_code(uint32_t code) {
    constexpr uint32_t codes[] = {0, 1, 3, 4, 5, 6, 9, 12, 13, 14, 130, 131, 132, 133, 134};
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

bool is_printable_code(uint32_t code) {
    constexpr uint32_t codes[] = {0, 1, 5, 6, 9, 12, 13, 14, 132, 133, 134};
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

uint32_t rounded_percent(uint32_t percent, uint32_t width) {
    const uint32_t product = percent * width;
    return product / 100 + (product % 100 > 49 ? 1 : 0);
}

void set_widths(job_parameter& target, uint32_t narrow, uint32_t wide) {
    target.values = {static_cast<int32_t>(narrow), static_cast<int32_t>(wide),
                     static_cast<int32_t>(narrow + wide), static_cast<int32_t>(2 * wide)};
    target.places = {};
    target.count = 4;
}

// Validates, translates and prints; answers an error that sends the
// sequence to the host instead (0 when it was taken).
error_code end_of_request() {
    const auto& v = request.value;
    const auto& given = request.given;
    const uint32_t code = given[f_t] ? v[f_t] : 0;
    if (!is_accepted_code(code)) return error_number_not_existent;
    if (!is_printable_code(code)) return error_not_supported;
    const uint32_t unit = units_per_ten_inches[v[f_u] > 7 ? 0 : v[f_u]];
    const uint32_t style = given[f_s] && (v[f_s] == 1 || v[f_s] == 3) ? v[f_s] : 0;
    if (given[f_m] && v[f_m] > 32676) return error_number_range;
    bool text = code == 5 || code == 6 || code == 130 || code == 131;
    if (given[f_r]) text = v[f_r] == 1;
    uint32_t height = code == 5 || code == 130 || code == 131 ? 22 : code == 6 ? 18 : 12;
    uint32_t height_unit = 254;
    if (given[f_d]) {
        if (v[f_d] > 1000) return error_number_range;
        height = v[f_d];
        height_unit = unit;
    }
    uint32_t extra = 1;
    uint32_t extra_unit = 10;
    if (given[f_o]) {
        if (v[f_o] > 32767) return error_number_range;
        extra = v[f_o];
        extra_unit = unit;
    }
    if (v[f_x] > 5000 || v[f_y] > 5000) return error_number_range;

    uint8_t* data = request_data();
    // Hex escapes first: an escaped byte is data like any other.
    uint32_t length = decode_hex_escapes({data, request.length});
    const uint32_t counted = length;
    const bool check = length > 0 && data[length - 1] == '?';
    if (check) --length;
    if (length == 0) return error_none;
    const translation result = translate(code, check, data, length, counted);
    if (result.error != error_none) return result.error;
    if (length == 0) return error_none;
    // EAN/UPC data with its own check digit (no '?'): the digit, left after
    // the data, must be the right one, or the symbol would carry another
    // number than the job's.
    symbol_request escape;
    escape.row = find_type(result.identifier);
    escape.requested_typeface = result.identifier;
    escape.from = front_end::escape_sequence;
    escape.context = context_text;
    escape.printing = &update_print_context();
    if (code == 5 && !check) {
        // The given check digit, left after the data, must be the right one.
        escape.data = {data, length + 1};
        if (const error_code error = check_given_digit(escape)) {
            discard_escape();
            refuse_symbol(escape, error);
            return error_none;
        }
    }

    job_parameters& params = escape.params;
    params[param_t] = {{result.identifier}, {}, 1, 0};
    params[param_p] = {{101}, {}, 1, 0};
    escape.escape.offset_x = 7200 * v[f_x] / unit + 7200 * extra / extra_unit;
    escape.escape.offset_y = 7200 * v[f_y] / unit;
    params[param_v] = {{static_cast<int32_t>(720 * height / height_unit)}, {}, 1, 0};
    // EAN/UPC keep their types' module widths: the host draws them in
    // modules, and the request's narrow/wide pair would not scan (UPC-E too).
    if (code != 5 && code != 6) {
        const bool short_wide = code >= 12;
        uint32_t wide = short_wide ? 16 : style == 1 ? 16 : style == 3 ? 20 : 24;
        uint32_t narrow = 8;
        const uint32_t magnification = given[f_m] ? v[f_m] : 100;
        if (given[f_m]) {
            wide = rounded_percent(magnification, wide);
            narrow = rounded_percent(magnification, narrow);
        }
        if (magnification > 99) {
            ++wide;
            ++narrow;
        }
        set_widths(params[param_b], narrow, wide);
        set_widths(params[param_s], narrow, wide);
    }
    escape.escape.text = text;
    escape.escape.code = code;

    // The escape collection is done with.
    discard_escape();
    escape.data = {data, length};
    print_symbol(escape);
    return error_none;
}

void escape_data() {
    const uint8_t b = current();
    if (ends_job(b)) return;
    if (b != '\\') {
        if (request.length == max_request_data) {
            // No backslash within the data limit: the sequence goes to the
            // host as it came, and the stream is read again from this byte
            // (a job boundary in it is seen).
            abort_escape();
            return;
        }
        request_data()[request.length++] = b;
        return;
    }
    request.error = end_of_request();
    if (request.error != 0) {
        flush_escape();
        return;
    }
    stream.escape_length = 0;
    stream.resume_state = stream.stream_state = method_pass_through();
}

int field_of(uint8_t letter) {
    switch (letter) {
    case 'T': return f_t;
    case 'S': return f_s;
    case 'M': return f_m;
    case 'U': return f_u;
    case 'X': return f_x;
    case 'Y': return f_y;
    case 'O': return f_o;
    case 'R': return f_r;
    case 'D': case 'H': return f_d;
    default: return -1;
    }
}

void escape_parameters() {
    const uint8_t b = current();
    if (b >= '0' && b <= '9') {
        if (!append_decimal_digit(request.number, static_cast<uint32_t>(b - '0'), number_limit - 1)) {
            request.error = error_number_range;
            flush_escape();
        }
        return;
    }
    const bool letter = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    if (!letter) {
        request.error = error_number_range;
        abort_escape();
        return;
    }
    if (request.pending != f_none) request.value[request.pending] = request.number;
    request.number = 0;
    const uint8_t upper = static_cast<uint8_t>(b & ~0x20);
    const int field = field_of(upper);
    if (field >= 0) {
        request.pending = static_cast<uint32_t>(field);
        request.given[static_cast<uint32_t>(field)] = true;
    } else if (upper == 'B') {
        stream.escape_state = escape_data;
    } else if (upper == 'L') {
        start_skip();
    } else {
        flush_escape();
    }
}

} // namespace

void begin_escape_request() {
    request = {};
    request.value[f_m] = 100;
    request.value[f_o] = 1;
    clear_job_parameters();
    stream.escape_state = escape_parameters;
}

} // namespace bcfilt
