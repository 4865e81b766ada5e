#include "host/output.h"

#include "host/number_format.h"

#include <cstring>

namespace bcfilt {

output_stream output;

void output_attach(std::span<uint8_t> buffer) {
    output.begin = buffer.data();
    output.end = buffer.data() + buffer.size();
    output_rewind();
}

void output_rewind() {
    output.cursor = output.begin;
    output.limit = output.end;
    output.overflowed = false;
    ++output.generation;
}

void write_bytes(const void* data, uint32_t count) {
    if (count == 0) return;
    const auto room = static_cast<uint32_t>(output.limit - output.cursor);
    if (count > room) {
        output.overflowed = true;
        count = room;
    }
    std::memcpy(output.cursor, data, count);
    output.cursor += count;
}

void write_string(const char* text) { write_bytes(text, static_cast<uint32_t>(std::strlen(text))); }

void write_bytes_advancing(const uint8_t*& source, uint32_t count) {
    if (count == 0) return;
    write_bytes(source, count);
    source += count;
}

void write_unsigned(uint32_t value, uint32_t places) {
    const formatted_number number = format_fixed(value, places);
    write_bytes(number.text, number.length);
}

void write_signed(int32_t value, uint32_t places) {
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (value < 0) {
        write_byte('-');
        magnitude = 0u - magnitude; // the most negative value prints as 2147483648
    }
    write_unsigned(magnitude, places);
}

void write_signed_plus(int32_t value, uint32_t places) {
    if (value >= 0) write_byte('+');
    write_signed(value, places);
}

output_mark begin_bounded_output(uint32_t reserve) {
    output_mark mark{output.cursor, output.limit, output.overflowed};
    const auto room = static_cast<uint32_t>(output.limit - output.cursor);
    output.limit = reserve >= room ? output.cursor : output.limit - reserve;
    output.overflowed = false;
    return mark;
}

bool end_bounded_output(const output_mark& mark) {
    const bool fitted = !output.overflowed;
    if (!fitted) output.cursor = mark.start;
    output.limit = mark.limit;
    output.overflowed = mark.overflowed;
    return fitted;
}

} // namespace bcfilt
