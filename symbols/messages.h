// Refused symbols: the message printed on the page in their place.
#pragma once

#include "request/error_codes.h"
#include "request/request.h"
#include "symbols/gs1_check.h"

#include <cstdint>
#include <string_view>

namespace bcfilt {

// The message text for a code; "Wrong char" is completed with the byte
// recorded by the last check that failed, the GS1 message is the last
// recorded fault's.
std::string_view error_message(int32_t code);

// The fault error_gs1_data reports ("GS1 01: check digit").
void record_gs1_fault(const gs1_fault& fault);

// Writes the host command that prints the message at the place of the
// request's refused symbol; nothing for code 0. A message that does not fit
// in this call's output is counted in the call's count note instead.
void report_error(const symbol_request& request, int32_t code);

// What a symbol or a note drawn now must leave free: the rest of the input's
// pass-through, and room for one more note. A refused symbol whose own note
// does not fit is counted in that note, written where the first such symbol
// stood ("Output full:      12"), one per filter call.
uint32_t symbol_reserve();
void unprinted_notes_startup();

} // namespace bcfilt
