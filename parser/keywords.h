// The host command language in the print stream: the command introducer,
// keyword recognition, the commands the plug-in watches and its own.
#pragma once

#include "parser/stream.h"

#include <array>
#include <cstdint>
#include <span>

namespace bcfilt {

enum class text_mode : uint8_t { hold, copy, drop };

struct command_language_state {
    std::array<uint8_t, 3> introducer{};
    uint32_t introducer_index = 0; // introducer characters matched so far
    uint32_t exit_matched = 0;     // universal exit bytes held aside
    uint32_t reread_used = 0;      // of the area for bytes read again (read_again)
    text_mode mode = text_mode::hold;
    state_fn command_state = nullptr;
    uint32_t held_length = 0; // bytes in held_text
    uint8_t upper_byte = 0;   // the current byte through the upper-case map
    // skip_to_end
    bool in_quote = false;
    uint8_t quote = 0;
    uint32_t terminator_index = 0;
    std::array<uint8_t, 4> data_terminator{};
    // Set while a command that may turn out to be the plug-in's holds its
    // text: held text that would overflow then gives the command to the host
    // as it stands instead of writing part of it early.
    bool pass_when_full = false;
    bool macro_definition = false;
    // keyword letters seen so far
    std::array<uint8_t, 4> keyword{};
    uint32_t keyword_length = 0;
    // per-command scratch
    uint32_t match_index = 0;
    uint16_t pending_unit = 0;
    uint32_t header_bytes = 0;
    std::array<uint8_t, 8> header{};
    uint32_t payload_length = 0;
    uint32_t payload_index = 0;
};

extern command_language_state command_language;

void keywords_startup();

// The parser states of the filter pump: outside and inside command mode.
void stream_watch();
void command_dispatch();

// Ends the command the host's way: held text written, the rest copied to ';'.
void pass_command();
// Ends the command the plug-in's way: held text and the rest dropped to ';'.
void swallow_command();
// Back to reading keywords, holding bytes.
void resume_keywords();
// The current byte, held, begins a new command: keywords are read from it.
void read_command_from_here();
// The held text goes to the host as it stands.
void write_held_text();
// The held text goes to the host with its hex escapes decoded, all but its
// last `keep` bytes, which stay held.
void write_decoded_held(uint32_t keep = 0);
// A request that could not finish gives back the bytes it took: they are
// read again, from command mode's keyword reading on, as if they came now.
void read_again(std::span<const uint8_t> bytes);

void write_introducer();
bool introducer_suspended();

} // namespace bcfilt
