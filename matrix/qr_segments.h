// QR Code data encoding: the characters of each mode, the automatic split
// into byte and Kanji segments, and the bit stream of the data codewords.
#pragma once

#include "matrix/qr_tables.h"
#include "request/error_codes.h"

#include <cstdint>
#include <span>

namespace bcfilt {

inline constexpr uint16_t qr_kanji_segment_flag = 0x8000;
inline constexpr uint32_t qr_no_kanji = 0xFFFF;
// The bit total of a split that needed more segments than the list holds.
inline constexpr uint32_t qr_split_overflow = 0xFFFFFFFF;

// The 13-bit value of the Shift JIS pair, or qr_no_kanji when it lies outside
// 0x8140..0x9FFC and 0xE040..0xEBBF or its second byte is below 0x40 (the
// value would read back as another pair).
uint32_t qr_kanji_value(uint8_t first, uint8_t second);

// Automatic mode takes a pair as one Kanji character only when it has a
// value and its second byte is below 0xC0.
bool qr_is_kanji_character(uint8_t first, uint8_t second);

// Checks `data` for a mode 1..4 and gives its character count (Kanji: pairs;
// any count past the largest capacity as that capacity + 1).
// Answers 15 with the byte in `wrong_char`, 17 or 25.
error_code qr_check_data(std::span<const uint8_t> data, uint32_t mode, uint32_t& count,
                         uint8_t& wrong_char);

// Bits in, whole bytes out, most significant first; never past `out`.
class qr_bit_writer {
  public:
    explicit qr_bit_writer(std::span<uint8_t> out) : out_(out) {}
    void put(uint32_t value, uint32_t width); // width <= 16
    uint32_t bit_count() const { return bytes_ * 8 + pending_bits_; }
    uint32_t byte_count() const { return bytes_; }
    bool overflowed() const { return overflow_; }

  private:
    void emit(uint8_t byte);
    std::span<uint8_t> out_;
    uint32_t bytes_ = 0;
    uint32_t pending_ = 0;
    uint32_t pending_bits_ = 0;
    bool overflow_ = false;
};

// One segment of a mode 1..4 for data that qr_check_data accepted.
void qr_write_segment(qr_bit_writer& writer, std::span<const uint8_t> data, uint32_t mode,
                      uint32_t group);

// Automatic mode: splits `data` into byte and Kanji segments for a count-field
// group. Writes the entries (byte count, or qr_kanji_segment_flag + Kanji
// count) and their number; answers the bits they take, or qr_split_overflow
// when `entries` is too short.
uint32_t qr_split_automatic(std::span<const uint8_t> data, uint32_t group,
                            std::span<uint16_t> entries, uint32_t& entry_count);

// Writes the segments of a split of `data`.
void qr_write_automatic(qr_bit_writer& writer, std::span<const uint8_t> data, uint32_t group,
                        std::span<const uint16_t> entries);

// Terminator, zero bits to the byte boundary and the pad codewords 236, 17, ...
// up to `data_codewords`.
void qr_finish_data(qr_bit_writer& writer, uint32_t data_codewords);

} // namespace bcfilt
