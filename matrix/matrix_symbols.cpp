#include "matrix/matrix_symbols.h"

#include "host/hex_escape.h"
#include "host/module_state.h"
#include "matrix/data_matrix.h"
#include "matrix/matrix_workspace.h"
#include "matrix/module_printer.h"
#include "request/job.h"
#include "request/print_context.h"
#include "request/resolved.h"

namespace bcfilt {

namespace {

constexpr uint32_t largest_module = 1000; // dots at 600 dpi

module_print_context print_context_of_request() {
    return {job.output_context == context_command, printing.introducer,
            static_cast<uint32_t>(job.type_identifier)};
}

// The data with its hex escapes decoded (in place: the data only shrinks).
std::span<const uint8_t> decoded_data() {
    const std::span<uint8_t> data = job_data_bytes();
    job.job_length = decode_hex_escapes(data);
    return job_data_bytes();
}

} // namespace

error_code encode_data_matrix_symbol() {
    const uint32_t module = resolved.matrix_module_size;
    if (module > largest_module) return error_module_too_big;
    if (module == 0) return error_none;

    data_matrix_options options;
    options.auto_size_override = life.auto_size_override != 0;
    if (job.output_context == context_command) {
        // A host-language command has checked its range already.
        options.size_min = resolved.matrix_size_min;
        options.size_max = resolved.matrix_size_max;
    } else {
        const data_matrix_range range = data_matrix_size_range(
            static_cast<int32_t>(resolved.matrix_size_min),
            static_cast<int32_t>(resolved.matrix_size_max), options.auto_size_override);
        if (range.error != error_none) return range.error;
        options.size_min = range.size_min;
        options.size_max = range.size_max;
        // Structured Append: symbol position, count and file identification.
        const auto& append = job.params[param_s].values;
        options.structured_append = true;
        options.position = append[0];
        options.count = append[1];
        options.file_id_1 = append[2];
        options.file_id_2 = append[3];
    }
    const data_matrix_result result = encode_data_matrix(
        decoded_data(), options, matrix_workspace<data_matrix_workspace>(), matrix_field());
    if (result.error != error_none) return result.error;
    // The printer may invert the modules in place: they are the workspace's.
    auto& workspace = matrix_workspace<data_matrix_workspace>();
    return print_module_matrix(
        std::span<uint8_t>(workspace.symbol).first(result.width * result.height), result.width,
        result.height, module, module, resolved.matrix_module_option, print_context_of_request());
}

} // namespace bcfilt
