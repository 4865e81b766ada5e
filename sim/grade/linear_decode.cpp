#include "sim/grade/linear_decode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

namespace bcfilt_sim::grade {

namespace {

constexpr linear_rules rules[] = {
    {linear_symbology::code39, "Code39", 10, 10, true},
    {linear_symbology::code128, "Code128", 10, 10, false},
    {linear_symbology::itf, "ITF", 10, 10, true},
    {linear_symbology::codabar, "Codabar", 10, 10, true},
    {linear_symbology::code93, "Code93", 10, 10, false},
    {linear_symbology::ean13, "EAN-13", 11, 7, false},
    {linear_symbology::ean8, "EAN-8", 7, 7, false},
    {linear_symbology::upca, "UPC-A", 9, 9, false},
    {linear_symbology::upce, "UPC-E", 9, 7, false},
};

// -- The symbologies' tables -------------------------------------------------------------

// Bar, space, bar, space, bar, space of each value, in modules.
constexpr std::array<std::string_view, 107> code128_patterns = {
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
constexpr int code128_first_start = 103, code128_stop = 106, code128_modulus = 103;

// Values 0..46 (the four shift characters last), then the start/stop.
constexpr std::array<std::string_view, 48> code93_patterns = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114",
    "131211", "141111", "211113", "211212", "211311", "221112", "221211", "231111",
    "112113", "112212", "112311", "122112", "132111", "111123", "111222", "111321",
    "121122", "131121", "212112", "212211", "211122", "211221", "221121", "222111",
    "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211", "111141",
};
constexpr int code93_start_stop = 47, code93_modulus = 47;

// '1' marks a wide element, bar first.
constexpr std::string_view code39_characters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
constexpr std::array<std::string_view, 44> code39_patterns = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000",
    "000100101", "100100100", "001100100", "100001001", "001001001", "101001000", "000011001",
    "100011000", "001011000", "000001101", "100001100", "001001100", "000011100", "100000011",
    "001000011", "101000010", "000010011", "100010010", "001010010", "000000111", "100000110",
    "001000110", "000010110", "110000001", "011000001", "111000000", "010010001", "110010000",
    "011010000", "010000101", "110000100", "011000100", "010101000", "010100010", "010001010",
    "000101010", "010010100",
};

constexpr std::string_view codabar_characters = "0123456789-$:/.+ABCD";
constexpr std::array<std::string_view, 20> codabar_patterns = {
    "0000011", "0000110", "0001001", "1100000", "0010010", "1000010", "0100001",
    "0100100", "0110000", "1001000", "0001100", "0011000", "1000101", "1010001",
    "1010100", "0010101", "0011010", "0101001", "0001011", "0001110",
};

// The five bars (or spaces) of a digit.
constexpr std::array<std::string_view, 10> itf_patterns = {
    "00110", "10001", "01001", "11000", "00101", "10100", "01100", "00011", "10010", "01010",
};

// Each digit's widths in the left-hand odd set, space first; the even set
// is their mirror image, the right-hand set the same widths bar first.
constexpr std::array<std::string_view, 10> ean_widths = {
    "3211", "2221", "2122", "1411", "1132", "1231", "1114", "1312", "1213", "3112",
};
// The sets of the left-hand digits: EAN-13 by its first digit; UPC-E
// (number system 0) by its check digit, number system 1 the other way round.
constexpr std::array<std::string_view, 10> ean13_sets = {
    "OOOOOO", "OOEOEE", "OOEEOE", "OOEEEO", "OEOOEE",
    "OEEOOE", "OEEEOE", "OEOEOE", "OEOEEO", "OEEOEO",
};
constexpr std::array<std::string_view, 10> upce_sets = {
    "EEEOOO", "EEOEOO", "EEOOEO", "EEOOOE", "EOEEOO",
    "EOOEEO", "EOOOEE", "EOEOEO", "EOEOOE", "EOOEOE",
};

// -- Measuring characters ----------------------------------------------------------------

double sum(std::span<const double> w) {
    return std::accumulate(w.begin(), w.end(), 0.0);
}

// One character of an edge-to-similar-edge symbology.
struct edge_measure {
    bool ok = false;
    std::array<int, 4> e{}; // the distances in whole modules
    double decodability = 1;
    double bars = 0; // the bars' widths summed, in modules
    double module = 0;
};

edge_measure measure_edges(std::span<const double> w, int modules, int distances, bool bar_first) {
    edge_measure m;
    const double width = sum(w);
    if (width <= 0) return m;
    m.module = width / modules;
    for (int i = 0; i < distances; ++i) {
        const double e = (w[size_t(i)] + w[size_t(i) + 1]) / m.module;
        m.e[size_t(i)] = int(std::lround(e));
        m.decodability = std::min(m.decodability, 1 - 2 * std::abs(e - m.e[size_t(i)]));
    }
    for (size_t i = bar_first ? 0 : 1; i < w.size(); i += 2)
        m.bars += w[i] / m.module;
    m.ok = true;
    return m;
}

// The distances and bar modules a pattern of widths ("212222") has.
struct edge_key {
    std::array<int, 4> e{};
    int bars = 0;
};
edge_key key_of(std::string_view widths, int distances, bool bar_first) {
    edge_key k;
    for (int i = 0; i < distances; ++i)
        k.e[size_t(i)] = (widths[size_t(i)] - '0') + (widths[size_t(i) + 1] - '0');
    for (size_t i = bar_first ? 0 : 1; i < widths.size(); i += 2)
        k.bars += widths[i] - '0';
    return k;
}

// One character of a two-width symbology: the `wide` widest elements are
// wide; bit k of `pattern` set for a wide element k.
struct width_measure {
    uint32_t pattern = 0;
    double decodability = 0;
    double narrow = 0, wide = 0; // mean widths
};

width_measure measure_widths(std::span<const double> w, int wide) {
    std::vector<size_t> order(w.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return w[a] > w[b]; });
    width_measure m;
    double narrow_max = 0, wide_min = 1e300;
    for (size_t i = 0; i < order.size(); ++i) {
        const double width = w[order[i]];
        if (int(i) < wide) {
            m.pattern |= 1u << order[i];
            m.wide += width;
            wide_min = std::min(wide_min, width);
        } else {
            m.narrow += width;
            narrow_max = std::max(narrow_max, width);
        }
    }
    m.wide /= wide;
    m.narrow /= double(w.size()) - wide;
    const double threshold = (m.narrow + m.wide) / 2;
    if (m.wide > m.narrow)
        m.decodability = std::min((threshold - narrow_max) / (threshold - m.narrow),
                                  (wide_min - threshold) / (m.wide - threshold));
    return m;
}

