// The encoders the type table dispatches to.
#pragma once

#include "request/error_codes.h"

#include <cstdint>

namespace bcfilt {

// For types whose encoder this build does not have.
uint32_t encode_not_supported();

} // namespace bcfilt
