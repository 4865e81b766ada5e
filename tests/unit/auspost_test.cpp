#include "postal_letters.h"

#include "postal/auspost.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace bcfilt;
using namespace postal_test;

namespace {

struct encoded {
    auspost_result result;
    std::string bars; // state digits
};

encoded encode(const std::string& code, const std::string& identifier, const std::string& customer,
               uint32_t table) {
    std::array<bar_state, auspost_max_bars> bars{};
    const auspost_encoded e =
        auspost_encode(bytes(code), bytes(identifier), bytes(customer), table, bars);
    return {e.result, digits(std::span(bars).first(e.count))};
}

// Bar strings with the parity worked out apart from the encoder (long
// division by g(x) over GF(64) with log tables).
TEST(auspost_encode, bar_strings) {
    const struct {
        const char* code;
        const char* identifier;
        const char* customer;
        uint32_t table;
        const char* bars;
    } cases[] = {
        // "13", 11 -> 01 01, 39987520 in N pairs, filler 3, parity, "13".
        {"11", "39987520", "", auspost_table_c, "1301011030302221120200330212131030213"},
        {"45", "12345678", "", auspost_table_c, "1311120102101112202122331321222302113"},
        {"11", "39987520", "ignored", 7, "1301011030302221120200330212131030213"},
        // 59, C table "AB": bars 23-28 000 001, 29-38 trackers.
        {"59", "39987520", "AB", auspost_table_c,
         "1312301030302221120200000001333333333302000102032213"},
        {"59", "12345678", "ABCDE", auspost_table_c,
         "1312300102101112202122000001002010011322120130021113"},
        {"59", "12345678", "12345678", auspost_table_n,
         "1312300102101112202122010210111220212221223030011213"},
        {"59", "12345678", "123", auspost_table_n,
         "1312300102101112202122010210333333333330312101302113"},
        {"59", "12345678", "", auspost_table_c,
         "1312300102101112202122333333333333333332102021303213"},
        {"62", "12345678", "123456789012345", auspost_table_n,
         "1320020102101112202122010210111220212230000102101112322122223030113"},
        // 18 digits: 15 fit, bar 53 is a tracker, the rest is dropped.
        {"62", "12345678", "123456789012345678", auspost_table_n,
         "1320020102101112202122010210111220212230000102101112322122223030113"},
        {"62", "12345678", "a#z 9XYZ01", auspost_table_c,
         "1320020102101112202122023013333003322212220221222300331323012231313"},
        {"62", "12345678", "Hi", auspost_table_c,
         "1320020102101112202122021130333333333333333333333333313101312030113"},
    };
    for (const auto& c : cases) {
        const encoded e = encode(c.code, c.identifier, c.customer, c.table);
        EXPECT_EQ(e.result, auspost_result::ok) << c.code << ' ' << c.customer;
        EXPECT_EQ(e.bars, c.bars) << c.code << ' ' << c.customer;
    }
}

TEST(auspost_encode, refusals) {
    const struct {
        std::string code, identifier, customer;
        uint32_t table;
        auspost_result result;
        uint32_t count;
    } cases[] = {
        {"60", "12345678", "", auspost_table_c, auspost_result::bad_format, 0},
        {"5", "12345678", "", auspost_table_c, auspost_result::bad_format, 0},
        {"", "12345678", "", auspost_table_c, auspost_result::bad_format, 0},
        {"59", "12345678", "AB", auspost_table_automatic, auspost_result::bad_format, 0},
        {"62", "12345678", "AB", 3, auspost_result::bad_format, 0},
        {"11", "1234567A", "", auspost_table_c, auspost_result::bad_identifier, 0},
        {"11", "1234567", "", auspost_table_c, auspost_result::bad_identifier, 0},
        {"11", "123456789", "", auspost_table_c, auspost_result::bad_identifier, 0},
        {"59", "12345678", "12A", auspost_table_n, auspost_result::bad_customer, 52},
        {"59", "12345678", "A!", auspost_table_c, auspost_result::bad_customer, 52},
        {"62", "12345678", "\x80", auspost_table_c, auspost_result::bad_customer, 67},
        {"62", "12345678", std::string(1, '\0'), auspost_table_c, auspost_result::bad_customer, 67},
    };
    for (const auto& c : cases) {
        std::array<bar_state, auspost_max_bars> bars{};
        const auspost_encoded e =
            auspost_encode(bytes(c.code), bytes(c.identifier), bytes(c.customer), c.table, bars);
        EXPECT_EQ(e.result, c.result) << c.code << ' ' << c.identifier << ' ' << c.customer;
        EXPECT_EQ(e.count, c.count) << c.code << ' ' << c.identifier << ' ' << c.customer;
        for (size_t i = 0; i < e.count; ++i)
            EXPECT_LT(static_cast<uint8_t>(bars[i]), bar_state_count);
    }
}

TEST(auspost_parity, reed_solomon_over_gf64) {
    using parity = std::array<uint8_t, 4>;
    EXPECT_EQ(auspost_rs4(std::vector<uint8_t>(7, 0)), (parity{0, 0, 0, 0}));
    EXPECT_EQ(auspost_rs4(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7}), (parity{56, 53, 41, 16}));
    EXPECT_EQ(auspost_rs4(std::vector<uint8_t>(17, 63)), (parity{62, 41, 10, 5}));
    // A single 1: the remainder of x^4 is g(x) without its leading term.
    EXPECT_EQ(auspost_rs4(std::vector<uint8_t>{1}), (parity{48, 17, 29, 30}));
    // Only the low 6 bits of a symbol count.
    EXPECT_EQ(auspost_rs4(std::vector<uint8_t>{0xC1}), auspost_rs4(std::vector<uint8_t>{1}));
    EXPECT_EQ(auspost_rs4({}), (parity{0, 0, 0, 0}));
}

