#include "sim/updt_payload.h"

#include "host/scrambler.h"
#include "parser/parser_texts.h"

namespace bcfilt_sim {
namespace {

void append_big_endian(std::string& out, uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((word >> shift) & 0xFF);
}

} // namespace

std::string make_updt_payload(std::span<const uint8_t> plain) {
    const auto length = static_cast<uint32_t>(plain.size());
    std::string out;
    append_big_endian(out, (length * bcfilt::updt_length_divisor) ^ bcfilt::updt_length_mask);
    append_big_endian(out, bcfilt::updt_marker);
    bcfilt::scramble_seed(length);
    for (uint32_t i = 0; i < length; ++i) out += static_cast<char>(bcfilt::scramble_forward(plain[i], i));
    return out;
}

std::string make_updt_command(std::span<const uint8_t> plain) {
    std::string out{static_cast<char>(bcfilt::introducer_first),
                    static_cast<char>(bcfilt::introducer_middle_default),
                    static_cast<char>(bcfilt::introducer_last)};
    return out + "UPDT;" + make_updt_payload(plain) + "EXIT;";
}

} // namespace bcfilt_sim
