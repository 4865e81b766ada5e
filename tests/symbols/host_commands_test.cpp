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
