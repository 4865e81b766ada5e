// The library's GS1 check: good element strings pass, and each fault is
// found where it is, named by its AI; the message and the bracket text.
#include "symbols/gs1_check.h"

#include <gtest/gtest.h>

#include <string>

using namespace bcfilt;

namespace {

// "|" stands for FNC1 in these cases.
std::string gs1(std::string text) {
    for (char& c : text)
        if (c == '|') c = static_cast<char>(gs1_fnc1);
    return text;
}

std::span<const uint8_t> bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string message(const gs1_fault& fault) {
    std::array<char, gs1_message_capacity> out{};
    return {out.data(), write_gs1_message(fault, out)};
}

std::string bracket_text(const std::string& data, size_t room = 256) {
    std::string out(room, '\0');
    const size_t length =
        write_gs1_bracket_text(bytes(data), {reinterpret_cast<uint8_t*>(out.data()), out.size()});
    out.resize(std::min(length, room));
    return out;
}

TEST(gs1_check, good_element_strings_pass) {
    const char* const good[] = {
        "0109501101530003",          // GTIN, predefined: no FNC1 after it
        "0109501101530003|10ABC123", // an FNC1 after a predefined value is allowed
        "0109501101530003"
        "10ABC123|"
        "3710",                 // variable value, FNC1, the last value
        "00376123450000012347", // SSCC
        "0109501101530003"
        "17251231"
        "21X-9_a%", // dates are not the library's; set 82
        "3103001234"
        "0109501101530003",        // four-digit AI of a range
        "4104000000000013",        // GLN
        "2534000000000013",        // GDTI without its optional serial
        "2534000000000013ABC-123", // and with it
        "4330001234",
        "4330001234-", // an optional last component
        "423004"
        "|01"
        "09501101530003",                // one of five country codes
        "423004008040",                  // four
        "80131987654Ad4X4bL5ttr2310c2K", // GMN: its alphanumeric check pair
        "8010ABC#-/123|"
        "8011123",          // set 39
        "8030ABCxyz-_09==", // set 64 and its padding
        "7003251231"
        "2359", // fixed components, no AI of a prefix 70..
        "91"
        "!\"%&'()*+,-./:;<=>?_", // every punctuation of set 82
        "8001"
        "12345678901234", // five fixed components
    };
    for (const char* data : good) {
        const std::string d = gs1(data);
        const gs1_fault fault = check_gs1(bytes(d));
        EXPECT_TRUE(fault.ok()) << data << ": " << message(fault) << " at " << fault.at;
    }
}

struct bad_case {
    const char* data;
    gs1_fault_kind kind;
    const char* message;
    uint32_t at;
};

TEST(gs1_check, each_fault_found_where_it_is) {
    using k = gs1_fault_kind;
    const bad_case cases[] = {
        {"", k::unknown_ai, "GS1: unknown AI", 0},
        {"A1", k::unknown_ai, "GS1: unknown AI", 0},
        {"4412", k::unknown_ai, "GS1 44: unknown AI", 0},         // no AI begins 44
        {"2311", k::unknown_ai, "GS1 231: unknown AI", 0},        // 23 is followed by one digit
        {"3106001234", k::unknown_ai, "GS1 3106: unknown AI", 0}, // 3100-3105 only
        {"0109501101530003"
         "2311",
         k::unknown_ai, "GS1 231: unknown AI", 16},
        {"7", k::unknown_ai, "GS1 7: unknown AI", 0},
        {"0109501101", k::length, "GS1 01: length", 10},              // predefined, too short
        {"01095011015|0003", k::length, "GS1 01: length", 11},        // FNC1 inside it
        {"10|3710", k::length, "GS1 10: length", 2},                  // empty value
        {"10ABCDEFGHIJKLMNOPQRSTU", k::length, "GS1 10: length", 22}, // 21 characters of 20
        {"4230040", k::length, "GS1 423: length", 7},                 // an optional N3 begun
        {"7003251231", k::length, "GS1 7003: length", 10},            // its time left out
        {"10AB CD", k::character, "GS1 10: character", 4},
        {"21\xE9t\xE9", k::character, "GS1 21: character", 2},
        {"0109501101530A03", k::character, "GS1 01: character", 13},
        {"8010abc", k::character, "GS1 8010: character", 4},  // set 39 has no lower case
        {"8030AB+C", k::character, "GS1 8030: character", 6}, // nor set 64 a plus
        {"0109501101530004", k::check_digit, "GS1 01: check digit", 2},
        {"0109501101530003|00376123450000012348", k::check_digit, "GS1 00: check digit", 19},
        {"80131987654Ad4X4bL5ttr2310cXK", k::check_digit, "GS1 8013: check digit", 4},
        {"10ABCDEFGHIJKLMNOPQRST3710", k::separator, "GS1 10: separator", 22},
        {"21SERIAL0109501101530003", k::separator, "GS1 21: separator", 22},
        {"|0109501101530003", k::separator, "GS1: separator", 0}, // the font writes the first
        {"10ABC||3710", k::separator, "GS1 10: separator", 6},
        {"10ABC|", k::separator, "GS1 10: separator", 5},
        {"0109501101530003|", k::separator, "GS1 01: separator", 16},
        {"0109501101530003ABC", k::extra_data, "GS1 01: extra data", 16},
        {"432112", k::extra_data, "GS1 4321: extra data", 5},
        {"4309"
         "123456789012345678901",
         k::extra_data, "GS1 4309: extra data", 24},
    };
    for (const bad_case& c : cases) {
        const std::string d = gs1(c.data);
        const gs1_fault fault = check_gs1(bytes(d));
        SCOPED_TRACE(c.data);
        EXPECT_EQ(fault.kind, c.kind);
        EXPECT_EQ(message(fault), c.message);
        EXPECT_EQ(fault.at, c.at);
    }
}

TEST(gs1_check, the_longest_message_fits) {
    gs1_fault fault;
    fault.kind = gs1_fault_kind::check_digit;
    fault.ai_digits = 4;
    fault.ai = {'8', '0', '1', '3'};
    EXPECT_EQ(message(fault), "GS1 8013: check digit");
    fault.kind = gs1_fault_kind::unknown_ai;
    EXPECT_EQ(message(fault), "GS1 8013: unknown AI");
    EXPECT_EQ(message(gs1_fault{}), "");
}

TEST(gs1_check, bracket_text_takes_the_ai_lengths_from_the_table) {
    EXPECT_EQ(bracket_text(gs1("0109501101530003"
                               "10ABC123|"
                               "3710")),
              "(01)09501101530003(10)ABC123(37)10");
    EXPECT_EQ(bracket_text(gs1("3103001234"
                               "235XYZ|"
                               "8013123")),
              "(3103)001234(235)XYZ(8013)123");
    // Cut to what fits; the whole length still answered.
    std::string out(10, '\0');
    const std::string data = gs1("0109501101530003"
                                 "10ABC123");
    EXPECT_EQ(write_gs1_bracket_text(bytes(data), {reinterpret_cast<uint8_t*>(out.data()), 10}),
              28u);
    EXPECT_EQ(out, "(01)095011");
    // Bytes that are no GS1 data give some text, bounded by them.
    EXPECT_EQ(bracket_text(gs1("||")), "");
    EXPECT_EQ(bracket_text("9"), "(9)");
    EXPECT_EQ(bracket_text("A"), "(A)");
    EXPECT_EQ(bracket_text("44AB"), "(44)AB");
    EXPECT_EQ(bracket_text("010950"), "(01)0950");
}

} // namespace
