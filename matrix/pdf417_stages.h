// The stages of the PDF417 encoder, one by one (pdf417_encode runs them all).
#pragma once

#include "matrix/pdf417.h"

namespace bcfilt {

// Character classes of the data bytes and, later, of runs.
enum pdf417_class : uint8_t {
    pdf417_digit,        // '0'..'9' (a run of fewer than 14 becomes mixed)
    pdf417_space,        // resolved to a text class or byte
    pdf417_alpha,        // 'A'..'Z'
    pdf417_lower,        // 'a'..'z'
    pdf417_dual,         // same value in mixed and punctuation; resolved to one of them
    pdf417_mixed,        // the rest of the mixed sub-mode
    pdf417_punct,        // the rest of the punctuation sub-mode
    pdf417_byte,         // anything else, sent latched in byte compaction
    pdf417_numeric,      // 14 digits or more
    pdf417_shifted_byte, // a short byte run sent as 913 + value per byte
};

inline constexpr uint32_t pdf417_numeric_run = 14;

// The runs of `data` with every class resolved (digits, duals, spaces, text
// stretches that cost less as bytes, byte shift or latch), in
// work.run_class/run_length/run_start. Returns the run count. `data` holds at
// most pdf417_max_data bytes.
uint32_t pdf417_build_runs(std::span<const uint8_t> data, pdf417_workspace& work);

// The data codewords of the runs in work.codewords[1..], after `prefix`
// (an ECI's codewords); `count` is the count with index 0 (the length
// descriptor, left for later). More than 926 answers error_target_too_long.
error_code pdf417_compact(std::span<const uint8_t> data, uint32_t run_count, pdf417_workspace& work,
                          uint32_t& count, std::span<const uint16_t> prefix = {});

struct pdf417_layout {
    uint32_t level = 0;
    uint32_t rows = 0;
    uint32_t columns = 0;
    uint32_t pads = 0; // codewords 900 after the data
};

// Module width and row height in 600-dpi dots.
constexpr uint32_t pdf417_module_dots(uint32_t mils) {
    const uint32_t dots = (mils * 6 + 5) / 10;
    return dots == 0 ? 1 : dots;
}

// The level the options ask for `codewords` codewords (length descriptor
// and pads included); a fixed level may be above 8.
uint32_t pdf417_requested_level(uint32_t codewords, const pdf417_options& options);

// Rows and columns for `codewords` codewords (check words included).
error_code pdf417_fit(uint32_t codewords, const pdf417_options& options, pdf417_layout& layout);

// The level, rows, columns and pads for `data_codewords` codewords (length
// descriptor included).
error_code pdf417_choose_layout(uint32_t data_codewords, const pdf417_options& options,
                                pdf417_layout& layout);

} // namespace bcfilt
