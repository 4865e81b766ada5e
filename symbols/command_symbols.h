// Symbols requested by commands of the host language (BARC, XBAR and streamed
// TEXT data): the parser has put the data in job_data and the matrix options
// in `resolved`; the type's encoder draws the symbol in the host language.
#pragma once

#include "request/error_codes.h"

#include <cstdint>

namespace bcfilt {

// Prints a symbol of type `identifier` from the request as it stands, with
// output context 2 (inside the host language); a refused symbol's message is
// printed instead. Answers the encoder's code.
error_code print_command_symbol(int32_t identifier);

// Prints the message of a host-language symbol refused before its encoder
// was reached (its data did not fit, for instance).
void refuse_command_symbol(int32_t identifier, error_code error);

// Test seam: when set, print_command_symbol hands the prepared request to
// this function instead of the type's encoder (unit tests record the
// requests the parser makes). Always null in the library.
using command_symbol_printer = error_code (*)(int32_t identifier);
extern command_symbol_printer command_symbol_override;

// The matrix options a command leaves unset, as a command's defaults.
void reset_matrix_options();

} // namespace bcfilt