uint32_t bits_of(std::string_view pattern) {
    uint32_t bits = 0;
    for (size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] == '1') bits |= 1u << i;
    return bits;
}

template <size_t n> int value_of(const std::array<std::string_view, n>& patterns, uint32_t bits) {
    for (size_t v = 0; v < n; ++v)
        if (bits_of(patterns[v]) == bits) return int(v);
    return -1;
}

reference_decode failed(std::string why) {
    reference_decode r;
    r.why_not = std::move(why);
    return r;
}

// -- The decoders ------------------------------------------------------------------------

reference_decode decode_code128(std::span<const double> w) {
    if (w.size() < 6 * 3 + 7 || (w.size() - 7) % 6 != 0)
        return failed(std::to_string(w.size()) + " elements, not a Code 128 symbol's");
    const size_t characters = (w.size() - 7) / 6 + 1;
    std::vector<int> values;
    reference_decode r;
    r.decodability = 1;
    for (size_t c = 0; c < characters; ++c) {
        const edge_measure m = measure_edges(w.subspan(6 * c, 6), 11, 4, true);
        int value = -1;
        for (size_t v = 0; v < code128_patterns.size() && m.ok; ++v) {
            const edge_key k = key_of(code128_patterns[v], 4, true);
            if (k.e == m.e && std::abs(m.bars - k.bars) < 1.75) value = int(v);
        }
        if (value < 0) return failed("character " + std::to_string(c + 1) + " not decoded");
        values.push_back(value);
        r.decodability = std::min(r.decodability, m.decodability);
        if (c + 1 == characters) {
            const double final_bar = w.back() / m.module;
            if (std::abs(final_bar - 2) >= 0.75) return failed("no final bar after the stop");
        }
    }
    if (values.front() < code128_first_start || values.front() >= code128_stop)
        return failed("no start character");
    if (values.back() != code128_stop) return failed("no stop character");
    long check = values.front();
    for (size_t i = 1; i + 2 < values.size(); ++i)
        check += long(i) * values[i];
    if (check % code128_modulus != values[values.size() - 2])
        return failed("check character wrong");
    r.decoded = true;
    r.module = sum(w) / double(11 * (characters - 1) + 13);
    return r;
}

