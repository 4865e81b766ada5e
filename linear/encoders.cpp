#include "linear/encoders.h"

namespace bcfilt {

uint32_t encode_not_supported() { return error_not_supported; }

} // namespace bcfilt
