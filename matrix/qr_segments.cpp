#include "matrix/qr_segments.h"

#include <algorithm>
#include <array>

namespace bcfilt {
namespace {

constexpr uint8_t not_alphanumeric = 0xFF;
constexpr uint32_t alphanumeric_base = 45;

// The value of each byte in the 45-character set.
constexpr auto alphanumeric_values = [] {
    std::array<uint8_t, 256> table{};
    table.fill(not_alphanumeric);
    constexpr char characters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    for (uint8_t v = 0; v < alphanumeric_base; ++v)
        table[uint8_t(characters[v])] = v;
    return table;
}();

// Shift JIS ranges of the Kanji mode and what each subtracts.
constexpr uint32_t kanji_first_low = 0x8140, kanji_first_high = 0x9FFC, kanji_first_offset = 0x8140;
constexpr uint32_t kanji_second_low = 0xE040, kanji_second_high = 0xEBBF;
constexpr uint32_t kanji_second_offset = 0xC140;
constexpr uint32_t kanji_row_size = 0xC0;
constexpr uint8_t kanji_min_trail = 0x40;
constexpr uint8_t automatic_max_trail = 0xBF;

constexpr uint8_t pad_codewords[2] = {236, 17};
constexpr uint32_t terminator_bits = 4;

bool is_digit(uint8_t byte) {
    return byte >= '0' && byte <= '9';
}

void write_header(qr_bit_writer& writer, uint32_t mode, uint32_t group, uint32_t count) {
    writer.put(qr_mode_indicator[mode], qr_mode_indicator_bits);
    writer.put(count, qr_count_width[mode][group]);
}

void write_numeric(qr_bit_writer& writer, std::span<const uint8_t> digits) {
    constexpr uint32_t group_bits[4] = {0, 4, 7, 10}; // by digits in the group
    for (size_t i = 0; i < digits.size(); i += 3) {
        const size_t n = std::min<size_t>(3, digits.size() - i);
        uint32_t value = 0;
        for (size_t k = 0; k < n; ++k)
            value = value * 10 + uint32_t(digits[i + k] - '0');
        writer.put(value, group_bits[n]);
    }
}

// Pairs of characters, a last one alone; GS1: FNC1 as '%', a '%' twice.
void write_alphanumeric(qr_bit_writer& writer, std::span<const uint8_t> characters, bool gs1) {
    constexpr uint32_t pair_bits = 11, single_bits = 6;
    const uint32_t percent = alphanumeric_values['%'];
    uint32_t first = 0;
    bool holding = false;
    auto put = [&](uint32_t value) {
        if (holding)
            writer.put(first * alphanumeric_base + value, pair_bits);
        else
            first = value;
        holding = !holding;
    };
    for (uint8_t c : characters) {
        const bool fnc1 = gs1 && c == qr_fnc1_byte;
        put(fnc1 ? percent : alphanumeric_values[c]);
        if (gs1 && c == '%') put(percent);
    }
    if (holding) writer.put(first, single_bits);
}

void write_bytes(qr_bit_writer& writer, std::span<const uint8_t> bytes, bool gs1) {
    constexpr uint8_t group_separator = 0x1D;
    for (uint8_t byte : bytes)
        writer.put(gs1 && byte == qr_fnc1_byte ? group_separator : byte, 8);
}

void write_kanji(qr_bit_writer& writer, std::span<const uint8_t> pairs) {
    for (size_t i = 0; i + 1 < pairs.size(); i += 2)
        writer.put(qr_kanji_value(pairs[i], pairs[i + 1]), qr_kanji_value_bits);
}

} // namespace

uint32_t qr_kanji_value(uint8_t first, uint8_t second) {
    const uint32_t v = uint32_t(first) << 8 | second;
    uint32_t offset = 0;
    if (v >= kanji_first_low && v <= kanji_first_high)
        offset = kanji_first_offset;
    else if (v >= kanji_second_low && v <= kanji_second_high)
        offset = kanji_second_offset;
    else
        return qr_no_kanji;
    // A second byte below 0x40 borrows from the first: the value would stand
    // for another character.
    if (second < kanji_min_trail) return qr_no_kanji;
    const uint32_t d = v - offset;
    return (d >> 8) * kanji_row_size + (d & 0xFF);
}

bool qr_is_kanji_character(uint8_t first, uint8_t second) {
    return second <= automatic_max_trail && qr_kanji_value(first, second) != qr_no_kanji;
}

uint32_t qr_alphanumeric_units(uint8_t byte, bool gs1) {
    if (gs1 && byte == qr_fnc1_byte) return 1;
    if (alphanumeric_values[byte] == not_alphanumeric) return 0;
    return gs1 && byte == '%' ? 2 : 1;
}

bool qr_ends_alphanumeric(std::span<const uint8_t> data, size_t i, bool gs1) {
    if (!gs1) return false;
    if (data[i] == '%') return true;
    return data[i] == qr_fnc1_byte && i + 1 < data.size() &&
           (data[i + 1] == qr_fnc1_byte || data[i + 1] == '%');
}

error_code qr_check_data(std::span<const uint8_t> data, uint32_t mode, uint32_t& count,
                         uint8_t& wrong_char, qr_data_form form) {
    // Any count above the largest capacity is as good as the true one.
    const uint32_t too_many = qr_max_data_length + 1;
    count = uint32_t(std::min<size_t>(data.size(), too_many));
    switch (mode) {
    case qr_mode_numeric:
        for (uint8_t byte : data)
            if (!is_digit(byte)) {
                wrong_char = byte;
                return error_wrong_char;
            }
        return error_none;
    case qr_mode_alphanumeric: {
        size_t units = 0;
        for (size_t i = 0; i < data.size(); ++i) {
            const uint32_t n = qr_alphanumeric_units(data[i], form.gs1);
            if (n == 0 || (data[i] == qr_fnc1_byte && qr_ends_alphanumeric(data, i, form.gs1))) {
                wrong_char = data[i];
                return error_wrong_char;
            }
            units += n;
        }
        count = uint32_t(std::min<size_t>(units, too_many));
        return error_none;
    }
    case qr_mode_kanji:
        if (data.size() % 2 != 0) return error_number_not_even;
        for (size_t i = 0; i < data.size(); i += 2)
            if (qr_kanji_value(data[i], data[i + 1]) == qr_no_kanji) return error_unknown_kanji;
        count = uint32_t(std::min<size_t>(data.size() / 2, too_many));
        return error_none;
    default: return error_none; // byte mode takes every byte
    }
}

void qr_bit_writer::emit(uint8_t byte) {
    if (bytes_ >= out_.size()) {
        overflow_ = true;
        return;
    }
    out_[bytes_++] = byte;
}

void qr_bit_writer::put(uint32_t value, uint32_t width) {
    pending_ = pending_ << width | (value & ((1u << width) - 1));
    pending_bits_ += width;
    while (pending_bits_ >= 8) {
        pending_bits_ -= 8;
        emit(uint8_t(pending_ >> pending_bits_));
    }
    pending_ &= (1u << pending_bits_) - 1;
}

uint32_t qr_prefix_bits(uint32_t eci, bool gs1) {
    uint32_t bits = gs1 ? qr_mode_indicator_bits : 0;
    if (eci != 0) bits += qr_mode_indicator_bits + (eci < 128 ? 8 : eci < 16384 ? 16 : 24);
    return bits;
}

void qr_write_prefix(qr_bit_writer& writer, uint32_t eci, bool gs1) {
    if (eci != 0) {
        writer.put(qr_eci_indicator, qr_mode_indicator_bits);
        // The designator in 1, 2 or 3 bytes, told apart by their first bits 0, 10, 110.
        if (eci < 128) {
            writer.put(eci, 8);
        } else if (eci < 16384) {
            writer.put(0x8000 | eci, 16);
        } else {
            writer.put(0xC0 | eci >> 16, 8);
            writer.put(eci & 0xFFFF, 16);
        }
    }
    // FNC1 in first position: right before the first segment.
    if (gs1) writer.put(qr_fnc1_first_indicator, qr_mode_indicator_bits);
}

void qr_write_segment(qr_bit_writer& writer, std::span<const uint8_t> data, uint32_t mode,
                      uint32_t group, bool gs1) {
    uint32_t count = mode == qr_mode_kanji ? uint32_t(data.size() / 2) : uint32_t(data.size());
    if (mode == qr_mode_alphanumeric && gs1)
        count += uint32_t(std::count(data.begin(), data.end(), uint8_t('%')));
    write_header(writer, mode, group, count);
    switch (mode) {
    case qr_mode_numeric: write_numeric(writer, data); break;
    case qr_mode_alphanumeric: write_alphanumeric(writer, data, gs1); break;
    case qr_mode_kanji: write_kanji(writer, data); break;
    default: write_bytes(writer, data, gs1); break;
    }
}

uint32_t qr_split_automatic(std::span<const uint8_t> data, uint32_t group,
                            std::span<uint16_t> entries, uint32_t& entry_count, qr_data_form form) {
    entry_count = 0;
    // Longer data fits no version, and its counts would not fit an entry.
    if (data.size() > qr_max_data_length) return qr_split_overflow;
    const uint32_t byte_header = qr_mode_indicator_bits + qr_count_width[qr_mode_byte][group];
    const uint32_t kanji_header = qr_mode_indicator_bits + qr_count_width[qr_mode_kanji][group];
    const uint32_t edge_run = qr_kanji_run_edge[group];

    uint32_t count = 0, bits = 0;
    uint32_t pending_bytes = 0, kanji_run = 0;
    uint32_t threshold = edge_run; // until the first byte
    auto last_is_bytes = [&] {
        return count > 0 && (entries[count - 1] & qr_kanji_segment_flag) == 0;
    };
    auto move_pending_bytes = [&] {
        if (pending_bytes == 0) return true;
        if (last_is_bytes()) {
            entries[count - 1] = uint16_t(entries[count - 1] + pending_bytes);
        } else {
            if (count == entries.size()) return false;
            entries[count++] = uint16_t(pending_bytes);
            bits += byte_header;
        }
        bits += 8 * pending_bytes;
        pending_bytes = 0;
        return true;
    };
    auto close_kanji_segment = [&] {
        if (count == entries.size()) return false;
        entries[count++] = uint16_t(qr_kanji_segment_flag | kanji_run);
        bits += kanji_header + qr_kanji_value_bits * kanji_run;
        return true;
    };

    for (size_t pos = 0; pos < data.size();) {
        if (pos + 1 < data.size() && form.kanji &&
            qr_is_kanji_character(data[pos], data[pos + 1]) &&
            !(form.gs1 && (data[pos] == qr_fnc1_byte || data[pos + 1] == qr_fnc1_byte))) {
            if (!move_pending_bytes()) return qr_split_overflow;
            ++kanji_run;
            pos += 2;
            continue;
        }
        if (kanji_run >= threshold) {
            if (!close_kanji_segment()) return qr_split_overflow;
        } else {
            pending_bytes += 2 * kanji_run;
        }
        kanji_run = 0;
        ++pending_bytes;
        threshold = qr_kanji_run_between[group];
        ++pos;
    }
    if (!move_pending_bytes()) return qr_split_overflow;
    if (kanji_run > 0) {
        // A short run at the end joins the byte segment before it.
        if (kanji_run < edge_run && last_is_bytes()) {
            entries[count - 1] = uint16_t(entries[count - 1] + 2 * kanji_run);
            bits += 16 * kanji_run;
        } else if (!close_kanji_segment()) {
            return qr_split_overflow;
        }
    }
    entry_count = count;
    return bits;
}

void qr_write_automatic(qr_bit_writer& writer, std::span<const uint8_t> data, uint32_t group,
                        std::span<const uint16_t> entries, bool gs1) {
    size_t pos = 0;
    for (uint16_t entry : entries) {
        const bool kanji = (entry & qr_kanji_segment_flag) != 0;
        const uint32_t count = entry & ~uint32_t(qr_kanji_segment_flag);
        const size_t length =
            std::min<size_t>(kanji ? 2 * size_t(count) : count, data.size() - pos);
        const auto part = data.subspan(pos, length);
        write_header(writer, kanji ? qr_mode_kanji : qr_mode_byte, group, count);
        if (kanji)
            write_kanji(writer, part);
        else
            write_bytes(writer, part, gs1);
        pos += length;
    }
}

void qr_finish_data(qr_bit_writer& writer, uint32_t data_codewords) {
    const uint32_t capacity = data_codewords * 8;
    if (writer.bit_count() >= capacity) return;
    writer.put(0, std::min(terminator_bits, capacity - writer.bit_count()));
    const uint32_t partial = writer.bit_count() % 8;
    if (partial != 0) writer.put(0, 8 - partial);
    for (uint32_t i = 0; writer.byte_count() < data_codewords && !writer.overflowed(); ++i)
        writer.put(pad_codewords[i % 2], 8);
}

} // namespace bcfilt