reference_decode decode_code93(std::span<const double> w) {
    if (w.size() < 6 * 4 + 1 || (w.size() - 1) % 6 != 0)
        return failed(std::to_string(w.size()) + " elements, not a Code 93 symbol's");
    const size_t characters = (w.size() - 1) / 6;
    std::vector<int> values;
    reference_decode r;
    r.decodability = 1;
    double module = 0;
    for (size_t c = 0; c < characters; ++c) {
        const edge_measure m = measure_edges(w.subspan(6 * c, 6), 9, 4, true);
        int value = -1;
        for (size_t v = 0; v < code93_patterns.size() && m.ok; ++v)
            if (key_of(code93_patterns[v], 4, true).e == m.e) value = int(v);
        if (value < 0) return failed("character " + std::to_string(c + 1) + " not decoded");
        values.push_back(value);
        r.decodability = std::min(r.decodability, m.decodability);
        module = m.module;
    }
    if (values.front() != code93_start_stop || values.back() != code93_start_stop)
        return failed("no start or stop character");
    if (std::abs(w.back() / module - 1) >= 0.5) return failed("no termination bar");
    // C over the data, weights 1..20 from the right; K over the data and C, 1..15.
    const size_t data_end = values.size() - 3; // C at data_end, K after it
    for (const auto& [last, cycle] : {std::pair{data_end, 20}, std::pair{data_end + 1, 15}}) {
        long check = 0;
        for (size_t i = 1; i < last; ++i)
            check += long((last - 1 - i) % size_t(cycle) + 1) * values[i];
        if (check % code93_modulus != values[last]) return failed("check character wrong");
    }
    r.decoded = true;
    r.module = sum(w) / double(9 * characters + 1);
    return r;
}

// Code 39 and Codabar: characters of `elements`, each followed by a gap.
reference_decode decode_with_gaps(std::span<const double> w, size_t elements,
                                  std::string_view characters, bool codabar) {
    if ((w.size() + 1) % (elements + 1) != 0 || w.size() < 3 * elements)
        return failed(std::to_string(w.size()) + " elements, not a whole number of characters");
    const size_t count = (w.size() + 1) / (elements + 1);
    reference_decode r;
    r.decodability = 1;
    double narrow = 0, wide = 0;
    std::string text;
    for (size_t c = 0; c < count; ++c) {
        const auto character = w.subspan(c * (elements + 1), elements);
        width_measure best;
        int value = -1;
        for (const int wide_count : codabar ? std::vector<int>{2, 3} : std::vector<int>{3}) {
            const width_measure m = measure_widths(character, wide_count);
            const int v = codabar ? value_of(codabar_patterns, m.pattern)
                                  : value_of(code39_patterns, m.pattern);
            if (v >= 0 && (value < 0 || m.decodability > best.decodability)) value = v, best = m;
        }
        if (value < 0) return failed("character " + std::to_string(c + 1) + " not decoded");
        text += characters[size_t(value)];
        r.decodability = std::min(r.decodability, best.decodability);
        narrow += best.narrow;
        wide += best.wide;
    }
    if (codabar) {
        constexpr std::string_view start_stop = "ABCD";
        if (start_stop.find(text.front()) == std::string_view::npos ||
            start_stop.find(text.back()) == std::string_view::npos)
            return failed("no start or stop character");
        if (text.find_first_of(start_stop, 1) != text.size() - 1)
            return failed("a start or stop character inside the data");
        r.text = text;
    } else {
        if (text.front() != '*' || text.back() != '*') return failed("no start or stop character");
        r.text = text.substr(1, text.size() - 2);
        if (r.text.find('*') != std::string::npos)
            return failed("a start character inside the data");
    }
    r.decoded = true;
    r.module = narrow / double(count);
    r.ratio = wide / narrow;
    return r;
}

