// Symbols drawn by the host's own barcode command: the exact host-language
// text the plug-in writes for them.
#include "request_fixture.h"

#include "symbols/type_table.h"
#include "symbols/dispatch.h"
#include "linear/host_barcode.h"

using namespace bcfilt;

namespace {

class host_barcode_test : public request_fixture {
  protected:
    // The text between the introducer and the PCL pop that closes it.
    static std::string commands(const std::string& out) {
        const size_t from = out.find("^/^");
        const size_t to = out.find(esc + "&f1S", from);
        if (from == std::string::npos || to == std::string::npos) return "(no command) " + out;
        return out.substr(from + 3, to - from - 3);
    }
    // The barcode command alone, from "BARC " to its ';'.
    static std::string barc(const std::string& out) {
        const size_t from = out.find("BARC ");
        if (from == std::string::npos) return "(no BARC) " + out;
        return out.substr(from, out.find(';', from) + 1 - from);
    }
};

// The worked example: EAN-13 at its default height of 62 points, 62 x 25 / 3
// = 516.67, so 517 dots; the default widths; P 3 prints the digits.
TEST_F(host_barcode_test, ean_13_worked_example) {
    const std::string out = print("24630", "400638133393");
    EXPECT_EQ(out, esc + "&f0S" + esc + "*p0P^/^SCPL;UNIT D;SYM 24630;MRP 0, -517; " +
                       "BARC 12, Y, \"400638133393\", 517, 517, 8, 16, 24, 32, 8, 16, 24, 32; " +
                       "BMV 0,517; RPPL;EXIT;" + esc + "&f1S" + esc + "*p1P" +
                       // On past the 95 modules of 8 dots: 760 dots, 912 decipoints.
                       esc + "&a+912H\r");
}

TEST_F(host_barcode_test, host_type_text_flag_and_widths_per_request) {
    struct barc_case {
        const char* fields;
        const char* data;
        const char* command;
    };
    const barc_case cases[] = {
        {"24600", "03600029145",
         "BARC 0, Y, \"03600029145\", 617, 617, 8, 16, 24, 32, 8, 16, 24, 32;"},
        {"24601", "0360002914512",
         "BARC 1, Y, \"0360002914512\", 617, 617, 8, 16, 24, 32, 8, 16, 24, 32;"},
        {"24602", "0360002914512345",
         "BARC 2, Y, \"0360002914512345\", 617, 617, 8, 16, 24, 32, 8, 16, 24, 32;"},
        {"24610", "123456", "BARC 8, Y, \"123456\", 242, 242, 8, 16, 24, 32, 8, 16, 24, 32;"},
        {"24611", "01234565", "BARC 9, Y, \"01234565\", 242, 242, 8, 16, 24, 32, 8, 16, 24, 32;"},
        {"24620", "1234567", "BARC 11, Y, \"1234567\", 417, 417, 8, 16, 24, 32, 8, 16, 24, 32;"},
        {"24621", "123456712",
         "BARC 35, Y, \"123456712\", 417, 417, 8, 16, 24, 32, 8, 16, 24, 32;"},
        {"24622", "123456712345",
         "BARC 36, Y, \"123456712345\", 417, 417, 8, 16, 24, 32, 8, 16, 24, 32;"},
        {"24631", "40063813339312",
         "BARC 37, Y, \"40063813339312\", 517, 517, 8, 16, 24, 32, 8, 16, 24, 32;"},
        {"24632", "40063813339312345",
         "BARC 38, Y, \"40063813339312345\", 517, 517, 8, 16, 24, 32, 8, 16, 24, 32;"},
        {"24760", "1234", "BARC 15, N, \"1234\", 242, 242, 6, 12, 12, 12, 6, 12, 12, 12;"},
        {"24761", "1234", "BARC 16, N, \"1234\", 242, 242, 6, 12, 12, 12, 6, 12, 12, 12;"},
        {"24762", "1234", "BARC 17, N, \"1234\", 242, 242, 6, 12, 12, 12, 6, 12, 12, 12;"},
        {"24763", "12345678901234",
         "BARC 18, N, \"12345678901234\", 242, 242, 6, 12, 12, 12, 6, 12, 12, 12;"},
        // P: 1 no text; 2..5 text; 0 the type's default.
        {"1p24630", "400638133393",
         "BARC 12, N, \"400638133393\", 517, 517, 8, 16, 24, 32, 8, 16, 24, 32;"},
        {"2p24760", "1234", "BARC 15, Y, \"1234\", 242, 242, 6, 12, 12, 12, 6, 12, 12, 12;"},
        {"5p24760", "1234", "BARC 15, Y, \"1234\", 242, 242, 6, 12, 12, 12, 6, 12, 12, 12;"},
        // Widths with their own decimal places; S takes B's values when alone.
        {"6.5,13b24630", "400638133393",
         "BARC 12, Y, \"400638133393\", 517, 517, 6.5, 13, 19.5, 26, 6.5, 13, 19.5, 26;"},
        {"10,20,30,40b9,18,27,36s24630", "400638133393",
         "BARC 12, Y, \"400638133393\", 517, 517, 10, 20, 30, 40, 9, 18, 27, 36;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(barc(print(c.fields, c.data)), c.command) << c.fields;
}

// h = V x 25 / 3 rounded, then held to 60..6600 dots.
TEST_F(host_barcode_test, height_is_clamped) {
    struct height_case {
        const char* v;
        const char* h;
    };
    for (const auto& c :
         {height_case{"792", "6600"}, height_case{"792.1", "6600"}, height_case{"1000", "6600"},
          height_case{"7.2", "60"}, height_case{"7.1", "60"}, height_case{"0.3", "60"},
          height_case{"100", "833"}}) {
        const std::string out = print(std::string(c.v) + "v24630", "400638133393");
        const std::string h = c.h;
        EXPECT_NE(commands(out).find("MRP 0, -" + h + "; "), std::string::npos) << c.v << out;
        EXPECT_NE(barc(out).find("\", " + h + ", " + h + ", 8,"), std::string::npos) << c.v;
        EXPECT_NE(commands(out).find("BMV 0," + h + "; "), std::string::npos) << c.v;
    }
}

// POSTNET stands where the host puts it: no move, and no extra value; its
// height is always 9 points and it never has text.
TEST_F(host_barcode_test, postnet_has_no_move_and_no_extra_value) {
    for (const auto& [fields, data] :
         {std::pair{"24770", "12345"}, std::pair{"4p24771", "123456789"},
          std::pair{"40v24772", "12345678901"}}) {
        const std::string out = print(fields, data);
        const std::string identifier = std::string(fields).substr(std::string(fields).size() - 5);
        EXPECT_EQ(commands(out), "SCPL;UNIT D;SYM " + identifier + ";BARC 39, N, \"" + data +
                                     "\", 75, 75, 6, 12, 18, 24, 6, 12, 18, 24; RPPL;EXIT;")
            << fields;
    }
}

// 24634 is EAN-13 followed by its module value: 100 x module + 20 when the
// widths are 1..4 modules of whole dots, bars and spaces alike.
TEST_F(host_barcode_test, module_value_of_24634) {
    struct module_case {
        const char* fields;
        const char* value;
    };
    for (const auto& c : {module_case{"6,12,18,24b6,12,18,24s24634", "620"},
                          module_case{"6,12,18,25s6,12,18,24b24634", "0"},
                          module_case{"6,12,18,24b6,12,18,25s24634", "0"},
                          module_case{"24634", "820"},         // the defaults 8, 16, 24, 32
                          module_case{"7,14b8,16s24634", "0"}, // bars and spaces differ
                          module_case{"6.0,12b24634", "620"},  // same widths, other places
                          module_case{"6.5,13b24634", "0"},    // not whole dots
                          module_case{"24630", "0"}}) {
        const std::string out = print(c.fields, "400638133393");
        EXPECT_NE(barc(out).find("BARC 12, Y,"), std::string::npos) << c.fields;
        EXPECT_NE(commands(out).find(std::string("; BMV ") + c.value + ",517; RPPL;"),
                  std::string::npos)
            << c.fields << ": " << commands(out);
    }
}

// The data is written between double quotes; the data check lets only digits
// reach the command, and the command writes nothing else either, so neither a
// quote nor the host's data terminator can end the string.
TEST_F(host_barcode_test, only_digits_are_quoted) {
    job = {};
    job.type_identifier = 24630;
    job.requested_typeface = 24630;
    job.type_index = lookup_type(24630);
    job.output_context = context_text;
    ASSERT_EQ(resolve_parameters(), 0u);
    const std::string data = "12\"34~END;5'6\x1b"
                             "7";
    std::copy(data.begin(), data.end(), work_arena->job_data);
    job.job_length = static_cast<uint32_t>(data.size());
    output_rewind();
    EXPECT_EQ(encode_only(), 0u);
    EXPECT_EQ(barc(std::string(output.begin, output.cursor)),
              "BARC 12, Y, \"1234567\", 517, 517, 8, 16, 24, 32, 8, 16, 24, 32;");
}

// Escape requests are placed by their horizontal offset (600 / 720 dots per
// decipoint, less 20), print no digits through the host and, for code 5,
// print the data with its check digit on a line of their own.
TEST_F(host_barcode_test, escape_requests) {
    struct escape_case {
        const char* sequence;
        const char* commands;
    };
    const escape_case cases[] = {
        // UPC-A: the given check digit is dropped; sum of 0 3 6 0 0 0 2 9 1 4 5 weighted
        // 3, 1, 3, ... = 58, check (1000 - 58) mod 10 = 2. 22 mm is 62 points: 517 dots.
        // The default extra offset is one inch: 720 decipoints, 580 dots.
        {"iT5B036000291452\\",
         "SCPL;UNIT D;SYM 24600;MRP 580, 0; "
         "BARC 0, N, \"03600029145\", 517, 517, 8, 16, 24, 32, 8, 16, 24, 32; "
         "FONT 1,12;MRP 0,592; TEXT \"036000291452\";RPPL;EXIT;"},
        // EAN-13 weighs the first digit 1: 4 0 0 6 3 8 1 3 3 3 9 3 gives 89, check 1.
        {"iT5B400638133393?\\",
         "SCPL;UNIT D;SYM 24630;MRP 580, 0; "
         "BARC 12, N, \"400638133393\", 517, 517, 8, 16, 24, 32, 8, 16, 24, 32; "
         "FONT 1,12;MRP 0,592; TEXT \"4006381333931\";RPPL;EXIT;"},
        // EAN-8: 1 2 3 4 5 6 7 weighted 3, 1, 3, ... = 60, check 0. No text asked: no line.
        {"iR0T5B12345670\\",
         "SCPL;UNIT D;SYM 24620;MRP 580, 0; "
         "BARC 11, N, \"1234567\", 517, 517, 8, 16, 24, 32, 8, 16, 24, 32; RPPL;EXIT;"},
        // UPC-E (code 6) has text by default: number system 0, the six digits and the
        // check digit of the UPC-A number they stand for, 01234500006 (3 x 12 + 9 = 45,
        // check 5); 18 mm is 51 points, and it keeps the type's module widths, as EAN/UPC
        // must.
        {"iT6B123456\\",
         "SCPL;UNIT D;SYM 24610;MRP 580, 0; "
         "BARC 8, N, \"123456\", 425, 425, 8, 16, 24, 32, 8, 16, 24, 32; "
         "FONT 1,12;MRP 0,500; TEXT \"01234565\";RPPL;EXIT;"},
        {"iR0T6B123456\\",
         "SCPL;UNIT D;SYM 24610;MRP 580, 0; "
         "BARC 8, N, \"123456\", 425, 425, 8, 16, 24, 32, 8, 16, 24, 32; RPPL;EXIT;"},
        // Offsets in decipoints: 12 gives 10 - 20, a move to the left; 7200 gives 5980.
        {"iU7O0X12R0T5B12345670\\",
         "SCPL;UNIT D;SYM 24620;MRP -10, 0; "
         "BARC 11, N, \"1234567\", 517, 517, 8, 16, 24, 32, 8, 16, 24, 32; RPPL;EXIT;"},
        {"iU7O0X5000Y300R0T5B12345670\\",
         "SCPL;UNIT D;SYM 24620;MRP 4146, 0; "
         "BARC 11, N, \"1234567\", 517, 517, 8, 16, 24, 32, 8, 16, 24, 32; RPPL;EXIT;"},
    };
    for (const auto& c : cases) {
        restart();
        const std::string out = feed(esc + c.sequence + "x");
        EXPECT_EQ(commands(out), c.commands) << c.sequence;
        EXPECT_EQ(out.substr(0, 10), esc + "&f0S" + esc + "*p0P") << c.sequence;
        EXPECT_EQ(out.substr(out.size() - 11), esc + "&f1S" + esc + "*p1P" + "x") << c.sequence;
    }
}

// The same branch with the job's escape fields set directly: the check digit
// follows the identifier's weights whatever the escape parser would allow.
TEST_F(host_barcode_test, escape_text_line_from_job_fields) {
    struct check_case {
        int32_t identifier;
        const char* data;
        const char* line;
    };
    for (const auto& c : {check_case{24600, "03600029145", "036000291452"},
                          check_case{24630, "400638133393", "4006381333931"},
                          check_case{24620, "9638507", "96385074"}}) {
        job = {};
        job.type_identifier = c.identifier;
        job.requested_typeface = c.identifier;
        job.type_index = lookup_type(c.identifier);
        ASSERT_EQ(resolve_parameters(), 0u);
        const std::string data = c.data;
        std::copy(data.begin(), data.end(), work_arena->job_data);
        job.job_length = static_cast<uint32_t>(data.size());
        job.escape_barcode_mode = true;
        job.escape_offset_x = 720;
        job.escape_text_flag = true;
        job.escape_code = 5;
        output_rewind();
        EXPECT_EQ(encode_only(), 0u);
        const std::string out(output.begin, output.cursor);
        EXPECT_NE(out.find(std::string("; TEXT \"") + c.line + "\";RPPL;"), std::string::npos)
            << c.identifier << ": " << out;
        EXPECT_EQ(out.find("BMV"), std::string::npos) << c.identifier;
        // Without the text flag, or for another code, there is no line.
        for (const auto& [flag, code] : {std::pair{false, 5u}, std::pair{true, 6u}}) {
            job.escape_text_flag = flag;
            job.escape_code = code;
            output_rewind();
            encode_only();
            EXPECT_EQ(std::string(output.begin, output.cursor).find("TEXT"), std::string::npos);
        }
    }
}

// A symbol that does not fit in what the call's output can still take is not
// written at all; the stream continues.
TEST_F(host_barcode_test, output_at_its_limit) {
    job = {};
    job.type_identifier = 24630;
    job.requested_typeface = 24630;
    job.type_index = lookup_type(24630);
    ASSERT_EQ(resolve_parameters(), 0u);
    std::copy_n("400638133393", 12, work_arena->job_data);
    job.job_length = 12;
    output_rewind();
    const std::string full = [&] {
        encode_only();
        return std::string(output.begin, output.cursor);
    }();
    for (const size_t room : {size_t{0}, size_t{1}, size_t{60}, full.size() - 1, full.size()}) {
        output_rewind();
        uint8_t* const saved_limit = output.limit;
        output.limit = output.begin + room;
        output.overflowed = false;
        EXPECT_EQ(encode_only(), 0u);
        EXPECT_EQ(std::string(output.begin, output.cursor), full.substr(0, room)) << room;
        EXPECT_EQ(output.overflowed, room < full.size()) << room;
        output.limit = saved_limit;
        output.overflowed = false;
    }
}

} // namespace