std::vector<bar_state> states_of(const std::string& s) {
    std::vector<bar_state> out;
    for (const char c : s)
        out.push_back(static_cast<bar_state>(c - '0'));
    return out;
}

TEST(auspost_parity, bar_strings) {
    // The 11/39987520 string with its parity places cleared: written back.
    std::string s = "1301011030302221120200330212131030213";
    const std::string expected = s;
    s.replace(23, 12, 12, '0');
    auto bars = states_of(s);
    EXPECT_EQ(auspost_add_parity(bars), auspost_result::ok);
    EXPECT_EQ(digits(bars), expected);

    // A data bar outside 0..3: result 4, and that triple counts as 0.
    auto odd = states_of(expected);
    odd[2] = static_cast<bar_state>(7);
    auto zero = states_of(expected);
    zero[2] = zero[3] = zero[4] = bar_state::full;
    EXPECT_EQ(auspost_add_parity(odd), auspost_result::bad_triple);
    EXPECT_EQ(auspost_add_parity(zero), auspost_result::ok);
    EXPECT_TRUE(std::equal(odd.begin() + 5, odd.end(), zero.begin() + 5));

    // No room for start, parity and stop: left as it is.
    auto shorter = states_of("131111111111113");
    const auto before = shorter;
    EXPECT_EQ(auspost_add_parity(shorter), auspost_result::bad_triple);
    EXPECT_EQ(shorter, before);
    std::vector<bar_state> none;
    EXPECT_EQ(auspost_add_parity(none), auspost_result::bad_triple);
}

