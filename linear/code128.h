// Code 128 and GS1-128 (ISO/IEC 15417), with automatic and preferred code sets, and the raw-value fonts.
#pragma once

#include <cstdint>

namespace bcfilt {

uint32_t encode_code128_auto();
uint32_t encode_code128_set_a();
uint32_t encode_code128_set_b();
uint32_t encode_code128_pairs();
uint32_t encode_gs1_128();
uint32_t encode_gs1_check();
uint32_t encode_code128_raw();

} // namespace bcfilt
