#include "linear/two_of_five.h"

#include "linear/encoders.h"

namespace bcfilt {

uint32_t encode_itf_plain() { return encode_not_supported(); }
uint32_t encode_itf_check() { return encode_not_supported(); }
uint32_t encode_itf_13() { return encode_not_supported(); }
uint32_t encode_itf_11() { return encode_not_supported(); }
uint32_t encode_industrial() { return encode_not_supported(); }
uint32_t encode_industrial_check() { return encode_not_supported(); }
uint32_t encode_matrix() { return encode_not_supported(); }
uint32_t encode_matrix_check() { return encode_not_supported(); }
uint32_t encode_itf_pairs() { return encode_not_supported(); }

} // namespace bcfilt
