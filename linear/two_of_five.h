// The 2 of 5 family. Interleaved 2 of 5 with its check schemes and postal text layouts, Industrial and Matrix 2 of 5, and ITF from byte pairs.
#pragma once

#include "request/error_codes.h"
#include "request/request.h"

#include <cstdint>

namespace bcfilt {

// The forms the type table's rows ask for (type_entry::variant).
namespace two_of_five_variant {
enum : uint8_t {
    itf_plain,
    itf_check,     // weights 3 and 1
    itf_13_digits, // postal layout, weights 4 and 9, a second text line
    itf_11_digits,
    industrial,
    industrial_check,
    matrix,
    matrix_check,
    itf_pairs, // one byte per digit pair
    itf_pairs_middle_text,
};
} // namespace two_of_five_variant

error_code encode_two_of_five(const symbol_request& request, symbol_work& work);

} // namespace bcfilt
