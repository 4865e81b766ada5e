// Codabar with and without the modulo-16 check character.
#pragma once

#include <cstdint>

namespace bcfilt {

uint32_t encode_codabar();
uint32_t encode_codabar_check();

} // namespace bcfilt
