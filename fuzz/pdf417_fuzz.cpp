// The PDF417 encoder core with arbitrary data and parameters. The first bytes
// choose P, S and B (values, which are given and their order) or, now and
// then, options straight past the parameter rules; the rest is the data.
// Every symbol made is checked: its shape, its rows' fixed patterns, its
// check words (for levels up to 4), and its codewords decoded back to the data.
#include "matrix/pdf417.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

using namespace bcfilt;

namespace {

pdf417_workspace work;

struct input {
    std::span<const uint8_t> bytes;
    size_t at = 0;
    uint8_t next() { return at < bytes.size() ? bytes[at++] : 0; }
    int32_t next_int32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | next();
        return static_cast<int32_t>(v);
    }
    // Mostly small values around the edges of the ranges, sometimes anything.
    int32_t next_value() {
        const uint8_t kind = next();
        return kind < 240 ? static_cast<int8_t>(next()) : next_int32();
    }
};

pdf417_parameters parameters_from(input& in) {
    pdf417_parameters given;
    const uint8_t which = in.next();
    given.p_given = which & 1;
    switch (in.next() % 4) {
    case 0: given.p = in.next() % 10; break;
    case 1: given.p = 995 + in.next() % 415; break;
    default: given.p = in.next_value(); break;
    }
    if (which & 2) {
        for (auto& v : given.s)
            v = in.next_value();
        given.s_order = 1 + in.next() % 3;
    }
    if (which & 4) {
        for (auto& v : given.b)
            v = in.next_value();
        given.b[2] = in.next() % 3 == 0 ? 1 : given.b[2];
        given.b_order = 1 + in.next() % 3;
    }
    return given;
}

pdf417_options raw_options_from(input& in) {
    pdf417_options o;
    o.level_rule = static_cast<pdf417_level_rule>(in.next() % 3);
    o.level = static_cast<uint16_t>(in.next() << 8 | in.next());
    o.ratio_height = static_cast<uint32_t>(in.next_int32());
    o.ratio_width = static_cast<uint32_t>(in.next_int32());
    o.exact_rows = in.next();
    o.exact_columns = in.next();
    o.row_limit = in.next();
    o.column_limit = in.next();
    o.form = static_cast<pdf417_form>(in.next());
    o.module_mils = in.next();
    o.row_height = in.next();
    return o;
}

// ISO/IEC 15438 text compaction sub-mode tables.
constexpr char mixed_table[] = "0123456789&\r\t,:#-.$/+%*=^";
constexpr char punct_table[] = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";

// Text compaction values to characters, with latches and one-value shifts.
struct text_decoder {
    enum sub_mode : int { alpha, lower, mixed, punct, none };
    sub_mode sub = alpha;
    sub_mode shift = none; // the sub-mode of the next value only

    void value(uint16_t v, std::vector<uint8_t>& out) {
        const sub_mode mode = shift != none ? shift : sub;
        const bool shifted = shift != none;
        shift = none;
        // A shifted value is a character: the encoder never shifts into a control.
        if (shifted && (mode == punct ? v >= 29 : v > 26)) abort();
        switch (mode) {
        case alpha:
        case lower:
            if (v < 26)
                out.push_back(uint8_t((mode == alpha ? 'A' : 'a') + v));
            else if (v == 26)
                out.push_back(' ');
            else if (v == 27 && mode == alpha)
                sub = lower;
            else if (v == 27)
                shift = alpha;
            else if (v == 28)
                sub = mixed;
            else
                shift = punct;
            break;
        case mixed:
            if (v < 25)
                out.push_back(uint8_t(mixed_table[v]));
            else if (v == 25)
                sub = punct;
            else if (v == 26)
                out.push_back(' ');
            else if (v == 27)
                sub = lower;
            else if (v == 28)
                sub = alpha;
            else
                shift = punct;
            break;
        case punct:
            if (v < 29)
                out.push_back(uint8_t(punct_table[v]));
            else
                sub = alpha;
            break;
        case none: abort();
        }
    }
};

constexpr uint16_t text_latch = 900, byte_latch = 901, numeric_latch = 902, byte_shift = 913,
                   byte_latch_six = 924;

