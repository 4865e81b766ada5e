// Bar states as letters, the form the standards print them in: F full,
// A ascender, D descender, T tracker.
#pragma once

#include "postal/bar_state.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace postal_test {

inline std::string letters(std::span<const bcfilt::bar_state> bars) {
    std::string out;
    for (const bcfilt::bar_state s : bars)
        out += "FADT"[static_cast<uint8_t>(s) & 3];
    return out;
}

// Australia Post's and RM4SCC's state digits "0".."3".
inline std::string digits(std::span<const bcfilt::bar_state> bars) {
    std::string out;
    for (const bcfilt::bar_state s : bars)
        out += static_cast<char>('0' + static_cast<uint8_t>(s));
    return out;
}

inline std::span<const uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

} // namespace postal_test
