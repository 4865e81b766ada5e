// Codabar with and without the modulo-16 check character.
#pragma once

#include "request/error_codes.h"

#include <cstdint>

namespace bcfilt {

error_code encode_codabar();
error_code encode_codabar_check();

} // namespace bcfilt
