// Code 93 and full-ASCII Code 93, with the check characters C and K.
#pragma once

#include <cstdint>

namespace bcfilt {

uint32_t encode_code93();
uint32_t encode_code93_full_ascii();

} // namespace bcfilt
