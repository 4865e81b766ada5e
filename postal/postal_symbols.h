// The postal types' encoders: the request's data through the postal cores,
// drawn as four-state bars.
#pragma once

#include "request/error_codes.h"
#include "request/request.h"

namespace bcfilt {

error_code encode_rm4scc(const symbol_request& request, symbol_work& work);
error_code encode_intelligent_mail(const symbol_request& request, symbol_work& work);
// The row's variant is the auspost_format (postal/auspost.h).
error_code encode_australia_post(const symbol_request& request, symbol_work& work);

} // namespace bcfilt
