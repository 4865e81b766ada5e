#include "host/find_replace.h"

#include "host/arena.h"
#include "host/number_format.h"

#include <array>
#include <cstring>

namespace bcfilt {

uint32_t active_pair_count = 0;

namespace {

std::array<active_pair, pair_count> active_list;

void rebuild_active_pairs() {
    BIG_ARRAYS& arena = *work_arena;
    active_pair_count = 0;
    for (uint32_t n = 0; n < pair_count; ++n) {
        if (arena.find_lengths[n] == 0) continue;
        active_list[active_pair_count] = {n, arena.find_lengths[n], arena.replacement_lengths[n]};
        ++active_pair_count;
    }
    // Stable exchange sort, longest find string first.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (uint32_t i = 1; i < active_pair_count; ++i) {
            if (active_list[i - 1].find_length < active_list[i].find_length) {
                std::swap(active_list[i - 1], active_list[i]);
                swapped = true;
            }
        }
    }
}

void store_pair_string(bool find, uint32_t pair, const uint8_t* bytes, uint32_t length) {
    BIG_ARRAYS& arena = *work_arena;
    uint8_t* target = find ? arena.find_strings[pair] : arena.replacement_strings[pair];
    if (length != 0) std::memcpy(target, bytes, length);
    (find ? arena.find_lengths : arena.replacement_lengths)[pair] = length;
    rebuild_active_pairs();
}

// "<" hex digits ">", blanks allowed between digits; an even count of at most
// 1024 digits.
int read_hex_form(command_source source, bool find, uint32_t pair) {
    uint8_t* digits = work_arena->pair_hex_parse;
    constexpr uint32_t max_digits = sizeof(BIG_ARRAYS::pair_hex_parse);
    int byte = next_nonblank(source);
    if (byte == end_of_buffer_mark) return byte;
    uint32_t count = 0;
    while (count < max_digits && is_hex_digit(static_cast<uint32_t>(byte))) {
        digits[count++] = hex_digit_value[static_cast<uint32_t>(byte)];
        byte = next_nonblank(source);
    }
    if (byte != '>' || count % 2 != 0) return byte;
    for (uint32_t i = 0; i < count / 2; ++i)
        digits[i] = static_cast<uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1]);
    store_pair_string(find, pair, digits, count / 2);
    return byte;
}

// Quoted text of at most 512 bytes; backslash escapes the quote, the
// backslash and "xHH".
int read_quoted_form(command_source source, bool find, uint32_t pair, int quote) {
    uint8_t* text = work_arena->pair_text_parse;
    uint32_t count = 0;
    for (;;) {
        int byte = read_command_byte(source);
        if (byte == end_of_buffer_mark) return byte;
        if (count == pair_string_size && byte != quote) return byte;
        if (byte == quote) {
            store_pair_string(find, pair, text, count);
            return byte;
        }
        if (byte == '\\') {
            byte = read_command_byte(source);
            if (byte == 'x' || byte == 'X') {
                const int high = read_command_byte(source);
                if (!is_hex_digit(static_cast<uint32_t>(high))) return high;
                const int low = read_command_byte(source);
                if (!is_hex_digit(static_cast<uint32_t>(low))) return low;
                byte = hex_digit_value[static_cast<uint32_t>(high)] * 16 +
                       hex_digit_value[static_cast<uint32_t>(low)];
            } else if (byte != quote && byte != '\\') {
                return byte;
            }
        }
        text[count++] = static_cast<uint8_t>(byte);
    }
}

} // namespace

std::span<const active_pair> active_pairs() { return {active_list.data(), active_pair_count}; }

std::span<const uint8_t> find_string(uint32_t pair) {
    return {work_arena->find_strings[pair], work_arena->find_lengths[pair]};
}

std::span<const uint8_t> replacement_string(uint32_t pair) {
    return {work_arena->replacement_strings[pair], work_arena->replacement_lengths[pair]};
}

void find_replace_startup() {
    BIG_ARRAYS& arena = *work_arena;
    std::memset(arena.find_lengths, 0, sizeof arena.find_lengths);
    std::memset(arena.replacement_lengths, 0, sizeof arena.replacement_lengths);
    active_pair_count = 0;
}

int define_pair_text(command_source source, int letter) {
    const bool find = letter == 'F' || letter == 'f';
    int byte = next_nonblank(source);
    if (byte != ',') return byte;
    byte = next_nonblank(source);
    if (byte == end_of_buffer_mark) return byte;

    uint32_t pair = 0;
    bool digits = false;
    // Stop counting once past 127: the number is refused anyway, and it must
    // not wrap back into range.
    while (byte >= '0' && byte <= '9') {
        if (pair < pair_count) pair = pair * 10 + static_cast<uint32_t>(byte - '0');
        digits = true;
        byte = read_command_byte(source);
    }
    while (byte == ' ') byte = read_command_byte(source);
    if (byte != ',' || !digits || pair >= pair_count) return byte;

    byte = next_nonblank(source);
    if (byte == '<') return read_hex_form(source, find, pair);
    if (byte == '"' || byte == '\'') return read_quoted_form(source, find, pair, byte);
    return byte;
}

} // namespace bcfilt
