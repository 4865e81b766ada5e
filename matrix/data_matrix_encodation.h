// Data Matrix encodation with every scheme: ASCII, C40, Text, X12, EDIFACT
// and Base256, mixed for the fewest data codewords. A shortest-path search
// over the schemes at every data position finds the cheapest encodation;
// its end follows ISO/IEC 16022's end-of-data rules, which depend on the
// room the symbol leaves, so the search answers for one capacity at a time
// and writes the codewords for the one chosen.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace bcfilt {

// The data byte that stands for FNC1 in GS1 data.
inline constexpr uint8_t data_matrix_fnc1_byte = 0x81;

// The search's states: ASCII, then C40, Text and X12 with 0..2 values of
// their triple written, then EDIFACT with 0..3 values of its group.
inline constexpr uint32_t data_matrix_search_states = 14;
inline constexpr uint32_t data_matrix_search_positions = 3117; // every byte count up to 3,116
// Positions kept of the states' costs, for the end of the data; and of the
// ASCII cost, for Base256 runs of up to 249 bytes (one length byte).
inline constexpr uint32_t data_matrix_search_rows = 8;
inline constexpr uint32_t data_matrix_search_window = 256;

// The search's memory (laid over the mapping matrix, idle until placement).
struct data_matrix_search_workspace {
    // At each data position, how the cheapest way reached its states: the
    // ASCII state's step in the low four bits, a latch into each scheme's
    // first state in the high four. Once the way back is traced, entry
    // i + 1 holds the scheme that encodes data byte i.
    std::array<uint8_t, data_matrix_search_positions> steps;
    // Where the Base256 run that reached the ASCII state at a position began.
    std::array<uint16_t, data_matrix_search_positions> run_starts;
    // The costs of the last positions' states and of the ASCII state (see
    // the search for their units).
    std::array<std::array<uint32_t, data_matrix_search_states>, data_matrix_search_rows> costs;
    std::array<uint32_t, data_matrix_search_window> ascii_costs;
    // Start positions of short Base256 runs, their ASCII costs less the
    // position ascending (a queue whose front is the cheapest start).
    std::array<uint16_t, data_matrix_search_window> short_starts;
    uint32_t length;
    bool gs1;
    // The cheapest start of a run of 250 bytes or more to the data's end:
    // its ASCII cost less its position (very large when there is none).
    int32_t long_start_cost;
    uint32_t long_start;
};

// Searches the cheapest encodations of `data` (at most 3,116 bytes) after
// `start` codewords of header. With `gs1`, a byte 0x81 is FNC1.
void data_matrix_search(std::span<const uint8_t> data, bool gs1, uint32_t start,
                        data_matrix_search_workspace& work);

// The codewords, header included, of the cheapest encodation that is valid
// in a symbol of `capacity` data codewords; above `capacity` when none is.
uint32_t data_matrix_search_length(std::span<const uint8_t> data,
                                   const data_matrix_search_workspace& work, uint32_t capacity);

// Writes that encodation after the header already in `codewords` (whose
// first `start` entries it leaves) and answers the length written, header
// included. The search's steps are spent: search again before another write.
uint32_t data_matrix_search_write(std::span<const uint8_t> data, uint32_t start, uint32_t capacity,
                                  data_matrix_search_workspace& work, std::span<uint8_t> codewords);

} // namespace bcfilt
