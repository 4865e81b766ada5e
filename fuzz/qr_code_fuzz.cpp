// The QR Code encoder core with arbitrary data and options: the first six
// bytes choose mode, level, mask, version range and limit (valid and invalid
// values alike), whether the data is turned into Shift JIS Kanji, and the
// dense split, GS1 and an ECI; the rest is the data. A symbol must be well formed: its version
// within the range, one byte 0 or 1 per module, the finders in place, the format information naming
// the level and mask in both copies, a forced mask kept.
#include "matrix/qr_code.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

bcfilt::qr_workspace workspace;
bcfilt::binary_field field;

void require(bool condition) {
    if (!condition) std::abort();
}

// Bytes from 0x80 on become Kanji pairs from both ranges (second bytes from
// 0x40 to 0xFF, so some are beyond what automatic mode takes); others stay.
std::vector<uint8_t> kanji_from(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        if (b < 0x80) {
            out.push_back(b);
            continue;
        }
        out.push_back(b & 1 ? uint8_t(0xE0 + (b >> 1) % 12) : uint8_t(0x81 + (b >> 1) % 31));
        out.push_back(uint8_t(0x40 + (b * 37) % 0xC0));
    }
    return out;
}

uint32_t format_word(const bcfilt::qr_symbol& s, bool second) {
    const uint32_t n = s.side;
    auto at = [&](uint32_t r, uint32_t c) { return uint32_t(s.modules[r * n + c]); };
    uint32_t word = 0;
    for (uint32_t k = 0; k < 15; ++k) {
        uint32_t bit = 0;
        if (second)
            bit = k < 8 ? at(8, n - 1 - k) : at(n - 15 + k, 8);
        else
            bit = k < 6    ? at(k, 8)
                  : k == 6 ? at(7, 8)
                  : k == 7 ? at(8, 8)
                  : k == 8 ? at(8, 7)
                           : at(8, 14 - k);
        word |= bit << k;
    }
    return word;
}

void check_symbol(const bcfilt::qr_options& o, const bcfilt::qr_symbol& s) {
    require(s.version >= uint32_t(o.size_min) && s.version <= uint32_t(o.size_max));
    require(s.side == 17 + 4 * s.version);
    require(s.modules.size() == size_t(s.side) * s.side);
    for (uint8_t m : s.modules)
        require(m <= 1);
    require(s.mask < 8);
    if (o.mask >= 0) require(s.mask == uint32_t(o.mask));
    const uint32_t format = bcfilt::qr_format_word(uint32_t(o.ec_level), s.mask);
    require(format_word(s, false) == format && format_word(s, true) == format);
    require(s.modules[(s.side - 8) * s.side + 8] == 1);
    // Each finder's centre and corners.
    const uint32_t far = s.side - 7;
    for (const auto& [top, left] : {std::pair{0u, 0u}, std::pair{0u, far}, std::pair{far, 0u}}) {
        require(s.modules[(top + 3) * s.side + left + 3] == 1);
        require(s.modules[top * s.side + left] == 1);
        require(s.modules[(top + 1) * s.side + left + 1] == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t header = 6;
    if (size < header) return 0;
    bcfilt::qr_options options;
    options.mode = int32_t(data[0] % 7) - 1;     // -1 .. 5
    options.ec_level = int32_t(data[1] % 6) - 1; // -1 .. 4
    options.mask = int32_t(data[2] % 10) - 2;    // -2 .. 7
    // Mostly sound ranges, sometimes anything.
    const bool any_range = (data[5] & 0x80) != 0;
    options.size_min = any_range ? int32_t(data[3] % 44) - 2 : 1 + data[3] % 40;
    options.size_max = any_range ? int32_t(data[4] % 44) - 2 : 40 - data[4] % 40;
    options.version_limit = (data[5] & 0x40) != 0 ? int32_t(data[5] % 42) : 40;
    constexpr uint32_t ecis[] = {0, 0, 0, 0, 3, 20, 26, 128, 16384, 999999, 1000000};
    options.dense = data[0] / 7 % 2 != 0;
    options.gs1 = data[2] / 10 % 2 != 0;
    options.eci = ecis[data[1] / 6 % 11];
    std::vector<uint8_t> payload(data + header, data + size);
    if ((data[5] & 0x20) != 0) payload = kanji_from(data + header, size - header);

    bcfilt::qr_symbol symbol;
    const bcfilt::error_code e =
        bcfilt::encode_qr_symbol(payload, options, workspace, field, symbol);
    if (e == bcfilt::error_none)
        check_symbol(options, symbol);
    else
        require(symbol.modules.empty());
    if (options.eci > 999999) require(e != bcfilt::error_none);

    // The option checks of a request agree with what the encoder accepts.
    bcfilt::qr_given_options given;
    given.ec_level = int32_t(data[1] % 7) - 1;
    given.mode = int32_t(data[0] % 7) - 1;
    given.mask = int32_t(data[2] % 11) - 1;
    given.size_min = int32_t(data[3] % 44) - 2;
    given.size_max = int32_t(data[4] % 44) - 2;
    given.whole_range = (data[5] & 1) != 0;
    given.eci = options.eci;
    bcfilt::qr_options resolved;
    if (bcfilt::resolve_qr_options(given, resolved) == bcfilt::error_none) {
        require(resolved.size_min >= 1 && resolved.size_min <= resolved.size_max &&
                resolved.size_max <= 40);
        require(resolved.mask >= -1 && resolved.mask <= 7);
        require(resolved.ec_level >= 0 && resolved.ec_level <= 3);
        require(resolved.mode >= 0 && resolved.mode <= 4);
        require(resolved.eci == given.eci && given.eci <= 999999);
    }
    return 0;
}
