// Requests built by hand, in the fields a front end fills, and the symbol
// layer's steps run on them one at a time: resolution, the data check, the
// encoder.
#pragma once

#include "host/arena.h"
#include "host/hex_escape.h"
#include "linear/drawing.h"
#include "parser_fixture.h"
#include "symbols/dispatch.h"
#include "symbols/type_table.h"

#include <cstring>
#include <span>

// A request's fields as a test sets them; the data are in the arena's
// job_data, as a barcode font collects them.
struct hand_request {
    int32_t type_identifier = 0;
    int32_t requested_typeface = 0;
    int32_t type_index = 0;
    uint32_t job_length = 0;
    bcfilt::job_parameters params{};
    bool compat_mode = false;
    bcfilt::output_context output_context = bcfilt::context_text;
    bool escape_barcode_mode = false;
    bool escape_text_flag = false;
    uint32_t escape_code = 0;
    uint32_t escape_offset_x = 0;
    uint32_t escape_offset_y = 0;
    // The type's limits, as resolve_parameters() read them.
    uint32_t max_length = 0;
    uint32_t min_length = 0;
};

class request_fixture : public parser_fixture {
  protected:
    hand_request job;
    bcfilt::symbol_work work;
    bcfilt::resolved_parameters& resolved = work.resolved;
    bcfilt::symbol_text& human_text = work.text;
    bcfilt::symbol_request current; // the request the last step was given

    // A request of type `identifier` as a font would give it.
    void request_type(int32_t identifier, int32_t requested = 0) {
        job = {};
        job.type_identifier = identifier;
        job.requested_typeface = requested != 0 ? requested : identifier;
        job.type_index = bcfilt::lookup_type(identifier);
        ASSERT_GE(job.type_index, 0) << identifier;
    }

    bcfilt::symbol_request request() const {
        bcfilt::symbol_request r;
        r.row = &bcfilt::type_table[static_cast<uint32_t>(job.type_index)];
        r.requested_typeface = job.requested_typeface;
        r.from = job.escape_barcode_mode ? bcfilt::front_end::escape_sequence
                 : job.output_context == bcfilt::context_command ? bcfilt::front_end::host_command
                                                                 : bcfilt::front_end::barcode_font;
        r.context = job.output_context;
        r.compat_mode = job.compat_mode;
        r.params = job.params;
        r.data = {bcfilt::work_arena->job_data, job.job_length};
        r.printing = &bcfilt::printing;
        r.escape = {job.escape_offset_x, job.escape_offset_y, job.escape_text_flag,
                    job.escape_code};
        return r;
    }

    bcfilt::error_code resolve_parameters() {
        current = request();
        job.max_length = current.row->max_length;
        job.min_length = current.row->min_length;
        return bcfilt::resolve_parameters(current, work);
    }

    // The data as the encoder's working copy, and back (a step may change
    // them in place, shorten or lengthen them).
    void take_data() {
        std::memmove(bcfilt::work_arena->symbol_data, bcfilt::work_arena->job_data, job.job_length);
        work.data = {bcfilt::work_arena->symbol_data, job.job_length};
    }
    void give_back_data() {
        std::memmove(bcfilt::work_arena->job_data, work.data.data(), work.data.size());
        job.job_length = static_cast<uint32_t>(work.data.size());
        if (human_text.data >= bcfilt::work_arena->symbol_data &&
            human_text.data < bcfilt::work_arena->symbol_data + bcfilt::job_data_size)
            human_text.data =
                bcfilt::work_arena->job_data + (human_text.data - bcfilt::work_arena->symbol_data);
    }

    bcfilt::error_code check_data() {
        current = request();
        take_data();
        const bcfilt::error_code error = bcfilt::check_data(current, work);
        give_back_data();
        return error;
    }

    // The rest of the symbol layer's way after resolution: hex escapes, the
    // data check, the type's encoder.
    bcfilt::error_code encode_current() {
        current = request();
        if (job.job_length == 0) return bcfilt::error_none;
        take_data();
        if (current.row->dimension_class != bcfilt::two_dimensional && !job.escape_barcode_mode)
            work.data = work.data.first(bcfilt::decode_hex_escapes(work.data));
        bcfilt::error_code error = bcfilt::check_data(current, work);
        if (error == bcfilt::error_none && !work.data.empty()) {
            work.text = {work.data.data(), static_cast<uint32_t>(work.data.size())};
            error = current.row->encoder(current, work);
        }
        give_back_data();
        return error;
    }

    // The type's encoder alone, on the data as they stand and the text as set.
    bcfilt::error_code encode_only() {
        current = request();
        const uint32_t text_offset =
            human_text.data == nullptr
                ? 0
                : static_cast<uint32_t>(human_text.data - bcfilt::work_arena->job_data);
        take_data();
        human_text.data = bcfilt::work_arena->symbol_data + text_offset;
        const bcfilt::error_code error = current.row->encoder(current, work);
        give_back_data();
        return error;
    }

    std::span<uint8_t> job_data_bytes() { return {bcfilt::work_arena->job_data, job.job_length}; }

    // The linear drawing takes its widths from this fixture's work.
    void pen() {
        current = request();
        bcfilt::drawing.request = &current;
        bcfilt::drawing.work = &work;
    }

    // The options a font of `identifier` with text option `p` resolves to.
    const bcfilt::resolved_parameters& options_of(int32_t identifier, int32_t p) {
        request_type(identifier);
        job.params[bcfilt::param_p] = {{p}, {}, 1, 1};
        resolve_parameters();
        return resolved;
    }
};
