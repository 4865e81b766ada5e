// The postal cores' bars against libzint's for the same data.
#include "postal/auspost.h"
#include "postal/intelligent_mail.h"
#include "postal/rm4scc.h"
#include "sim/scan/zint_patterns.h"

#include <zint.h>

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <span>
#include <string>

namespace {

using namespace bcfilt;

std::span<const uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string letters(std::span<const bar_state> bars) {
    std::string out;
    for (const bar_state s : bars)
        out += "FADT"[static_cast<uint8_t>(s) & 3];
    return out;
}

std::string imail(const std::string& digits) {
    std::array<bar_state, imail_bar_count> bars{};
    const postal_status s = imail_encode(bytes(digits), bars);
    EXPECT_EQ(s.error, error_none) << digits;
    return letters(bars);
}

// zint takes the routing code after a "-".
std::string zint_imail(const std::string& digits) {
    const std::string data =
        digits.size() > imail_tracking_length
            ? digits.substr(0, imail_tracking_length) + "-" + digits.substr(imail_tracking_length)
            : digits;
    return bcfilt_sim::zint_four_state(BARCODE_USPS_IMAIL, data);
}

std::string auspost(auspost_format format, const std::string& data, uint32_t table) {
    std::array<bar_state, auspost_max_bars> bars{};
    uint32_t count = 0;
    const postal_status s = auspost_symbol(format, bytes(data), table, bars, count);
    EXPECT_EQ(s.error, error_none) << data;
    return letters(std::span(bars).first(count));
}

std::string rm4scc(const std::string& digits) {
    std::array<bar_state, rm4scc6_bar_count> bars{};
    EXPECT_EQ(rm4scc6_encode(bytes(digits), bars).error, error_none) << digits;
    return letters(bars);
}

TEST(postal_bars, intelligent_mail_as_libzint) {
    const char* const cases[] = {
        "01234567094987654321",
        "0123456709498765432101234",
        "01234567094987654321012345678",
        "0123456709498765432101234567891",
        "00040912345678901234",
        "5337977723499454492851135759461",
        "9499999999999999999999999999999",
        "00000000000000000000",
        "0000000000000000000000000",
        "00000000000000000000000000000",
        "0000000000000000000000000000000",
        "44999999999999999999",
    };
    for (const char* c : cases)
        EXPECT_EQ(imail(c), zint_imail(c)) << c;
}

TEST(postal_bars, intelligent_mail_random_data_as_libzint) {
    std::mt19937 random(4);
    for (int n = 0; n < 400; ++n) {
        std::string digits;
        const size_t length = 20 + std::array<size_t, 4>{0, 5, 9, 11}[size_t(n) % 4];
        for (size_t i = 0; i < length; ++i)
            digits += char('0' + random() % (i == 1 ? 5 : 10));
        EXPECT_EQ(imail(digits), zint_imail(digits)) << digits;
    }
}

TEST(postal_bars, australia_post_as_libzint) {
    using f = auspost_format;
    const struct {
        f format;
        const char* data;
        uint32_t table;
        int zint_symbology;
        const char* zint_data; // zint chooses the format by the length
    } cases[] = {
        {f::standard, "39987520", 0, BARCODE_AUSPOST, "39987520"},
        {f::standard, "12345678", 0, BARCODE_AUSPOST, "12345678"},
        {f::standard, "00000000", 0, BARCODE_AUSPOST, "00000000"},
        {f::reply_paid, "12345678", 0, BARCODE_AUSREPLY, "12345678"},
        {f::reply_paid, "99999999", 0, BARCODE_AUSREPLY, "99999999"},
        {f::customer_2, "12345678,ABCDE", 0, BARCODE_AUSPOST, "12345678ABCDE"},
        {f::customer_2, "12345678,a #z9", 0, BARCODE_AUSPOST, "12345678a #z9"},
        {f::customer_2, "12345678,12345", auspost_table_c, BARCODE_AUSPOST, "1234567812345"},
        {f::customer_2, "12345678,12345678", 0, BARCODE_AUSPOST, "1234567812345678"},
        {f::customer_2, "39987520,00000000", auspost_table_n, BARCODE_AUSPOST, "3998752000000000"},
        {f::customer_3, "12345678,ABCDEFGHIJ", 0, BARCODE_AUSPOST, "12345678ABCDEFGHIJ"},
        {f::customer_3, "12345678,Zy9 #0aBcD", 0, BARCODE_AUSPOST, "12345678Zy9 #0aBcD"},
        {f::customer_3, "12345678,123456789012345", 0, BARCODE_AUSPOST, "12345678123456789012345"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(auspost(c.format, c.data, c.table),
                  bcfilt_sim::zint_four_state(c.zint_symbology, c.zint_data))
            << c.data;
}

TEST(postal_bars, australia_post_random_data_as_libzint) {
    const std::string c_set = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 #";
    std::mt19937 random(11);
    for (int n = 0; n < 400; ++n) {
        std::string dpid;
        for (int i = 0; i < 8; ++i)
            dpid += char('0' + random() % 10);
        const int kind = n % 5;
        const auspost_format format = kind == 0   ? auspost_format::standard
                                      : kind <= 2 ? auspost_format::customer_2
                                                  : auspost_format::customer_3;
        const bool numeric = kind == 2 || kind == 4;
        const size_t length = kind == 0 ? 0 : numeric ? (kind == 2 ? 8 : 15) : (kind == 1 ? 5 : 10);
        std::string info;
        for (size_t i = 0; i < length; ++i)
            info += numeric ? char('0' + random() % 10) : c_set[random() % c_set.size()];
        const uint32_t table = kind == 0 ? 0 : numeric ? auspost_table_n : auspost_table_c;
        const std::string data = kind == 0 ? dpid : dpid + "," + info;
        EXPECT_EQ(auspost(format, data, table),
                  bcfilt_sim::zint_four_state(BARCODE_AUSPOST, dpid + info))
            << data;
    }
}

TEST(postal_bars, rm4scc_as_libzint) {
    // zint's RM4SCC has the same start bar, check character and stop bar.
    std::mt19937 random(6);
    std::vector<std::string> cases = {"000000", "123456", "987654", "555555", "999999", "012345"};
    for (int n = 0; n < 200; ++n) {
        std::string digits;
        for (int i = 0; i < 6; ++i)
            digits += char('0' + random() % 10);
        cases.push_back(digits);
    }
    for (const auto& c : cases)
        EXPECT_EQ(rm4scc(c), bcfilt_sim::zint_four_state(BARCODE_RM4SCC, c)) << c;
}

} // namespace
