#include "linear_symbol_output.h"
#include "request_fixture.h"

#include "symbols/type_table.h"
#include "linear/code128.h"
#include "symbols/dispatch.h"

#include <array>
#include <vector>

using namespace bcfilt;
using namespace linear_output;

namespace {

using values = std::vector<uint8_t>;

values symbol_values(code128_mode mode, const std::string& data, uint32_t* error = nullptr) {
    std::array<uint8_t, 64> area{};
    const auto result = code128_symbol_values(
        {reinterpret_cast<const uint8_t*>(data.data()), data.size()}, mode, area);
    if (error != nullptr) *error = result.error;
    return {area.begin(), area.begin() + result.count};
}

class code128_test : public request_fixture {
  protected:
    // A request of `identifier` set up directly, past the parser.
    uint32_t encode(int32_t identifier, const std::string& data, bool escape_request = false) {
        output_rewind();
        job = {};
        job.escape_barcode_mode = escape_request;
        job.type_identifier = identifier;
        job.requested_typeface = identifier;
        job.type_index = lookup_type(identifier);
        job.output_context = context_text;
        EXPECT_EQ(resolve_parameters(), 0u);
        std::copy(data.begin(), data.end(), work_arena->job_data);
        job.job_length = static_cast<uint32_t>(data.size());
        return encode_current();
    }
    static values prepared() {
        const auto v = code128_prepared_values();
        return {v.begin(), v.end()};
    }
    std::string text() const {
        return {reinterpret_cast<const char*>(human_text.data), human_text.length};
    }
};

// Hand-computed: check = (value[0] + sum of i x value[i]) mod 103, then STOP 106.
TEST(code128_values, worked_examples) {
    struct example {
        code128_mode mode;
        std::string data;
        values expected;
        const char* why;
    };
    const example examples[] = {
        // 104 + 33 + 2x34 + 3x35 = 310, mod 103 = 1.
        {code128_automatic, "ABC", {104, 33, 34, 35, 1, 106}, "START B"},
        // 104 + 33 + 68 + 3x99 + 4x12 + 5x34 = 720, mod 103 = 102.
        {code128_automatic, "AB1234", {104, 33, 34, 99, 12, 34, 102, 106}, "CODE C for 4 digits"},
        {code128_automatic, "AB123", {104, 33, 34, 17, 18, 19, 11, 106}, "3 digits stay in B"},
        // 104 + 17 + 2x99 + 3x23 + 4x45 = 568, mod 103 = 53.
        {code128_automatic, "12345", {104, 17, 99, 23, 45, 53, 106}, "a final run: its last 4"},
        // 105 + 12 + 2x34 + 3x100 + 4x21 + 5x33 = 734, mod 103 = 13.
        {code128_automatic, "12345A", {105, 12, 34, 100, 21, 33, 13, 106}, "a first run: 1st 4"},
        // 104 + 33 + 34 + 297 + 92 + 225 + 600 + 238 = 1623, mod 103 = 78.
        {code128_automatic,
         "A12345B",
         {104, 33, 17, 99, 23, 45, 100, 34, 78, 106},
         "an inner odd run leaves out its first digit"},
        // 104 + 65 + 2x98 + 3x65 + 4x66 = 824 = 8 x 103.
        {code128_automatic,
         "a\x01"
         "b",
         {104, 65, 98, 65, 66, 0, 106},
         "SHIFT to A"},
        // 103 + 65 + 196 + 195 + 260 = 819, mod 103 = 98.
        {code128_automatic,
         "\x01"
         "a\x01",
         {103, 65, 98, 65, 65, 98, 106},
         "SHIFT to B"},
        // 104 + 65 + 2x101 + 3x65 + 4x65 + 5x100 + 6x66 = 1722, mod 103 = 74.
        {code128_automatic,
         "a\x01\x01"
         "b",
         {104, 65, 101, 65, 65, 100, 66, 74, 106},
         "two characters of A: CODE A and back"},
        // 104 + 33 + 2x32 = 201, mod 103 = 98.
        {code128_automatic, "A\x84\xf5", {104, 33, 32, 98, 106}, "132 left out, 245 as @"},
        // 103 + 33 + 68 + 105 = 309 = 3 x 103.
        {code128_prefer_a, "ABC", {103, 33, 34, 35, 0, 106}, "START A"},
        // 104 + 17 + 36 + 57 + 80 = 294, mod 103 = 88.
        {code128_prefer_b, "1234", {104, 17, 18, 19, 20, 88, 106}, "no set C in mode 2"},
        // 105 + 1 + 2x23 = 152, mod 103 = 49.
        {code128_digit_pairs, "0123", {105, 1, 23, 49, 106}, "pairs"},
        // 105 + 102 + 24 + 102 + 408 + 500 + 126 + 154 = 1521, mod 103 = 79.
        {code128_gs1,
         "1234\x81"
         "56",
         {105, 102, 12, 34, 102, 100, 21, 22, 79, 106},
         "FNC1 after the start; a data FNC1 stays in C"},
        // 105 + 102 + 3x1 + 4x23 + 5x45 + 6x60 + 10x12 = 1007, mod 103 = 80.
        {code128_gs1_check,
         "000123456000000012",
         {105, 102, 0, 1, 23, 45, 60, 0, 0, 0, 12, 80, 106},
         "17 digits and their check digit"},
    };
    for (const auto& e : examples) {
        uint32_t error = 99;
        EXPECT_EQ(symbol_values(e.mode, e.data, &error), e.expected) << e.why;
        EXPECT_EQ(error, 0u) << e.why;
    }
}

TEST(code128_values, bytes_without_a_code_set_and_too_many_values) {
    uint32_t error = 0;
    EXPECT_TRUE(symbol_values(code128_automatic, "AB\x88", &error).empty());
    EXPECT_EQ(error, 1u) << "136 and above";
    EXPECT_TRUE(symbol_values(code128_automatic, "\x84\x84", &error).empty());
    EXPECT_EQ(error, 1u) << "nothing left to encode";

    // 20 letters need 23 values: START, 20, check, STOP.
    const std::string letters(20, 'X');
    std::array<uint8_t, 24> area{};
    area.back() = 0xA5;
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(letters.data()), 20);
    auto result = code128_symbol_values(data, code128_automatic, std::span(area).first(23));
    EXPECT_EQ(result.error, 0u);
    EXPECT_EQ(result.count, 23u);
    EXPECT_EQ(area[22], 106);
    result = code128_symbol_values(data, code128_automatic, std::span(area).first(22));
    EXPECT_EQ(result.error, 13u);
    EXPECT_EQ(area.back(), 0xA5) << "nothing written past the area";
}

