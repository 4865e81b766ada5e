// PDF417 high-level encoding: character classes, runs and their resolution,
// then the codewords of text, byte and numeric compaction.
#include "matrix/pdf417_stages.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace bcfilt {
namespace {

// Text compaction (ISO/IEC 15438): the characters of the mixed and the
// punctuation sub-modes in value order.
constexpr std::string_view mixed_characters = "0123456789&\r\t,:#-.$/+%*=^";
constexpr std::string_view punct_characters = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";
constexpr uint8_t space_value = 26;

// Sub-mode control values.
constexpr uint8_t latch_lower = 27;       // from alpha and mixed
constexpr uint8_t shift_alpha = 27;       // from lower
constexpr uint8_t latch_mixed = 28;       // from alpha and lower
constexpr uint8_t latch_alpha = 28;       // from mixed
constexpr uint8_t latch_punct = 25;       // from mixed
constexpr uint8_t shift_punct = 29;       // from alpha, lower and mixed
constexpr uint8_t latch_punct_alpha = 29; // from punctuation to alpha
constexpr uint8_t text_pad = 29;

// Mode codewords.
constexpr uint16_t latch_text = 900;
constexpr uint16_t latch_byte = 901;
constexpr uint16_t latch_numeric = 902;
constexpr uint16_t shift_byte = 913;
constexpr uint16_t latch_byte_six = 924; // byte count a multiple of 6

constexpr uint32_t text_base = 30;
constexpr uint32_t codeword_base = 900;
constexpr uint32_t byte_group = 6;       // bytes, carried by
constexpr uint32_t byte_group_words = 5; // codewords
constexpr uint32_t numeric_group = 44;   // digits per group
constexpr uint32_t numeric_group_words = 15;
constexpr uint32_t short_byte_run = 3; // shorter runs may be shifted

constexpr auto byte_classes = [] {
    std::array<uint8_t, 256> table{};
    table.fill(pdf417_byte);
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = pdf417_alpha;
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = pdf417_lower;
    for (const char c : punct_characters)
        table[static_cast<uint8_t>(c)] = pdf417_punct;
    for (size_t v = 0; v < mixed_characters.size(); ++v) {
        const auto c = static_cast<uint8_t>(mixed_characters[v]);
        const bool dual = v < punct_characters.size() && punct_characters[v] == mixed_characters[v];
        table[c] = dual ? pdf417_dual : pdf417_mixed;
    }
    for (int c = '0'; c <= '9'; ++c)
        table[c] = pdf417_digit;
    table[' '] = pdf417_space;
    return table;
}();

// Each character's value in the sub-mode its class puts it in.
constexpr auto text_values = [] {
    std::array<uint8_t, 256> table{};
    for (size_t v = 0; v < punct_characters.size(); ++v)
        table[static_cast<uint8_t>(punct_characters[v])] = static_cast<uint8_t>(v);
    for (size_t v = 0; v < mixed_characters.size(); ++v)
        table[static_cast<uint8_t>(mixed_characters[v])] = static_cast<uint8_t>(v);
    for (int c = 0; c < 26; ++c) {
        table['A' + c] = static_cast<uint8_t>(c);
        table['a' + c] = static_cast<uint8_t>(c);
    }
    table[' '] = space_value;
    return table;
}();

constexpr bool is_text(pdf417_class cls) {
    return cls == pdf417_alpha || cls == pdf417_lower || cls == pdf417_mixed || cls == pdf417_punct;
}
constexpr bool is_letters(pdf417_class cls) {
    return cls == pdf417_alpha || cls == pdf417_lower;
}

// The run list in the workspace.
struct runs {
    pdf417_workspace& work;
    uint32_t count = 0;

    pdf417_class cls(uint32_t i) const { return static_cast<pdf417_class>(work.run_class[i]); }
    void set(uint32_t i, pdf417_class run_class) { work.run_class[i] = run_class; }
    uint32_t length(uint32_t i) const { return work.run_length[i]; }

    void append(pdf417_class run_class, uint32_t start, uint32_t length) {
        if (count > 0 && work.run_class[count - 1] == run_class) {
            work.run_length[count - 1] = static_cast<uint16_t>(work.run_length[count - 1] + length);
            return;
        }
        work.run_class[count] = run_class;
        work.run_start[count] = static_cast<uint16_t>(start);
        work.run_length[count] = static_cast<uint16_t>(length);
        ++count;
    }