TEST(auspost_checks, customer_data) {
    const struct {
        std::string data;
        uint32_t table;
        error_code error;
        uint8_t byte;
    } cases[] = {
        {"12345678,ABC", auspost_table_automatic, error_none, 0},
        {"12345678,a #Z9", auspost_table_c, error_none, 0},
        {"12345678,123", auspost_table_n, error_none, 0},
        {"12345678", auspost_table_n, error_none, 0},
        {"", auspost_table_automatic, error_none, 0},
        {"12345678 X", auspost_table_automatic, error_wrong_space, ' '},
        {"123456789", auspost_table_automatic, error_comma_expected, '9'},
        {"12345678;", auspost_table_automatic, error_comma_expected, ';'},
        {"1234567A", auspost_table_automatic, error_wrong_dpid, 'A'},
        {"1234,678", auspost_table_automatic, error_wrong_dpid, ','},
        {"12345678,12A", auspost_table_n, error_no_n_encoding, 'A'},
        {"12345678,12 ", auspost_table_n, error_no_n_encoding, ' '},
        {"12345678,12,3", auspost_table_n, error_wrong_char, ','}, // the second comma first
        {"12345678,AB,C", auspost_table_automatic, error_wrong_char, ','},
        {"12345678,A!", auspost_table_c, error_wrong_char, '!'},
        {"12345678,A-", auspost_table_automatic, error_wrong_char, '-'},
        {std::string("12345678,A\0", 11), auspost_table_automatic, error_wrong_char, 0},
        {"12345678,\xc4", auspost_table_automatic, error_wrong_char, 0xC4},
    };
    for (const auto& c : cases) {
        const postal_status s = auspost_check_customer_data(bytes(c.data), c.table);
        EXPECT_EQ(s.error, c.error) << c.data;
        EXPECT_EQ(s.byte, c.byte) << c.data;
    }
}

TEST(auspost_checks, automatic_table) {
    const struct {
        auspost_format format;
        const char* customer;
        uint32_t table;
    } cases[] = {
        {auspost_format::customer_2, "12345678", auspost_table_n},
        {auspost_format::customer_2, "1234567A", auspost_table_c},
        {auspost_format::customer_2, "12345678A", auspost_table_n}, // only 8 are looked at
        {auspost_format::customer_2, "A", auspost_table_c},
        {auspost_format::customer_2, "", auspost_table_c},
        {auspost_format::customer_3, "12345678901234A", auspost_table_c},
        {auspost_format::customer_3, "123456789012345A", auspost_table_n},
        {auspost_format::standard, "123", auspost_table_c},
    };
    for (const auto& c : cases)
        EXPECT_EQ(auspost_choose_table(c.format, bytes(c.customer)), c.table) << c.customer;
}

struct symbol_result {
    postal_status status;
    std::string bars;
};
symbol_result symbol(auspost_format format, const std::string& data, uint32_t table) {
    std::array<bar_state, auspost_max_bars> bars{};
    uint32_t count = 99;
    const postal_status status = auspost_symbol(format, bytes(data), table, bars, count);
    return {status, digits(std::span(bars).first(count))};
}

TEST(auspost_front_end, lengths_tables_and_results) {
    using f = auspost_format;
    const struct {
        f format;
        std::string data;
        uint32_t table;
        error_code error;
        size_t bars;
    } cases[] = {
        {f::standard, "39987520", 0, error_none, 37},
        {f::reply_paid, "12345678", 0, error_none, 37},
        {f::standard, "1234567", 0, error_data_too_short, 0},
        {f::standard, "123456789", 0, error_data_too_long, 0},
        {f::reply_paid, "1234567A", 0, error_unknown_class, 0}, // the encoder refuses it
        {f::customer_2, "12345678,ABC", 0, error_none, 52},
        {f::customer_2, "12345678ABC", 0, error_none, 52}, // without the comma
        {f::customer_2, "12345678,", 0, error_none, 52},
        {f::customer_2, "12345678", 0, error_none, 52},
        {f::customer_2, "12345678,12345678", 0, error_none, 52},
        {f::customer_2, "12345678,123456789", 0, error_data_too_long, 0}, // N chosen, 9 > 8
        {f::customer_2, "12345678,ABCDE", 0, error_none, 52},
        {f::customer_2, "12345678,ABCDEF", 0, error_data_too_long, 0},
        {f::customer_2, "12345678,123456", auspost_table_c, error_data_too_long, 0},
        {f::customer_3, "12345678,123456789012345", 0, error_none, 67},
        {f::customer_3, "12345678,1234567890123456", 0, error_data_too_long, 0},
        {f::customer_3, "12345678,ABCDEFGHIJ", 0, error_none, 67},
        {f::customer_3, "12345678,ABCDEFGHIJK", 0, error_data_too_long, 0},
        {f::customer_3, "12345678,12A", auspost_table_n, error_unknown_class, 0},
        {f::customer_3, "12345678,AB", 3, error_encoding_choice, 0},
        {f::customer_3, "12345678,", 3, error_none, 67}, // no information: the C table
        {f::customer_3, "1234567", 0, error_data_too_short, 0},
        {static_cast<f>(4), "12345678", 0, error_unknown_class, 0},
    };
    for (const auto& c : cases) {
        const symbol_result r = symbol(c.format, c.data, c.table);
        EXPECT_EQ(r.status.error, c.error) << c.data;
        EXPECT_EQ(r.bars.size(), c.bars) << c.data;
    }
    // The automatic choice and an explicit table give the same bars.
    EXPECT_EQ(symbol(f::customer_2, "12345678,ABC", 0).bars,
              symbol(f::customer_2, "12345678,ABC", auspost_table_c).bars);
    EXPECT_EQ(symbol(f::customer_2, "12345678,123", 0).bars,
              symbol(f::customer_2, "12345678,123", auspost_table_n).bars);
    EXPECT_NE(symbol(f::customer_2, "12345678,123", auspost_table_c).bars,
              symbol(f::customer_2, "12345678,123", auspost_table_n).bars);
}

