#include "postal/intelligent_mail.h"

#include "host/first_use.h"

#include <algorithm>
#include <bit>

namespace bcfilt {
namespace {

constexpr uint32_t character_bits = 13;
constexpr uint32_t character_values = 1u << character_bits;
constexpr uint16_t character_mask = character_values - 1;
constexpr uint32_t five_of_13_count = 1287; // 13 choose 5
constexpr uint32_t two_of_13_count = 78;    // 13 choose 2
constexpr uint32_t last_codeword_base = 636;
constexpr uint32_t codeword_base = 1365;
constexpr uint16_t frame_check_polynomial = 0xF35;
constexpr uint16_t frame_check_initial = 0x7FF;
constexpr uint32_t frame_check_top = 10; // bit index of the 11-bit register's top
constexpr uint16_t frame_check_top_bit = 1u << frame_check_top;
constexpr uint16_t frame_check_mask = 0x7FF;
constexpr uint16_t first_codeword_offset = 659;  // added when frame check bit 10 is set
constexpr uint32_t value_bits_in_first_byte = 6; // 102 = 6 + 12 x 8
constexpr uint32_t bits_per_byte = 8;
constexpr uint32_t decimal_base = 10;
constexpr uint32_t second_digit_base = 5; // the identifier's second digit is 0..4
constexpr uint8_t largest_second_digit = '4';

// Routing code of 0, 5, 9 or 11 digits: the number added to it, so that
// every length has a range of its own, and its digit groups in the text.
struct routing_form {
    uint32_t length;
    uint32_t offset;
    std::array<uint8_t, 3> text_groups; // 0: none
};
constexpr std::array<routing_form, 4> routing_forms = {{
    {0, 0, {}},
    {5, 1, {5}},
    {9, 100001, {5, 4}},
    {11, 1000100001, {5, 4, 2}},
}};

// Tracking code groups: barcode identifier, service type, mailer identifier
// and serial number; mailer identifiers starting with 9 have 9 digits.
constexpr uint32_t mailer_first_digit = 5;
constexpr uint8_t long_mailer_mark = '9';
constexpr std::array<uint8_t, 4> tracking_groups = {2, 3, 6, 9};
constexpr std::array<uint8_t, 4> tracking_groups_long_mailer = {2, 3, 9, 6};

constexpr uint32_t reversed_13(uint32_t value) {
    uint32_t reversed = 0;
    for (uint32_t bit = 0; bit < character_bits; ++bit)
        if (value & (1u << bit)) reversed |= 1u << (character_bits - 1 - bit);
    return reversed;
}

// The n-of-13 characters (`set_bits` of 13 bars) in `table`: each value
// followed by its reversal from the front, the palindromes from the back
// (USPS-B-3200's construction).
constexpr void fill_n_of_13(std::span<uint16_t> table, int set_bits) {
    size_t front = 0;
    size_t back = table.size();
    for (uint32_t value = 0; value < character_values; ++value) {
        if (std::popcount(value) != set_bits) continue;
        const uint32_t reversed = reversed_13(value);
        if (reversed < value) continue;
        if (reversed == value) {
            table[--back] = static_cast<uint16_t>(value);
        } else {
            table[front++] = static_cast<uint16_t>(value);
            table[front++] = static_cast<uint16_t>(reversed);
        }
    }
}

// Codeword values 0..1286 are the 5-of-13 characters, 1287..1364 the 2-of-13.
constexpr uint32_t character_count = five_of_13_count + two_of_13_count;
using character_table = std::array<uint16_t, character_count>;
constexpr void fill_characters(character_table& table) {
    fill_n_of_13(std::span(table).first(five_of_13_count), 5);
    fill_n_of_13(std::span(table).subspan(five_of_13_count), 2);
}
static_assert([] {
    character_table t{};
    fill_characters(t);
    return t[0] == 0x001F && t[1] == 0x1F00 &&
           t[five_of_13_count - 1] == 0x01F0 && // the first palindrome, stored last
           t[five_of_13_count] == 0x0003 && t[character_count - 1] == 0x00A0;
}());

// 2.7 KB that the library's text does without.
built_on_first_use<character_table, fill_characters> built_characters;

const character_table& character_values_table() {
    return built_characters.get();
}

// The standard's bar-to-character table: per bar, the character (A..J) and
// bit (0..12) of its descender and of its ascender.
constexpr std::string_view descender_characters =
    "HBJFIACEGDFIJHDAGBHEGIJCFBHFEDIHGACFEJDABGICAEFJGHFCGDIFBJIHEACGD";
constexpr std::string_view descender_bits =
    "2AC5915439B5A16341A02B861C38644B0619B5373A7B82A35803CB8451307C98A";
constexpr std::string_view ascender_characters =
    "EACGDFBJIHBCAGEICJFDABDHEGIJCAFBJEDIGHBCEDJFHIDACBEAJBHACEGDHBJFI";
constexpr std::string_view ascender_bits =
    "308B1C8BA64C2796792840C7A907A579682C14201546C109475A269B2C675B032";

// Character and bit of a bar's descender or ascender: the character in the
// high four bits, the bit in the low four.
struct bar_source {
    uint8_t descender, ascender;
};

constexpr uint8_t bit_number(char c) {
    return static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10);
}

constexpr auto bar_sources = [] {
    std::array<bar_source, imail_bar_count> table{};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = {static_cast<uint8_t>((descender_characters[i] - 'A') << 4 |
                                         bit_number(descender_bits[i])),
                    static_cast<uint8_t>((ascender_characters[i] - 'A') << 4 |
                                         bit_number(ascender_bits[i]))};
    return table;
}();

// Every (character, bit) is used exactly once, by one bar.
constexpr bool each_bit_once() {
    std::array<bool, imail_codeword_count * character_bits> used{};
    for (const bar_source& s : bar_sources) {
        for (const uint32_t source : {s.descender, s.ascender}) {
            const uint32_t index = (source >> 4) * character_bits + (source & 15);
            if (index >= used.size() || used[index]) return false;
            used[index] = true;
        }
    }
    return true;
}
static_assert(each_bit_once());

using binary_value = std::array<uint8_t, imail_value_bytes>;

bool is_digit(uint8_t b) {
    return b >= '0' && b <= '9';
}
uint32_t digit(uint8_t b) {
    return b - uint32_t{'0'};
}

// value = value x factor + addend, byte by byte from the low end. With
// factor <= 10^7 and addend < 2^31 no step exceeds 32 bits.
void multiply_add(binary_value& value, uint32_t factor, uint32_t addend) {
    uint32_t carry = addend;
    for (size_t i = value.size(); i-- > 0;) {
        const uint32_t t = value[i] * factor + carry;
        value[i] = static_cast<uint8_t>(t);
        carry = t >> bits_per_byte;
    }
}

// value = value x 10^n + the n digits, up to six digits a step.
void add_digits(binary_value& value, std::span<const uint8_t> digits) {
    constexpr size_t digits_per_step = 6;
    while (!digits.empty()) {
        const auto step = digits.first(std::min(digits.size(), digits_per_step));
        uint32_t factor = 1;
        uint32_t number = 0;
        for (const uint8_t b : step) {
            factor *= decimal_base;
            number = number * decimal_base + digit(b);
        }
        multiply_add(value, factor, number);
        digits = digits.subspan(step.size());
    }
}

// value = value / divisor; answers the remainder. The divisor is a constant
// so that the compiler divides by multiplying.
template <uint32_t divisor> uint32_t divide(binary_value& value) {
    static_assert(divisor < (1u << (32 - bits_per_byte)));
    uint32_t remainder = 0;
    for (uint8_t& byte : value) {
        const uint32_t t = (remainder << bits_per_byte) | byte;
        byte = static_cast<uint8_t>(t / divisor);
        remainder = t % divisor;
    }
    return remainder;
}

// One register step per bit, most significant first.
constexpr uint16_t frame_check_bits(uint16_t fcs, uint32_t byte, uint32_t bits) {
    // The byte's first bit goes under the register's top bit.
    uint32_t data = byte << (frame_check_top - (bits - 1));
    for (uint32_t bit = 0; bit < bits; ++bit) {
        const bool feedback = ((fcs ^ data) & frame_check_top_bit) != 0;
        fcs = static_cast<uint16_t>(fcs << 1);
        if (feedback) fcs ^= frame_check_polynomial;
        fcs &= frame_check_mask;
        data <<= 1;
    }
    return fcs;
}

uint16_t frame_check_sequence(const binary_value& value) {
    uint16_t fcs = frame_check_bits(frame_check_initial, value[0], value_bits_in_first_byte);
    for (size_t i = 1; i < value.size(); ++i)
        fcs = frame_check_bits(fcs, value[i], bits_per_byte);
    return fcs;
}

const routing_form* routing_form_of(size_t data_length) {
    for (const routing_form& f : routing_forms)
        if (data_length == imail_tracking_length + f.length) return &f;
    return nullptr;
}

} // namespace