    // Merges neighbours that have come to share a class.
    void regroup() {
        const uint32_t old_count = count;
        count = 0;
        for (uint32_t i = 0; i < old_count; ++i)
            append(cls(i), work.run_start[i], work.run_length[i]);
    }
};

// Classes, with digit runs of 14 and more numeric and shorter ones mixed.
void classify(std::span<const uint8_t> data, runs& list) {
    const size_t size = data.size();
    for (size_t i = 0; i < size;) {
        auto cls = static_cast<pdf417_class>(byte_classes[data[i]]);
        size_t end = i + 1;
        while (end < size && byte_classes[data[end]] == cls)
            ++end;
        if (cls == pdf417_digit)
            cls = end - i >= pdf417_numeric_run ? pdf417_numeric : pdf417_mixed;
        list.append(cls, static_cast<uint32_t>(i), static_cast<uint32_t>(end - i));
        i = end;
    }
}

// Characters with the same value in mixed and punctuation join the
// sub-mode their neighbours favour.
void resolve_duals(runs& list) {
    const uint32_t last = list.count - 1;
    for (uint32_t i = 0; i < list.count; ++i) {
        if (list.cls(i) != pdf417_dual) continue;
        if (i == 0) {
            list.set(i, pdf417_mixed);
            continue;
        }
        pdf417_class p = list.cls(i - 1);
        if (i == last) {
            list.set(i, p == pdf417_punct ? pdf417_punct : pdf417_mixed);
            continue;
        }
        pdf417_class n = list.cls(i + 1);
        if (p == pdf417_space && n == pdf417_space) {
            p = n = pdf417_mixed;
        } else if (p == pdf417_space && is_letters(n)) {
            p = n;
        } else if (n == pdf417_space && is_letters(p)) {
            n = p;
        }
        const bool beside_mixed = p == pdf417_mixed || n == pdf417_mixed;
        const bool beside_punct = p == pdf417_punct || n == pdf417_punct;
        const bool lone_among_letters = is_letters(p) && is_letters(n) && list.length(i) == 1;
        list.set(i, !beside_mixed && (beside_punct || lone_among_letters) ? pdf417_punct
                                                                          : pdf417_mixed);
    }
    list.regroup();
}

// Spaces join a sub-mode that has them (punctuation has none). Runs are
// resolved left to right, so a space run sees the resolved class of an
// earlier one.
void resolve_spaces(runs& list) {
    const uint32_t last = list.count - 1;
    for (uint32_t i = 0; i < list.count; ++i) {
        if (list.cls(i) != pdf417_space) continue;
        if (i == 0) {
            list.set(i, pdf417_alpha);
            continue;
        }
        const pdf417_class p = list.cls(i - 1);
        if (i == last) {
            // A space is no digit: after a numeric run it is text, not part of that run.
            list.set(i, p == pdf417_punct || p == pdf417_numeric ? pdf417_alpha : p);
            continue;
        }
        const pdf417_class n = list.cls(i + 1);
        pdf417_class cls = pdf417_alpha;
        if (p == pdf417_alpha || p == pdf417_lower || p == pdf417_mixed) {
            cls = p;
        } else if (p == pdf417_punct && i >= 2) {
            const pdf417_class q = list.cls(i - 2);
            const uint32_t punct_length = list.length(i - 1);
            if (q == pdf417_alpha || q == pdf417_mixed)
                cls = punct_length < 3 ? q : pdf417_alpha;
            else if (q == pdf417_lower)
                cls = punct_length < 4 ? pdf417_lower : pdf417_alpha;
        } else if (n == pdf417_lower || n == pdf417_mixed) {
            cls = n;
        } else if (n == pdf417_punct) {
            cls = pdf417_mixed;
        }
        list.set(i, cls);
    }
    list.regroup();
}

constexpr uint32_t byte_cost(uint32_t bytes) {
    return bytes / byte_group * byte_group_words + bytes % byte_group;
}

// A stretch of text runs beside byte runs goes as bytes when that costs
// fewer codewords than the switches in and out of text.
void resolve_text_stretches(runs& list) {
    for (uint32_t i = 0; i < list.count;) {
        if (!is_text(list.cls(i))) {
            ++i;
            continue;
        }
        uint32_t end = i;
        uint32_t characters = 0;
        uint32_t switches = i == 0 ? 0 : 2;
        for (; end < list.count && is_text(list.cls(end)); ++end) {
            characters += list.length(end);
            if (end != i || list.cls(end) != pdf417_alpha) ++switches;
        }
        const bool after_bytes = i > 0 && list.cls(i - 1) == pdf417_byte;
        const bool before_bytes = end < list.count && list.cls(end) == pdf417_byte;
        if (after_bytes || before_bytes) {
            const uint32_t bytes =
                (after_bytes ? list.length(i - 1) : 0) + (before_bytes ? list.length(end) : 0);
            const bool lone_byte_then_text = before_bytes && list.length(end) == 1 &&
                                             end + 1 < list.count && is_text(list.cls(end + 1));
            const uint32_t as_bytes = byte_cost(bytes + characters) + (lone_byte_then_text ? 1 : 0);
            const uint32_t kept = byte_cost(bytes) + (switches + characters + 1) / 2;
            if (as_bytes < kept)
                for (uint32_t r = i; r < end; ++r)
                    list.set(r, pdf417_byte);
        }
        i = end;
    }
    list.regroup();
}

// Short byte runs inside text are shifted rather than latched.
void choose_byte_shifts(runs& list) {
    for (uint32_t i = 0; i < list.count; ++i) {
        if (list.cls(i) != pdf417_byte) continue;
        const bool after_numeric = i > 0 && list.cls(i - 1) == pdf417_numeric;
        const bool is_last = i + 1 == list.count;
        const uint32_t length = list.length(i);
        if (!after_numeric && length < short_byte_run && (length == 1 || !is_last))
            list.set(i, pdf417_shifted_byte);
    }
}

// The codewords after index 0, with the 926 limit: what does not fit is
// counted as an overflow, not written.
struct codeword_list {
    std::span<uint16_t> words;
    uint32_t count = 1;
    bool overflow = false;

