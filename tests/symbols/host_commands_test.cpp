// Data Matrix, QR Code and MaxiCode requested by host-language commands
// (BARC 100, 102, the streamed forms 120 and 130 fed by TEXT strings, and
// XBAR with its XBCP options): the whole job through the plug-in, the page
// rendered and scanned. Whole, one byte per buffer and in random buffers,
// the same symbols are read.
#include "symbol_fixture.h"

using namespace symbol_test;

namespace {

struct command_case {
    const char* name;
    std::string commands; // inside one block, at 1 in, 1 in
    std::string format;
    std::string text;
};

const command_case command_cases[] = {
    {"data_matrix_raw", "BARC 100;HELLO~END;", "DataMatrix", "HELLO"},
    {"data_matrix_counted", "BARC 100,12,1,24,0,0,7;a;~END'", "DataMatrix", "a;~END'"},
    {"data_matrix_quoted", "BARC 100,8,\"say \"\"hi\"\"\";", "DataMatrix", "say \"hi\""},
    {"data_matrix_rectangle", "BARC 100,10,25,30;1234567890~END;", "DataMatrix", "1234567890"},
    {"qr_code_raw", "BARC 102,12,1,40,2,4;HTTP://BCFILT.EXAMPLE/~END;", "QRCode",
     "HTTP://BCFILT.EXAMPLE/"},
    {"qr_code_counted", "BARC 102,10,1,40,3,1,5;AB;CD", "QRCode", "AB;CD"},
    {"data_matrix_streamed", "BARC 120,10,1,24;TEXT 'AB',N;RTXT 'it''s';CTXT 'x',Q;MAP 0,0;",
     "DataMatrix", "AB\r\nit's"},
    {"maxicode_mode_4", "XBCP 0,8;XBCP 1,4;XBAR 11;HELLO WORLD;", "MaxiCode", "HELLO WORLD"},
    {"maxicode_mode_2_terminated",
     "XBCP 0,8;XBCP 1,2;XBCP 4,123456789;XBCP 5,840;XBCP 6,1;XBCP 11,35;XBAR 0;AB#CD~XEND;",
     "MaxiCode",
     "123456789\x1d"
     "840\x1d"
     "001\x1d"
     "AB\x04"
     "CD"},
    {"qr_code_streamed", "BARC 130,10,1,40,1,2;TEXT '0123';TEXT '4567',E;EXIT;^/^", "QRCode",
     "01234567"},
    {"maxicode_mode_3", "XBCP 0,8;XBCP 1,3;XBCP 4,'AB12CD';XBCP 5,826;XBCP 6,1;XBAR 5;HELLO;",
     "MaxiCode",
     "AB12CD\x1d"
     "826\x1d"
     "001\x1dHELLO"},
    {"maxicode_mode_5", "XBCP 0,8;XBCP 1,5;XBAR 6;Secret;", "MaxiCode", "Secret"},
    {"maxicode_mode_6", "XBCP 0,8;XBCP 1,6;XBAR 0;Reader program~XEND;", "MaxiCode",
     "Reader program"},
    // The postal numbers: the bars read off the page, decoded and compared
    // with libzint's for the same data.
    {"intelligent_mail", "BARC 49,N,'0123 4567 0949 8765 4321';", "IntelligentMail",
     "01234567094987654321"},
    {"intelligent_mail_routing", "BARC 49,B,'01234567094987654321 01234567891';", "IntelligentMail",
     "0123456709498765432101234567891"},
    {"australia_post_standard", "BARC 45,,'39987520';", "AustraliaPost", "39987520"},
    {"australia_post_customer_2", "BARC 46,C,'12345678,AB1';", "AustraliaPost", "12345678,AB1"},
    {"australia_post_customer_3", "BARC 47,N,'12345678,123456789012345';", "AustraliaPost",
     "12345678,123456789012345"},
    {"australia_post_reply_paid", "BARC 48,A,'12345678';", "AustraliaPost", "12345678"},
};

class host_command_scan_test : public testing::TestWithParam<command_case> {};

TEST_P(host_command_scan_test, scans) {
    const command_case& c = GetParam();
    // The symbols stand upwards from the cursor: 1 in from the left, 2 in down.
    const std::string job = "^/^UNIT D;MAP 600,1200;" + c.commands + "EXIT;";
    for (const bcfilt_sim::buffer_split& split :
         {bcfilt_sim::buffer_split{}, bcfilt_sim::buffer_split{1, {}},
          bcfilt_sim::buffer_split{7, 42}}) {
        const printed p = print(job, 600, false, split);
        const bcfilt_sim::decoded_symbol* symbol = only_symbol(p);
        ASSERT_NE(symbol, nullptr) << split.buffer_size;
        EXPECT_EQ(symbol->format, c.format);
        EXPECT_EQ(symbol->text, c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(commands, host_command_scan_test, testing::ValuesIn(command_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Data that does not fit is refused with its note, nothing is drawn.
TEST(host_command_notes, data_too_long) {
    const printed p = print("^/^UNIT D;MAP 600,1200;BARC 102,10,1,40,3,2,3120;" +
                                std::string(3120, 'x') + "MAP 0,0;EXIT;",
                            300);
    EXPECT_TRUE(p.verified.drawn.empty());
    ASSERT_EQ(p.verified.notes.size(), 1u);
    EXPECT_EQ(p.verified.notes[0].text, "Data too long");
    EXPECT_TRUE(p.verified.warnings.empty()) << p.verified.warnings.front();
}

} // namespace

namespace {

// MaxiCode from its barcode font: the fields (position, count, mode, postal
// code, country, service class) and the message, ended by the next escape.
struct maxicode_case {
    const char* name;
    std::string fields;
    std::string text;
};

const maxicode_case maxicode_cases[] = {
    {"mode_2", "1,1,2,123456789,840,1,HELLO",
     "123456789\x1d"
     "840\x1d"
     "001\x1dHELLO"},
    {"mode_2_five_digits", "1,1,2,12345,840,1,HELLO",
     "12345\x1d"
     "840\x1d"
     "001\x1dHELLO"},
    {"mode_3", "1,1,3,AB12CD,826,1,HELLO",
     "AB12CD\x1d"
     "826\x1d"
     "001\x1dHELLO"},
    {"mode_4", "1,1,4,,,,HELLO 123456789 WORLD", "HELLO 123456789 WORLD"},
    {"mode_5", "1,1,5,,,,Secret", "Secret"},
    {"mode_6", "1,1,6,,,,Reader program", "Reader program"},
    {"structured_append", "2,3,4,,,,part two", "part two"},
    {"code_sets", "1,1,4,,,,lower case and UPPER 0123456789012345678 ~{}",
     "lower case and UPPER 0123456789012345678 ~{}"},
};

class maxicode_font_test : public testing::TestWithParam<maxicode_case> {};

TEST_P(maxicode_font_test, scans) {
    const maxicode_case& c = GetParam();
    const std::string job =
        esc + "E" + esc + "&a720h2160V" + esc + "(s24800T" + c.fields + esc + "(s3T";
    for (const bcfilt_sim::buffer_split& split :
         {bcfilt_sim::buffer_split{}, bcfilt_sim::buffer_split{1, {}}}) {
        const printed p = print(job, 600, false, split);
        const bcfilt_sim::decoded_symbol* symbol = only_symbol(p);
        ASSERT_NE(symbol, nullptr);
        EXPECT_EQ(symbol->format, "MaxiCode");
        EXPECT_EQ(symbol->text, c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(maxicode, maxicode_font_test, testing::ValuesIn(maxicode_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
