#include "symbols/command_symbols.h"

#include "request/job.h"
#include "request/resolved.h"
#include "symbols/dispatch.h"
#include "symbols/messages.h"
#include "symbols/type_table.h"

namespace bcfilt {

namespace {
// The message context of a host-language request (counted or terminated
// data alike: the context does not change the message).
constexpr uint32_t command_request_context = 4;
} // namespace

command_symbol_printer command_symbol_override = nullptr;

void reset_matrix_options() {
    resolved.matrix_option = 1; // error-correction level M
    resolved.matrix_size_min = 0;
    resolved.matrix_size_max = 0;
    resolved.matrix_mask = -1;         // automatic
    resolved.matrix_module_option = 1; // not inverted
    resolved.matrix_module_size = 10;
    resolved.matrix_s_option = 3; // QR Code: bytes
}

error_code print_command_symbol(int32_t identifier) {
    const int32_t index = lookup_type(identifier);
    if (index < 0) return error_not_supported;
    const type_entry& type = type_table[static_cast<uint32_t>(index)];
    job.type_identifier = job.requested_typeface = identifier;
    job.type_index = index;
    job.output_context = context_command;
    job.escape_barcode_mode = false;
    job.compat_mode = false;
    resolved.host_type = type.host_type;
    if (command_symbol_override != nullptr) return command_symbol_override(identifier);
    const error_code error = encode_request();
    report_error(error, command_request_context);
    return error;
}

void refuse_command_symbol(int32_t identifier, error_code error) {
    job.type_identifier = job.requested_typeface = identifier;
    job.output_context = context_command;
    job.escape_barcode_mode = false;
    report_error(error, command_request_context);
}

} // namespace bcfilt
