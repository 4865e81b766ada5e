#include "sim/scan/postal_decode.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace bcfilt_sim {

namespace {

std::string number_text(unsigned value) {
    return std::to_string(value);
}

// -- Intelligent Mail (USPS-B-3200) -------------------------------------------------------

constexpr int imail_bars = 65;
constexpr int imail_characters = 10;
constexpr int character_bits = 13;
constexpr unsigned character_mask = (1u << character_bits) - 1;
constexpr unsigned five_of_13_count = 1287;
constexpr unsigned two_of_13_count = 78;
constexpr unsigned codeword_base = 1365;
constexpr unsigned last_codeword_base = 636;
constexpr unsigned first_codeword_offset = 659; // added to A when frame check bit 10 is set
constexpr unsigned frame_check_polynomial = 0xF35;

// The standard's bar-to-character mapping, indexed the other way round: for character A..J
// and its bit 0..12 (13 per character), the bar it sets, 1..65 for the descenders of bars
// 1..65 and 66..130 for their ascenders.
constexpr std::array<uint8_t, 130> bar_of_character_bit = {
    67,  6,   78,  16,  86, 95,  34,  40,  45,  113, 117, 121, 62, 87, 18,  104, 41, 76, 57,
    119, 115, 72,  97,  2,  127, 26,  105, 35,  122, 52,  114, 7,  24, 82,  68,  63, 94, 44,
    77,  112, 70,  100, 39, 30,  107, 15,  125, 85,  10,  65,  54, 88, 20,  106, 46, 66, 8,
    116, 29,  61,  99,  80, 90,  37,  123, 51,  25,  84,  129, 56, 4,  109, 96,  28, 36, 47,
    11,  71,  33,  102, 21, 9,   17,  49,  124, 79,  64,  91,  42, 69, 53,  60,  14, 1,  27,
    103, 126, 75,  89,  50, 120, 19,  32,  110, 92,  111, 130, 59, 31, 12,  81,  43, 55, 5,
    74,  22,  101, 128, 58, 118, 48,  108, 38,  98,  93,  23,  83, 13, 73,  3};

unsigned reversed_13(unsigned value) {
    unsigned reversed = 0;
    for (int bit = 0; bit < character_bits; ++bit)
        if (value & (1u << bit)) reversed |= 1u << (character_bits - 1 - bit);
    return reversed;
}

// Codeword of each 13-bit character, -1 for none. The n-of-13 tables are built as the
// standard builds them: each value with its larger reversal from the front, the
// palindromes from the back; the 2-of-13 codewords follow the 1287 of the 5-of-13 table.
const std::vector<int>& codeword_of_character() {
    static const std::vector<int> table = [] {
        std::vector<int> codeword(1u << character_bits, -1);
        const auto fill = [&codeword](int set_bits, unsigned count, unsigned first) {
            unsigned front = 0, back = count;
            for (unsigned value = 0; value <= character_mask; ++value) {
                if (std::popcount(value) != set_bits) continue;
                const unsigned reversed = reversed_13(value);
                if (reversed < value) continue;
                if (reversed == value) {
                    codeword[value] = int(first + --back);
                } else {
                    codeword[value] = int(first + front++);
                    codeword[reversed] = int(first + front++);
                }
            }
        };
        fill(5, five_of_13_count, 0);
        fill(2, two_of_13_count, five_of_13_count);
        return codeword;
    }();
    return table;
}

// CRC-11 over the 102 low bits of the value, most significant first.
unsigned imail_frame_check(unsigned __int128 value) {
    unsigned check = 0x7FF;
    for (int bit = 101; bit >= 0; --bit) {
        const unsigned in = unsigned(value >> bit) & 1;
        const bool top = ((check >> 10) ^ in) & 1;
        check = ((check << 1) ^ (top ? frame_check_polynomial : 0)) & 0x7FF;
    }
    return check;
}

// Routing code lengths and the numbers added to them, so each length has a range of its own.
struct routing_range {
    unsigned length;
    uint64_t offset;
};
constexpr std::array<routing_range, 3> routing_ranges = {{
    {5, 1},
    {9, 100001},
    {11, 1000100001},
}};

std::string digits_of(uint64_t value, unsigned length) {
    std::string text(length, '0');
    for (unsigned i = length; i-- > 0; value /= 10)
        text[i] = char('0' + value % 10);
    return text;
}

// -- Australia Post ---------------------------------------------------------------------------

// Bar letters as the Australia Post state digits: 0 full, 1 ascender, 2 descender, 3 tracker.
int state_digit(char bar) {
    switch (bar) {
    case 'F': return 0;
    case 'A': return 1;
    case 'D': return 2;
    case 'T': return 3;
    default: return -1;
    }
}

// N table: the digits' bar pairs.
constexpr std::array<std::string_view, 10> n_table = {"00", "01", "02", "10", "11",
                                                      "12", "20", "21", "22", "30"};

// C table: the character of each triple a*16 + b*4 + c (every triple is one).
const std::array<char, 64>& c_table() {
    static const std::array<char, 64> table = [] {
        std::array<char, 64> by_triple{};
        const auto put = [&by_triple](std::string_view bars, char c) {
            by_triple[size_t((bars[0] - '0') * 16 + (bars[1] - '0') * 4 + (bars[2] - '0'))] = c;
        };
        // Capitals: 0..25 as three base-3 digits.
        for (int v = 0; v < 26; ++v) {
            const char bars[3] = {char('0' + v / 9), char('0' + v / 3 % 3), char('0' + v % 3)};
            put({bars, 3}, char('A' + v));
        }
        constexpr std::array<std::string_view, 10> digits = {"222", "300", "301", "302", "310",
                                                             "311", "312", "320", "321", "322"};
        for (int d = 0; d < 10; ++d)
            put(digits[size_t(d)], char('0' + d));
        constexpr std::array<std::string_view, 26> lower = {
            "023", "030", "031", "032", "033", "103", "113", "123", "130",
            "131", "132", "133", "203", "213", "223", "230", "231", "232",
            "233", "303", "313", "323", "330", "331", "332", "333"};
        for (int c = 0; c < 26; ++c)
            put(lower[size_t(c)], char('a' + c));
        put("003", ' ');
        put("013", '#');
        return by_triple;
    }();
    return table;
}

// GF(64) with x^6 + x + 1.
unsigned gf64_multiply(unsigned a, unsigned b) {
    unsigned product = 0;
    for (; b != 0; b >>= 1) {
        if (b & 1) product ^= a;
        a <<= 1;
        if (a & 0x40) a ^= 0x43;
    }
    return product;
}

// The 4 parity symbols of the data symbols, highest order first, for the generator
// x^4 + 30x^3 + 29x^2 + 17x + 48.
std::array<unsigned, 4> auspost_parity(const std::vector<unsigned>& data) {
    constexpr std::array<unsigned, 4> generator = {48, 17, 29, 30}; // x^0 .. x^3
    std::array<unsigned, 4> remainder{};                            // x^0 .. x^3
    for (const unsigned symbol : data) {
        const unsigned feedback = symbol ^ remainder[3];
        for (size_t i = 3; i > 0; --i)
            remainder[i] = remainder[i - 1] ^ gf64_multiply(feedback, generator[i]);
        remainder[0] = gf64_multiply(feedback, generator[0]);
    }
    return {remainder[3], remainder[2], remainder[1], remainder[0]};
}

struct auspost_layout {
    const char* fcc;
    size_t bars;
    size_t field_bars; // customer information, from bar 23; 37 bars: the filler bar
};
constexpr std::array<auspost_layout, 6> auspost_layouts = {{
    {"11", 37, 1},
    {"45", 37, 1},
    {"87", 37, 1},
    {"92", 37, 1},
    {"59", 52, 16},
    {"62", 67, 31},
}};
constexpr size_t auspost_field_start = 22; // 0-based bar 22 = bar 23

// -- RM4SCC -------------------------------------------------------------------------------------

constexpr std::string_view rm4scc_set = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// The 4 bar states of each character of rm4scc_set.
constexpr std::array<std::string_view, 36> rm4scc_patterns = {
    "3300", "3210", "3201", "2310", "2301", "2211", "3120", "3030", "3021", "2130", "2121", "2031",
    "3102", "3012", "3003", "2112", "2103", "2013", "1320", "1230", "1221", "0330", "0321", "0231",
    "1302", "1212", "1203", "0312", "0303", "0213", "1122", "1032", "1023", "0132", "0123", "0033"};

// The check character: the characters' row values and column values (the 6 x 6 grid, 6
// counting as 0) summed mod 6 give the check character's row and column.
char rm4scc_check(std::string_view characters) {
    unsigned rows = 0, columns = 0;
    for (const char c : characters) {
        const size_t k = rm4scc_set.find(c);
        rows += unsigned(k / 6 + 1);
        columns += unsigned(k % 6 + 1);
    }
    const size_t row = (rows + 5) % 6, column = (columns + 5) % 6;
    return rm4scc_set[row * 6 + column];
}

// -- POSTNET ------------------------------------------------------------------------------------

// Tall bars of each digit among 5 (weights 7 4 2 1 0; 7 + 4 is 0).
constexpr std::array<std::string_view, 10> postnet_patterns = {
    "TTSSS", "SSSTT", "SSTST", "SSTTS", "STSST", "STSTS", "STTSS", "TSSST", "TSSTS", "TSTSS"};

} // namespace