TEST_F(code128_test, entries_adjust_data_and_text) {
    // Mode 3: an odd last run gets a leading zero, in the bars and the text.
    EXPECT_EQ(encode(24703, "123"), 0u);
    EXPECT_EQ(prepared(), (values{105, 1, 23, 49, 106}));
    EXPECT_EQ(text(), "0123");
    EXPECT_EQ(encode(24704, "12\x81"
                            "345"),
              0u);
    EXPECT_EQ(text(), "120345") << "the zero goes before the last run; FNC1 is not shown";
    // The data check stops a letter first (15); the entry's own rule holds
    // for any non-digit after an odd run.
    const std::string odd_run = "123A";
    std::copy(odd_run.begin(), odd_run.end(), work_arena->job_data);
    job.job_length = 4;
    EXPECT_EQ(encode_only(), 17u) << "an odd run before a non-digit";

    // Mode 5: 0+0+0+1+2+3+4+5+6+... weights 3 from the right: sum 48, check 2.
    EXPECT_EQ(encode(24710, "00012345600000001"), 0u);
    EXPECT_EQ(text(), "000123456000000012");
    EXPECT_EQ(prepared(), (values{105, 102, 0, 1, 23, 45, 60, 0, 0, 0, 12, 80, 106}));
    EXPECT_EQ(encode(24710, "0001234560000000"), 16u);

    // Mode 1: the data check upper-cases letters, so "abc" is set A only.
    EXPECT_EQ(encode(24701, "abc"), 0u);
    EXPECT_EQ(prepared(), (values{103, 33, 34, 35, 0, 106}));
    EXPECT_EQ(encode(24701, "A\x8e"), 1u) << "the data check admits 142, no code set holds it";
    EXPECT_EQ(encode(24701, "AB\xf5"), 0u);
    EXPECT_EQ(prepared().at(3), 32) << "245 is encoded as @";
    EXPECT_EQ(text(), "AB\xf5") << "and shown as given";

    // GS1-128: the text is the data without its function bytes.
    EXPECT_EQ(encode(24720, "10AB\x81"
                            "21X"),
              0u);
    EXPECT_EQ(text(), "10AB21X");
    EXPECT_EQ(prepared().at(1), 102) << "FNC1 after the start";
    EXPECT_EQ(encode(24720,
                     "10AB\x81"
                     "21X",
                     true),
              0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(work_arena->job_data), job.job_length),
              "10AB\x81"
              "21X")
        << "an escape request prints its text line from the data, by a rule of its own";
}

