// Symbols the host draws with its own barcode command (EAN/UPC with add-ons, POSTNET and the digit-only host types).
#pragma once

#include <cstdint>

namespace bcfilt {

uint32_t encode_host_barcode();
uint32_t encode_host_barcode_module_value();

} // namespace bcfilt
