#include "linear/host_barcode.h"

#include "linear/encoders.h"

namespace bcfilt {

uint32_t encode_host_barcode() { return encode_not_supported(); }
uint32_t encode_host_barcode_module_value() { return encode_not_supported(); }

} // namespace bcfilt
