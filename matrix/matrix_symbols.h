// The two-dimensional types' encoders: the request's data and options
// through the matrix cores, printed by the module-matrix printer.
#pragma once

#include "request/error_codes.h"
#include "request/request.h"

namespace bcfilt {

error_code encode_data_matrix_symbol(const symbol_request& request, symbol_work& work);
error_code encode_qr_code_symbol(const symbol_request& request, symbol_work& work);
error_code encode_pdf417_symbol(const symbol_request& request, symbol_work& work);
error_code encode_maxicode_symbol(const symbol_request& request, symbol_work& work);

} // namespace bcfilt
