#include "matrix/matrix_symbols.h"

#include "host/hex_escape.h"
#include "host/module_state.h"
#include "matrix/data_matrix.h"
#include "matrix/matrix_workspace.h"
#include "matrix/maxicode.h"
#include "matrix/module_printer.h"
#include "matrix/pdf417.h"
#include "matrix/qr_code.h"
#include "request/request.h"

namespace bcfilt {

namespace {

constexpr uint32_t largest_module = 1000; // dots at 600 dpi
// PDF417 has no inverse form: it never needs a surround.
constexpr uint32_t no_surround = 0;

module_print_context print_context_of(const symbol_request& request) {
    return {request.in_command(), request.printing->introducer,
            static_cast<uint32_t>(request.identifier())};
}

// The data with its hex escapes decoded (in place: the data only shrinks).
std::span<const uint8_t> decoded_data(symbol_work& work) {
    if (!work.escapes_decoded) work.data = work.data.first(decode_hex_escapes(work.data));
    work.escapes_decoded = true;
    return work.data;
}

// The printer inverts in place: the encoder's modules, as the workspace's own
// bytes.
template <typename Workspace>
std::span<uint8_t> writable(std::span<const uint8_t> modules, Workspace& workspace) {
    const auto* base = reinterpret_cast<const uint8_t*>(&workspace);
    const auto offset = static_cast<size_t>(modules.data() - base);
    return {reinterpret_cast<uint8_t*>(&workspace) + offset, modules.size()};
}

} // namespace

error_code encode_data_matrix_symbol(const symbol_request& request, symbol_work& work) {
    const resolved_parameters& resolved = work.resolved;
    const uint32_t module = resolved.matrix_module_size;
    if (module > largest_module) return error_module_too_big;
    if (module == 0) return error_none;

    data_matrix_options options;
    options.auto_size_override = life.auto_size_override != 0;
    if (request.in_command()) {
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
        const auto& append = work.params[param_s].values;
        options.structured_append = true;
        options.position = append[0];
        options.count = append[1];
        options.file_id_1 = append[2];
        options.file_id_2 = append[3];
    }
    const symbol_extensions& extensions = request.extensions;
    options.all_encodations = extensions.has(extension::dense);
    options.gs1 = extensions.has(extension::gs1);
    options.eci_given = extensions.eci_given;
    options.eci = extensions.eci;
    const data_matrix_result result = encode_data_matrix(
        decoded_data(work), options, matrix_workspace<data_matrix_workspace>(), matrix_field());
    if (result.error != error_none) return result.error;
    // The printer may invert the modules in place: they are the workspace's.
    auto& workspace = matrix_workspace<data_matrix_workspace>();
    print_module_matrix(std::span<uint8_t>(workspace.symbol).first(result.width * result.height),
                        result.width, result.height, module, module, resolved.matrix_module_option,
                        data_matrix_quiet_zone, print_context_of(request));
    return error_none;
}

error_code encode_qr_code_symbol(const symbol_request& request, symbol_work& work) {
    const resolved_parameters& resolved = work.resolved;
    const uint32_t module = resolved.matrix_module_size;
    if (module > largest_module) return error_module_too_big;
    if (module == 0) return error_none;

    qr_given_options given;
    given.ec_level = static_cast<int32_t>(resolved.qr_level);
    given.mode = static_cast<int32_t>(resolved.qr_mode);
    given.mask = resolved.qr_mask;
    given.size_min = static_cast<int32_t>(resolved.matrix_size_min);
    given.size_max = static_cast<int32_t>(resolved.matrix_size_max);
    // The size override is the barcode fonts'; a command's range stands.
    given.whole_range = !request.in_command() && life.auto_size_override != 0;
    const symbol_extensions& extensions = request.extensions;
    given.dense = extensions.has(extension::dense);
    given.gs1 = extensions.has(extension::gs1);
    given.eci = extensions.eci_given ? extensions.eci : 0;
    // The denser split is the automatic mode's: a mode given excludes it.
    if (given.dense && given.mode != 0) return error_invalid_x;
    qr_options options;
    if (const error_code error = resolve_qr_options(given, options)) return error;

    auto& workspace = matrix_workspace<qr_workspace>();
    qr_symbol symbol;
    const error_code error =
        encode_qr_symbol(decoded_data(work), options, workspace, matrix_field(), symbol);
    if (error == error_wrong_char) record_wrong_char(symbol.wrong_char);
    if (error != error_none) return error;
    print_module_matrix(writable(symbol.modules, workspace), symbol.side, symbol.side, module,
                        module, resolved.matrix_module_option, qr_quiet_zone,
                        print_context_of(request));
    return error_none;
}

error_code encode_pdf417_symbol(const symbol_request& request, symbol_work& work) {
    pdf417_parameters given;
    const job_parameter& p = work.params[param_p];
    const job_parameter& s = work.params[param_s];
    const job_parameter& b = work.params[param_b];
    given.p_given = p.count != 0;
    given.p = p.values[0];
    given.s = s.values;
    given.b = b.values;
    given.s_order = s.count != 0 ? s.order : 0;
    given.b_order = b.count != 0 ? b.order : 0;
    pdf417_options options;
    if (const error_code error = pdf417_resolve_parameters(given, options)) return error;
    options.eci_given = request.extensions.eci_given;
    options.eci = request.extensions.eci;

    auto& workspace = matrix_workspace<pdf417_workspace>();
    pdf417_symbol symbol;
    if (const error_code error = pdf417_encode(decoded_data(work), options, workspace, symbol))
        return error;
    print_module_matrix(writable(symbol.modules, workspace), symbol.width, symbol.height,
                        symbol.module_width, symbol.row_height, work.resolved.matrix_module_option,
                        no_surround, print_context_of(request));
    return error_none;
}

error_code encode_maxicode_symbol(const symbol_request& request, symbol_work& work) {
    const bool in_command = request.in_command();
    auto& workspace = matrix_workspace<maxicode_workspace>();
    if (const error_code error =
            encode_maxicode(decoded_data(work), {in_command}, workspace, matrix_field()))
        return error;
    draw_maxicode(std::span<const uint8_t, maxicode_module_count>(workspace.modules),
                  {in_command, request.printing->introducer});
    return error_none;
}

} // namespace bcfilt