    void put(uint32_t word) {
        if (count < pdf417_max_data_codewords)
            words[count++] = static_cast<uint16_t>(word);
        else
            overflow = true;
    }
};

enum sub_mode : uint8_t { sub_alpha, sub_lower, sub_mixed, sub_punct };
enum class compaction : uint8_t { text, byte, numeric };

struct encoder_state {
    codeword_list out;
    compaction mode = compaction::text;
    sub_mode sub = sub_alpha;
    // Text values are paired into codewords as they come; an odd one waits here.
    bool half_pending = false;
    uint8_t half = 0;

    void put_text(uint8_t value) {
        if (half_pending) {
            out.put(half * text_base + value);
            half_pending = false;
        } else {
            half = value;
            half_pending = true;
        }
    }
    // Before anything that is not text: an odd value is padded (29 latches
    // punctuation back to alpha).
    void close_text() {
        if (!half_pending) return;
        put_text(text_pad);
        if (sub == sub_punct) sub = sub_alpha;
    }
};

constexpr sub_mode sub_mode_of(pdf417_class cls) {
    switch (cls) {
    case pdf417_lower: return sub_lower;
    case pdf417_mixed: return sub_mixed;
    case pdf417_punct: return sub_punct;
    default: return sub_alpha;
    }
}

// Latches to `target` (or, returned, the value to shift each character with; 0 = none).
uint8_t switch_sub_mode(encoder_state& state, sub_mode target, uint32_t length,
                        pdf417_class next_class) {
    const sub_mode current = state.sub;
    if (target == current) return 0;
    const bool next_text = is_text(next_class);
    auto latch = [&](std::initializer_list<uint8_t> values) {
        for (const uint8_t v : values)
            state.put_text(v);
        state.sub = target;
        return uint8_t{0};
    };
    switch (target) {
    case sub_alpha:
        if (current == sub_lower)
            return length >= 3 ? latch({latch_mixed, latch_alpha}) : shift_alpha;
        return latch({current == sub_mixed ? latch_alpha : latch_punct_alpha});
    case sub_lower:
        if (current == sub_punct) return latch({latch_punct_alpha, latch_lower});
        return latch({latch_lower});
    case sub_mixed:
        if (current == sub_punct) return latch({latch_punct_alpha, latch_mixed});
        return latch({latch_mixed});
    case sub_punct:
        if (current == sub_mixed) {
            const bool latched = !next_text || next_class == pdf417_alpha || length >= 3;
            return latched ? latch({latch_punct}) : shift_punct;
        }
        uint32_t k = 3;
        if (!next_text)
            k = 2;
        else if (current == sub_lower && next_class == pdf417_lower)
            k = 4;
        return length >= k ? latch({latch_mixed, latch_punct}) : shift_punct;
    }
    return 0;
}

void encode_text(encoder_state& state, std::span<const uint8_t> run, pdf417_class cls,
                 pdf417_class next_class) {
    if (state.mode != compaction::text) {
        state.out.put(latch_text);
        state.mode = compaction::text;
        state.sub = sub_alpha;
    }
    const auto length = static_cast<uint32_t>(run.size());
    const uint8_t shift = switch_sub_mode(state, sub_mode_of(cls), length, next_class);
    for (const uint8_t c : run) {
        if (shift != 0) state.put_text(shift);
        state.put_text(text_values[c]);
    }
    if (!is_text(next_class)) state.close_text();
}

// Six bytes as five base-900 codewords of their 48-bit big-endian value,
// divided in 16-bit limbs so that no 64-bit division is needed.
void put_byte_group(codeword_list& out, std::span<const uint8_t> six) {
    std::array<uint32_t, 3> limbs = {uint32_t(six[0]) << 8 | six[1], uint32_t(six[2]) << 8 | six[3],
                                     uint32_t(six[4]) << 8 | six[5]};
    std::array<uint16_t, byte_group_words> digits{};
    for (size_t d = byte_group_words; d-- > 0;) {
        uint32_t remainder = 0;
        for (uint32_t& limb : limbs) {
            const uint32_t value = remainder << 16 | limb;
            limb = value / codeword_base;
            remainder = value % codeword_base;
        }
        digits[d] = static_cast<uint16_t>(remainder);
    }
    for (const uint16_t word : digits)
        out.put(word);
}

void encode_bytes(encoder_state& state, std::span<const uint8_t> run) {
    state.out.put(run.size() % byte_group == 0 ? latch_byte_six : latch_byte);
    state.mode = compaction::byte;
    size_t i = 0;
    for (; i + byte_group <= run.size(); i += byte_group)
        put_byte_group(state.out, run.subspan(i, byte_group));
    for (; i < run.size(); ++i)
        state.out.put(run[i]);
}

constexpr std::array<uint32_t, 4> powers_of_ten = {1, 10, 100, 1000};

// Digits in groups of 44, each with a leading 1, as base-900 numbers.
void encode_numeric(encoder_state& state, std::span<const uint8_t> run) {
    state.out.put(latch_numeric);
    state.mode = compaction::numeric;
    for (size_t group = 0; group < run.size(); group += numeric_group) {
        const auto digits = run.subspan(group, std::min<size_t>(numeric_group, run.size() - group));
        // Little-endian base-900 limbs; 1 followed by 44 digits stays below 900^15.
        std::array<uint16_t, numeric_group_words> limbs{1};
        uint32_t used = 1;
        for (size_t i = 0; i < digits.size();) {
            const size_t take = std::min<size_t>(3, digits.size() - i);
            uint32_t carry = 0;
            for (size_t t = 0; t < take; ++t)
                carry = carry * 10 + uint32_t(digits[i + t] - '0');
            i += take;
            for (uint32_t l = 0; l < used; ++l) {
                const uint32_t value = limbs[l] * powers_of_ten[take] + carry;
                limbs[l] = static_cast<uint16_t>(value % codeword_base);
                carry = value / codeword_base;
            }
            for (; carry != 0 && used < limbs.size(); carry /= codeword_base)
                limbs[used++] = static_cast<uint16_t>(carry % codeword_base);
        }
        for (uint32_t l = used; l-- > 0;)
            state.out.put(limbs[l]);
    }
}

} // namespace