TEST_F(code128_test, raw_values_are_drawn_as_given) {
    // The "ABC" symbol given value by value: byte - 32 (9002), byte - 33 (11000).
    const values abc = {104, 33, 34, 35, 1, 106};
    EXPECT_EQ(encode(9002, "\x88"
                           "ABC!\x8a"),
              0u);
    EXPECT_EQ(prepared(), abc);
    EXPECT_EQ(resolved.text_position, 1u) << "no text";
    EXPECT_EQ(encode(11000, "\x89"
                            "BCD\"\x8b"),
              0u);
    EXPECT_EQ(prepared(), abc);
}

// The standard's patterns (modules of 6/600 inch) and the final bar of STOP.
TEST_F(code128_test, drawn_modules_of_abc) {
    const std::map<uint32_t, char> modules = {{6, '1'}, {12, '2'}, {18, '3'}, {24, '4'}};
    const std::string start_b = "211214", a = "111323", b = "131123", c = "131321";
    const std::string check_1 = "222122", stop = "2331112";
    const std::string out = print("4p24700", "ABC");
    EXPECT_EQ(classes(elements(out), modules), start_b + a + b + c + check_1 + stop);
    EXPECT_EQ(text_lines(out), std::vector<std::string>{"ABC"});

    // The raw fonts draw the same bars (9002 widths from V: 22 per module).
    const std::map<uint32_t, char> raw_modules = {{22, '1'}, {44, '2'}, {66, '3'}, {88, '4'}};
    const std::string raw = print("9002", "\x88"
                                          "ABC!\x8a");
    EXPECT_EQ(classes(elements(raw), raw_modules), start_b + a + b + c + check_1 + stop);
    EXPECT_TRUE(text_lines(raw).empty());
}

TEST_F(code128_test, refusals_are_printed_in_place_of_the_symbol) {
    struct refusal {
        std::string fields, data, message;
    };
    const refusal cases[] = {
        {"24710", "0001234560000000", "Number not odd"},
        {"24703",
         "123\x81"
         "45",
         "Number not even"},
        {"24704", "1\x81", "Number not even"},
        {"24701", "AB\x9a", "Internal error"},
        {"24700", "AB\x90", "Wrong char: 144"},
    };
    for (const auto& c : cases) {
        const std::string out = print(c.fields, c.data);
        EXPECT_EQ(note(out), c.message) << c.fields;
        EXPECT_TRUE(elements(out).empty()) << c.fields;
    }
}

// The values go to the 7099-byte conversion buffer. "a" and 134 have no
// set in common: each takes a code change, 2 values per byte.
TEST_F(code128_test, symbol_values_are_bounded_by_the_work_area) {
    // k pairs "a" 134, then m letters: 4k + m + 2 values (start, check, stop).
    std::string data;
    for (int i = 0; i < 10; ++i)
        data += "a\x86";
    data += std::string(7057, 'A');
    ASSERT_EQ(4 * 10 + 7057 + 2, 7099);
    std::string out = print("24700", data);
    EXPECT_EQ(note(out), "");
    EXPECT_EQ(code128_prepared_values().size(), 7099u);
    EXPECT_EQ(elements(out).size(), 7099u * 6 + 1);

    out = print("24700", data + "A");
    EXPECT_EQ(note(out), "Data too long");
    EXPECT_TRUE(elements(out).empty());

    // Data of the most bytes a font takes never overflows in sets A and B.
    out = print("24702", std::string(max_symbol_data, 'x'));
    EXPECT_EQ(note(out), "");
    EXPECT_EQ(code128_prepared_values().size(), max_symbol_data + 3);
}

// The leading zero of mode 3 and the check digit of mode 5 are the only
// growth of the data; the byte after the data buffer stays untouched when
// there is no room.
TEST_F(code128_test, data_grows_within_its_buffer) {
    const std::string digits(job_data_size - 1, '1');
    EXPECT_EQ(encode(24703, digits), 0u);
    EXPECT_EQ(human_text.length, job_data_size) << "the zero fitted in the last byte";
    EXPECT_EQ(encode(24710, digits), 0u);
    EXPECT_EQ(human_text.length, job_data_size) << "the check digit too";

    uint8_t& after = work_arena->conversion_buffer[0];
    after = 0xA5;
    EXPECT_EQ(encode(24703, "\x81" + digits), 13u) << "an odd run in a full buffer";
    EXPECT_EQ(job.job_length, job_data_size);
    EXPECT_EQ(after, 0xA5);
}

} // namespace
