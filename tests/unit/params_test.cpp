#include "parser_fixture.h"

#include "parser/decimal_digits.h"
#include "parser/params.h"

using namespace bcfilt;

namespace {

struct reading {
    uint16_t status;
    int32_t value;
    uint16_t fraction_digits;
    uint8_t ended_by;
};

reading last;
int readings = 0;

void record() {
    last = {param_read.status, param_read.value, param_read.fraction_digits, pump.current_byte};
    ++readings;
    // Park the command in drop mode so later bytes change nothing.
    command_language.command_state = [] {};
}

class params_test : public parser_fixture {
  protected:
    reading read(state_fn reader, const std::string& bytes) {
        readings = 0;
        last = {};
        pump.parser_state = command_dispatch;
        command_language.mode = text_mode::drop;
        start_reader(reader, record);
        feed(bytes);
        EXPECT_EQ(readings, 1) << bytes;
        return last;
    }
};

struct number_case {
    const char* bytes;
    uint16_t status;
    int32_t value;
    uint16_t fraction_digits;
    uint8_t ended_by;
};

TEST_F(params_test, integers) {
    const number_case cases[] = {
        {"600;", status_integer, 600, 0, ';'},   {" 6 00 ,", status_integer, 600, 0, ','},
        {"-600;", status_integer, 600, 0, ';'},  {"+5;", status_integer, 5, 0, ';'},
        {"6-00;", status_invalid, 0, 0, ';'},    {"1.9;", status_integer, 1, 0, ';'},
        {"1..9;", status_invalid, 0, 0, ';'},    {";", status_integer, 0, 0, ';'},
        {"12x;", status_invalid, 0, 0, 'x'},     {"12'", status_invalid, 0, 0, '\''},
        {"99999999999;", status_integer, 2147483647, 0, ';'},
    };
    for (const auto& c : cases) {
        const reading r = read(read_integer, c.bytes);
        EXPECT_EQ(r.status, c.status) << c.bytes;
        EXPECT_EQ(r.value, c.value) << c.bytes;
        EXPECT_EQ(r.ended_by, c.ended_by) << c.bytes;
    }
}

TEST_F(params_test, decimals_drop_trailing_zeros_and_cut_at_nine_places) {
    const number_case cases[] = {
        {"2.500;", status_decimal, 25, 1, ';'},       {"2.;", status_decimal, 2, 0, ';'},
        {"1.05,", status_decimal, 105, 2, ','},       {"0.05;", status_decimal, 5, 2, ';'},
        {"100;", status_decimal, 100, 0, ';'},        {"-0.5;", status_decimal, 5, 1, ';'},
        {"1.2x", status_invalid, 0, 0, 'x'},          {"1.2.3;", status_invalid, 0, 0, ';'},
        {"0.1234567891234;", status_decimal, 123456789, 9, ';'},
        {"0.0000000001;", status_decimal, 0, 0, ';'}, {"", status_decimal, 0, 0, 0},
    };
    for (const auto& c : cases) {
        if (*c.bytes == 0) continue;
        const reading r = read(read_decimal, c.bytes);
        EXPECT_EQ(r.status, c.status) << c.bytes;
        EXPECT_EQ(r.value, c.value) << c.bytes;
        EXPECT_EQ(r.fraction_digits, c.fraction_digits) << c.bytes;
    }
}

TEST_F(params_test, strings_keep_3117_bytes_and_end_at_their_quote) {
    const std::string long_text(4000, 's');
    reading r = read(read_string, " '" + long_text + "' ;");
    EXPECT_EQ(r.status, status_string);
    EXPECT_EQ(r.ended_by, ';');
    EXPECT_EQ(string_parameter().size(), 3117u);
    r = read(read_integer, "\"a'b\",");
    EXPECT_EQ(r.status, status_string) << "a quote where a number was expected";
    EXPECT_EQ(std::string(string_parameter().begin(), string_parameter().end()), "a'b");
    r = read(read_string, "x");
    EXPECT_EQ(r.status, status_invalid);
    r = read(read_string, "'ab' c");
    EXPECT_EQ(r.status, status_invalid);
    EXPECT_EQ(string_parameter().size(), 0u);
}

TEST_F(params_test, letters_and_empty_parameters) {
    reading r = read(read_letter, " n ;");
    EXPECT_EQ(r.status, status_letter);
    EXPECT_EQ(param_read.letter, 'N');
    r = read(read_letter, ",");
    EXPECT_EQ(r.status, status_empty);
    EXPECT_EQ(r.ended_by, ',');
    r = read(read_letter, "5;");
    EXPECT_EQ(r.status, status_invalid);
    r = read(read_letter, "ab;");
    EXPECT_EQ(r.status, status_invalid);
}

TEST_F(params_test, raw_data_ends) {
    EXPECT_EQ(read(read_data_end, " ;").status, status_raw_semicolon);
    EXPECT_EQ(read(read_data_end, "\r\n,").status, status_raw_comma);
    EXPECT_EQ(read(read_data_end, "x").status, status_invalid);
}

TEST(length_to_dots, converts_host_units_rounding_half_up) {
    struct length_case {
        uint32_t value, fraction_digits, unit, dots;
    };
    const length_case cases[] = {
        {5, 1, 0, 300},       {5, 2, 1, 12},      {1, 0, 1, 236},   {12, 0, 3, 100},
        {1, 0, 3, 8},         {29, 0, 3, 242},    {77, 0, 2, 77},   {7, 1, 2, 1},
        {4000000000u, 0, 0, 0xFFFFFFFFu},         {123456789, 9, 1, 29},
    };
    for (const auto& c : cases)
        EXPECT_EQ(length_to_dots(c.value, c.fraction_digits, c.unit), c.dots)
            << c.value << "/" << c.fraction_digits << " unit " << c.unit;
}

} // namespace

TEST(decimal_digits, append_stops_at_the_limit) {
    struct digit_case {
        uint32_t value, digit, limit;
        bool taken;
        uint32_t after;
    };
    for (const auto& c : {digit_case{0, 7, 9, true, 7}, digit_case{10737418, 2, 107374182, true, 107374182},
                          digit_case{10737418, 3, 107374182, false, 107374182},
                          digit_case{214748364, 7, 0x7FFFFFFF, true, 0x7FFFFFFF},
                          digit_case{214748364, 8, 0x7FFFFFFF, false, 0x7FFFFFFF},
                          digit_case{429496729, 5, 0xFFFFFFFF, true, 0xFFFFFFFF},
                          digit_case{429496729, 6, 0xFFFFFFFF, false, 0xFFFFFFFF}}) {
        uint32_t value = c.value;
        EXPECT_EQ(bcfilt::append_decimal_digit(value, c.digit, c.limit), c.taken) << c.value << c.digit;
        EXPECT_EQ(value, c.after);
    }
}
