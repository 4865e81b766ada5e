#pragma once

// For the QR Code tests and fuzz targets: a data bit stream read back into
// its headers, segments and bytes, and the shortest split into segments
// found another way than the encoder does (segment by segment, each one's
// bits from the mode's formula), to check the encoder's split against.

#include "matrix/qr_code.h"
#include "matrix/qr_segments.h"
#include "matrix/qr_tables.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bcfilt::test {

struct read_stream {
    bool ok = true;
    uint32_t eci = 0; // 0: no ECI header
    bool gs1 = false;
    std::string segments; // "N10 A5 B3 K2": mode letter and character count
    // The bytes carried; GS1: FNC1 as GS (0x1D), as a reader passes it on.
    std::vector<uint8_t> bytes;
};

// Reads `bit_count` bits of `stream` (most significant first) written for a
// count-field group, up to the terminator if there is one (or what is left
// of it: fewer than 4 zero bits).
inline read_stream read_qr_stream(std::span<const uint8_t> stream, uint32_t bit_count,
                                  uint32_t group) {
    read_stream out;
    uint32_t at = 0;
    auto take = [&](uint32_t width) {
        uint32_t value = 0;
        for (uint32_t i = 0; i < width; ++i, ++at) {
            if (at >= bit_count) {
                out.ok = false;
                return 0u;
            }
            value = value << 1 | ((stream[at / 8] >> (7 - at % 8)) & 1);
        }
        return value;
    };
    static const char alphanumeric[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    constexpr uint8_t group_separator = 0x1D;
    bool data_seen = false;
    while (out.ok && at + 4 <= bit_count) {
        const uint32_t mode = take(4);
        if (mode == 0) return out;
        if (mode == qr_eci_indicator) {
            // Headers come first: the ECI, then FNC1 right before the first segment.
            if (out.eci != 0 || out.gs1 || data_seen) out.ok = false;
            const uint32_t first = take(8);
            out.eci = (first & 0x80) == 0   ? first
                      : (first & 0x40) == 0 ? (first & 0x3F) << 8 | take(8)
                                            : (first & 0x1F) << 16 | take(16);
            continue;
        }
        if (mode == qr_fnc1_first_indicator) {
            if (out.gs1 || data_seen) out.ok = false;
            out.gs1 = true;
            continue;
        }
        const char* letters = "?NA?B???K";
        if (mode >= 9 || letters[mode] == '?') {
            out.ok = false;
            break;
        }
        const uint32_t m = mode == 1   ? qr_mode_numeric
                           : mode == 2 ? qr_mode_alphanumeric
                           : mode == 4 ? qr_mode_byte
                                       : qr_mode_kanji;
        const uint32_t count = take(qr_count_width[m][group]);
        data_seen = true;
        if (!out.segments.empty()) out.segments += ' ';
        out.segments += letters[mode] + std::to_string(count);
        if (m == qr_mode_numeric) {
            for (uint32_t left = count; left > 0 && out.ok;) {
                const uint32_t n = std::min(left, 3u);
                const uint32_t value = take(n == 3 ? 10 : n == 2 ? 7 : 4);
                const std::string digits = std::to_string(value + 1000).substr(4 - n);
                out.bytes.insert(out.bytes.end(), digits.begin(), digits.end());
                left -= n;
            }
        } else if (m == qr_mode_alphanumeric) {
            std::string text;
            for (uint32_t left = count; left > 0 && out.ok;) {
                if (left >= 2) {
                    const uint32_t value = take(11);
                    text += alphanumeric[value / 45 % 45];
                    text += alphanumeric[value % 45];
                    left -= 2;
                } else {
                    text += alphanumeric[take(6) % 45];
                    left = 0;
                }
            }
            for (size_t i = 0; i < text.size(); ++i) {
                if (out.gs1 && text[i] == '%') {
                    const bool doubled = i + 1 < text.size() && text[i + 1] == '%';
                    out.bytes.push_back(doubled ? uint8_t('%') : group_separator);
                    i += doubled;
                } else {
                    out.bytes.push_back(uint8_t(text[i]));
                }
            }
        } else if (m == qr_mode_byte) {
            for (uint32_t i = 0; i < count; ++i)
                out.bytes.push_back(uint8_t(take(8)));
        } else {
            for (uint32_t i = 0; i < count; ++i) {
                const uint32_t value = take(13);
                const uint32_t row = value / 0xC0, col = value % 0xC0;
                const uint32_t pair = (row << 8 | col) + (row < 0x1F ? 0x8140 : 0xC140);
                out.bytes.push_back(uint8_t(pair >> 8));
                out.bytes.push_back(uint8_t(pair));
            }
        }
    }
    if (at < bit_count && take(bit_count - at) != 0) out.ok = false;
    return out;
}

// The data as a reader gives them back: GS1 FNC1 as GS.
inline std::vector<uint8_t> as_read(std::span<const uint8_t> data, bool gs1) {
    std::vector<uint8_t> out(data.begin(), data.end());
    for (uint8_t& b : out)
        if (gs1 && b == qr_fnc1_byte) b = 0x1D;
    return out;
}

// The stream of a symbol's data codewords (as they are before the blocks
// are interleaved), read back; `ok` false when the encoder refused.
inline read_stream read_symbol_stream(std::span<const uint8_t> data, const qr_options& options,
                                      qr_workspace& workspace, binary_field& field,
                                      qr_symbol& symbol) {
    if (encode_qr_symbol(data, options, workspace, field, symbol) != error_none) {
        read_stream refused;
        refused.ok = false;
        return refused;
    }
    const uint32_t codewords = qr_data_codewords(symbol.version, uint32_t(options.ec_level));
    return read_qr_stream(std::span(workspace.data_codewords).first(codewords), codewords * 8,
                          qr_count_group(symbol.version));
}

// The fewest bits of any split of `data` into segments for `group`: for
// each suffix, the best first segment and the best split of what follows
// it, every segment with its own mode's formula. Same rules as the
// encoder's: a GS1 '%' is written "%%", some GS1 characters end their
// alphanumeric segment (qr_ends_alphanumeric), Kanji pairs only as `form`
// allows. Quadratic: for short data.
inline uint32_t reference_split_bits(std::span<const uint8_t> data, uint32_t group,
                                     qr_data_form form) {
    const size_t n = data.size();
    constexpr uint32_t none = 0xFFFFFFFF;
    auto kanji_pair = [&](size_t i) {
        return i + 1 < n && form.kanji &&
               !(form.gs1 && (data[i] == qr_fnc1_byte || data[i + 1] == qr_fnc1_byte)) &&
               qr_kanji_value(data[i], data[i + 1]) != qr_no_kanji;
    };
    auto payload = [](uint32_t mode, uint32_t units) {
        switch (mode) {
        case qr_mode_numeric: return units / 3 * 10 + (units % 3 == 2 ? 7 : units % 3 * 4);
        case qr_mode_alphanumeric: return units / 2 * 11 + units % 2 * 6;
        case qr_mode_byte: return units * 8;
        default: return units * 13;
        }
    };
    std::vector<uint32_t> best(n + 1, none); // best[i]: the fewest bits for data[i..]
    best[n] = 0;
    for (size_t i = n; i-- > 0;)
        for (uint32_t mode = qr_mode_numeric; mode <= qr_mode_kanji; ++mode) {
            const uint32_t header = qr_mode_indicator_bits + qr_count_width[mode][group];
            uint32_t units = 0; // the segment's characters (a GS1 '%' two)
            for (size_t j = i; j < n;) {
                size_t next = j + 1;
                if (mode == qr_mode_numeric) {
                    if (data[j] < '0' || data[j] > '9') break;
                    ++units;
                } else if (mode == qr_mode_alphanumeric) {
                    const uint32_t u = qr_alphanumeric_units(data[j], form.gs1);
                    if (u == 0) break;
                    units += u;
                } else if (mode == qr_mode_byte) {
                    ++units;
                } else {
                    if (!kanji_pair(j)) break;
                    ++units, next = j + 2;
                }
                if (best[next] != none)
                    best[i] = std::min(best[i], header + payload(mode, units) + best[next]);
                if (mode == qr_mode_alphanumeric && qr_ends_alphanumeric(data, j, form.gs1)) break;
                j = next;
            }
        }
    return best[0];
}

} // namespace bcfilt::test
