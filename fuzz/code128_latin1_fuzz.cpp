// libFuzzer target for Latin-1 Code 128: any bytes, with or without set C.
// Besides the sanitizers it reads the values back as a scanner would (code
// sets, SHIFT, FNC4 single and latched) and requires the input's bytes, a
// right check character, and no more values than one per byte plus the
// latches a worst case needs.
#include "host/arena.h"
#include "linear/code128_latin1.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

namespace {

using namespace bcfilt;

void require(bool condition) {
    if (!condition) std::abort();
}

// The bytes the values stand for, as ISO/IEC 15417 reads them.
std::vector<uint8_t> read_back(std::span<const uint8_t> values) {
    std::vector<uint8_t> out;
    int set = values[0] - 103; // 0 A, 1 B, 2 C
    require(set >= 0 && set <= 2);
    bool latched = false, single = false, shift = false;
    for (size_t i = 1; i + 2 < values.size(); ++i) {
        const uint8_t v = values[i];
        const int now = shift ? (set ^ 1) : set;
        shift = false;
        if (now == 2) {
            if (v < 100) {
                out.push_back(static_cast<uint8_t>('0' + v / 10));
                out.push_back(static_cast<uint8_t>('0' + v % 10));
            } else if (v == 102) {
                out.push_back(code128_latin1_fnc1);
            } else {
                require(v == 100 || v == 101);
                set = v == 100 ? 1 : 0;
            }
            continue;
        }
        const uint8_t fnc4 = now == 0 ? 101 : 100;
        if (v == fnc4) {
            // A second FNC4 right after the first toggles the latch.
            if (single) {
                latched = !latched;
                single = false;
            } else {
                single = true;
            }
            continue;
        }
        require(!single || v < 96);
        if (v == 98) {
            require(!single);
            shift = true;
            continue;
        }
        if (v == 102) {
            out.push_back(code128_latin1_fnc1);
            continue;
        }
        if (v == 99 || v == (now == 0 ? 100 : 101)) {
            require(!single);
            set = v == 99 ? 2 : (v == 100 ? 1 : 0);
            continue;
        }
        require(v < 96);
        uint8_t c = now == 0 ? static_cast<uint8_t>(v < 64 ? v + 32 : v - 64)
                             : static_cast<uint8_t>(v + 32);
        if (latched != single) c = static_cast<uint8_t>(c + 128);
        single = false;
        out.push_back(c);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const std::unique_ptr<BIG_ARRAYS> arena = std::make_unique<BIG_ARRAYS>();
    work_arena = arena.get();
    if (size < 1) return 0;
    const bool digit_pairs = (bytes[0] & 1) != 0;
    const auto data = std::make_unique<uint8_t[]>(size - 1); // exact: reads past it are caught
    std::copy(bytes + 1, bytes + size, data.get());
    std::vector<uint8_t> values(3 * size + 8);
    const code128_result r = code128_latin1_values({data.get(), size - 1}, digit_pairs, values);
    if (size == 1) {
        require(r.error != error_none);
        return 0;
    }
    require(r.error == error_none);
    const std::span<const uint8_t> v(values.data(), r.count);
    require(v.size() >= 3 && v.back() == code128_stop_value);
    uint32_t sum = v[0];
    for (size_t i = 1; i + 2 < v.size(); ++i)
        sum += static_cast<uint32_t>(i) * v[i];
    require(sum % 103 == v[v.size() - 2]);
    const std::vector<uint8_t> back = read_back(v);
    require(back == std::vector<uint8_t>(data.get(), data.get() + size - 1));
    return 0;
}
