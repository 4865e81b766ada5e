// A barcode font's data: collected byte by byte or counted, ended by a
// terminator, an escape sequence or the job's end, and handed to the symbol
// layer as the font's request.
#include "parser/barcode_job.h"

#include "host/arena.h"
#include "host/output.h"
#include "parser/parser.h"
#include "parser/stream.h"
#include "symbols/dispatch.h"
#include "symbols/messages.h"
#include "symbols/type_table.h"

#include <algorithm>
#include <cstring>

namespace bcfilt {

namespace {

// How far the collection of the current symbol's data has come.
struct data_collection {
    error_code setup_error = error_none; // from resolving the font's parameters
    uint32_t remaining_capacity = 0;
    bool too_long = false;
    bool at_limit = false;
    uint32_t transparent_count = 0; // bytes of transparent data announced
    uint32_t transparent_seen = 0;
};

data_collection collection;

// The font whose data are collected, as its selection left it when the
// collection began: later selections (for the other slot, or one that never
// completes) read into `job` without changing it.
struct collected_font {
    const type_entry* row = &type_table[0];
    int32_t requested_typeface = 0;
    bool compat_mode = false;
    job_parameters params{};
    symbol_extensions extensions;
};
collected_font font;

const type_entry& font_type() {
    return *font.row;
}

// The font's request for its data (`context`: counted or as text).
symbol_request font_request(output_context context) {
    symbol_request request;
    request.row = font.row;
    request.requested_typeface = font.requested_typeface;
    request.context = context;
    request.compat_mode = font.compat_mode;
    request.params = font.params;
    request.extensions = font.extensions;
    request.data = {work_arena->job_data, job.job_length};
    request.printing = &update_print_context();
    return request;
}

void restore_pass_through() {
    stream.resume_state = stream.stream_state = method_pass_through();
}

void replay_slot(uint8_t slot) {
    uint8_t selection[max_stored_selection];
    const uint32_t length = job_fonts.stored_length[slot];
    std::memcpy(selection, work_arena->stored_selection[slot], length);
    for (uint32_t i = 0; i < length; ++i)
        feed_stream(selection[i]);
}

bool is_terminator(uint8_t byte) {
    // Every terminator is a control byte or the space: data bytes are above.
    if (byte > ' ') return false;
    const auto set = terminator_sets[font_type().terminators];
    return std::find(set.begin(), set.end(), byte) != set.end();
}

// Shorter data than the type's minimum is refused, unless the encoder
// checks the length itself.
bool too_short(uint32_t length) {
    const type_entry& type = font_type();
    return length < type.min_length && !type.has(type_flag::own_length_check);
}

void empty_collection() {
    job.job_length = 0;
    collection.remaining_capacity = font_type().max_length;
    collection.too_long = false;
    collection.at_limit = false;
}

// The data ends at `terminator`.
void end_of_data(uint8_t terminator) {
    const symbol_request request = font_request(context_text);
    error_code error = error_none;
    if (job.job_length > 0 && collection.setup_error != 0)
        error = collection.setup_error;
    else if (collection.too_long || collection.at_limit)
        error = error_data_too_long;
    else if (job.job_length > 0 && too_short(job.job_length))
        error = error_data_too_short;

    if (error != error_none) {
        refuse_symbol(request, error);
    } else if (font_type().terminators == ends_at_escape) {
        // Only CR and LF before a FF, or nothing at all: not a symbol.
        const auto data = request.data;
        const auto other = std::find_if(data.begin(), data.end(),
                                        [](uint8_t b) { return b != '\r' && b != '\n'; });
        if (other == data.end() || *other == '\f') {
            if (other != data.end()) stream.resume_state = method_pass_through();
            write_bytes(data);
        } else {
            print_symbol(request);
        }
    } else {
        if (terminator == '\f') restore_pass_through();
        print_symbol(request);
    }
    empty_collection();
}

void transparent_data() {
    const uint8_t b = pump.current_byte;
    if (collection.transparent_seen < max_symbol_data)
        work_arena->job_data[collection.transparent_seen] = b;
    if (++collection.transparent_seen < collection.transparent_count) return;

    stream.in_binary_transfer = false;
    stream.stream_state = stream.resume_state;
    const uint32_t count = collection.transparent_count;
    job.job_length = std::min(count, max_symbol_data);
    const symbol_request request = font_request(context_transparent);
    error_code error = collection.setup_error;
    if (error == 0 && (count > max_symbol_data || count > font_type().max_length))
        error = error_data_too_long;
    if (error == 0 && too_short(count)) error = error_data_too_short;
    if (error == 0)
        print_symbol(request);
    else
        refuse_symbol(request, error);
    empty_collection();
}

} // namespace

void start_collection() {
    font = {&type_table[static_cast<uint32_t>(job.type_index)], job.requested_typeface,
            job.compat_mode, job.params, job.extensions};
    job.job_length = 0;
    collection.too_long = false;
    collection.at_limit = false;
    stream.resume_state = stream.stream_state = collect_barcode_data;
    // The selection's own effect, and whether its parameters will do.
    const symbol_request request = font_request(context_text);
    write_font_pitch(request);
    symbol_work work;
    collection.setup_error = resolve_parameters(request, work);
    collection.remaining_capacity = font_type().max_length;
}

uint32_t take_transparent_data(std::span<const uint8_t> input) {
    if (stream.stream_state != transparent_data) return 0;
    // All but the announced last byte, which ends the data the byte-by-byte
    // way (and prints the symbol).
    const uint32_t left = collection.transparent_count - collection.transparent_seen;
    if (left <= 1) return 0; // (the state ends with the last byte; never fewer left)
    const auto count = static_cast<uint32_t>(std::min<size_t>(input.size(), left - 1));
    if (count == 0) return 0;
    const uint32_t seen = collection.transparent_seen;
    if (seen < max_symbol_data)
        std::memcpy(work_arena->job_data + seen, input.data(),
                    std::min(count, max_symbol_data - seen));
    collection.transparent_seen += count;
    return count;
}

bool collecting_barcode_data() {
    return stream.resume_state == collect_barcode_data;
}

void start_transparent_data(uint32_t count) {
    if (count > std::min<uint32_t>(font_type().max_length, max_symbol_data)) {
        // More than the symbol may hold: refused at once, and the bytes are
        // the host's transparent print data (the font stays selected).
        refuse_symbol(font_request(context_transparent), error_data_too_long);
        start_counted_transfer(count);
        return;
    }
    discard_escape();
    if (count == 0) return;
    collection.transparent_count = count;
    collection.transparent_seen = 0;
    stream.in_binary_transfer = true;
    stream.stream_state = transparent_data;
}

void shift_to_slot(uint8_t slot) {
    const uint8_t previous = job_fonts.active_slot;
    job_fonts.active_slot = slot;
    if (previous != slot && job_fonts.is_barcode[slot]) replay_slot(slot);
}

void finish_barcode_data() {
    end_of_data(0);
}

void collect_barcode_data() {
    const uint8_t b = pump.current_byte;
    const bool escape = b == 27 || b == stream.data_escape_char;
    if (!escape && !is_terminator(b)) {
        if (collection.remaining_capacity == 0) {
            collection.too_long = true;
        } else if (job.job_length == max_symbol_data) {
            collection.at_limit = true;
        } else {
            work_arena->job_data[job.job_length++] = b;
            --collection.remaining_capacity;
        }
        return;
    }
    end_of_data(b);
    if (escape) {
        begin_escape();
        return;
    }
    write_byte(b);
    // SO and SI end the data and then switch slots (unless they are data).
    const bool shift_out = b == 14 && job_fonts.active_slot == 0;
    const bool shift_in = b == 15 && job_fonts.active_slot == 1;
    if (!shift_out && !shift_in) return;
    const uint8_t slot = shift_out ? 1 : 0;
    job_fonts.active_slot = slot;
    if (job_fonts.is_barcode[slot])
        replay_slot(slot);
    else
        restore_pass_through();
}

} // namespace bcfilt
