// The postal types' encoders: the request's data through the postal cores,
// drawn as four-state bars.
#pragma once

#include "request/error_codes.h"

namespace bcfilt {

error_code encode_rm4scc();
error_code encode_intelligent_mail();
error_code encode_australia_post_standard();
error_code encode_australia_post_customer_2();
error_code encode_australia_post_customer_3();
error_code encode_australia_post_reply_paid();

} // namespace bcfilt