// Customer information is kept to 100 bytes, but only after the length
// checks: however long the information, the cut never makes it acceptable.
TEST(auspost_front_end, long_information_is_refused_whatever_its_length) {
    for (const auspost_format format : {auspost_format::customer_2, auspost_format::customer_3}) {
        const auspost_layout& layout = *auspost_layout_of(format);
        for (const uint32_t table : {0u, auspost_table_c, auspost_table_n, 3u}) {
            for (const char fill : {'7', 'A'}) {
                for (size_t m = 0; m <= 2 * 256 + 20; ++m) {
                    const std::vector<uint8_t> data = [&] {
                        std::vector<uint8_t> d(8, '1');
                        d.push_back(',');
                        d.insert(d.end(), m, static_cast<uint8_t>(fill));
                        return d;
                    }();
                    auspost_request request;
                    const postal_status s = auspost_prepare(format, data, table, request);
                    const uint32_t chosen =
                        m == 0 ? auspost_table_c
                               : (table == 0 ? (fill == '7' ? auspost_table_n : auspost_table_c)
                                             : table);
                    const size_t most = chosen == auspost_table_n ? layout.most_n : layout.most_c;
                    if (chosen == 3 && m > 0) {
                        EXPECT_EQ(s.error, error_encoding_choice) << m;
                    } else if (m > most) {
                        EXPECT_EQ(s.error, error_data_too_long) << m << ' ' << table;
                    } else {
                        ASSERT_EQ(s.error, error_none) << m << ' ' << table;
                        EXPECT_EQ(request.customer.size(), m);
                        EXPECT_LE(request.customer.size(), auspost_customer_limit);
                        EXPECT_EQ(request.customer.data(), data.data() + 9); // read in place
                    }
                }
            }
        }
    }
}

TEST(auspost_front_end, layouts) {
    const struct {
        auspost_format format;
        const char* code;
        uint8_t bars;
        uint16_t drawing;
    } cases[] = {
        {auspost_format::standard, "11", 37, 123},
        {auspost_format::customer_2, "59", 52, 170},
        {auspost_format::customer_3, "62", 67, 218},
        {auspost_format::reply_paid, "45", 37, 123},
    };
    for (const auto& c : cases) {
        const auspost_layout* layout = auspost_layout_of(c.format);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(std::string(layout->code.begin(), layout->code.end()), c.code);
        EXPECT_EQ(layout->bars, c.bars);
        EXPECT_EQ(layout->drawing_number, c.drawing);
    }
    EXPECT_EQ(auspost_layout_of(static_cast<auspost_format>(4)), nullptr);
}

} // namespace
