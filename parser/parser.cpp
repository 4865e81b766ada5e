#include "parser/parser.h"

#include "host/module_state.h"
#include "host/pump.h"
#include "host/stream_matcher.h"
#include "parser/barcode_job.h"
#include "parser/host_barcodes.h"
#include "parser/keywords.h"
#include "parser/stream.h"

namespace bcfilt {

bool status_count_flag = false;
uint16_t unit_code = 0;
control_letter_fn run_control_letter = nullptr;
print_context printing;

void parser_startup(uint16_t host_unit, control_letter_fn control_letter) {
    unit_code = host_unit;
    run_control_letter = control_letter;
    status_count_flag = false;
    job = {};
    job_fonts = {};
    printing = {};
    stream_startup();
    keywords_startup();
    host_barcodes_startup();
    pump.parser_state = stream_watch;
}

const print_context& update_print_context() {
    printing.introducer = command_language.introducer;
    printing.pcl_unit = stream.pcl_unit;
    printing.text_method = stream.text_method;
    printing.text_method_number = stream.text_method_number;
    printing.symbol_set = stream.symbol_set;
    printing.symbol_set_length = stream.symbol_set_length;
    printing.active_slot = job_fonts.active_slot;
    printing.slot_font_now = job_fonts.font[job_fonts.active_slot];
    printing.slot_font_before = job_fonts.previous[job_fonts.active_slot];
    static_assert(sizeof(printing.primary_font) >= primary_font_restore_size);
    printing.primary_font_length = static_cast<uint32_t>(
        primary_font_restore(std::span(printing.primary_font).first<primary_font_restore_size>())
            .size());
    return printing;
}

uint32_t held_stream_bytes() {
    uint32_t held = waiting_input_length() + held_byte_count() +
                    static_cast<uint32_t>(data_stream_carry().size()) +
                    command_language.introducer_index + command_language.exit_matched +
                    command_language.held_length + command_request_bytes();
    if (pump.parser_state == stream_watch) held += stream_held_bytes();
    return held;
}

} // namespace bcfilt
