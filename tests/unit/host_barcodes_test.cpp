// The host language's barcode commands served by the plug-in: BARC for Data
// Matrix, QR Code and the postal codes, streamed TEXT data, XBCP and XBAR.
// The requests handed to the symbol layer are recorded through its test
// seam, which writes "[<identifier>]" where the symbol would be drawn; every
// job is also run one byte per buffer and in random splits.
#include "parser_fixture.h"

#include "parser/host_barcodes.h"
#include "request/identifiers.h"
#include "request/request.h"
#include "symbols/dispatch.h"

#include <random>
#include <vector>

using namespace bcfilt;

namespace {

struct request {
    int32_t identifier = 0;
    std::string data;
    uint32_t module_size = 0;
    uint32_t size_min = 0;
    uint32_t size_max = 0;
    uint32_t qr_mode = 0;
    uint32_t qr_level = 0;     // level - 1
    uint32_t not_inverted = 0; // matrix_module_option
    uint32_t text_position = 0;
    int32_t p = 0;
    uint32_t p_count = 0;
    uint32_t context = 0;
    bool operator==(const request&) const = default;
};

std::ostream& operator<<(std::ostream& os, const request& r) {
    return os << "{" << r.identifier << " \"" << r.data << "\" m" << r.module_size << " "
              << r.size_min << ".." << r.size_max << " q" << r.qr_mode << "/" << r.qr_level << " i"
              << r.not_inverted << " t" << r.text_position << " P" << r.p << "#" << r.p_count
              << " c" << r.context << "}";
}

std::vector<request> requests;

error_code record_request(const symbol_request& made) {
    const int32_t identifier = made.identifier();
    const resolved_parameters& given = made.given_options;
    request r;
    r.identifier = identifier;
    r.data.assign(reinterpret_cast<const char*>(made.data.data()), made.data.size());
    r.module_size = given.matrix_module_size;
    r.size_min = given.matrix_size_min;
    r.size_max = given.matrix_size_max;
    r.qr_mode = given.qr_mode;
    r.qr_level = given.qr_level - 1;
    r.not_inverted = given.matrix_module_option;
    r.text_position = given.text_position;
    r.p = made.params[param_p].values[0];
    r.p_count = made.params[param_p].count;
    r.context = made.context;
    requests.push_back(r);
    write_text("[" + std::to_string(identifier) + "]");
    return error_none;
}

// Requests as the commands make them; the options a type ignores stay at
// a command's defaults.
request data_matrix(const std::string& data, uint32_t module = 10, uint32_t min = 1,
                    uint32_t max = 24) {
    return {type_id::data_matrix, data, module, min, max, 3, 1, 1, 1, 0, 0, context_command};
}
request qr_code(const std::string& data, uint32_t module = 10, uint32_t min = 1, uint32_t max = 40,
                uint32_t mode = 3, uint32_t level = 2) {
    return {type_id::qr_code, data, module, min, max, mode, level - 1, 1, 1, 0, 0, context_command};
}
request australia_post(int32_t identifier, const std::string& data, int32_t table) {
    return {identifier, data, 10, 0, 0, 3, 1, 1, 1, table, 1, context_command};
}
request intelligent_mail(const std::string& digits, uint32_t text_position) {
    return {
        type_id::intelligent_mail, digits, 10, 0, 0, 3, 1, 1, text_position, 0, 0, context_command};
}
request maxicode(const std::string& text) {
    return {type_id::maxicode, text, 10, 0, 0, 3, 1, 1, 1, 0, 0, context_command};
}

std::string mark(int32_t identifier) {
    return "[" + std::to_string(identifier) + "]";
}
const std::string dm = mark(type_id::data_matrix);
const std::string qr = mark(type_id::qr_code);

// The note that replaces a refused symbol inside the host language.
std::string refusal(const std::string& message) {
    return "SCPL;SYN;UNIT P;MRP 0,-10;FONT 1,7;NOTE \"" + message + "\",3.0;MRP 0,10;SYN;RPPL;";
}
const std::string too_long = refusal("Data too long");

struct outcome {
    std::string output;
    std::vector<request> made;
    bool operator==(const outcome&) const = default;
};

class host_barcodes_test : public parser_fixture {
  protected:
    void SetUp() override {
        parser_fixture::SetUp();
        requests.clear();
        host_symbol_printer = record_request;
    }
    void TearDown() override {
        host_symbol_printer = print_symbol;
        parser_fixture::TearDown();
    }

    // A fresh module fed `job` in buffers of the given sizes (the last one
    // repeated).
    outcome run(const std::string& job, const std::vector<size_t>& sizes) {
        restart();
        unit_code = 2; // the host counts in dots
        requests.clear();
        outcome result;
        size_t k = 0;
        for (size_t i = 0; i < job.size();) {
            const size_t size = std::min(sizes[std::min(k++, sizes.size() - 1)], job.size() - i);
            result.output += feed(job.substr(i, size));
            i += size;
        }
        result.made = requests;
        return result;
    }

