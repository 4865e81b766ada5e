#include "linear/codabar.h"

#include "linear/encoders.h"

namespace bcfilt {

uint32_t encode_codabar() { return encode_not_supported(); }
uint32_t encode_codabar_check() { return encode_not_supported(); }

} // namespace bcfilt