reference_decode decode_itf(std::span<const double> w) {
    if (w.size() < 4 + 10 + 3 || (w.size() - 7) % 10 != 0)
        return failed(std::to_string(w.size()) + " elements, not an Interleaved 2 of 5 symbol's");
    reference_decode r;
    r.decodability = 1;
    double narrow = 0, wide = 0;
    const size_t pairs = (w.size() - 7) / 10;
    for (size_t p = 0; p < pairs; ++p) {
        const auto pair = w.subspan(4 + 10 * p, 10);
        std::array<double, 5> bars{}, spaces{};
        for (size_t i = 0; i < 5; ++i)
            bars[i] = pair[2 * i], spaces[i] = pair[2 * i + 1];
        const int first = value_of(itf_patterns, measure_widths(bars, 2).pattern);
        const int second = value_of(itf_patterns, measure_widths(spaces, 2).pattern);
        if (first < 0 || second < 0)
            return failed("digit pair " + std::to_string(p + 1) + " not decoded");
        r.text += char('0' + first);
        r.text += char('0' + second);
        const width_measure both = measure_widths(pair, 4);
        r.decodability = std::min(r.decodability, both.decodability);
        narrow += both.narrow;
        wide += both.wide;
    }
    narrow /= double(pairs);
    wide /= double(pairs);
    const double threshold = (narrow + wide) / 2;
    const auto start = w.first(4), stop = w.last(3);
    if (std::any_of(start.begin(), start.end(), [&](double e) { return e >= threshold; }))
        return failed("no start pattern");
    if (stop[0] < threshold || stop[1] >= threshold || stop[2] >= threshold)
        return failed("no stop pattern");
    r.decoded = true;
    r.module = narrow;
    r.ratio = wide / narrow;
    return r;
}

// One EAN/UPC digit: its value and set ('O' odd, 'E' even; right-hand
// digits read as 'O'), or value -1.
struct ean_digit {
    int value = -1;
    char set = 'O';
    double decodability = 0;
    double module = 0;
};

ean_digit decode_ean_digit(std::span<const double> w, bool right_hand) {
    const edge_measure m = measure_edges(w, 7, 2, right_hand);
    ean_digit d;
    if (!m.ok) return d;
    d.decodability = m.decodability;
    d.module = m.module;
    double nearest = 1e300;
    for (int v = 0; v < 10; ++v)
        for (const char set : right_hand ? std::string_view("O") : std::string_view("OE")) {
            std::string widths(ean_widths[size_t(v)]);
            if (set == 'E') std::reverse(widths.begin(), widths.end());
            const edge_key k = key_of(widths, 2, right_hand);
            if (k.e[0] != m.e[0] || k.e[1] != m.e[1]) continue;
            // 1 and 7, 2 and 8 share their distances: their bars tell them apart.
            const double off = std::abs(m.bars - k.bars);
            if (off < nearest) nearest = off, d.value = v, d.set = set;
        }
    return d;
}

bool ean_check_ok(const std::string& digits) {
    int total = 0;
    for (size_t i = 0; i < digits.size(); ++i) {
        const int weight = (digits.size() - i) % 2 == 0 ? 3 : 1;
        total += weight * (digits[i] - '0');
    }
    return total % 10 == 0;
}

// UPC-E's 6 digits as the UPC-A number they stand for (without its check).
std::string upce_expanded(char number_system, const std::string& d) {
    const std::string ns(1, number_system);
    switch (d[5]) {
    case '0':
    case '1':
    case '2': return ns + d.substr(0, 2) + d[5] + "0000" + d.substr(2, 3);
    case '3': return ns + d.substr(0, 3) + "00000" + d.substr(3, 2);
    case '4': return ns + d.substr(0, 4) + "00000" + d[4];
    default: return ns + d.substr(0, 5) + "0000" + d[5];
    }
}

