// Codabar with and without the modulo-16 check character.
#pragma once

#include "request/error_codes.h"
#include "request/request.h"

#include <cstdint>

namespace bcfilt {

// The forms the type table's rows ask for (type_entry::variant).
inline constexpr uint8_t codabar_plain = 0;
inline constexpr uint8_t codabar_with_check = 1; // modulo 16

error_code encode_codabar(const symbol_request& request, symbol_work& work);

} // namespace bcfilt