postal_status imail_compute(std::span<const uint8_t> digits, imail_values& values) {
    values = {};
    for (const uint8_t b : digits)
        if (!is_digit(b)) return {error_wrong_char, b};
    // The length is checked after the identifier, but the identifier's digit
    // must exist before it is looked at.
    if (digits.size() >= 2 && digits[1] > largest_second_digit)
        return {error_wrong_ident, digits[1]};
    const routing_form* form = routing_form_of(digits.size());
    if (form == nullptr) return {error_wrong_routing_code, 0};

    const auto tracking = digits.first(imail_tracking_length);
    const auto routing = digits.subspan(imail_tracking_length);
    binary_value& value = values.binary;
    add_digits(value, routing);
    multiply_add(value, 1, form->offset);
    multiply_add(value, decimal_base, digit(tracking[0]));
    multiply_add(value, second_digit_base, digit(tracking[1]));
    add_digits(value, tracking.subspan(2));

    values.frame_check = frame_check_sequence(value);

    binary_value quotient = value;
    auto& codewords = values.codewords;
    codewords[imail_codeword_count - 1] =
        static_cast<uint16_t>(divide<last_codeword_base>(quotient));
    for (size_t i = imail_codeword_count - 1; i-- > 1;)
        codewords[i] = static_cast<uint16_t>(divide<codeword_base>(quotient));
    // The largest value digits give leaves 658 here, in the last two bytes.
    codewords[0] = static_cast<uint16_t>((quotient[imail_value_bytes - 2] << bits_per_byte) |
                                         quotient[imail_value_bytes - 1]);
    codewords[imail_codeword_count - 1] =
        static_cast<uint16_t>(codewords[imail_codeword_count - 1] * 2);
    if (values.frame_check & frame_check_top_bit) codewords[0] += first_codeword_offset;

    const character_table& table = character_values_table();
    for (size_t i = 0; i < imail_codeword_count; ++i) {
        uint16_t character = table[codewords[i]];
        if (values.frame_check & (1u << i)) character ^= character_mask;
        values.characters[i] = character;
    }
    return {};
}