reference_decode decode_ean(linear_symbology symbology, std::span<const double> w) {
    const bool upce = symbology == linear_symbology::upce;
    const bool ean8 = symbology == linear_symbology::ean8;
    const size_t left_digits = ean8 ? 4 : 6, right_digits = upce ? 0 : left_digits;
    const size_t expected = 3 + 4 * left_digits + (upce ? 6 : 5 + 4 * right_digits + 3);
    if (w.size() != expected)
        return failed(std::to_string(w.size()) + " elements where " + std::to_string(expected) +
                      " were expected");
    reference_decode r;
    r.decodability = 1;
    std::string digits, sets;
    double modules = 0;
    for (size_t i = 0; i < left_digits + right_digits; ++i) {
        const bool right = i >= left_digits;
        const size_t at = right ? 3 + 4 * left_digits + 5 + 4 * (i - left_digits) : 3 + 4 * i;
        const ean_digit d = decode_ean_digit(w.subspan(at, 4), right);
        if (d.value < 0) return failed("digit " + std::to_string(i + 1) + " not decoded");
        digits += char('0' + d.value);
        if (!right) sets += d.set;
        r.decodability = std::min(r.decodability, d.decodability);
        modules += d.module;
    }
    r.module = modules / double(left_digits + right_digits);
    std::string text;
    switch (symbology) {
    case linear_symbology::ean8:
        if (sets != "OOOO") return failed("an even-set digit in EAN-8");
        text = digits;
        break;
    case linear_symbology::upce: {
        char number_system = 0, check = 0;
        for (int c = 0; c < 10; ++c) {
            std::string other(upce_sets[size_t(c)]);
            for (char& s : other)
                s = s == 'O' ? 'E' : 'O';
            if (sets == upce_sets[size_t(c)]) number_system = '0', check = char('0' + c);
            if (sets == other) number_system = '1', check = char('0' + c);
        }
        if (number_system == 0) return failed("no UPC-E digit sets");
        if (!ean_check_ok(upce_expanded(number_system, digits) + check))
            return failed("check digit wrong");
        text = number_system + digits + check;
        break;
    }
    default: {
        const auto first = std::find(ean13_sets.begin(), ean13_sets.end(), sets);
        if (first == ean13_sets.end()) return failed("no EAN-13 digit sets");
        text = char('0' + (first - ean13_sets.begin())) + digits;
        if (symbology == linear_symbology::upca) {
            if (text[0] != '0') return failed("not a UPC-A symbol");
            text.erase(0, 1);
        }
    }
    }
    if (!upce && !ean_check_ok(text)) return failed("check digit wrong");
    r.text = text;
    r.decoded = true;
    return r;
}

reference_decode decode_one_way(linear_symbology symbology, std::span<const double> w) {
    switch (symbology) {
    case linear_symbology::code39: return decode_with_gaps(w, 9, code39_characters, false);
    case linear_symbology::codabar: return decode_with_gaps(w, 7, codabar_characters, true);
    case linear_symbology::code128: return decode_code128(w);
    case linear_symbology::code93: return decode_code93(w);
    case linear_symbology::itf: return decode_itf(w);
    default: return decode_ean(symbology, w);
    }
}

} // namespace

const linear_rules* linear_rules_for(std::string_view format) {
    for (const linear_rules& r : rules)
        if (r.format == format) return &r;
    return nullptr;
}

const linear_rules& linear_rules_of(linear_symbology symbology) {
    for (const linear_rules& r : rules)
        if (r.symbology == symbology) return r;
    return rules[0];
}

reference_decode decode_elements(linear_symbology symbology, std::span<const double> widths) {
    if (widths.empty() || widths.size() % 2 == 0) return failed("no whole number of bars");
    reference_decode forward = decode_one_way(symbology, widths);
    if (forward.decoded) return forward;
    std::vector<double> reversed(widths.rbegin(), widths.rend());
    reference_decode backward = decode_one_way(symbology, reversed);
    if (!backward.decoded) return forward;
    backward.reversed = true;
    return backward;
}

} // namespace bcfilt_sim::grade
