// Code 39 (ISO/IEC 16388): plain, modulo 43, full ASCII, space-keeping and
// the older compatibility fonts.
#pragma once

#include "request/error_codes.h"
#include "request/request.h"

#include <cstdint>
#include <span>

namespace bcfilt {

// The symbol value of a data byte (0..43), or -1.
int32_t code39_value(uint8_t byte);
// The one or two characters standing for an ASCII byte in full ASCII.
std::span<const uint8_t> code39_full_ascii(uint8_t byte);

// The forms of Code 39 the type table's rows ask for (type_entry::variant).
enum code39_variant : uint8_t {
    code39_plain,
    code39_plain_check, // modulo 43
    code39_full_ascii_form,
    code39_full_ascii_check,
    code39_keep_spaces, // outer spaces kept outside the symbol
    code39_keep_spaces_check,
    code39_trimmed, // '@' and ',' as spaces, outer spaces as gaps
    code39_scaled,  // widths from the height
};

error_code encode_code39(const symbol_request& request, symbol_work& work);

} // namespace bcfilt
