// The encoders the type table dispatches to.
#pragma once

#include <cstdint>

namespace bcfilt {

inline constexpr uint32_t error_not_supported = 40;

// For types whose encoder this build does not have.
uint32_t encode_not_supported();

} // namespace bcfilt
