#include "linear/code93.h"

#include "linear/encoders.h"

namespace bcfilt {

uint32_t encode_code93() { return encode_not_supported(); }
uint32_t encode_code93_full_ascii() { return encode_not_supported(); }

} // namespace bcfilt