imail_reading decode_intelligent_mail(std::string_view bars) {
    imail_reading r;
    if (bars.size() != imail_bars) {
        r.why = number_text(unsigned(bars.size())) + " bars, not 65";
        return r;
    }
    if (bars.find_first_not_of("FADT") != std::string_view::npos) {
        r.why = "a bar that is no four-state bar";
        return r;
    }
    for (int c = 0; c < imail_characters; ++c) {
        for (int b = 0; b < character_bits; ++b) {
            const int position = bar_of_character_bit[size_t(c * character_bits + b)] - 1;
            const char bar = bars[size_t(position % imail_bars)];
            const bool set =
                position < imail_bars ? (bar == 'F' || bar == 'D') : (bar == 'F' || bar == 'A');
            if (set) r.characters[size_t(c)] |= 1u << b;
        }
    }
    // A character of 8 or 11 bars is a 5-of-13 or 2-of-13 character inverted: the frame
    // check bit of its place is set.
    const std::vector<int>& codeword_of = codeword_of_character();
    for (int c = 0; c < imail_characters; ++c) {
        unsigned character = r.characters[size_t(c)];
        const int set = std::popcount(character);
        if (set == 8 || set == 11) {
            r.frame_check |= 1u << c;
            character ^= character_mask;
        }
        const int codeword = codeword_of[character];
        if (codeword < 0) {
            r.why = std::string("character ") + char('A' + c) + " has " +
                    number_text(unsigned(set)) + " of 13 bits set";
            return r;
        }
        r.codewords[size_t(c)] = unsigned(codeword);
    }
    unsigned first = r.codewords[0];
    if (first >= first_codeword_offset) {
        r.frame_check |= 1u << 10;
        first -= first_codeword_offset;
    }
    if (r.codewords[9] % 2 != 0) {
        r.why = "codeword J is odd";
        return r;
    }
    const unsigned last = r.codewords[9] / 2;
    if (last >= last_codeword_base || first >= codeword_base ||
        std::any_of(r.codewords.begin() + 1, r.codewords.begin() + 9,
                    [](unsigned c) { return c >= codeword_base; })) {
        r.why = "a codeword out of range";
        return r;
    }
    unsigned __int128 value = first;
    for (size_t i = 1; i < 9; ++i)
        value = value * codeword_base + r.codewords[i];
    value = value * last_codeword_base + last;
    if (value >> 102 != 0) {
        r.why = "the value has more than 102 bits";
        return r;
    }
    const unsigned expected = imail_frame_check(value);
    if (expected != r.frame_check) {
        char text[80];
        std::snprintf(text, sizeof text, "frame check 0x%03X, the data's is 0x%03X", r.frame_check,
                      expected);
        r.why = text;
        return r;
    }

    // Tracking code: 18 digits base 10 from the end, the second digit base 5, the first base 10.
    std::string tracking(20, '0');
    for (size_t i = 19; i >= 2; --i) {
        tracking[i] = char('0' + unsigned(value % 10));
        value /= 10;
    }
    tracking[1] = char('0' + unsigned(value % 5));
    value /= 5;
    tracking[0] = char('0' + unsigned(value % 10));
    value /= 10;
    std::string routing;
    if (value != 0) {
        const routing_range* range = nullptr;
        for (const routing_range& candidate : routing_ranges)
            if (value >= candidate.offset) range = &candidate;
        const uint64_t code = uint64_t(value - range->offset);
        if (value - range->offset >= 100000000000ull) {
            r.why = "a routing code of more than 11 digits";
            return r;
        }
        // Each length's range ends where the next one starts.
        routing = digits_of(code, range->length);
    }
    r.tracking = tracking;
    r.routing = routing;
    r.ok = true;
    return r;
}

