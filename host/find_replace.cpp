#include "host/find_replace.h"

#include "host/arena.h"
#include "host/number_format.h"
#include "host/pump.h"
#include "host/stream_matcher.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace bcfilt {

uint32_t active_pair_count = 0;
pair_candidates candidates;

namespace {

bool string_left_open = false; // by the last definition

std::array<active_pair, pair_count> active_list;

void mark(uint32_t* bits, uint32_t index) {
    bits[index >> 5] |= 1u << (index & 31);
}

// The sampled blocks of the active list (find_replace.h).
void index_samples(uint32_t shortest) {
    BIG_ARRAYS& arena = *work_arena;
    std::memset(arena.sampled_blocks, 0, sizeof arena.sampled_blocks);
    const uint32_t span = std::min(shortest, max_sample_span);
    // A window of four bytes or fewer would be sampled at every byte.
    candidates.sample_span = span > sample_width ? span : 0;
    if (candidates.sample_span == 0) return;
    const uint32_t step = span - (sample_width - 1);
    for (uint32_t k = 0; k < active_pair_count; ++k) {
        const uint8_t* find = arena.find_strings[active_list[k].pair];
        for (uint32_t j = 0; j < step; ++j)
            mark(arena.sampled_blocks, block_index(find + j, 0xFFFFFFFFu));
    }
}

// The matcher's look-up tables for the active list as it now stands.
void index_active_pairs() {
    BIG_ARRAYS& arena = *work_arena;
    ++candidates.list_changes;
    candidates.first.fill(no_candidate);
    candidates.next.fill(no_candidate);
    std::memset(arena.lead_starts, 0, sizeof arena.lead_starts);
    // The list is longest first: the last find string is the shortest.
    const uint32_t shortest =
        active_pair_count != 0 ? active_list[active_pair_count - 1].find_length : 0;
    candidates.lead_width_mask = lead_mask_of(shortest);
    // Backwards, so that each chain comes out in list order.
    for (uint32_t k = active_pair_count; k-- > 0;) {
        const uint8_t* find = arena.find_strings[active_list[k].pair];
        candidates.next[k] = candidates.first[find[0]];
        candidates.first[find[0]] = static_cast<uint8_t>(k);
        candidates.lead[k] = lead_word(find, active_list[k].find_length);
        candidates.lead_mask[k] = lead_mask_of(active_list[k].find_length);
        mark(arena.lead_starts, block_hash(candidates.lead[k] & candidates.lead_width_mask));
    }
    index_samples(shortest);
}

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
    index_active_pairs();
}

struct pair_target {
    command_source source;
    bool find; // the find string, else the replacement
    uint32_t pair;
};

void store_pair_string(const pair_target& target, const uint8_t* bytes, uint32_t length) {
    BIG_ARRAYS& arena = *work_arena;
    uint8_t* text =
        target.find ? arena.find_strings[target.pair] : arena.replacement_strings[target.pair];
    if (length != 0) std::memcpy(text, bytes, length);
    (target.find ? arena.find_lengths : arena.replacement_lengths)[target.pair] = length;
    rebuild_active_pairs();
    // A definition in the print data applies from the byte after it on: the
    // parser stops reading where the definition ends, and the pump passes
    // the rest through the matcher with the new pairs.
    if (target.source == command_source::data_stream) end_parser_input_at(data_stream_position());
}

// "<" hex digits ">", blanks allowed between digits; an even count of at most
// 1024 digits.
int read_hex_form(const pair_target& target) {
    const command_source source = target.source;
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
    store_pair_string(target, digits, count / 2);
    return byte;
}

// Quoted text of at most 512 bytes; backslash escapes the quote, the
// backslash and "xHH".
int read_quoted_form(const pair_target& target, int quote) {
    const command_source source = target.source;
    uint8_t* text = work_arena->pair_text_parse;
    uint32_t count = 0;
    for (;;) {
        int byte = read_command_byte(source);
        if (byte == end_of_buffer_mark) return byte;
        if (count == pair_string_size && byte != quote) {
            string_left_open = true;
            return byte;
        }
        if (byte == quote) {
            store_pair_string(target, text, count);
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
    string_left_open = false;
    BIG_ARRAYS& arena = *work_arena;
    std::memset(arena.find_lengths, 0, sizeof arena.find_lengths);
    std::memset(arena.replacement_lengths, 0, sizeof arena.replacement_lengths);
    active_pair_count = 0;
    index_active_pairs();
    stream_matcher_startup();
}

bool pair_string_left_open() {
    return string_left_open;
}

void forget_pair_string_left_open() {
    string_left_open = false;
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
    const pair_target target{source, find, pair};
    if (byte == '<') return read_hex_form(target);
    if (byte == '"' || byte == '\'') return read_quoted_form(target, byte);
    return byte;
}

} // namespace bcfilt
