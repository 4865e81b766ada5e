#include "host/hex_escape.h"

#include "host/number_format.h"

namespace bcfilt {

uint8_t hex_escape_char = 0;

void set_escape_char(int32_t value) {
    const bool accepted = value == 0 || (value >= 34 && value <= 47) ||
                          (value >= 58 && value <= 64) || (value >= 91 && value <= 96) ||
                          (value >= 123 && value <= 127);
    if (accepted) hex_escape_char = static_cast<uint8_t>(value);
}

uint32_t decode_hex_escapes(std::span<uint8_t> data) {
    const uint8_t escape = hex_escape_char;
    if (escape == 0) return static_cast<uint32_t>(data.size());

    enum { plain, after_escape, after_first_digit } state = plain;
    uint8_t first_digit = 0;
    size_t write = 0; // never overtakes the read position
    for (const uint8_t byte : data) {
        if (state == after_escape && is_hex_digit(byte)) {
            first_digit = byte;
            state = after_first_digit;
            continue;
        }
        if (state == after_first_digit) {
            if (is_hex_digit(byte)) {
                data[write - 1] =
                    static_cast<uint8_t>(hex_digit_value[first_digit] * 16 + hex_digit_value[byte]);
                state = plain;
                continue;
            }
            data[write++] = first_digit;
        }
        data[write++] = byte;
        state = byte == escape ? after_escape : plain;
    }
    if (state == after_first_digit) data[write++] = first_digit;
    return static_cast<uint32_t>(write);
}

} // namespace bcfilt
