#pragma once

// Reads a Data Matrix symbol's data codewords back as a reader does, and
// strictly: a codeword a reader would refuse, a shift left open (but the
// pad Shift 1 closing the symbol's last triple), a wrong pad or EDIFACT
// padding bits that are not zero make the reading fail. FNC1 comes back as
// the byte 0x81, as the encoder takes it.

#include <cstdint>
#include <span>
#include <vector>

namespace data_matrix_test {

enum scheme_bit : uint32_t {
    read_ascii = 1,
    read_c40 = 2,
    read_text = 4,
    read_x12 = 8,
    read_edifact = 16,
    read_base256 = 32,
};

struct reading {
    bool ok = false;
    std::vector<uint8_t> bytes;
    bool structured_append = false;
    bool fnc1_first = false;
    int64_t eci = -1;
    uint32_t data_end = 0; // the first pad's position, or the capacity
    uint32_t schemes = 0;  // scheme_bit of every scheme the codewords latched to
};

inline reading read_codewords(std::span<const uint8_t> cw) {
    reading r;
    const auto size = static_cast<uint32_t>(cw.size());
    uint32_t pos = 0;
    const auto left = [&] { return size - pos; };
    const auto failed = [&] {
        r.ok = false;
        return r;
    };
    const auto out = [&](uint32_t byte) { r.bytes.push_back(uint8_t(byte)); };
    if (left() >= 4 && cw[0] == 233) {
        r.structured_append = true;
        pos = 4;
    }
    if (left() >= 1 && cw[pos] == 232) {
        r.fnc1_first = true;
        ++pos;
    }
    if (left() >= 2 && cw[pos] == 241) {
        ++pos;
        const uint32_t c1 = cw[pos++];
        if (c1 <= 127) {
            r.eci = c1 - 1;
        } else if (c1 <= 191) {
            if (left() < 1) return failed();
            r.eci = (c1 - 128) * 254 + 127 + cw[pos++] - 1;
        } else {
            if (left() < 2) return failed();
            const uint32_t c2 = cw[pos++], c3 = cw[pos++];
            r.eci = int64_t(c1 - 192) * 64516 + 16383 + (c2 - 1) * 254 + c3 - 1;
        }
    }

    static constexpr char basic[] =
        "    0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"; // 0..2 shifts, 3 space
    static constexpr char shift_2[] = "!\"#$%&'()*+,-./:;<=>?@[\\]^_";
    uint32_t mode = read_ascii;
    bool upper = false; // an Upper Shift waiting for its byte
    uint32_t shift = 0; // C40 and Text: the shift set waiting for its value
    const auto emit = [&](uint32_t byte) {
        out(byte + (upper ? 128 : 0));
        upper = false;
    };
    while (pos < size) {
        if (mode == read_ascii) {
            const uint32_t c = cw[pos++];
            if (upper && (c == 0 || c > 128)) return failed();
            if (c >= 1 && c <= 128) {
                emit(c - 1);
            } else if (c == 129) { // pads to the end
                r.data_end = pos - 1;
                for (uint32_t p = pos + 1; p <= size; ++p) {
                    uint32_t v = 129 + (149 * p) % 253 + 1;
                    if (v > 254) v -= 254;
                    if (cw[p - 1] != v) return failed();
                }
                r.ok = true;
                return r;
            } else if (c >= 130 && c <= 229) {
                out('0' + (c - 130) / 10);
                out('0' + (c - 130) % 10);
            } else if (c == 230 || c == 239 || c == 238 || c == 240 || c == 231) {
                mode = c == 230   ? read_c40
                       : c == 239 ? read_text
                       : c == 238 ? read_x12
                       : c == 240 ? read_edifact
                                  : read_base256;
                r.schemes |= mode;
                shift = 0;
            } else if (c == 232) {
                out(0x81);
            } else if (c == 235) {
                upper = true;
            } else {
                return failed();
            }
            continue;
        }
        if (mode == read_base256) {
            const auto unrandomise = [&](uint32_t at) {
                return (cw[at] - ((149 * (at + 1)) % 255 + 1)) & 0xFF;
            };
            uint32_t count = unrandomise(pos++);
            if (count == 0) {
                count = left();
            } else if (count >= 250) {
                if (left() < 1) return failed();
                count = 250 * (count - 249) + unrandomise(pos++);
            }
            if (count > left()) return failed();
            for (uint32_t i = 0; i < count; ++i, ++pos)
                out(unrandomise(pos));
            mode = read_ascii;
            continue;
        }
        if (mode == read_edifact) {
            if (left() <= 2) { // the reader takes the rest as ASCII
                mode = read_ascii;
                continue;
            }
            const uint32_t bits =
                uint32_t(cw[pos]) << 16 | uint32_t(cw[pos + 1]) << 8 | cw[pos + 2];
            uint32_t i = 0;
            for (; i < 4; ++i) {
                const uint32_t v = (bits >> (18 - 6 * i)) & 0x3F;
                if (v == 31) break;
                out(v < 32 ? v | 64 : v);
            }
            if (i == 4) {
                pos += 3;
                continue;
            }
            const uint32_t used = 6 * (i + 1);
            const uint32_t codewords = (used + 7) / 8;
            const uint32_t rest = 8 * codewords - used; // padding bits after the unlatch
            if (((bits >> (24 - 8 * codewords)) & ((1u << rest) - 1)) != 0) return failed();
            pos += codewords;
            mode = read_ascii;
            continue;
        }
        // C40, Text and X12: one codeword left is ASCII, 254 unlatches.
        if (left() == 1 || cw[pos] == 254) {
            if (shift != 0 || upper) return failed();
            if (cw[pos] == 254) ++pos;
            mode = read_ascii;
            continue;
        }
        const uint32_t word = (uint32_t(cw[pos]) << 8 | cw[pos + 1]) - 1;
        pos += 2;
        if (word >= 64000) return failed();
        const uint32_t values[3] = {word / 1600, word / 40 % 40, word % 40};
        for (uint32_t i = 0; i < 3; ++i) {
            const uint32_t v = values[i];
            if (mode == read_x12) {
                if (v < 3)
                    out(v == 0 ? '\r' : v == 1 ? '*' : '>');
                else
                    out(uint8_t(basic[v]));
                continue;
            }
            if (shift == 0) {
                if (v < 3) {
                    shift = v + 1;
                    continue;
                }
                char c = basic[v];
                if (mode == read_text && c >= 'A' && c <= 'Z') c = char(c | 0x20);
                emit(uint8_t(c));
                continue;
            }
            const uint32_t set = shift;
            shift = 0;
            if (v > 31) return failed();
            if (set == 1) {
                emit(v);
            } else if (set == 2) {
                if (v < 27) {
                    emit(uint8_t(shift_2[v]));
                } else if (v == 27 && !upper) {
                    out(0x81);
                } else if (v == 30 && !upper) {
                    upper = true;
                } else {
                    return failed();
                }
            } else if (mode == read_text) {
                emit(v == 0 ? '`' : v <= 26 ? 'A' + v - 1 : 123 + v - 27);
            } else {
                emit(96 + v);
            }
        }
        // A pad Shift 1 as the last value of the symbol's last triple.
        if (pos == size && shift == 1 && values[2] == 0 && !upper) shift = 0;
    }
    r.data_end = size;
    r.ok = !upper && shift == 0;
    return r;
}

} // namespace data_matrix_test