// The codewords after the length descriptor (pads included, which decode to
// nothing) back to bytes.
std::vector<uint8_t> decode(std::span<const uint16_t> words) {
    std::vector<uint8_t> out;
    text_decoder text;
    uint16_t mode = text_latch;
    for (size_t i = 0; i < words.size();) {
        const uint16_t w = words[i];
        if (w == text_latch || w == byte_latch || w == byte_latch_six || w == numeric_latch) {
            mode = w;
            text.shift = text_decoder::none;
            if (w == text_latch) text.sub = text_decoder::alpha;
            ++i;
            continue;
        }
        if (mode == text_latch) {
            if (w == byte_shift) {
                if (i + 1 >= words.size() || words[i + 1] > 255) abort();
                text.shift = text_decoder::none; // a pending shift was the text's pad
                out.push_back(uint8_t(words[i + 1]));
                i += 2;
                continue;
            }
            if (w >= 900) abort();
            text.value(w / 30, out);
            text.value(w % 30, out);
            ++i;
            continue;
        }
        size_t end = i;
        while (end < words.size() && words[end] < 900)
            ++end;
        if (mode == numeric_latch) {
            for (size_t g = i; g < end; g += 15) {
                std::vector<uint32_t> decimal = {0}; // least significant digit first
                for (size_t j = g; j < std::min(end, g + 15); ++j) {
                    uint32_t carry = words[j];
                    for (auto& d : decimal) {
                        const uint32_t v = d * 900 + carry;
                        d = v % 10;
                        carry = v / 10;
                    }
                    for (; carry != 0; carry /= 10)
                        decimal.push_back(carry % 10);
                }
                if (decimal.back() != 1) abort();
                for (size_t d = decimal.size() - 1; d-- > 0;)
                    out.push_back(uint8_t('0' + decimal[d]));
            }
        } else {
            // 924: groups only. 901: groups, then 1 to 5 single bytes.
            const size_t m = end - i;
            if (mode == byte_latch_six && m % 5 != 0) abort();
            const size_t groups = mode == byte_latch_six ? m / 5 : (m == 0 ? 0 : (m - 1) / 5);
            size_t j = i;
            for (size_t g = 0; g < groups; ++g, j += 5) {
                uint64_t v = 0;
                for (size_t t = 0; t < 5; ++t)
                    v = v * 900 + words[j + t];
                for (int b = 5; b >= 0; --b)
                    out.push_back(uint8_t(v >> (8 * b)));
            }
            for (; j < end; ++j) {
                if (words[j] > 255) abort();
                out.push_back(uint8_t(words[j]));
            }
        }
        i = end;
    }
    return out;
}

uint32_t power_mod(uint32_t base, uint32_t exponent) {
    uint32_t result = 1;
    for (uint32_t i = 0; i < exponent; ++i)
        result = result * base % pdf_field_modulus;
    return result;
}

void check_symbol(const pdf417_symbol& symbol, const pdf417_options& options,
                  std::span<const uint8_t> data) {
    const uint32_t rows = symbol.height;
    const uint32_t columns = symbol.columns;
    if (rows < 3 || rows > 90 || columns < 1 || columns > 30 || rows * columns >= 929) abort();
    if (options.exact_rows != 0 && rows != options.exact_rows) abort();
    if (options.exact_columns != 0 && columns != options.exact_columns) abort();
    if (options.exact_rows == 0 && rows > options.row_limit) abort();
    if (options.exact_columns == 0 && columns > options.column_limit) abort();
    const pdf417_form form =
        options.form > pdf417_form::start_only ? pdf417_form::normal : options.form;
    if (symbol.width != 17 * columns + pdf417_extra_modules(form)) abort();
    if (symbol.modules.size() != size_t(symbol.width) * rows) abort();
    static const uint8_t start[17] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0};
    static const uint8_t stop[18] = {1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    for (uint32_t r = 0; r < rows; ++r) {
        const auto row = symbol.modules.subspan(size_t(r) * symbol.width, symbol.width);
        for (const uint8_t m : row)
            if (m > 1) abort();
        if (row.back() != 1) abort();
        if (form != pdf417_form::bare && memcmp(row.data(), start, 17) != 0) abort();
        if (form == pdf417_form::normal && memcmp(row.data() + row.size() - 18, stop, 18) != 0)
            abort();
    }

    const auto words = symbol.codewords;
    const uint32_t checks = pdf_check_word_count(symbol.level);
    if (symbol.level > 8 || words.size() != size_t(rows) * columns ||
        words[0] + checks != words.size())
        abort();
    for (const uint16_t w : words)
        if (w > 928) abort();
    if (symbol.level <= 4)
        for (uint32_t i = 1; i <= checks; ++i) {
            const uint32_t x = power_mod(3, i);
            uint32_t value = 0;
            for (const uint16_t w : words)
                value = (value * x + w) % pdf_field_modulus;
            if (value != 0) abort();
        }
    const auto decoded = decode(words.subspan(1, words[0] - 1));
    if (decoded.size() != data.size() || !std::equal(decoded.begin(), decoded.end(), data.begin()))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    input in{{bytes, size}};
    pdf417_options options;
    if (in.next() < 24) {
        options = raw_options_from(in);
    } else {
        // A refused request leaves its options half made: the core still meets them.
        pdf417_resolve_parameters(parameters_from(in), options);
    }
    const auto data = in.bytes.subspan(std::min(in.at, size));
    pdf417_symbol symbol;
    if (pdf417_encode(data, options, work, symbol) != error_none) {
        if (!symbol.modules.empty() || !symbol.codewords.empty()) abort();
        return 0;
    }
    check_symbol(symbol, options, data);
    return 0;
}