uint32_t pdf417_build_runs(std::span<const uint8_t> data, pdf417_workspace& work) {
    runs list{work};
    classify(data.first(std::min<size_t>(data.size(), pdf417_max_data)), list);
    if (list.count == 0) return 0;
    resolve_duals(list);
    resolve_spaces(list);
    resolve_text_stretches(list);
    choose_byte_shifts(list);
    return list.count;
}

error_code pdf417_compact(std::span<const uint8_t> data, uint32_t run_count, pdf417_workspace& work,
                          uint32_t& count, std::span<const uint16_t> prefix) {
    encoder_state state{codeword_list{work.codewords}};
    for (const uint16_t word : prefix)
        state.out.put(word);
    for (uint32_t i = 0; i < run_count && !state.out.overflow; ++i) {
        const auto cls = static_cast<pdf417_class>(work.run_class[i]);
        const auto run = data.subspan(work.run_start[i], work.run_length[i]);
        // The end of the data counts as a run that is not text.
        const pdf417_class next_class =
            i + 1 < run_count ? static_cast<pdf417_class>(work.run_class[i + 1]) : pdf417_byte;
        switch (cls) {
        case pdf417_numeric: encode_numeric(state, run); break;
        case pdf417_byte: encode_bytes(state, run); break;
        case pdf417_shifted_byte:
            for (const uint8_t b : run) {
                state.out.put(shift_byte);
                state.out.put(b);
            }
            break;
        default: encode_text(state, run, cls, next_class); break;
        }
    }
    count = state.out.count;
    return state.out.overflow ? error_target_too_long : error_none;
}

} // namespace bcfilt
