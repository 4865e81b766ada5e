// The 2 of 5 family. Interleaved 2 of 5 with its check schemes and postal text layouts, Industrial and Matrix 2 of 5, and ITF from byte pairs.
#pragma once

#include "request/error_codes.h"

#include <cstdint>

namespace bcfilt {

error_code encode_itf_plain();
error_code encode_itf_check();
error_code encode_itf_13();
error_code encode_itf_11();
error_code encode_two_of_five_industrial();
error_code encode_two_of_five_industrial_check();
error_code encode_two_of_five_matrix();
error_code encode_two_of_five_matrix_check();
error_code encode_itf_pairs();

} // namespace bcfilt