std::string auspost_reading::data() const {
    const std::string info = n_info ? *n_info : c_info.value_or("");
    return info.empty() ? dpid : dpid + "," + info;
}

auspost_reading decode_australia_post(std::string_view bars) {
    auspost_reading r;
    std::string states;
    for (const char bar : bars) {
        const int digit = state_digit(bar);
        if (digit < 0) {
            r.why = "a bar that is no four-state bar";
            return r;
        }
        states += char('0' + digit);
    }
    if (bars.size() != 37 && bars.size() != 52 && bars.size() != 67) {
        r.why = number_text(unsigned(bars.size())) + " bars, not 37, 52 or 67";
        return r;
    }
    if (states.substr(0, 2) != "13" || states.substr(states.size() - 2) != "13") {
        r.why = "no start or stop bars";
        return r;
    }
    // N-table digits from bar pairs; nullopt at a pair that is none.
    const auto n_digits = [&states](size_t first, size_t count) -> std::optional<std::string> {
        std::string digits;
        for (size_t i = 0; i < count; ++i) {
            const auto it = std::find(n_table.begin(), n_table.end(),
                                      std::string_view(states).substr(first + 2 * i, 2));
            if (it == n_table.end()) return std::nullopt;
            digits += char('0' + (it - n_table.begin()));
        }
        return digits;
    };
    const std::optional<std::string> fcc = n_digits(2, 2);
    const std::optional<std::string> dpid = n_digits(6, 8);
    if (!fcc) {
        r.why = "the format control code is no N-table pair";
        return r;
    }
    r.fcc = *fcc;
    const auto layout = std::find_if(auspost_layouts.begin(), auspost_layouts.end(),
                                     [&](const auspost_layout& l) { return l.fcc == r.fcc; });
    if (layout == auspost_layouts.end() || layout->bars != bars.size()) {
        r.why = "format control code " + r.fcc + " with " + number_text(unsigned(bars.size())) +
                " bars";
        return r;
    }
    if (!dpid) {
        r.why = "the identifier is no N-table pairs";
        return r;
    }
    r.dpid = *dpid;

    // The parity: the triples from bar 3 to the end of the field, then 4 parity triples.
    const size_t field_end = auspost_field_start + layout->field_bars;
    const auto triple = [&states](size_t first) {
        return unsigned((states[first] - '0') * 16 + (states[first + 1] - '0') * 4 +
                        (states[first + 2] - '0'));
    };
    std::vector<unsigned> data;
    for (size_t i = 2; i < field_end; i += 3)
        data.push_back(triple(i));
    const std::array<unsigned, 4> parity = auspost_parity(data);
    for (size_t p = 0; p < parity.size(); ++p) {
        if (triple(field_end + 3 * p) != parity[p]) {
            r.why = "Reed-Solomon parity symbol " + number_text(unsigned(p + 1)) + " is " +
                    number_text(triple(field_end + 3 * p)) + ", the data's is " +
                    number_text(parity[p]);
            return r;
        }
    }

    const std::string_view field =
        std::string_view(states).substr(auspost_field_start, layout->field_bars);
    if (layout->bars == 37) {
        if (field != "3") {
            r.why = "the filler bar is no tracker";
            return r;
        }
        r.ok = true;
        return r;
    }
    // N: digit pairs, then trackers only.
    const size_t filler = field.find_last_not_of('3') + 1; // 0 when all trackers
    std::string n_info;
    size_t i = 0;
    for (; i < filler && i + 2 <= field.size(); i += 2) {
        const auto it = std::find(n_table.begin(), n_table.end(), field.substr(i, 2));
        if (it == n_table.end()) break;
        n_info += char('0' + (it - n_table.begin()));
    }
    if (i >= filler) r.n_info = n_info;
    // C: triples up to the last one holding a bar other than a tracker, when the bar left
    // after the field's whole triples is filler.
    const std::array<char, 64>& c_of = c_table();
    const size_t whole_triples = field.size() / 3;
    if (field.back() == '3') {
        r.c_info.emplace();
        for (size_t t = 0; t < (filler + 2) / 3; ++t)
            *r.c_info += c_of[triple(auspost_field_start + 3 * t)];
    }
    // What libzint is given: a full N field as its digits, else every triple as a C character
    // (when the last bar, which libzint fills, is a tracker).
    if (r.n_info && r.n_info->size() == field.size() / 2) {
        r.zint_info = *r.n_info;
    } else if (field.back() == '3') {
        for (size_t t = 0; t < whole_triples; ++t)
            r.zint_info += c_of[triple(auspost_field_start + 3 * t)];
    } else {
        r.why = "the customer information ends in a bar that is neither filler nor part of an "
                "N-table digit";
        return r;
    }
    r.ok = true;
    return r;
}

