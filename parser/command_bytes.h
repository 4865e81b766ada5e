// What the host language's symbol commands share: the byte being read, the
// value just read, an end text being matched, the command taken from the
// host, and the request handed to the symbol layer.
#pragma once

#include "parser/parser_bytes.h"
#include "parser/keywords.h"
#include "parser/params.h"
#include "parser/parser_texts.h"
#include "request/error_codes.h"
#include "request/request.h"

#include <array>
#include <cstdint>
#include <span>
#include <tuple>

namespace bcfilt::command_bytes {

// The number the parameter reader read.
inline uint32_t magnitude() {
    return static_cast<uint32_t>(param_read.value);
}
// Whether a number has just ended at the current byte, a ',' or ';'.
inline bool number_ended() {
    const uint8_t b = current();
    return (param_read.status == status_integer || param_read.status == status_decimal) &&
           (b == ',' || b == ';');
}

// Where a text to be matched stands: the bytes matched so far, as received.
struct text_match {
    uint32_t index = 0;
    std::array<uint8_t, 8> bytes{};
};
static_assert(xbar_end_text.size() <= std::tuple_size_v<decltype(text_match::bytes)> &&
              std::tuple_size_v<decltype(command_language_state::data_terminator)> <=
                  std::tuple_size_v<decltype(text_match::bytes)>);

using byte_sink = void (*)(uint8_t);

// Matches the current byte against `text` (both sides through the upper-case
// map). A partial match that fails gives its bytes, as received, to `sink`,
// and the current byte is examined again. Answers true when the text is
// complete; its bytes are not data.
bool match_text(text_match& match, std::span<const uint8_t> text, byte_sink sink);

// The command is the plug-in's from here on: the held text is dropped.
void take_command();

// A host-language symbol's request: the command's data and the options it
// gives, in the form the encoders take them; what a command leaves unset
// has its default.
symbol_request command_request(int32_t identifier, std::span<const uint8_t> data);
// Prints the request's symbol, or its refusal.
void finish_request(symbol_request& request, error_code refusal);

} // namespace bcfilt::command_bytes