    // The job whole, one byte per buffer and in random splits: the same
    // output and requests every time. Answers the outcome.
    outcome run_split_invariant(const std::string& job) {
        const outcome whole = run(job, {job.size() + 1});
        EXPECT_EQ(run(job, {1}), whole) << "one byte per buffer: " << job.substr(0, 80);
        std::mt19937 random(static_cast<uint32_t>(job.size()));
        for (int attempt = 0; attempt < 4; ++attempt) {
            std::vector<size_t> sizes;
            for (size_t done = 0; done < job.size();) {
                const size_t size = 1 + random() % 13;
                sizes.push_back(size);
                done += size;
            }
            EXPECT_EQ(run(job, sizes), whole)
                << "random split " << attempt << ": " << job.substr(0, 80);
        }
        return whole;
    }

    void expect_job(const std::string& job, const std::string& output,
                    const std::vector<request>& made) {
        const outcome result = run_split_invariant(job);
        EXPECT_EQ(result.output, output) << job.substr(0, 120);
        EXPECT_EQ(result.made, made) << job.substr(0, 120);
    }

    // Commands the plug-in refuses reach the host byte for byte.
    void expect_unchanged(const std::string& job) { expect_job(job, job, {}); }
};

// -- the cases the command's description lists ----------------------------------------

TEST_F(host_barcodes_test, other_symbology_numbers_reach_the_host) {
    expect_unchanged("^/^BARC 7, N, \"123\", 10, 10, 2, 4, 6, 8, 2, 4, 6, 8;EXIT;");
    expect_unchanged("^/^BARC 12,Y,\"400638133393\",100,100,8,16,24,32,8,16,24,32;MAP 1,1;EXIT;");
}

TEST_F(host_barcodes_test, raw_data_up_to_the_terminator) {
    expect_job("^/^BARC 100;HELLO~END;EXIT;", "^/^" + dm + "EXIT;", {data_matrix("HELLO")});
    expect_job("^/^UNIT I;BARC 100,0.5,1,30;HELLO~END;EXIT;", "^/^UNIT I;" + dm + "EXIT;",
               {data_matrix("HELLO", 300, 1, 30)});
}

TEST_F(host_barcodes_test, too_large_a_module_passes_the_command_on) {
    expect_unchanged("^/^BARC 102,2000;HELLO~END;EXIT;");
}

TEST_F(host_barcodes_test, counted_data_then_keywords_again) {
    expect_job("^/^BARC 100,10,1,24,0,0,5;ABCDETEXT 'x';EXIT;", "^/^" + dm + "TEXT 'x';EXIT;",
               {data_matrix("ABCDE")});
}

TEST_F(host_barcodes_test, streamed_data_printed_before_the_next_move) {
    expect_job("^/^BARC 120,10,1,24;TEXT 'AB',N;TEXT 'CD';MAP 1,1;EXIT;",
               "^/^" + dm + "MAP 1,1;EXIT;", {data_matrix("AB\r\nCD")});
}

TEST_F(host_barcodes_test, streamed_numbers_read_other_data_forms_and_print_nothing) {
    expect_job("^/^BARC 120,10;HELLO~END;TEXT 'x';EXIT;", "^/^TEXT 'x';EXIT;", {});
    expect_job("^/^BARC 130,10,1,40;HELLO~END;TEXT 'x';EXIT;", "^/^TEXT 'x';EXIT;", {});
    expect_job("^/^BARC 120,10,1,'HELLO';TEXT 'x';EXIT;", "^/^TEXT 'x';EXIT;", {});
    expect_job("^/^BARC 130,10,1,40,3,'HELLO';TEXT 'x';EXIT;", "^/^TEXT 'x';EXIT;", {});
}

TEST_F(host_barcodes_test, streamed_string_with_an_unknown_option_adds_nothing) {
    expect_job("^/^BARC 120,10,1,24;TEXT 'AB',X;TEXT 'CD';FONT 1;EXIT;",
               "^/^" + dm + "FONT 1;EXIT;", {data_matrix("CD")});
    // Alone, it leaves nothing to print.
    expect_job("^/^BARC 120,10,1,24;TEXT 'AB',X;FONT 1;EXIT;", "^/^FONT 1;EXIT;", {});
}

TEST_F(host_barcodes_test, intelligent_mail_digits_without_text) {
    expect_job("^/^BARC 49,,'0123 4567 8901 2345 6789';EXIT;",
               "^/^" + mark(type_id::intelligent_mail) + "EXIT;",
               {intelligent_mail("01234567890123456789", 1)});
}

TEST_F(host_barcodes_test, xbar_in_mode_0_reaches_the_host) {
    expect_unchanged("^/^XBAR 5;ABCDE;EXIT;");
}

// -- the data forms of the matrix numbers -------------------------------------------------

std::string all_bytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

TEST_F(host_barcodes_test, data_forms) {
    struct form {
        std::string command; // after "BARC <number>"
        std::string data;
        bool before_streaming; // a form 120 and 130 read as well
    };
    const std::string binary = all_bytes() + "~END;'\"~en";
    const form forms[] = {
        // Raw: any byte up to the terminator, compared in either case; a
        // partial terminator is data as received.
        {";a;b'c\"d~ENx~e~END;", "a;b'c\"d~ENx~e", true},
        {";HELLO~end ;", "HELLO", true},
        {"; \r\n~EN~END;", " \r\n~EN", true},
        {";~~END;", "~", true},
        {",10,1;x~END;", "x", true},
        // Counted: exactly n bytes, whatever they are.
        {",10,1,0,3,2," + std::to_string(binary.size()) + ";" + binary, binary, false},
        {",,,,3,,4;~END", "~END", false},
        // Quoted in place of a parameter, either quote, doubled quotes.
        {",'HELLO';", "HELLO", true},
        {",10,\"it's\";", "it's", true},
        {",10,1,'it''s';", "it's", true},
        {",10,1,0,3,\"say \"\"hi\"\"\" ;", "say \"hi\"", false},
        {",10,1,0,3,2,'''';", "'", false},
        {",10,1,0,3,2,99,'a;b~END';", "a;b~END", false},
        {",10,1,0,3,2,0,'';", "", false},
    };
    for (const uint32_t number : {100u, 102u}) {
        for (const form& f : forms) {
            const std::string job = "^/^BARC " + std::to_string(number) + f.command + "EXIT;";
            const bool qr_number = number == 102;
            // Empty data: nothing for the encoder to draw, but the request is made.
            expect_job(job, "^/^" + (qr_number ? qr : dm) + "EXIT;",
                       {qr_number ? qr_code(f.data) : data_matrix(f.data)});
        }
    }
    // 120 and 130 read the same forms and print nothing.
    for (const uint32_t number : {120u, 130u}) {
        for (const form& f : forms) {
            if (!f.before_streaming) continue;
            expect_job("^/^BARC " + std::to_string(number) + f.command + "EXIT;", "^/^EXIT;", {});
        }
    }
}

TEST_F(host_barcodes_test, streamed_forms_for_both_symbologies) {
    const std::string texts = "TEXT 'A';RTXT \"B\",E;RTTX 'C' , b ;CTXT 'D',L;TEXT 'E',n;"
                              "TEXT 'it''s';TEXT 'x',Q;TEXT 'y'z;TEXT 'w' ,;TEXT  \"q\";";
    expect_job("^/^BARC 120,20,2,0;" + texts + "PAGE;EXIT;", "^/^" + dm + "PAGE;EXIT;",
               {data_matrix("ABC\rD\nE\r\nit'swq", 20, 2, 24)});
    expect_job("^/^BARC 130,20,2,0,1,4;" + texts + "PAGE;EXIT;", "^/^" + qr + "PAGE;EXIT;",
               {qr_code("ABC\rD\nE\r\nit'swq", 20, 2, 40, 1, 4)});
    // A command other than a string is taken and dropped while gathering.
    expect_job("^/^BARC 130,10,1,40,3,2;TEXT 5,'a';TEXT'b';EJCT;EXIT;", "^/^" + qr + "EJCT;EXIT;",
               {qr_code("b")});
}

TEST_F(host_barcodes_test, each_string_keeps_255_bytes) {
    const std::string long_string(300, 'x');
    expect_job("^/^BARC 120,10,1,24;TEXT '" + long_string + "',N;TEXT 'y';MZP;EXIT;",
               "^/^" + dm + "MZP;EXIT;", {data_matrix(std::string(255, 'x') + "\r\ny")});
}

TEST_F(host_barcodes_test, the_commands_that_print_a_streamed_symbol_first) {
    for (const std::string command : {"ALTF 1;", "FONT 1,10;", "FSET 2;", "MAP 1,2;", "MRP 1,2;",
                                      "MZP;", "PAGE;", "EJCT;", "RES;", "SEM;", "EXIT;"}) {
        const std::string job = "^/^BARC 120,10,1,24;TEXT 'AB';" + command;
        expect_job(job + "EXIT;", "^/^" + dm + command + "EXIT;", {data_matrix("AB")});
    }
    // Other commands leave it gathering.
    expect_job("^/^BARC 120,10,1,24;TEXT 'AB';SHNR;TEXT 'C';LTXT 'x';MAP 0,0;EXIT;",
               "^/^SHNR;LTXT 'x';" + dm + "MAP 0,0;EXIT;", {data_matrix("ABC")});
    // Nothing gathered yet: nothing printed, still gathering.
    expect_job("^/^BARC 120,10,1,24;MAP 0,0;TEXT 'A';EXIT;", "^/^MAP 0,0;" + dm + "EXIT;",
               {data_matrix("A")});
}

// The same amid long runs of commands that go to the host as they stand
// (they are read many bytes at a time).
TEST_F(host_barcodes_test, streamed_symbols_amid_long_runs_of_passed_commands) {
    std::string run;
    for (int i = 0; i < 8; ++i)
        run += "\r\nBIN 1;XYZ 'a;b';";
    std::string moves;
    for (int i = 0; i < 8; ++i)
        moves += "MAP 1,2;FONT 1,10;\r\n";
    expect_job("^/^BARC 120,10,1,24;" + run + "TEXT 'AB';" + moves + "EXIT;",
               "^/^" + run + dm + moves + "EXIT;", {data_matrix("AB")});
}

TEST_F(host_barcodes_test, a_new_streamed_command_prints_the_complete_symbol_first) {
    expect_job("^/^BARC 120,10,1,24;TEXT 'AB';BARC 130,10,1,40,3,2;TEXT 'CD';EXIT;",
               "^/^" + dm + qr + "EXIT;", {data_matrix("AB"), qr_code("CD")});
    // A symbol of the other forms does not end the stream.
    expect_job("^/^BARC 120,10,1,24;TEXT 'AB';BARC 102;X~END;TEXT 'C';EXIT;",
               "^/^" + qr + dm + "EXIT;", {qr_code("X"), data_matrix("ABC")});
}

TEST_F(host_barcodes_test, streaming_across_blocks_and_the_end_of_the_job) {
    // Started in one block, gathered in the next.
    expect_job("^/^BARC 120,10,1,24;EXIT;x^/^TEXT 'AB';EXIT;", "^/^EXIT;x^/^" + dm + "EXIT;",
               {data_matrix("AB")});
    // A printer reset or a universal exit ends it: the next job's text is its own.
    expect_job("^/^BARC 120,10,1,24;EXIT;" + esc + "E^/^TEXT 'AB';EXIT;",
               "^/^EXIT;" + esc + "E^/^TEXT 'AB';EXIT;", {});
    expect_job("^/^BARC 130,10,1,40,3,2;EXIT;" + esc + "%-12345X@PJL\r\n" + esc +
                   "E^/^TEXT 'AB';EXIT;",
               "^/^EXIT;" + esc + "%-12345X@PJL\r\n" + esc + "E^/^TEXT 'AB';EXIT;", {});
    // A complete symbol whose EXIT came inside a macro definition is printed
    // in a block of its own before the reset.
    expect_job("^/^BARC 120,10,1,24;TEXT 'AB';MCRO 1;EXIT;" + esc + "E",
               "^/^MCRO 1;EXIT;^/^" + dm + "EXIT;" + esc + "E", {data_matrix("AB")});
}

// -- parameters
// ------------------------------------------------------------------------------------

TEST_F(host_barcodes_test, module_size_in_every_unit) {
    struct unit_case {
        std::string unit;
        std::string size;
        uint32_t dots;
    };
    const unit_case cases[] = {
        {"I", "0.5", 300},   {"I", ".0166", 10}, {"I", "1", 600},  {"C", "0.05", 12},
        {"C", "1", 236},     {"P", "1.2", 10},   {"P", "72", 600}, {"D", "7", 7},
        {"D", "1000", 1000}, {"D", "0", 10},     {"D", "", 10},    {"I", "0.0001", 10},
    };
    for (const unit_case& c : cases) {
        const std::string job = "^/^UNIT " + c.unit + ";BARC 100," + c.size + ";x~END;EXIT;";
        expect_job(job, "^/^UNIT " + c.unit + ";" + dm + "EXIT;", {data_matrix("x", c.dots)});
    }
    expect_unchanged("^/^UNIT D;BARC 100,1001;x~END;EXIT;");
    expect_unchanged("^/^UNIT C;BARC 100,4.3;x~END;EXIT;");
}

TEST_F(host_barcodes_test, sizes_options_and_levels) {
    struct barc_case {
        std::string command;
        request made;
    };
    const barc_case cases[] = {
        {"BARC 100,10,25;", data_matrix("d", 10, 25, 30)},
        {"BARC 100,10,24;", data_matrix("d", 10, 24, 24)},
        {"BARC 100,10,25,0;", data_matrix("d", 10, 25, 30)},
        {"BARC 100,10,0,0;", data_matrix("d", 10, 1, 24)},
        {"BARC 100,10,3,3;", data_matrix("d", 10, 3, 3)},
        {"BARC 100,10,26,,;", data_matrix("d", 10, 26, 30)},
        {"BARC 100,10,1,30,9,9;", data_matrix("d", 10, 1, 30)}, // QR options unused
        {"BARC 100,10,28,'d';", data_matrix("d", 10, 28, 30)},
        {"BARC 102,10,5;", qr_code("d", 10, 5, 40)},
        {"BARC 102,10,5,7,0,0;", qr_code("d", 10, 5, 7, 0, 2)},
        {"BARC 102,10,1,40,4,4;", qr_code("d", 10, 1, 40, 4, 4)},
        {"BARC 102,10,1,40,2,1;", qr_code("d", 10, 1, 40, 2, 1)},
        {"BARC 102,-10,+1,40,2,1;", qr_code("d", 10, 1, 40, 2, 1)}, // signs are not kept
        {"BARC 102,1 0,1 2;", qr_code("d", 10, 12, 40)},
    };
    for (const barc_case& c : cases) {
        const std::string data = c.command.find('\'') == std::string::npos ? "d~END;" : "";
        const bool qr_number = c.made.identifier == type_id::qr_code;
        expect_job("^/^" + c.command + data + "EXIT;", "^/^" + (qr_number ? qr : dm) + "EXIT;",
                   {c.made});
    }
    // Streamed: QR Code's mode is the encoder's to refuse.
    expect_job("^/^BARC 130,10,1,40,9,0;TEXT 'd';EXIT;", "^/^" + qr + "EXIT;",
               {qr_code("d", 10, 1, 40, 9, 2)});
}

TEST_F(host_barcodes_test, invalid_parameters_give_the_command_to_the_host) {
    const char* const commands[] = {
        "BARC x;",
        "BARC 'x';",
        "BARC 100x;d~END;",
        "BARC 1 00 0;",
        "BARC 99999999999;d~END;",
        "BARC 45;",
        "BARC 49;'1';",
        "BARC 100,1-2;d~END;",
        "BARC 100,10,31;d~END;",
        "BARC 102,10,41;d~END;",
        "BARC 100,10,5,4;d~END;",
        "BARC 100,10,25,24;d~END;",
        "BARC 100,10,1,31;d~END;",
        "BARC 120,10,1,31;TEXT 'a';",
        "BARC 102,10,1,40,5;d~END;",
        "BARC 102,10,1,40,3,5;d~END;",
        "BARC 130,10,1,40,3,5;TEXT 'a';",
        "BARC 100,10,1,24,0,0,3117;d~END;",
        "BARC 102,10,1,40,3,2,7090;d~END;",
        "BARC 100,10,1,24,0,0,0;d~END;",
        "BARC 100,10,1,24,0,0,5,x;",
        "BARC 100,10,1,24,0,0,5,'x',;",
        "BARC 100,10,1,24,0,0,5,6;",
        "BARC 100,10 x;",
        "BARC 100,'it''s' x;",
        "BARC 100,'a;b',5;",
        "BARC 102, \"q\" \r\n ,'r';",
        "BARC 100,10,'x''' 'y';",
        "BARC 45,X,'12345678';",
        "BARC 45,C;'12345678';",
        "BARC 45,C,12345678;",
        "BARC 47,CC,'12345678';",
        "BARC 49,5,'0123';",
        "BARC 49,N;",
    };
    for (const char* command : commands)
        expect_unchanged(std::string("^/^") + command + "MAP 1,1;EXIT;");
}

TEST_F(host_barcodes_test, a_long_command_goes_to_the_host_before_its_text_overflows) {
    expect_unchanged("^/^BARC 100," + std::string(1100, ' ') + "10;d~END;EXIT;");
    expect_unchanged("^/^BARC 100,'" + std::string(1100, 'q') + "' x;EXIT;");
    // Within the held text it is still the plug-in's.
    expect_job("^/^BARC 100," + std::string(900, ' ') + "10;d~END;EXIT;", "^/^" + dm + "EXIT;",
               {data_matrix("d")});
}

TEST_F(host_barcodes_test, refused_raw_data_is_dropped_to_its_semicolon) {
    expect_job("^/^BARC 100;AB~END x;MAP 1,1;EXIT;", "^/^MAP 1,1;EXIT;", {});
}

TEST_F(host_barcodes_test, macro_definitions_keep_everything_for_the_host) {
    expect_unchanged("^/^MCRO 1;BARC 100;HELLO~END;BARC 120,10,1,24;TEXT 'x';XBCP 0,8;"
                     "XBAR 5;ABCDE;ENDM;XBAR 5;ABCDE;EXIT;");
    // Gathering stops for the definition and goes on after it.
    expect_job("^/^BARC 120,10,1,24;MCRO 1;TEXT 'x';MAP 1,1;ENDM;TEXT 'y';MAP 2,2;EXIT;",
               "^/^MCRO 1;TEXT 'x';MAP 1,1;ENDM;" + dm + "MAP 2,2;EXIT;", {data_matrix("y")});
}

// -- the postal numbers ---------------------------------------------------------------------

TEST_F(host_barcodes_test, australia_post) {
    const std::string ok = "^/^";
    struct postal_case {
        std::string command;
        std::vector<request> made;
    };
    const postal_case cases[] = {
        {"BARC 45,C,'12345678';",
         {australia_post(type_id::australia_post_standard, "12345678", 1)}},
        {"BARC 45, ,\"12345678\" x;",
         {australia_post(type_id::australia_post_standard, "12345678", 0)}},
        {"BARC 46,N,'12345678,1234';",
         {australia_post(type_id::australia_post_customer_2, "12345678,1234", 2)}},
        {"BARC 47,a,'12345678,ABC';",
         {australia_post(type_id::australia_post_customer_3, "12345678,ABC", 0)}},
        {"BARC 47,C,'12345678';",
         {australia_post(type_id::australia_post_customer_3, "12345678", 1)}},
        {"BARC 48,,'87654321';",
         {australia_post(type_id::australia_post_reply_paid, "87654321", 0)}},
        // Strings that break the rules print nothing; the command is still the plug-in's.
        {"BARC 45,C,'1234567';", {}},
        {"BARC 45,C,'123456789';", {}},
        {"BARC 48,C,'12345678,1';", {}},
        {"BARC 46,C,'12345678X';", {}},
        {"BARC 46,C,'1234567A,1';", {}},
        {"BARC 46,C,'';", {}},
    };
    for (const postal_case& c : cases) {
        std::string output = "^/^";
        for (const request& r : c.made)
            output += mark(r.identifier);
        expect_job("^/^" + c.command + "MAP 1,1;EXIT;", output + "MAP 1,1;EXIT;", c.made);
    }
}

TEST_F(host_barcodes_test, intelligent_mail) {
    const std::string digits = "01234567890123456789";
    struct mail_case {
        std::string letter;
        std::string data;
        std::vector<request> made;
    };
    const mail_case cases[] = {
        {"N", digits, {intelligent_mail(digits, 1)}},
        {"b", "0123456789 0123456789 ", {intelligent_mail(digits, 4)}},
        {"Y", digits + "12345", {intelligent_mail(digits + "12345", 4)}},
        {"A", digits, {intelligent_mail(digits, 5)}},
        {"X", digits, {}},
        {"N", "0123-4567", {}},
        {"N", "", {intelligent_mail("", 1)}},
    };
    for (const mail_case& c : cases) {
        const std::string output = c.made.empty() ? "" : mark(type_id::intelligent_mail);
        expect_job("^/^BARC 49," + c.letter + ",'" + c.data + "';EXIT;", "^/^" + output + "EXIT;",
                   c.made);
    }
}

// -- XBCP and XBAR --------------------------------------------------------------------------------

const std::string mode_2_options =
    "XBCP 0,8;XBCP 1,2;XBCP 2,1;XBCP 3,1;XBCP 4,12345;XBCP 5,840;XBCP 6,1;";

TEST_F(host_barcodes_test, xbar_builds_the_maxicode_text) {
    const std::string maxi = mark(type_id::maxicode);
    // XBCP always reaches the host; XBAR in mode 8 does not.
    expect_job("^/^" + mode_2_options + "XBAR 5;ABCDE;EXIT;",
               "^/^" + mode_2_options + maxi + "EXIT;", {maxicode("1,1,2,12345,840,001,ABCDE")});
    // The postal code as text (its first six characters), mode 3.
    expect_job("^/^XBCP 0,8;XBCP 1,3;XBCP 4,'AB12CD34';XBCP 5,56;XBAR 2;xy;EXIT;",
               "^/^XBCP 0,8;XBCP 1,3;XBCP 4,'AB12CD34';XBCP 5,56;" + maxi + "EXIT;",
               {maxicode("0,0,3,AB12CD,056,xy")});
    // Modes 4 to 6 carry fixed primary fields.
    expect_job("^/^XBCP 0,8;XBCP 1,4;XBCP 2,2,7;XBCP 3,3;XBAR 3;m;n;EXIT;",
               "^/^XBCP 0,8;XBCP 1,4;XBCP 2,2,7;XBCP 3,3;" + maxi + "EXIT;",
               {maxicode("2,3,4,123456789,840,001,m;n")});
    // Mode 2 without a postal code, or no symbol mode: nothing.
    expect_job("^/^XBCP 0,8;XBCP 1,2;XBAR 1;x;EXIT;", "^/^XBCP 0,8;XBCP 1,2;EXIT;", {});
    expect_job("^/^XBCP 0,8;XBCP 1,7;XBAR 1;x;EXIT;", "^/^XBCP 0,8;XBCP 1,7;EXIT;", {});
    expect_job("^/^XBCP 0,8;XBCP 1,4;XBCP 1,x;XBAR 1;x;EXIT;",
               "^/^XBCP 0,8;XBCP 1,4;XBCP 1,x;EXIT;", {});
    // A number for slot 4 replaces the text.
    expect_job("^/^XBCP 0,8;XBCP 1,2;XBCP 4,'ABC';XBCP 4,9;XBAR 1;x;EXIT;",
               "^/^XBCP 0,8;XBCP 1,2;XBCP 4,'ABC';XBCP 4,9;" + maxi + "EXIT;",
               {maxicode("0,0,2,9,x")});
}

TEST_F(host_barcodes_test, xbar_substitutes_control_bytes) {
    const std::string options = "XBCP 0,8;XBCP 1,4;XBCP 11,35;XBCP 12,36;XBCP 13,37;XBCP 14,32;";
    expect_job("^/^" + options + "XBAR 6;a#b$%c;EXIT;",
               "^/^" + options + mark(type_id::maxicode) + "EXIT;",
               {maxicode(std::string("0,0,4,123456789,840,001,a\x04"
                                     "b\x1c\x1d"
                                     "c"))});
}

TEST_F(host_barcodes_test, xbar_terminated_data) {
    const std::string maxi = mark(type_id::maxicode);
    const std::string options = "XBCP 0,8;XBCP 1,4;";
    expect_job("^/^" + options + "XBAR 0;A~XEx~xend B;MAP 1,1;EXIT;",
               "^/^" + options + maxi + "MAP 1,1;EXIT;",
               {maxicode("0,0,4,123456789,840,001,A~XEx")});
    // The end text must be complete within 499 bytes.
    const std::string fits(494, 'q');
    expect_job("^/^" + options + "XBAR 0;" + fits + "~XEND;EXIT;", "^/^" + options + maxi + "EXIT;",
               {maxicode("0,0,4,123456789,840,001," + fits)});
    // Without it the symbol is refused and the data are read again as
    // commands (here one the host gets up to its ';').
    expect_job("^/^" + options + "XBAR 0;" + fits + "q~XEND;MAP 1,1;EXIT;",
               "^/^" + options + too_long + fits + "q~XEND;MAP 1,1;EXIT;", {});
}

TEST_F(host_barcodes_test, xbar_counts_and_modes) {
    const std::string options = "XBCP 0,8;XBCP 1,4;";
    const std::string maxi = mark(type_id::maxicode);
    expect_job("^/^" + options + "XBAR 500;" + std::string(500, 'z') + ";EXIT;",
               "^/^" + options + maxi + "EXIT;",
               {maxicode("0,0,4,123456789,840,001," + std::string(500, 'z'))});
    // Above 500 the command ends at its ';' and the rest is read as commands.
    expect_job("^/^" + options + "XBAR 501;ABC;EXIT;", "^/^" + options + "ABC;EXIT;", {});
    // Invalid counts: swallowed in mode 8, the host's in mode 0.
    expect_job("^/^" + options + "XBAR x;XBAR 2,3;MAP 1,1;EXIT;", "^/^" + options + "MAP 1,1;EXIT;",
               {});
    expect_unchanged("^/^XBAR x;XBAR 2,3;XBAR 501;ABC;XBAR 3;a;b;EXIT;");
    // "XBCP 0;", another mode or RES leave the host its XBAR.
    for (const std::string reset : {"XBCP 0;", "XBCP 0,7;", "RES;"})
        expect_unchanged("^/^" + options + reset + "XBAR 3;abc;EXIT;");
    // Values that XBCP does not take still reach the host.
    expect_unchanged("^/^XBCP 15,8;XBCP x;XBCP 0,8,1,2,3;XBCP 4 'x';XBCP;EXIT;");
}

TEST_F(host_barcodes_test, xbar_in_mode_0_decodes_hex_escapes_of_terminated_data) {
    expect_job("^/^HXNR 35;XBAR 0;#41B;#43~XEND x;MAP 1,1;EXIT;",
               "^/^XBAR 0;AB;C~XEND x;MAP 1,1;EXIT;", {});
    expect_job("^/^HXNR 35;XBAR 4;#41B;MAP 1,1;EXIT;", "^/^XBAR 4;#41B;MAP 1,1;EXIT;", {});
    // Without its end text within 499 bytes the command goes to the host and
    // its data are read again as commands, as they came.
    expect_job("^/^HXNR 35;XBAR 0;#41" + std::string(497, 'v') + ";MAP 1,1;EXIT;",
               "^/^XBAR 0;#41" + std::string(497, 'v') + ";MAP 1,1;EXIT;", {});
}

// -- buffer limits -----------------------------------------------------------------------------

TEST_F(host_barcodes_test, raw_data_limit) {
    const std::string fits(3115, 'r');
    expect_job("^/^BARC 100;" + fits + "~END;EXIT;", "^/^" + dm + "EXIT;", {data_matrix(fits)});
    // The 3116th byte refuses the symbol; the data are read again as
    // commands (here one that goes to the host up to its ';').
    expect_job("^/^BARC 102;" + fits + "rr;MAP 1,1;EXIT;",
               "^/^" + too_long + fits + "rr;MAP 1,1;EXIT;", {});
    // A partial terminator at the limit is data too.
    expect_job("^/^BARC 102;" + std::string(3113, 'r') + "~EN;MAP 1,1;EXIT;",
               "^/^" + too_long + std::string(3113, 'r') + "~EN;MAP 1,1;EXIT;", {});
    expect_job("^/^BARC 120;" + fits + "rr;MAP 1,1;EXIT;", "^/^" + fits + "rr;MAP 1,1;EXIT;", {});
}

TEST_F(host_barcodes_test, counted_data_limits) {
    const std::string most(3116, 'c');
    expect_job("^/^BARC 100,10,1,24,0,0,3116;" + most + "EXIT;", "^/^" + dm + "EXIT;",
               {data_matrix(most)});
    // QR Code may declare more than the buffer holds: all of it is read, the
    // symbol is refused.
    const std::string fits(3119, 'c');
    expect_job("^/^BARC 102,10,1,40,3,2,3119;" + fits + "EXIT;", "^/^" + qr + "EXIT;",
               {qr_code(fits)});
    expect_job("^/^BARC 102,10,1,40,3,2,3120;" + fits + "cEXIT;", "^/^" + too_long + "EXIT;", {});
    expect_job("^/^BARC 102,10,1,40,3,2,7089;" + std::string(7089, ';') + "EXIT;",
               "^/^" + too_long + "EXIT;", {});
}

TEST_F(host_barcodes_test, quoted_data_limit) {
    const std::string fits(3119, 'w');
    expect_job("^/^BARC 100,'" + fits + "';EXIT;", "^/^" + dm + "EXIT;", {data_matrix(fits)});
    expect_job("^/^BARC 100,'" + fits + "w';EXIT;", "^/^" + too_long + "EXIT;", {});
    // Doubled quotes count once.
    const std::string quotes(3119, '\'');
    expect_job("^/^BARC 102,'" + quotes + quotes + "';EXIT;", "^/^" + qr + "EXIT;",
               {qr_code(quotes)});
}

TEST_F(host_barcodes_test, streamed_data_limit) {
    std::string texts;
    for (int i = 0; i < 12; ++i)
        texts += "TEXT '" + std::string(255, static_cast<char>('a' + i)) + "';";
    std::string gathered;
    for (int i = 0; i < 12; ++i)
        gathered += std::string(255, static_cast<char>('a' + i));
    // 12 x 255 + 57 + CR LF = 3119: the whole buffer.
    const std::string last(57, 'z');
    expect_job("^/^BARC 120,10,1,24;" + texts + "TEXT '" + last + "',N;MAP 0,0;EXIT;",
               "^/^" + dm + "MAP 0,0;EXIT;", {data_matrix(gathered + last + "\r\n")});
    // One byte more: refused with its message.
    expect_job("^/^BARC 120,10,1,24;" + texts + "TEXT '" + last + "z',N;MAP 0,0;EXIT;",
               "^/^" + too_long + "MAP 0,0;EXIT;", {});
    // A string that did not fit and was then refused leaves the symbol whole.
    expect_job("^/^BARC 130,10,1,40,3,2;" + texts + "TEXT '" + std::string(200, 'y') +
                   "',Z;TEXT 'ok';MAP 0,0;EXIT;",
               "^/^" + qr + "MAP 0,0;EXIT;", {qr_code(gathered + "ok")});
}

// -- the PCL side's pending work -------------------------------------------------------------

TEST_F(host_barcodes_test, a_barcode_fonts_data_survives_a_command_symbol) {
    const std::string block = "^/^BARC 100;XY~END;EXIT;";
    const std::string font = esc + "(s24672T";
    const std::string reference = run(font + "ABCD\r", {1000}).output;
    const outcome interrupted = run_split_invariant(font + "AB" + block + "CD\r");
    std::string output = interrupted.output;
    const size_t at = output.find("^/^" + dm + "EXIT;");
    ASSERT_NE(at, std::string::npos) << output;
    output.erase(at, dm.size() + 8);
    EXPECT_EQ(output, reference);
    EXPECT_EQ(interrupted.made, std::vector<request>{data_matrix("XY")});
    // An escape sequence being collected survives as well.
    const outcome split_selection = run_split_invariant(esc + "(s24" + block + "672TABCD\r");
    output = split_selection.output;
    output.erase(output.find("^/^" + dm + "EXIT;"), dm.size() + 8);
    EXPECT_EQ(output, reference);
}

} // namespace