rm4scc_reading decode_rm4scc(std::string_view bars) {
    rm4scc_reading r;
    if (bars.size() < 10 || (bars.size() - 2) % 4 != 0) {
        r.why = number_text(unsigned(bars.size())) + " bars: not a start bar, 4 per character "
                                                     "(at least two) and a stop bar";
        return r;
    }
    if (bars.front() != 'A' || bars.back() != 'F') {
        r.why = "no start or stop bar";
        return r;
    }
    std::string characters;
    for (size_t i = 1; i + 4 < bars.size(); i += 4) {
        std::string states;
        for (const char bar : bars.substr(i, 4))
            states += char('0' + state_digit(bar));
        const auto it = std::find(rm4scc_patterns.begin(), rm4scc_patterns.end(), states);
        if (it == rm4scc_patterns.end()) {
            r.why = "character " + number_text(unsigned(i / 4 + 1)) + " is no RM4SCC pattern";
            return r;
        }
        characters += rm4scc_set[size_t(it - rm4scc_patterns.begin())];
    }
    r.check = characters.back();
    characters.pop_back();
    const char expected = rm4scc_check(characters);
    if (expected != r.check) {
        r.why = std::string("check character ") + r.check + ", the data's is " + expected;
        return r;
    }
    r.characters = characters;
    r.ok = true;
    return r;
}

