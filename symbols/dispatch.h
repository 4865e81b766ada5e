// From a barcode request to an encoder: the font's parameters resolved into
// widths, heights and text options, the data checked by its character class,
// and the type's encoder called.
#pragma once

#include "request/error_codes.h"
#include "request/resolved.h"

#include <cstdint>

namespace bcfilt {

// Answers 0 or an error code; may write PCL for the compatibility fonts.
error_code resolve_parameters();
// The character-class check of the job's data; may shorten it.
error_code check_data();
// Checks the data and calls the type's encoder; 0 for empty data.
error_code encode_current();
// encode_current() with its output bounded: a symbol that does not fit in
// what this filter call's output can still take is not drawn, and the
// answer is "Data too long".
error_code encode_request();

} // namespace bcfilt
