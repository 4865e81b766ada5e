// QR Code data encoding: the characters of each mode, the automatic split
// into byte and Kanji segments, the ECI and FNC1 headers, and the bit stream
// of the data codewords.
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
// GS1 data write FNC1 as this byte, as GS1-128 data do.
inline constexpr uint8_t qr_fnc1_byte = 0x81;
inline constexpr uint32_t qr_max_eci = 999999;
inline constexpr uint32_t qr_shift_jis_eci = 20;

// How the bytes of the data read beyond their modes.
struct qr_data_form {
    // GS1: 0x81 is FNC1, written as '%' in alphanumeric segments (a '%' of
    // the data then as "%%") and as GS (0x1D) in byte segments.
    bool gs1 = false;
    // The automatic splits may take Shift JIS pairs as Kanji characters: not
    // under an ECI other than Shift JIS, whose readers would take the pair's
    // bytes as characters of that set.
    bool kanji = true;
};

// The 13-bit value of the Shift JIS pair, or qr_no_kanji when it lies outside
// 0x8140..0x9FFC and 0xE040..0xEBBF or its second byte is below 0x40 (the
// value would read back as another pair).
uint32_t qr_kanji_value(uint8_t first, uint8_t second);

// Automatic mode takes a pair as one Kanji character only when it has a
// value and its second byte is below 0xC0.
bool qr_is_kanji_character(uint8_t first, uint8_t second);

// Checks `data` for a mode 1..4 and gives its character count (Kanji: pairs;
// GS1 alphanumeric: a '%' counts twice; any count past the largest capacity
// as that capacity + 1). Answers 15 with the byte in `wrong_char`, 17 or 25.
error_code qr_check_data(std::span<const uint8_t> data, uint32_t mode, uint32_t& count,
                         uint8_t& wrong_char, qr_data_form form = {});

// The alphanumeric characters a byte is written as: 0 (none), 1, or 2 for a
// GS1 '%'.
uint32_t qr_alphanumeric_units(uint8_t byte, bool gs1);

// GS1: whether the alphanumeric character data[i] must end its segment: a
// '%', whose "%%" some readers take as the end of the segment's text, and
// FNC1 before FNC1 or '%', whose '%' and the next one would read as "%%".
// The dense split ends its segment there; alphanumeric mode, one segment,
// refuses the latter.
bool qr_ends_alphanumeric(std::span<const uint8_t> data, size_t i, bool gs1);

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

// The bits of the headers before the first segment: the ECI header when
// `eci` is not 0, then FNC1 in first position for GS1.
uint32_t qr_prefix_bits(uint32_t eci, bool gs1);
void qr_write_prefix(qr_bit_writer& writer, uint32_t eci, bool gs1);

// One segment of a mode 1..4 for data that qr_check_data accepted.
void qr_write_segment(qr_bit_writer& writer, std::span<const uint8_t> data, uint32_t mode,
                      uint32_t group, bool gs1 = false);

// Automatic mode: splits `data` into byte and Kanji segments for a count-field
// group. Writes the entries (byte count, or qr_kanji_segment_flag + Kanji
// count) and their number; answers the bits they take, or qr_split_overflow
// when `entries` is too short.
uint32_t qr_split_automatic(std::span<const uint8_t> data, uint32_t group,
                            std::span<uint16_t> entries, uint32_t& entry_count,
                            qr_data_form form = {});

// Writes the segments of a split of `data`.
void qr_write_automatic(qr_bit_writer& writer, std::span<const uint8_t> data, uint32_t group,
                        std::span<const uint16_t> entries, bool gs1 = false);

// Terminator, zero bits to the byte boundary and the pad codewords 236, 17, ...
// up to `data_codewords`.
void qr_finish_data(qr_bit_writer& writer, uint32_t data_codewords);

} // namespace bcfilt
