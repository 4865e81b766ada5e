#include "linear/code128.h"

#include "host/arena.h"
#include "linear/code128_latin1.h"
#include "linear/code128_values.h"
#include "linear/drawing.h"
#include "request/error_codes.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace bcfilt {
namespace {

// The symbol values of the last prepared symbol, in the work arena's
// conversion buffer.
struct code128_work {
    uint32_t value_count = 0;
};
code128_work prepared;

std::span<uint8_t> value_area() {
    return conversion_area();
}

constexpr uint8_t set_a = 1;
constexpr uint8_t set_b = 2;
constexpr uint8_t set_c = 4;

constexpr uint8_t shift_value = 98;
constexpr uint8_t fnc1_value = 102;
constexpr uint8_t stop_value = code128_stop_value;

// Left out of the data (it has no symbol value).
constexpr uint8_t removed_byte = 132;
constexpr uint8_t first_function_byte = 128;
constexpr uint8_t last_function_byte = 135;

// Bar, space, bar, space, bar, space of each value, in modules.
constexpr std::array<std::string_view, 107> pattern_text = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "233111",
};

constexpr auto patterns = [] {
    std::array<uint16_t, 107> table{};
    for (size_t v = 0; v < table.size(); ++v)
        table[v] = pack_six_elements(pattern_text[v]);
    return table;
}();

// The code sets that can carry a byte, and its value there. No sets: the
// byte cannot be encoded (removed_byte aside).
struct byte_class {
    uint8_t sets = 0;
    uint8_t value = 0;
};

constexpr auto byte_classes = [] {
    std::array<byte_class, 256> table{};
    for (int c = 0; c < 32; ++c)
        table[c] = {set_a, static_cast<uint8_t>(c + 64)};
    for (int c = 32; c < 96; ++c)
        table[c] = {set_a | set_b, static_cast<uint8_t>(c - 32)};
    for (int c = 96; c < 128; ++c)
        table[c] = {set_b, static_cast<uint8_t>(c - 32)};
    // The function bytes stand for values whose meaning depends on the set.
    table[128] = {set_a | set_b, shift_value};
    table[129] = {set_a | set_b | set_c, fnc1_value};
    table[130] = {set_a | set_b, 97};
    table[131] = {set_a | set_b, 96};
    table[133] = {set_b | set_c, 101};
    table[134] = {set_a | set_c, 100};
    table[135] = {set_a | set_b, 99};
    table[245] = table['@'];
    return table;
}();

bool is_digit(uint8_t b) {
    return b >= '0' && b <= '9';
}
uint8_t digit(uint8_t b) {
    return static_cast<uint8_t>(b - '0');
}

struct entry {
    uint8_t sets = 0;
    uint8_t value = 0;
};

// Walks the data as entries: single bytes, or digit pairs of the runs
// marked for set C. Copies of a reader walk on independently.
class entry_reader {
  public:
    entry_reader(std::span<const uint8_t> data, code128_mode mode)
        : data_(data), only_a_(mode == code128_prefer_a) {
        switch (mode) {
        case code128_automatic:
        case code128_gs1: min_run_ = 4; break;
        case code128_digit_pairs:
        case code128_gs1_check: min_run_ = 2; break;
        default: min_run_ = 0;
        }
    }

    // False at the end of the data.
    bool next(entry& e) {
        const auto size = static_cast<uint32_t>(data_.size());
        while (at_ < size) {
            const uint8_t b = data_[at_];
            if (min_run_ != 0 && is_digit(b)) {
                if (at_ >= run_end_) find_run();
                if (at_ >= pairs_from_ && at_ < pairs_to_) {
                    e = {set_c, static_cast<uint8_t>(10 * digit(b) + digit(data_[at_ + 1]))};
                    at_ += 2;
                    return true;
                }
            }
            ++at_;
            if (b == removed_byte) continue;
            const byte_class c = byte_classes[b];
            e = {c.sets, c.value};
            if (only_a_ && (e.sets & (set_a | set_b)) == (set_a | set_b))
                e.sets = static_cast<uint8_t>(e.sets & ~set_b);
            return true;
        }
        return false;
    }

