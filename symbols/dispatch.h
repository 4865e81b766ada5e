// From a barcode request to its encoder: the one way every front end (the
// barcode fonts, the barcode escape sequence, the host language) takes.
#pragma once

#include "request/error_codes.h"
#include "request/request.h"

#include <cstdint>

namespace bcfilt {

// Draws the request's symbol: its parameters resolved (a host-language
// request's options are used as given), its data checked in the symbol data
// area, the type's encoder called within what this filter call's output can
// still take. A refused symbol's note is printed in its place. Answers the
// encoder's code (error_none for empty data too).
error_code print_symbol(const symbol_request& request);

// Prints the note of a request its front end refused (its data did not fit,
// a parameter was wrong) in the symbol's place.
void refuse_symbol(const symbol_request& request, error_code error);

// What a barcode font's selection does before any data: the older fonts
// select a pitch of their own (PCL, written at once).
void write_font_pitch(const symbol_request& request);

// EAN/UPC data that carry their own check digit after the digits:
// error_wrong_check_digit when it is not the right one (the symbol would
// carry another number than the job's).
error_code check_given_digit(const symbol_request& request);

// The steps of print_symbol, for the font's selection and for tests.
// The request's parameters resolved into work.resolved and work.params.
error_code resolve_parameters(const symbol_request& request, symbol_work& work);
// The character-class check of work.data; may shorten it.
error_code check_data(const symbol_request& request, symbol_work& work);

} // namespace bcfilt
