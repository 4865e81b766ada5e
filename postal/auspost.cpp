#include "postal/auspost.h"

#include <algorithm>
#include <string_view>

namespace bcfilt {
namespace {

constexpr std::array<auspost_layout, 4> layouts = {{
    {{'1', '1'}, 37, 0, 123, 0, 0},
    {{'5', '9'}, 52, 16, 170, 5, 8},
    {{'6', '2'}, 67, 31, 218, 10, 15},
    {{'4', '5'}, 37, 0, 123, 0, 0},
}};

constexpr uint32_t start_bars = 2;
constexpr uint32_t stop_bars = 2;
constexpr uint32_t triple_bars = 3;
constexpr uint32_t field_start = 22; // 0-based: after start, format code and identifier
constexpr uint32_t parity_bars = auspost_parity_symbols * triple_bars;
constexpr std::array<bar_state, 2> start_stop = {bar_state::ascender, bar_state::tracker};

// A triple of bar states as one GF(64) symbol: 16 x first + 4 x second + third.
constexpr uint32_t state_bits = 2;
constexpr uint8_t state_mask = 3;
constexpr uint8_t triple_value(int first, int second, int third) {
    return static_cast<uint8_t>(first << (2 * state_bits) | second << state_bits | third);
}
constexpr uint8_t no_code = 0xFF;
constexpr size_t ascii_size = 128;

// N table: two bars per digit.
constexpr std::string_view n_pairs = "00010210111220212230";

// C table: three bars per character; letters A..Z are 0..25 in base 3.
constexpr std::string_view c_digits = "222300301302310311312320321322";
constexpr std::string_view c_lower =
    "023030031032033103113123130131132133203213223230231232233303313323330331332333";
constexpr auto c_table = [] {
    std::array<uint8_t, ascii_size> table{};
    table.fill(no_code);
    const auto text_triple = [](std::string_view s, size_t i) {
        return triple_value(s[3 * i] - '0', s[3 * i + 1] - '0', s[3 * i + 2] - '0');
    };
    for (int v = 0; v < 26; ++v)
        table['A' + v] = triple_value(v / 9, v / 3 % 3, v % 3);
    for (size_t i = 0; i < 10; ++i)
        table['0' + i] = text_triple(c_digits, i);
    for (size_t i = 0; i < 26; ++i)
        table['a' + i] = text_triple(c_lower, i);
    table[' '] = triple_value(0, 0, 3);
    table['#'] = triple_value(0, 1, 3);
    return table;
}();

// GF(64) with x^6 + x + 1.
constexpr uint32_t symbol_bits = 6;
constexpr uint32_t field_size = 1u << symbol_bits;
constexpr uint8_t field_polynomial = 0x43;
constexpr uint8_t field_top = field_size;
constexpr uint8_t symbol_mask = field_size - 1;

constexpr uint8_t gf64_multiply(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    for (uint32_t bit = 0; bit < symbol_bits; ++bit) {
        if (b & (1u << bit)) product ^= a;
        a = static_cast<uint8_t>(a << 1);
        if (a & field_top) a ^= field_polynomial;
    }
    return product;
}

// g(x) = (x + a)(x + a^2)(x + a^3)(x + a^4), a = x; the leading 1 is implied.
constexpr std::array<uint8_t, auspost_parity_symbols> generator = {48, 17, 29, 30};

constexpr bool generator_has_its_roots() {
    uint8_t root = 1;
    for (int k = 1; k <= 4; ++k) {
        root = gf64_multiply(root, 2);
        uint8_t value = 1; // Horner's rule from the leading 1
        for (int j = 3; j >= 0; --j)
            value = static_cast<uint8_t>(gf64_multiply(value, root) ^ generator[size_t(j)]);
        if (value != 0) return false;
    }
    return true;
}
static_assert(generator_has_its_roots());

// The remainder of data(x) x^4 / g(x), one data symbol at a time.
struct parity_register {
    std::array<uint8_t, auspost_parity_symbols> r{};
    void push(uint8_t symbol) {
        const uint8_t feedback = (symbol ^ r.back()) & symbol_mask;
        for (size_t j = r.size() - 1; j > 0; --j)
            r[j] = r[j - 1] ^ gf64_multiply(generator[j], feedback);
        r[0] = gf64_multiply(generator[0], feedback);
    }
};

bool is_digit(uint8_t b) {
    return b >= '0' && b <= '9';
}
bool all_digits(std::span<const uint8_t> text) {
    for (const uint8_t b : text)
        if (!is_digit(b)) return false;
    return true;
}
bool is_letter(uint8_t b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// Appends bar states to a bar string, never past its end.
struct bar_writer {
    std::span<bar_state> bars;
    size_t at = 0;
    void put(bar_state s) {
        if (at < bars.size()) bars[at] = s;
        ++at;
    }
    void put_digits(uint8_t first, uint8_t second) {
        put(static_cast<bar_state>(first - '0'));
        put(static_cast<bar_state>(second - '0'));
    }
    void put_n(uint8_t digit) {
        put_digits(n_pairs[2 * (digit - '0')], n_pairs[2 * (digit - '0') + 1]);
    }
    void put_triple(uint8_t value) {
        put(static_cast<bar_state>(value >> (2 * state_bits) & state_mask));
        put(static_cast<bar_state>(value >> state_bits & state_mask));
        put(static_cast<bar_state>(value & state_mask));
    }
    void fill_to(size_t end) {
        while (at < end)
            put(bar_state::tracker);
    }
};

const auspost_layout* find_layout(std::span<const uint8_t> code) {
    if (code.size() < 2) return nullptr;
    for (const auspost_layout& layout : layouts)
        if (code[0] == layout.code[0] && code[1] == layout.code[1]) return &layout;
    return nullptr;
}

} // namespace

const auspost_layout* auspost_layout_of(auspost_format format) {
    const auto index = static_cast<size_t>(format);
    return index < layouts.size() ? &layouts[index] : nullptr;
}

std::array<uint8_t, auspost_parity_symbols> auspost_rs4(std::span<const uint8_t> data) {
    parity_register parity;
    for (const uint8_t symbol : data)
        parity.push(symbol);
    return parity.r;
}

auspost_result auspost_add_parity(std::span<bar_state> bars) {
    if (bars.size() < start_bars + parity_bars + stop_bars) return auspost_result::bad_triple;
    const size_t triples = (bars.size() - start_bars - stop_bars) / triple_bars;
    const size_t data_end = start_bars + (triples - auspost_parity_symbols) * triple_bars;
    auspost_result result = auspost_result::ok;
    parity_register parity;
    for (size_t i = start_bars; i < data_end; i += triple_bars) {
        uint8_t value = 0;
        for (size_t k = 0; k < triple_bars; ++k) {
            const auto state = static_cast<uint8_t>(bars[i + k]);
            if (state >= bar_state_count) {
                result = auspost_result::bad_triple;
                value = 0;
                break;
            }
            value = static_cast<uint8_t>(value << state_bits | state);
        }
        parity.push(value);
    }
    bar_writer out{bars, data_end};
    for (size_t k = auspost_parity_symbols; k-- > 0;)
        out.put_triple(parity.r[k]);
    return result;
}

auspost_encoded auspost_encode(std::span<const uint8_t> format_code,
                               std::span<const uint8_t> identifier,
                               std::span<const uint8_t> customer, uint32_t table,
                               std::span<bar_state, auspost_max_bars> bars) {
    const auspost_layout* layout = find_layout(format_code);
    if (layout == nullptr) return {auspost_result::bad_format, 0};
    const bool numeric = table == auspost_table_n;
    if (layout->field_bars > 0 && !numeric && table != auspost_table_c)
        return {auspost_result::bad_format, 0};
    if (identifier.size() != auspost_identifier_length || !all_digits(identifier))
        return {auspost_result::bad_identifier, 0};

    const auto symbol = std::span<bar_state>(bars).first(layout->bars);
    bar_writer out{symbol};
    out.put(start_stop[0]);
    out.put(start_stop[1]);
    out.put_n(layout->code[0]);
    out.put_n(layout->code[1]);
    for (const uint8_t digit : identifier)
        out.put_n(digit);

    auspost_result result = auspost_result::ok;
    const size_t field_end = field_start + std::max<size_t>(layout->field_bars, 1);
    if (layout->field_bars > 0) {
        const size_t width = numeric ? 2 : triple_bars;
        for (const uint8_t c : customer) {
            if (out.at + width > field_end) break; // what does not fit is dropped
            if (numeric) {
                if (!is_digit(c)) {
                    result = auspost_result::bad_customer;
                    break;
                }
                out.put_n(c);
                continue;
            }
            const uint8_t value = c < c_table.size() ? c_table[c] : no_code;
            if (value == no_code) {
                // Refused anyway; the bars stay valid states.
                result = auspost_result::bad_customer;
                out.fill_to(out.at + triple_bars);
                continue;
            }
            out.put_triple(value);
        }
    }
    out.fill_to(field_end);
    out.fill_to(symbol.size()); // the parity and stop bars' places
    symbol[symbol.size() - 2] = start_stop[0];
    symbol[symbol.size() - 1] = start_stop[1];
    auspost_add_parity(symbol); // every bar is a state: cannot fail
    return {result, layout->bars};
}

postal_status auspost_check_customer_data(std::span<const uint8_t> data, uint32_t table) {
    constexpr size_t comma_position = auspost_identifier_length;
    for (size_t i = 0; i < data.size(); ++i) {
        const uint8_t b = data[i];
        if (i == comma_position) {
            if (b == ',') continue;
            return {b == ' ' ? error_wrong_space : error_comma_expected, b};
        }
        if (is_digit(b)) continue;
        if (i < comma_position) return {error_wrong_dpid, b};
        if (b == ',') return {error_wrong_char, b};
        if (table == auspost_table_n) return {error_no_n_encoding, b};
        if (!(is_letter(b) || b == ' ' || b == '#')) return {error_wrong_char, b};
    }
    return {};
}

uint32_t auspost_choose_table(auspost_format format, std::span<const uint8_t> customer) {
    const auspost_layout* layout = auspost_layout_of(format);
    if (layout == nullptr || layout->field_bars == 0 || customer.empty()) return auspost_table_c;
    const auto window = customer.first(std::min<size_t>(customer.size(), layout->most_n));
    return all_digits(window) ? auspost_table_n : auspost_table_c;
}

postal_status auspost_prepare(auspost_format format, std::span<const uint8_t> data, uint32_t table,
                              auspost_request& request) {
    request = {};
    request.format = format;
    const auspost_layout* layout = auspost_layout_of(format);
    if (layout == nullptr) return {error_unknown_class, 0};
    if (data.size() < auspost_identifier_length) return {error_data_too_short, 0};
    request.identifier = data.first(auspost_identifier_length);
    auto customer = data.subspan(auspost_identifier_length);
    if (layout->field_bars == 0) {
        if (!customer.empty()) return {error_data_too_long, 0};
        return {};
    }
    if (!customer.empty() && customer[0] == ',') customer = customer.subspan(1);
    uint32_t chosen = auspost_table_c;
    if (!customer.empty()) {
        chosen = table == auspost_table_automatic ? auspost_choose_table(format, customer) : table;
        // The whole length counts: the cut below never makes too much fit.
        if ((chosen == auspost_table_c && customer.size() > layout->most_c) ||
            (chosen == auspost_table_n && customer.size() > layout->most_n))
            return {error_data_too_long, 0};
        customer = customer.first(std::min<size_t>(customer.size(), auspost_customer_limit));
    }
    if (chosen != auspost_table_c && chosen != auspost_table_n) return {error_encoding_choice, 0};
    request.customer = customer;
    request.table = chosen;
    return {};
}

postal_status auspost_symbol(auspost_format format, std::span<const uint8_t> data, uint32_t table,
                             std::span<bar_state, auspost_max_bars> bars, uint32_t& count) {
    count = 0;
    auspost_request request;
    const postal_status status = auspost_prepare(format, data, table, request);
    if (status.error != error_none) return status;
    const auspost_layout* layout = auspost_layout_of(format);
    const auspost_encoded encoded =
        auspost_encode(layout->code, request.identifier, request.customer, request.table, bars);
    if (encoded.result != auspost_result::ok) return {error_unknown_class, 0};
    count = encoded.count;
    return {};
}

} // namespace bcfilt