  private:
    // At the first digit of a run: which of its digits go to set C, in pairs.
    void find_run() {
        const auto size = static_cast<uint32_t>(data_.size());
        uint32_t end = at_;
        while (end < size && is_digit(data_[end]))
            ++end;
        run_end_ = end;
        pairs_from_ = pairs_to_ = 0;
        const uint32_t length = end - at_;
        if (length < min_run_) return;
        if (end == size) {
            // A run that ends the data: its last digits, an even count.
            pairs_from_ = end - (length & ~1u);
        } else if (length % 2 == 0) {
            pairs_from_ = at_;
        } else if (at_ == 0) {
            // The data starts in set C: the odd digit goes with what follows.
            pairs_from_ = at_;
            --end;
        } else {
            pairs_from_ = at_ + 1;
        }
        pairs_to_ = end;
    }

    std::span<const uint8_t> data_;
    bool only_a_;
    uint32_t min_run_ = 0; // 0: no set C runs
    uint32_t at_ = 0;
    uint32_t run_end_ = 0; // the first byte after the current digit run
    uint32_t pairs_from_ = 0;
    uint32_t pairs_to_ = 0;
};

// Entries that share a code set, taken greedily from left to right.
struct segment {
    entry_reader first; // at the segment's first entry
    uint32_t count = 0; // 0: the data has ended
    uint8_t set = 0;    // one of set_a, set_b, set_c
};

segment next_segment(entry_reader& reader) {
    segment s{reader, 0, 0};
    uint8_t common = set_a | set_b | set_c;
    for (;;) {
        entry_reader ahead = reader;
        entry e;
        if (!ahead.next(e) || (common & e.sets) == 0) break;
        common &= e.sets;
        reader = ahead;
        ++s.count;
    }
    if (s.count != 0) s.set = (common & set_c) ? set_c : (common & set_b) ? set_b : set_a;
    return s;
}

uint8_t start_value(uint8_t set) {
    return set == set_a ? 103 : set == set_b ? 104 : 105;
}
uint8_t code_value(uint8_t set) {
    return set == set_a ? 101 : set == set_b ? 100 : 99;
}

// The entries' values, `count` of them from `reader` on.
void put_entries(code128_value_writer& out, entry_reader reader, uint32_t count) {
    entry e;
    for (uint32_t i = 0; i < count && reader.next(e); ++i)
        out.put(e.value);
}

bool is_gs1(code128_mode mode) {
    return mode == code128_gs1 || mode == code128_gs1_check;
}

// The symbol of the prepared values: patterns, then the final bar of the stop.
void draw_code128_values(const symbol_request& request, symbol_work& work,
                         std::span<const uint8_t> values) {
    symbol_begin(request, work);
    draw_pattern_string(values, patterns);
    draw_bar(2);
    symbol_end();
}

// Function bytes are instructions to the scanner, not characters of the
// text: they are left out of it (in place: the data is not read again).
void drop_function_bytes_from_text(symbol_text& text) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < text.length; ++i) {
        const uint8_t b = text.data[i];
        if (b < first_function_byte || b > last_function_byte) text.data[kept++] = b;
    }
    text.length = kept;
}

// Latin-1 data: FNC1 is the only function byte, left out of the text.
void drop_fnc1_from_text(symbol_text& text) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < text.length; ++i)
        if (text.data[i] != code128_latin1_fnc1) text.data[kept++] = text.data[i];
    text.length = kept;
}

error_code draw_code128(const symbol_request& request, symbol_work& work, code128_mode mode) {
    const std::span<uint8_t> data = work.data;
    const bool latin1 = request.extensions.has(extension::latin1);
    const code128_result result =
        latin1 ? code128_latin1_values(data, mode != code128_prefer_b, value_area())
               : code128_symbol_values(data, mode, value_area());
    if (result.error != 0) return result.error;
    prepared.value_count = result.count;
    // The GS1 text with its AIs in brackets is the symbol layer's.
    if (request.extensions.has(extension::gs1_text)) {
        draw_code128_values(request, work, code128_prepared_values());
        return error_none;
    }
    work.text = {data.data(), static_cast<uint32_t>(data.size())};
    // Escape requests print their text line from the data itself, with a
    // rule of their own for function bytes: their data stays whole.
    if (latin1)
        drop_fnc1_from_text(work.text);
    else if (!request.from_escape())
        drop_function_bytes_from_text(work.text);
    draw_code128_values(request, work, code128_prepared_values());
    return error_none;
}

