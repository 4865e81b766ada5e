#include "linear_symbol_output.h"
#include "parser_fixture.h"

#include "linear/code93.h"
#include "symbols/dispatch.h"

#include <array>
#include <vector>

using namespace bcfilt;
using namespace linear_output;

namespace {

using bytes = std::vector<uint8_t>;

std::span<const uint8_t> span_of(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

bytes symbol_values(const bytes& characters) {
    std::array<uint8_t, 64> area{};
    const auto result = code93_symbol_values(characters, area);
    EXPECT_EQ(result.error, 0u);
    return {area.begin(), area.begin() + result.count};
}
bytes symbol_values(const std::string& characters) {
    const auto s = span_of(characters);
    return symbol_values(bytes(s.begin(), s.end()));
}

bytes full_ascii(const std::string& data) {
    std::array<uint8_t, 64> area{};
    const auto result = code93_full_ascii(span_of(data), area);
    EXPECT_EQ(result.error, 0u);
    return {area.begin(), area.begin() + result.count};
}

// Hand-computed: C with weights 1..20 and K with weights 1..15, both
// counted from the end, modulo 47.
TEST(code93_values, check_characters_of_the_worked_examples) {
    // T E S T 9 3 = 29 14 28 29 9 3; C = 464 mod 47 = 41; K = 617 mod 47 = 6.
    EXPECT_EQ(symbol_values("TEST93"), (bytes{29, 14, 28, 29, 9, 3, 41, 6}));
    EXPECT_EQ(symbol_values("test93"), symbol_values("TEST93")) << "lower case as upper case";

    // A..U = 10..30. C: U x 1 ... B x 20, then A x 1 again: 3640 + 10 = 3650,
    // mod 47 = 31. K: C x 1, U x 2 ... H x 15, then G x 1 ... A x 7:
    // 31 + 2569 + 336 = 2936, mod 47 = 22.
    bytes expected;
    for (uint8_t v = 10; v <= 30; ++v)
        expected.push_back(v);
    expected.push_back(31);
    expected.push_back(22);
    EXPECT_EQ(symbol_values("ABCDEFGHIJKLMNOPQRSTU"), expected);

    // The shift characters are 43..46. (+)A: C = 10 + 2 x 46 = 102 mod 47 = 8;
    // K = 8 + 2 x 10 + 3 x 46 = 166 mod 47 = 25.
    EXPECT_EQ(symbol_values(bytes{255, 'A'}), (bytes{46, 10, 8, 25}));
    // (%)P: C = 25 + 2 x 44 = 113 mod 47 = 19; K = 19 + 50 + 132 = 201 mod 47 = 13.
    EXPECT_EQ(symbol_values(bytes{253, 'P'}), (bytes{44, 25, 19, 13}));
}

TEST(code93_values, full_ascii_conversion) {
    struct conversion {
        std::string data;
        bytes converted;
    };
    const conversion cases[] = {
        {"a", {255, 'A'}},
        {"\x84", {253, 'P'}}, // taken as "{"
        {std::string(1, '\0'), {253, 'U'}},
        {"\x0d", {252, 'M'}},
        {"\x1b", {253, 'A'}},
        {"!,:", {254, 'A', 254, 'L', 254, 'Z'}},
        {"$%+/-. 9Z", {'$', '%', '+', '/', '-', '.', ' ', '9', 'Z'}},
        {";@[_`", {253, 'F', 253, 'V', 253, 'K', 253, 'O', 253, 'W'}},
        {"{\x7f", {253, 'P', 253, 'T'}},
        {"\x81\x8e\x94\x99\x9a\xe1\xf5",
         {253, 'R', 253, 'K', 253, 'Q', 253, 'L', 253, 'M', 253, 'S', 253, 'V'}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(full_ascii(c.data), c.converted) << c.data;

    std::array<uint8_t, 8> area{};
    EXPECT_EQ(code93_full_ascii(span_of("A\xc8"), area).error, 1u) << "200 has no character";
    // Bounded: 4 letters fill 8 bytes, the fifth does not fit.
    area.fill(0xA5);
    EXPECT_EQ(code93_full_ascii(span_of("abcd"), area).error, 0u);
    EXPECT_EQ(code93_full_ascii(span_of("ABCDEFGabcd"), std::span(area).first(7)).error, 13u);
    EXPECT_EQ(area[7], 'D') << "nothing written past the area";
    EXPECT_EQ(code93_symbol_values(bytes(7, 'A'), area).error, 13u) << "no room for C and K";
}

class code93_test : public parser_fixture {
  protected:
    static bytes prepared() {
        const auto v = code93_prepared_values();
        return {v.begin(), v.end()};
    }
};

// Start and stop 111141, the termination bar, every value in six elements.
TEST_F(code93_test, drawn_modules_and_text) {
    const std::map<uint32_t, char> modules = {{6, '1'}, {12, '2'}, {18, '3'}, {24, '4'}};
    const std::string guard = "111141";
    const std::string t = "211221", e = "221211", s = "211122", nine = "141111", three = "111411";
    const std::string plus = "113121", six = "121311";
    std::string out = print("4p24690", "test93");
    EXPECT_EQ(classes(elements(out), modules),
              guard + t + e + s + t + nine + three + plus + six + guard + "1");
    EXPECT_EQ(text_lines(out), std::vector<std::string>{"test93"}) << "the data as given";

    // Full ASCII: (+)A for "a"; the text keeps the data.
    out = print("4p24691", "a");
    EXPECT_EQ(prepared(), (bytes{46, 10, 8, 25}));
    EXPECT_EQ(classes(elements(out), modules).substr(6, 6), "122211") << "(+)";
    EXPECT_EQ(text_lines(out), std::vector<std::string>{"a"});
    print("24691", "\x84");
    EXPECT_EQ(prepared(), (bytes{44, 25, 19, 13})) << "132 as {";
}

// The full-ASCII conversion area holds 500 characters: 250 lower-case
// letters (two each) fit, 251 do not.
TEST_F(code93_test, full_ascii_conversion_is_bounded) {
    std::string out = print("24691", std::string(250, 'a'));
    EXPECT_EQ(note(out), "");
    EXPECT_EQ(prepared().size(), 502u);
    out = print("24691", std::string(251, 'a'));
    EXPECT_EQ(note(out), "Data too long");
    EXPECT_TRUE(elements(out).empty());
    EXPECT_EQ(note(print("24691", std::string(500, 'A'))), "");
    EXPECT_EQ(note(print("24691", std::string(499, 'A') + "a")), "Data too long");

    // The basic set takes the longest data a font allows.
    out = print("24690", std::string(max_symbol_data, 'A'));
    EXPECT_EQ(note(out), "");
    EXPECT_EQ(prepared().size(), max_symbol_data + 2);
}

TEST_F(code93_test, refusals_come_from_the_data_checks) {
    EXPECT_EQ(note(print("24690", "AB*")), "Wrong char:  42");
    EXPECT_EQ(note(print("24691", "AB\xc8")), "Wrong char: 200");
}

} // namespace
