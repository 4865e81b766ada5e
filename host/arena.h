// The work arena: every large buffer of the plug-in, laid once over the
// memory block the host grants at start-up.
#pragma once

#include <bcfilt/host_interface.h>

#include <cstdint>
#include <span>

namespace bcfilt {

inline constexpr uint32_t job_data_size = 10000;
inline constexpr uint32_t max_symbol_data = 7089;
inline constexpr uint32_t output_buffer_size = 1048576;
inline constexpr uint32_t intermediate_buffer_size = 131072;
inline constexpr uint32_t held_text_size = 1024;
inline constexpr uint32_t string_buffer_size = 3119;
inline constexpr uint32_t stored_selection_size = 100;
inline constexpr uint32_t recorded_bars = 550;
inline constexpr uint32_t pair_count = 128;
inline constexpr uint32_t pair_string_size = 512;
// A find string is at most pair_string_size bytes, so bytes that may still
// begin one are fewer: the hold never overflows (host/stream_matcher.h).
inline constexpr uint32_t match_hold_size = pair_string_size;
// The matcher's maps of hashed blocks of up to four bytes: those that find
// strings begin with, and those sampled in their first bytes.
inline constexpr uint32_t block_map_words = 65536 / 32;
// A control command in print data, read again whole when a buffer ends
// inside it (host/command_bytes.cpp).
inline constexpr uint32_t control_carry_size = 4096;
inline constexpr uint32_t capture_name_size = 128;
inline constexpr uint32_t status_line_size = 512;
inline constexpr uint32_t escape_request_data_size = 99; // ESC i data
// Bytes a host-language request gathered and gives back to be read again
// (raw data, terminated data, control letters that never end), one request
// of each kind at once at most.
// Input whose output did not fit one call's output buffer waits here for the
// next call (host/pump.h). At most this much: with a maximal buffer on top,
// its pass-through still fits an output buffer.
inline constexpr uint32_t waiting_input_size = BCF_WAITING_INPUT;
// (Rounded to whole words: the buffers after it stay aligned.)
inline constexpr uint32_t reread_area_size =
    (string_buffer_size + held_text_size + control_carry_size + 3) / 4 * 4;
// One two-dimensional encoder at a time works in the symbol workspace; the
// binary-field tables of its Reed-Solomon coder keep their cache between
// symbols. Both are laid out by matrix/.
inline constexpr uint32_t symbol_workspace_bytes = 169160;
inline constexpr uint32_t binary_field_bytes = 20400;
// The module-matrix printer keeps its last block font's text for the next
// symbol of the same module size.
inline constexpr uint32_t block_font_cache_bytes = 16384;

// Only arrays of bytes and 32-bit integers: the arena needs 4-byte alignment
// on every build, whatever the pointer size.
struct BIG_ARRAYS {
    uint8_t
        job_data[job_data_size]; // a barcode font's data as collected; also the escape collection
    // The data of the symbol being encoded: the encoder's working copy.
    uint8_t symbol_data[job_data_size];
    uint8_t conversion_buffer[7099];
    uint8_t code93_conversion[500];
    uint8_t status_line[status_line_size];
    uint8_t stored_selection[2][stored_selection_size];
    int32_t bar_starts[recorded_bars];
    int32_t bar_ends[recorded_bars];
    uint32_t symbol_workspace[symbol_workspace_bytes / 4];
    uint32_t binary_field_area[binary_field_bytes / 4];
    uint32_t block_font_cache[block_font_cache_bytes / 4];
    uint8_t postal_work[68];
    uint8_t postal_text[3116];
    uint8_t customer_information[100];
    uint8_t held_text[held_text_size];
    uint8_t streamed_data[string_buffer_size];
    uint8_t escape_request_data[escape_request_data_size];
    uint8_t string_buffer[string_buffer_size];
    uint8_t marker_collection[1024];
    uint8_t find_strings[pair_count][pair_string_size];
    uint8_t replacement_strings[pair_count][pair_string_size];
    uint8_t pair_text_parse[1024];
    uint8_t pair_hex_parse[1024];
    uint32_t find_lengths[pair_count];
    uint32_t replacement_lengths[pair_count];
    uint32_t lead_starts[block_map_words];
    uint32_t sampled_blocks[block_map_words];
    uint8_t match_hold[match_hold_size];
    uint8_t control_carry[control_carry_size];
    uint8_t reread_area[reread_area_size];
    uint8_t waiting_input[waiting_input_size];
    char capture_names[3][capture_name_size];
    uint8_t intermediate_buffer[intermediate_buffer_size];
    uint8_t output_buffer[output_buffer_size];
};

static_assert(alignof(BIG_ARRAYS) == 4);
static_assert(sizeof(BIG_ARRAYS) + 3 <= 0x200000, "the arena must fit the granted block");

// Null until start-up succeeded.
extern BIG_ARRAYS* work_arena;

// The area encoders convert data into (one symbol at a time).
inline std::span<uint8_t> conversion_area() {
    return {work_arena->conversion_buffer, sizeof(BIG_ARRAYS::conversion_buffer)};
}

// The first multiple of 4 at or after `base`.
inline uint8_t* align_arena_base(uint8_t* base) {
    const auto misalignment = reinterpret_cast<uintptr_t>(base) & 3u;
    return misalignment == 0 ? base : base + (4 - misalignment);
}

} // namespace bcfilt