void imail_bars(const imail_values& values, std::span<bar_state, imail_bar_count> bars) {
    const auto bit = [&values](uint8_t source) {
        return ((values.characters[source >> 4] >> (source & 15)) & 1u) != 0;
    };
    for (size_t i = 0; i < imail_bar_count; ++i)
        bars[i] = bar_state_of(bit(bar_sources[i].ascender), bit(bar_sources[i].descender));
}

postal_status imail_encode(std::span<const uint8_t> digits,
                           std::span<bar_state, imail_bar_count> bars) {
    imail_values values;
    const postal_status status = imail_compute(digits, values);
    if (status.error == error_none) imail_bars(values, bars);
    return status;
}

imail_text imail_human_text(std::span<const uint8_t> digits) {
    imail_text text;
    const routing_form* form = routing_form_of(digits.size());
    if (form == nullptr) return text;
    size_t next = 0;
    const auto add_group = [&](uint8_t size) {
        if (size == 0) return;
        if (text.length > 0) text.chars[text.length++] = ' ';
        for (uint32_t k = 0; k < size; ++k)
            text.chars[text.length++] = static_cast<char>(digits[next++]);
    };
    const bool long_mailer = digits[mailer_first_digit] == long_mailer_mark;
    for (const uint8_t size : long_mailer ? tracking_groups_long_mailer : tracking_groups)
        add_group(size);
    for (const uint8_t size : form->text_groups)
        add_group(size);
    return text;
}

} // namespace bcfilt