postnet_reading decode_postnet(std::string_view bars) {
    postnet_reading r;
    if (bars.size() < 12 || (bars.size() - 2) % 5 != 0) {
        r.why = number_text(unsigned(bars.size())) + " bars: not two frame bars and 5 per digit";
        return r;
    }
    if (bars.front() != 'T' || bars.back() != 'T') {
        r.why = "no frame bars";
        return r;
    }
    std::string digits;
    unsigned sum = 0;
    for (size_t i = 1; i + 5 < bars.size(); i += 5) {
        const auto it =
            std::find(postnet_patterns.begin(), postnet_patterns.end(), bars.substr(i, 5));
        if (it == postnet_patterns.end()) {
            r.why = "digit " + number_text(unsigned(i / 5 + 1)) + " is no POSTNET pattern";
            return r;
        }
        const auto digit = unsigned(it - postnet_patterns.begin());
        digits += char('0' + digit);
        sum += digit;
    }
    r.check = digits.back();
    digits.pop_back();
    if (sum % 10 != 0) {
        r.why = std::string("check digit ") + r.check + ", the data's is " +
                char('0' + (10 - (sum - unsigned(r.check - '0')) % 10) % 10);
        return r;
    }
    r.digits = digits;
    r.ok = true;
    return r;
}

} // namespace bcfilt_sim
