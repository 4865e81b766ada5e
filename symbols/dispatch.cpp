// From a resolved request to its encoder: the data checked, the type's
// encoder called, its output kept only if it fits.
#include "symbols/dispatch.h"

#include "host/arena.h"
#include "host/hex_escape.h"
#include "host/output.h"
#include "host/pump.h"
#include "linear/drawing.h"
#include "request/job.h"
#include "symbols/messages.h"
#include "symbols/type_table.h"

namespace bcfilt {

error_code encode_current() {
    if (job.job_length == 0) return error_none;
    // Hex escapes stand for any byte in every symbology's data. The
    // two-dimensional encoders decode their own data (a host-language
    // command's data too); an escape request has decoded its data already.
    if (type_table[static_cast<uint32_t>(job.type_index)].dimension_class != two_dimensional &&
        !job.escape_barcode_mode)
        job.job_length = decode_hex_escapes(job_data_bytes());
    if (const error_code error = check_data()) return error;
    if (job.job_length == 0) return error_none;
    drawing.leading_gap_count = 0;
    human_text = {work_arena->job_data, job.job_length};
    return type_table[static_cast<uint32_t>(job.type_index)].encoder();
}

error_code encode_request() {
    const output_mark mark = begin_bounded_output(symbol_reserve());
    const error_code error = encode_current();
    const bool fitted = end_bounded_output(mark);
    symbol_drawn();
    if (fitted) return error;
    // While the input may wait, a symbol finds all the room a call can give
    // one: more is too long. Otherwise this call's output is full.
    return pump.may_stop ? error_data_too_long : error_output_full;
}

} // namespace bcfilt
