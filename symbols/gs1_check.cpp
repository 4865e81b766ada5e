#include "symbols/gs1_check.h"

#include <algorithm>
#include <bit>
#include <string_view>

namespace bcfilt {
namespace {

// gs1_prefixes, gs1_entries, gs1_components, gs1_component_starts
#include "gs1_ai_table.inc"

enum class charset : uint8_t { numeric, set82, set39, set64 };
enum class check_kind : uint8_t { none, mod10, alphanumeric_pair };

struct component {
    uint8_t length; // the most, if variable
    bool variable;
    charset set;
    bool optional;
    check_kind check;
};

constexpr component component_at(size_t index) {
    const uint16_t bits = gs1_components[index];
    return {static_cast<uint8_t>(bits & 0x7F), (bits & 0x80) != 0,
            static_cast<charset>((bits >> 8) & 3), (bits & 0x400) != 0,
            static_cast<check_kind>((bits >> 11) & 3)};
}

// An AI's components: gs1_components[first] on, `count` of them.
struct ai_layout {
    uint8_t first = 0;
    uint8_t count = 0;
    bool predefined = false;

    component at(size_t k) const { return component_at(first + k); }
    // The value's length when every component is fixed and mandatory.
    uint32_t fixed_length() const {
        uint32_t total = 0;
        for (size_t k = 0; k < count; ++k)
            total += at(k).length;
        return total;
    }
    bool all_fixed() const {
        for (size_t k = 0; k < count; ++k)
            if (at(k).variable || at(k).optional) return false;
        return true;
    }
};

bool is_digit(uint8_t b) {
    return b >= '0' && b <= '9';
}

// The AI that begins at `data`, if the table has it.
struct found_ai {
    uint8_t digits = 0; // read (2..4), or as far as digits went
    bool known = false;
    ai_layout layout{};
};

found_ai find_ai(std::span<const uint8_t> data) {
    found_ai found;
    while (found.digits < std::min<size_t>(data.size(), 2) && is_digit(data[found.digits]))
        ++found.digits;
    if (found.digits < 2) return found;
    const uint8_t prefix = gs1_prefixes[(data[0] - '0') * 10 + (data[1] - '0')];
    if ((prefix & 8) == 0) return found;
    const uint8_t length = static_cast<uint8_t>((prefix & 3) + 1);
    while (found.digits < std::min<size_t>(data.size(), length) && is_digit(data[found.digits]))
        ++found.digits;
    if (found.digits < length) return found;
    uint32_t key = 0;
    for (uint8_t k = 0; k < 4; ++k)
        key = key * 10 + (k < length ? data[k] - '0' : 0);
    for (const auto& entry : gs1_entries) {
        const uint32_t bits = entry[0] | entry[1] << 8 | entry[2] << 16;
        const uint32_t first = bits & 0x3FFF;
        const uint32_t span = (bits >> 14) & 0xF;
        // The entry's AIs are one apart in their last digit, as long as
        // the first's prefix makes them.
        const uint32_t digits = (gs1_prefixes[first / 100] & 3) + 1u;
        const uint32_t step = digits == 2 ? 100 : digits == 3 ? 10 : 1;
        if (key < first || key > first + span * step || (key - first) % step != 0) continue;
        const uint32_t list = bits >> 18;
        found.known = true;
        found.layout = {
            gs1_component_starts[list],
            static_cast<uint8_t>(gs1_component_starts[list + 1] - gs1_component_starts[list]),
            (prefix & 4) != 0};
        break;
    }
    return found;
}

// The characters of sets 82, 39 and 64 (with "=", its padding) as bits
// of the byte values 0..127.
struct character_set_bits {
    std::array<std::array<uint32_t, 4>, 3> sets{};
};
constexpr character_set_bits set_bits = [] {
    constexpr std::string_view members[3] = {
        "!\"%&'()*+,-./0123456789:;<=>?ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz",
        "#-/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ",
        "-0123456789=ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz",
    };
    character_set_bits bits;
    for (size_t s = 0; s < 3; ++s)
        for (const char c : members[s])
            bits.sets[s][static_cast<uint8_t>(c) / 32] |= 1u << (static_cast<uint8_t>(c) % 32);
    return bits;
}();
static_assert(std::popcount(set_bits.sets[0][0]) + std::popcount(set_bits.sets[0][1]) +
                      std::popcount(set_bits.sets[0][2]) + std::popcount(set_bits.sets[0][3]) ==
                  82,
              "set 82 has 82 characters");

bool in_set(charset set, uint8_t b) {
    if (set == charset::numeric) return is_digit(b);
    if (b >= 128) return false;
    return (set_bits.sets[static_cast<size_t>(set) - 1][b / 32] >> (b % 32) & 1) != 0;
}

// A character's place in set 82, its value for the alphanumeric check pair.
uint32_t set82_value(uint8_t b) {
    uint32_t value = 0;
    for (uint8_t c = 0; c < b; ++c)
        value += in_set(charset::set82, c);
    return value;
}

// The mod 10 check digit of GTIN, SSCC, GLN...: weights 3, 1, 3... from the
// digit before it.
bool mod10_holds(std::span<const uint8_t> digits) {
    uint32_t sum = 0;
    uint32_t weight = 3;
    for (size_t k = digits.size() - 1; k-- > 0;) {
        sum += (digits[k] - '0') * weight;
        weight = 4 - weight;
    }
    return (10 - sum % 10) % 10 == static_cast<uint32_t>(digits.back() - '0');
}

// The longest value an alphanumeric check pair follows, less the pair.
constexpr size_t longest_paired = [] {
    size_t longest = 2;
    for (size_t k = 0; k < std::size(gs1_components); ++k)
        if (component_at(k).check == check_kind::alphanumeric_pair)
            longest = std::max<size_t>(longest, component_at(k).length);
    return longest - 2;
}();
// One prime weight per character, from the right: 2, 3, 5, 7...
constexpr std::array<uint16_t, longest_paired> pair_weights = [] {
    std::array<uint16_t, longest_paired> primes{};
    uint16_t candidate = 2;
    for (size_t found = 0; found < primes.size(); ++candidate) {
        bool prime = true;
        for (uint16_t d = 2; d * d <= candidate; ++d)
            prime = prime && candidate % d != 0;
        if (prime) primes[found++] = candidate;
    }
    return primes;
}();
constexpr std::string_view pair_characters = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";

// The check pair ends the value: the weighted sum mod 1021, its two 5-bit
// halves as characters.
bool pair_holds(std::span<const uint8_t> value) {
    if (value.size() < 2 || value.size() - 2 > pair_weights.size()) return false;
    const size_t count = value.size() - 2;
    uint32_t sum = 0;
    for (size_t k = 0; k < count; ++k)
        sum += set82_value(value[k]) * pair_weights[count - 1 - k];
    sum %= 1021;
    return value[count] == static_cast<uint8_t>(pair_characters[sum >> 5]) &&
           value[count + 1] == static_cast<uint8_t>(pair_characters[sum & 31]);
}

// Where an element string's value ends: at the next FNC1, or after its
// fixed length for a predefined one.
uint32_t value_end(std::span<const uint8_t> data, const ai_layout& layout, uint32_t begin) {
    const uint32_t longest = layout.predefined ? begin + layout.fixed_length() : UINT32_MAX;
    uint32_t end = begin;
    while (end < data.size() && end < longest && data[end] != gs1_fnc1)
        ++end;
    return end;
}

// The check of one element string.
struct element_check {
    std::span<const uint8_t> data;
    uint32_t ai_at = 0;  // where its AI begins
    uint32_t digits = 0; // of the AI
    gs1_fault fault{};

