// QR Code mixed automatic mode: the numeric, alphanumeric, byte and Kanji
// segments of the shortest bit stream for one count-field group, found as
// the shortest path over the data's bytes. Every split into segments is a
// path; its states are a segment's mode and, for numeric and alphanumeric,
// the characters of its unfinished digit group or pair, so the cost of a
// path is the stream's exact length.
#pragma once

#include "matrix/qr_segments.h"
#include "matrix/qr_tables.h"

#include <cstdint>
#include <span>

namespace bcfilt {

// The search's working memory: 4 bytes for each byte of the data.
inline constexpr uint32_t qr_mixed_scratch_bytes = 4 * qr_max_data_length;

// Answers the bits of the shortest stream of `data`'s segments for `group`
// (their headers included, no ECI or FNC1), or qr_split_overflow when the
// data are longer than any version holds. Leaves the mode of each byte's
// segment (qr_mode_numeric ... qr_mode_kanji) in the first data.size()
// bytes of `scratch`, which holds qr_mixed_scratch_bytes.
uint32_t qr_split_mixed(std::span<const uint8_t> data, uint32_t group, qr_data_form form,
                        std::span<uint8_t> scratch);

// Writes the segments of a split: each run of bytes of one mode is one
// segment, but some GS1 characters end an alphanumeric one
// (qr_ends_alphanumeric).
void qr_write_mixed(qr_bit_writer& writer, std::span<const uint8_t> data, uint32_t group, bool gs1,
                    std::span<const uint8_t> modes);

} // namespace bcfilt