// Set C from digit pairs: a leading zero evens out the last run.
error_code draw_digit_pairs(const symbol_request& request, symbol_work& work) {
    uint32_t run = 0;
    for (const uint8_t b : work.data) {
        if (is_digit(b)) {
            ++run;
            continue;
        }
        if (run % 2 != 0) return error_number_not_even;
        run = 0;
    }
    if (run % 2 != 0) {
        // The text shows the leading zero too.
        const auto length = static_cast<uint32_t>(work.data.size());
        if (!work.append(0)) return error_data_too_long;
        const uint32_t run_start = length - run;
        uint8_t* bytes = work.data.data();
        std::copy_backward(bytes + run_start, bytes + length, bytes + length + 1);
        bytes[run_start] = '0';
    }
    return draw_code128(request, work, code128_digit_pairs);
}

// GS1-128 from an odd count of digits and their check digit.
error_code draw_gs1_with_check(const symbol_request& request, symbol_work& work) {
    if (work.data.size() % 2 == 0) return error_number_not_odd;
    // Weight 3 on the last digit and every second one before it.
    uint32_t sum = 0;
    uint32_t weight = 3;
    for (auto it = work.data.rbegin(); it != work.data.rend(); ++it) {
        sum += weight * (digit(*it) % 10);
        weight = 4 - weight;
    }
    if (!work.append(static_cast<uint8_t>('0' + (10 - sum % 10) % 10))) return error_data_too_long;
    return draw_code128(request, work, code128_gs1_check);
}

// The data are the values themselves, start to stop, less a fixed offset.
error_code draw_raw_values(const symbol_request& request, symbol_work& work) {
    const std::span<const uint8_t> data = work.data;
    const auto area = value_area();
    if (data.size() > area.size()) return error_data_too_long;
    const uint8_t offset = code128_value_offset(request.row->variant);
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] < offset || data[i] - offset > stop_value) return error_unknown_class;
        area[i] = static_cast<uint8_t>(data[i] - offset);
    }
    prepared.value_count = static_cast<uint32_t>(data.size());
    work.resolved.text_position = 1;
    draw_code128_values(request, work, code128_prepared_values());
    return error_none;
}

} // namespace

code128_result code128_symbol_values(std::span<const uint8_t> data, code128_mode mode,
                                     std::span<uint8_t> values) {
    for (const uint8_t b : data)
        if (byte_classes[b].sets == 0 && b != removed_byte) return {error_unknown_class, 0};

    entry_reader reader(data, mode);
    // The SHIFT rule looks at the two segments after the current one.
    std::array<segment, 3> ahead = {next_segment(reader), next_segment(reader),
                                    next_segment(reader)};
    if (ahead[0].count == 0) return {error_unknown_class, 0};

    code128_value_writer out(values);
    bool marker_removed = false;
    while (ahead[0].count != 0) {
        const segment& s = ahead[0];
        if (!marker_removed) {
            if (out.count() == 0) {
                out.put(start_value(s.set));
                if (is_gs1(mode)) out.put(fnc1_value);
            } else {
                out.put(code_value(s.set));
            }
        }
        // One character of the other of sets A and B between two of this set.
        const bool shift = !marker_removed && s.set != set_c && s.count == 1 &&
                           ahead[1].count == 1 && ahead[1].set == (s.set ^ (set_a | set_b)) &&
                           ahead[2].count != 0 && ahead[2].set == s.set;
        put_entries(out, s.first, s.count);
        if (shift) {
            out.put(shift_value);
            put_entries(out, ahead[1].first, 1);
            ahead[0] = ahead[2];
            ahead[1] = next_segment(reader);
            ahead[2] = next_segment(reader);
        } else {
            ahead[0] = ahead[1];
            ahead[1] = ahead[2];
            ahead[2] = next_segment(reader);
        }
        marker_removed = shift;
    }
    const uint8_t check = out.check();
    out.put(check);
    out.put(stop_value);
    if (out.count() > values.size()) return {error_data_too_long, 0};
    return {error_none, out.count()};
}

std::span<const uint8_t> code128_prepared_values() {
    return value_area().first(std::min<size_t>(prepared.value_count, value_area().size()));
}

error_code encode_code128(const symbol_request& request, symbol_work& work) {
    const uint8_t variant = request.row->variant;
    switch (variant) {
    case code128_digit_pairs: return draw_digit_pairs(request, work);
    case code128_gs1_check: return draw_gs1_with_check(request, work);
    case code128_values_less_32:
    case code128_values_less_33: return draw_raw_values(request, work);
    default: return draw_code128(request, work, static_cast<code128_mode>(variant));
    }
}

} // namespace bcfilt