    bool fail(gs1_fault_kind kind, uint32_t at) {
        fault.kind = kind;
        fault.ai_digits = static_cast<uint8_t>(digits);
        for (uint32_t k = 0; k < digits; ++k)
            fault.ai[k] = static_cast<char>(data[ai_at + k]);
        fault.at = at;
        return false;
    }

    // An element string of the table, whole and sound, begins somewhere in
    // [from, to] before `end`: an FNC1 was left out there.
    bool element_within(uint32_t from, uint32_t to, uint32_t end) const {
        for (uint32_t p = from; p <= to && p < end; ++p) {
            const found_ai ai = find_ai(data.subspan(p, end - p));
            if (!ai.known) continue;
            element_check next{data, p, ai.digits};
            const uint32_t begin = p + ai.digits;
            if (next.value(ai.layout, begin, value_end(data.first(end), ai.layout, begin), false))
                return true;
        }
        return false;
    }

    // The value in [begin, end) against the AI's components; a value too
    // long is looked into for a missing FNC1 when `guess_separator`.
    bool value(const ai_layout& layout, uint32_t begin, uint32_t end, bool guess_separator) {
        uint32_t shortest = 0;
        uint32_t longest = 0;
        for (size_t k = 0; k < layout.count; ++k) {
            const component c = layout.at(k);
            if (!c.optional) shortest += c.variable ? 1 : c.length;
            longest += c.length;
        }
        if (end - begin > longest) {
            if (guess_separator && element_within(begin + shortest, begin + longest, end))
                return fail(gs1_fault_kind::separator, begin + longest);
            return fail(layout.all_fixed() ? gs1_fault_kind::extra_data : gs1_fault_kind::length,
                        begin + longest);
        }
        uint32_t at = begin;
        for (size_t k = 0; k < layout.count; ++k) {
            const component c = layout.at(k);
            if (at == end && c.optional) break;
            const uint32_t length = c.variable ? end - at : c.length;
            if (length == 0 || length > end - at) return fail(gs1_fault_kind::length, end);
            const auto part = data.subspan(at, length);
            for (uint32_t i = 0; i < length; ++i)
                if (!in_set(c.set, part[i])) return fail(gs1_fault_kind::character, at + i);
            const bool holds = c.check == check_kind::mod10               ? mod10_holds(part)
                               : c.check == check_kind::alphanumeric_pair ? pair_holds(part)
                                                                          : true;
            if (!holds) return fail(gs1_fault_kind::check_digit, at);
            at += length;
        }
        return true;
    }
};

} // namespace

gs1_fault check_gs1(std::span<const uint8_t> data) {
    const auto size = static_cast<uint32_t>(data.size());
    uint32_t at = 0;
    // The element before, for a separator where no value ends.
    element_check previous{data};
    bool after_predefined = false;
    do {
        if (at < size && data[at] == gs1_fnc1) {
            previous.fail(gs1_fault_kind::separator, at);
            return previous.fault;
        }
        const found_ai ai = find_ai(data.subspan(at));
        element_check element{data, at, ai.digits};
        if (!ai.known) {
            // Letters straight after a predefined value: it went on too long.
            if (after_predefined && ai.digits == 0) {
                previous.fail(gs1_fault_kind::extra_data, at);
                return previous.fault;
            }
            element.fail(gs1_fault_kind::unknown_ai, at);
            return element.fault;
        }
        const uint32_t begin = at + ai.digits;
        const uint32_t end = value_end(data, ai.layout, begin);
        if (!element.value(ai.layout, begin, end, true)) return element.fault;
        at = end;
        after_predefined = ai.layout.predefined && (at == size || data[at] != gs1_fnc1);
        // An FNC1 ends a value; at the very end it ends none.
        if (at < size && data[at] == gs1_fnc1 && ++at == size) {
            element.fail(gs1_fault_kind::separator, at - 1);
            return element.fault;
        }
        previous = element;
    } while (at < size);
    return {};
}

size_t write_gs1_message(const gs1_fault& fault, std::span<char, gs1_message_capacity> out) {
    // The faults' words one after another, each ended by a zero byte: no
    // pointer per word (each would cost the loader a relocation).
    static constexpr char words[] =
        "unknown AI\0length\0character\0check digit\0separator\0extra data";
    auto kind = static_cast<size_t>(fault.kind);
    if (kind == 0 || kind > static_cast<size_t>(gs1_fault_kind::extra_data)) return 0;
    const char* word = words;
    while (--kind > 0)
        word += std::char_traits<char>::length(word) + 1;
    size_t n = 0;
    const auto put = [&](std::string_view text) {
        for (const char c : text)
            out[n++] = c;
    };
    put("GS1");
    if (fault.ai_digits != 0) {
        out[n++] = ' ';
        put({fault.ai.data(), std::min<size_t>(fault.ai_digits, fault.ai.size())});
    }
    put(": ");
    put(word);
    return n;
}

size_t write_gs1_bracket_text(std::span<const uint8_t> data, std::span<uint8_t> out) {
    size_t length = 0;
    const auto put = [&](uint8_t b) {
        if (length < out.size()) out[length] = b;
        ++length;
    };
    size_t at = 0;
    while (at < data.size()) {
        if (data[at] == gs1_fnc1) {
            ++at;
            continue;
        }
        const found_ai ai = find_ai(data.subspan(at));
        const size_t digits = std::min<size_t>(std::max<size_t>(ai.digits, 2), data.size() - at);
        put('(');
        for (size_t k = 0; k < digits; ++k)
            put(data[at + k]);
        put(')');
        at += digits;
        const ai_layout plain{};
        const size_t end = value_end(data, ai.known ? ai.layout : plain, static_cast<uint32_t>(at));
        for (; at < end; ++at)
            put(data[at]);
    }
    return length;
}

} // namespace bcfilt
