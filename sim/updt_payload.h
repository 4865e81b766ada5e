// Payloads for the plug-in's "UPDT" command: a header announcing the length,
// then the bytes scrambled so that the plug-in restores them into the stream.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace bcfilt_sim {

// The bytes that follow "UPDT;" for `plain`.
std::string make_updt_payload(std::span<const uint8_t> plain);
// A whole host-language stretch: introducer, "UPDT;", the payload, "EXIT;".
std::string make_updt_command(std::span<const uint8_t> plain);

} // namespace bcfilt_sim
