// From a request to its encoder: the parameters resolved, the data checked,
// the type's encoder called, its output kept only if it fits.
#include "symbols/dispatch.h"

#include "host/arena.h"
#include "host/hex_escape.h"
#include "host/output.h"
#include "host/pump.h"
#include "linear/host_barcode.h"
#include "symbols/messages.h"

#include <cstring>

namespace bcfilt {

namespace {

// GS1 data (the options 1 and 2): checked against the AI table, and for
// the bracketed text, that text made beside the data.
error_code check_gs1_request(const symbol_request& request, symbol_work& work) {
    const bool bracket_text = request.extensions.has(extension::gs1_text);
    if (!request.extensions.has(extension::gs1) && !bracket_text) return error_none;
    // The check reads the bytes the symbol will carry.
    if (request.row->dimension_class == two_dimensional && !work.escapes_decoded) {
        work.data = work.data.first(decode_hex_escapes(work.data));
        work.escapes_decoded = true;
    }
    const gs1_fault fault = check_gs1(work.data);
    if (!fault.ok()) {
        record_gs1_fault(fault);
        return error_gs1_data;
    }
    if (bracket_text) {
        const std::span<uint8_t> room =
            std::span(work_arena->symbol_data, symbol_data_size).subspan(work.data.size());
        const size_t length = write_gs1_bracket_text(work.data, room);
        if (length > room.size()) return error_data_too_long;
        work.text = {room.data(), static_cast<uint32_t>(length)};
    }
    return error_none;
}

// The work of a request with data: resolved, copied into the symbol data
// area, checked, encoded.
error_code encode(const symbol_request& request) {
    symbol_work work;
    if (request.from == front_end::host_command) {
        work.resolved = request.given_options;
        work.params = request.params;
    } else {
        const error_code error = resolve_parameters(request, work);
        // A font refuses its symbols before their data when its parameters
        // do not resolve; an escape request draws with what resolved.
        if (error != error_none && !request.from_escape()) return error;
    }
    // The encoder's working copy: it may rewrite and lengthen it.
    uint8_t* const area = work_arena->symbol_data;
    const size_t length = std::min<size_t>(request.data.size(), symbol_data_size);
    if (request.data.data() != area) std::memmove(area, request.data.data(), length);
    work.data = {area, length};
    // Hex escapes stand for any byte in every symbology's data. The
    // two-dimensional encoders decode their own data (a host-language
    // command's data too); an escape request has decoded its data already.
    if (request.row->dimension_class != two_dimensional && !request.from_escape())
        work.data = work.data.first(decode_hex_escapes(work.data));
    if (const error_code error = check_data(request, work)) return error;
    if (work.data.empty()) return error_none;
    work.text = {work.data.data(), static_cast<uint32_t>(work.data.size())};
    if (request.extensions.any())
        if (const error_code error = check_gs1_request(request, work)) return error;
    return request.row->encoder(request, work);
}

} // namespace

error_code print_symbol(const symbol_request& request) {
    const output_mark mark = begin_bounded_output(symbol_reserve());
    const error_code error = request.data.empty() ? error_none : encode(request);
    const bool fitted = end_bounded_output(mark);
    symbol_drawn();
    // While the input may wait, a symbol finds all the room a call can give
    // one: more is too long. Otherwise this call's output is full.
    const error_code answer = fitted          ? error
                              : pump.may_stop ? error_data_too_long
                                              : error_output_full;
    report_error(request, answer);
    return answer;
}

void refuse_symbol(const symbol_request& request, error_code error) {
    report_error(request, error);
}

error_code check_given_digit(const symbol_request& request) {
    return check_given_check_digit(request.row->host_type, request.data);
}

} // namespace bcfilt
