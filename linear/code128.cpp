#include "linear/code128.h"

#include "linear/encoders.h"

namespace bcfilt {

uint32_t encode_code128_auto() { return encode_not_supported(); }
uint32_t encode_code128_set_a() { return encode_not_supported(); }
uint32_t encode_code128_set_b() { return encode_not_supported(); }
uint32_t encode_code128_pairs() { return encode_not_supported(); }
uint32_t encode_gs1_128() { return encode_not_supported(); }
uint32_t encode_gs1_check() { return encode_not_supported(); }
uint32_t encode_code128_raw() { return encode_not_supported(); }

} // namespace bcfilt
