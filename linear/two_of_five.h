// The 2 of 5 family. Interleaved 2 of 5 with its check schemes and postal text layouts, Industrial and Matrix 2 of 5, and ITF from byte pairs.
#pragma once

#include <cstdint>

namespace bcfilt {

uint32_t encode_itf_plain();
uint32_t encode_itf_check();
uint32_t encode_itf_13();
uint32_t encode_itf_11();
uint32_t encode_industrial();
uint32_t encode_industrial_check();
uint32_t encode_matrix();
uint32_t encode_matrix_check();
uint32_t encode_itf_pairs();

} // namespace bcfilt
