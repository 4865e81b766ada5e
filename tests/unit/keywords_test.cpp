#include "parser_fixture.h"

#include "host/find_replace.h"
#include "sim/job.h"
#include "sim/updt_payload.h"

using namespace bcfilt;

namespace {

class keywords_test : public parser_fixture {
  protected:
    // The job must come back unchanged, whole and byte by byte.
    void expect_unchanged(const std::string& job) {
        restart();
        EXPECT_EQ(feed(job), job);
        restart();
        EXPECT_EQ(feed_split(job, 1), job);
    }
};

TEST_F(keywords_test, host_commands_pass_whole_and_the_stream_resumes_after_exit) {
    expect_unchanged("x^/^MAP 1,2;TEXT 'a;b';XYZ 'it''s';FONT 1,10;EXIT;y" + esc + "&u600D");
    EXPECT_EQ(stream.pcl_unit, 600u);
    EXPECT_EQ(pump.parser_state, stream_watch);
    expect_unchanged("^/^ \r\n  map 1,2; ;;\"a\";EXIT 'x;y';z");
    EXPECT_EQ(pump.parser_state, stream_watch) << "quotes are not looked at in EXIT";
}

// Long runs of passed commands are read many bytes at a time. Whatever
// stands where in those bytes (each piece below at every offset within 64
// bytes, between runs of ordinary commands), the output is that of the
// byte-by-byte reading: in the pieces, "UPDT x;" outside quotes leaves the
// stream, inside them it stays.
TEST_F(keywords_test, runs_of_passed_commands_read_as_byte_by_byte) {
    const std::string run = "MAP 10,20;\r\nTEXT 'total amount';\r\nBLK 5,4;\r\nFONT 1,10;\r\n";
    const std::string pieces[] = {
        "XYZ 'a;UPDT x;b';",
        "XYZ \"a;UPDT x;b\";",
        "XYZ \"it's;UPDT x;\";UPDT y;",
        "XYZ 'say \"hi;UPDT x;\"';UPDT y;",
        "TEXT '" + std::string(70, 'q') + ";UPDT x;';",
        "TEXT \"" + std::string(130, 'q') + "\";UPDT x;",
        ";;;;;;;;;;;;UPDT x;;;",
        "MAP 1~END;UPDT x;",
        "TEXT 'a~endb;UPDT x;';",
        "TEXT 'a#41b';UPDT x;",
        "XYZ '#;UPDT x;';",
        "FONT 1,10;^/^UPDT x;",
        "A;B;C;D;E;T;TE;TEX;UPDT x;",
        "map 1,2;text 'q';uPdT x;",
        "BARC;",
        "TEXT 'unclosed;UPDT x;",
    };
    // On x86_64 both ways of reading the bytes (16 at a time, or 32 where
    // the processor has AVX2).
    const bool avx2 = wide_scan.avx2;
    for (const bool wide : {false, avx2}) {
        for (const std::string& piece : pieces) {
            for (const uint8_t hex : {uint8_t{0}, uint8_t{'#'}}) {
                for (size_t shift = 0; shift < 64; ++shift) {
                    const std::string job = "^/^" + std::string(shift, ' ') + run + run + run +
                                            piece + run + run + "EXIT;";
                    restart();
                    hex_escape_char = hex;
                    wide_scan.avx2 = wide;
                    const std::string whole = feed(job);
                    restart();
                    hex_escape_char = hex;
                    EXPECT_EQ(whole, feed_split(job, 1)) << piece << " after " << shift;
                }
            }
        }
    }
    wide_scan.avx2 = avx2;
}

// The same at the end of the data: every command may be the last whole one.
TEST_F(keywords_test, runs_of_passed_commands_end_anywhere) {
    const std::string commands = "MAP 10,20;TEXT 'total;amount';XYZ \"a;b\";;;BLK 5,4;"
                                 "MAP 10,20;TEXT 'q';FONT 1,10;MAP 1,2;X;YZ;UPDT x;MAP 3,4;A;";
    const std::string job = "^/^" + commands + commands + commands;
    for (size_t cut = 1; cut <= job.size(); ++cut) {
        restart();
        const std::string whole = feed(job.substr(0, cut));
        restart();
        ASSERT_EQ(whole, feed_split(job.substr(0, cut), 1)) << cut;
    }
}

TEST_F(keywords_test, partial_and_repeated_introducers) {
    expect_unchanged("^/x^^/^SHNR;EXIT;");
    EXPECT_TRUE(status_count_flag);
    expect_unchanged("^/^^/^SHNR;EXIT;");
    EXPECT_TRUE(status_count_flag);
    expect_unchanged("^/^^/x SHNR;EXIT;");
    EXPECT_FALSE(status_count_flag) << "a broken repeat starts a command copied to its ';'";
    restart();
    // A partial introducer reaches the stream before the byte that broke it.
    EXPECT_EQ(feed("^/" + esc + "&u600D"), "^/" + esc + "&u600D");
    EXPECT_EQ(stream.pcl_unit, 600u);
}

TEST_F(keywords_test, keywords_are_case_insensitive_and_need_no_separator) {
    expect_unchanged("^/^uom600;sTr150;EXIT;");
    EXPECT_EQ(stream.pcl_unit, 600u);
    EXPECT_EQ(stream.raster_resolution, 150u);
}

TEST_F(keywords_test, unit_of_measure_commands) {
    struct unit_case {
        const char* command;
        uint32_t pcl_unit;
    };
    for (const auto& c :
         {unit_case{"UOM 600;", 600}, unit_case{"UOM 6 00;", 600}, unit_case{"UOM 600,1;", 300},
          unit_case{"UOM -600;", 600}, unit_case{"UOM 6-00;", 300}, unit_case{"UOM 0;", 300},
          unit_case{"UOM 'x';", 300}, unit_case{"UOM 99999999999;", 2147483647}}) {
        expect_unchanged(std::string("^/^") + c.command + "EXIT;");
        EXPECT_EQ(stream.pcl_unit, c.pcl_unit) << c.command;
    }
    struct host_unit_case {
        const char* command;
        uint16_t unit;
    };
    for (const auto& c : {host_unit_case{"UNIT C;", 1}, host_unit_case{"UNIT d ;", 2},
                          host_unit_case{"UNIT P;", 3}, host_unit_case{"UNIT X;", 0},
                          host_unit_case{"UNIT P,2;", 0}, host_unit_case{"UNIT I;", 0}}) {
        expect_unchanged(std::string("^/^") + c.command + "EXIT;");
        EXPECT_EQ(unit_code, c.unit) << c.command;
    }
}

TEST_F(keywords_test, text_strings_are_hex_decoded) {
    hex_escape_char = '#';
    EXPECT_EQ(feed("^/^TEXT '#41#4';EXIT;"), "^/^TEXT 'A#4';EXIT;");
    // Only the string: an escape outside it stays.
    EXPECT_EQ(feed("^/^CTXT \"#42\",N #43;EXIT;"), "^/^CTXT \"B\",N #43;EXIT;");
    // After an unknown command with a doubled quote, TEXT is recognised again.
    EXPECT_EQ(feed("^/^XYZ 'it''s';TEXT '#41';EXIT;"), "^/^XYZ 'it''s';TEXT 'A';EXIT;");
    // The data terminator ends a command whose ';' went missing.
    EXPECT_EQ(feed("^/^XYZ 'ab~endTEXT '#41';EXIT;"), "^/^XYZ 'ab~endTEXT 'A';EXIT;");
    // A closing quote does not open a new string.
    EXPECT_EQ(feed("^/^TEXT'#41'x;TEXT'#42';EXIT;"), "^/^TEXT'A'x;TEXT'B';EXIT;");
}

TEST_F(keywords_test, hex_escape_command_is_the_plugins_own) {
    EXPECT_EQ(feed("^/^HXNR 35;EXIT;"), "^/^EXIT;");
    EXPECT_EQ(hex_escape_char, '#');
    EXPECT_EQ(feed("^/^HXNR 65;TEXT 'x';EXIT;"), "^/^TEXT 'x';EXIT;");
    EXPECT_EQ(hex_escape_char, '#') << "a letter is refused";
    EXPECT_EQ(feed("^/^HXNR x;HXNR 0;EXIT;"), "^/^EXIT;");
    EXPECT_EQ(hex_escape_char, 0);
    EXPECT_EQ(feed("^/^MCRO 1;HXNR 35;ENDM;EXIT;"), "^/^MCRO 1;ENDM;EXIT;");
    EXPECT_EQ(hex_escape_char, 0) << "swallowed without effect in a macro";
}

TEST_F(keywords_test, macro_definitions_suspend_the_plugins_actions) {
    expect_unchanged("^/^MCRO 7;SHNR;UOM 600;BARC 100,10;'x';ENDM;EXIT;");
    EXPECT_FALSE(status_count_flag);
    EXPECT_EQ(stream.pcl_unit, 300u);
    expect_unchanged("^/^MCRO 7;EXIT;" + esc + "&u600D^/^ENDM;SHNR;EXIT;");
    EXPECT_EQ(stream.pcl_unit, 600u) << "EXIT acts inside a macro definition";
    EXPECT_TRUE(status_count_flag);
}

TEST_F(keywords_test, introducer_middle_character_and_reset) {
    expect_unchanged("^/^SCRC #;EXIT;^#^SHNR;EXIT;");
    EXPECT_TRUE(status_count_flag);
    EXPECT_EQ(command_language.introducer[1], '#');
    restart();
    feed("^/^SCRC #;EXIT;" + esc + "&u600D^#^RES;EXIT;");
    EXPECT_EQ(command_language.introducer[1], '/');
    EXPECT_EQ(stream.pcl_unit, 300u);
}

TEST_F(keywords_test, reset_commands_reset_the_stream_tracker) {
    hex_escape_char = '#';
    feed(esc + "&u600D" + esc + ")s24672T^/^SEM;EXIT;");
    EXPECT_EQ(stream.pcl_unit, 300u);
    EXPECT_EQ(hex_escape_char, 0);
    EXPECT_FALSE(job_fonts.is_barcode[1]);
}

TEST_F(keywords_test, raster_data_after_grrd_is_copied_to_its_end_text) {
    const std::string raster = "\x01;'\"EXIT;^/^SHNR;\xff~eo";
    expect_unchanged("^/^GRRD 8,2;" + raster + "~EOR SHNR;EXIT;");
    EXPECT_TRUE(status_count_flag);
    EXPECT_EQ(pump.parser_state, stream_watch);
}

TEST_F(keywords_test, control_command_in_the_data_leaves_the_stream_with_its_letters) {
    EXPECT_EQ(feed("^/^QMFT;F,3,'a;b';EXIT;"), "^/^EXIT;");
    ASSERT_EQ(active_pair_count, 1u);
    const auto found = find_string(3);
    EXPECT_EQ(std::string(found.begin(), found.end()), "a;b");
    // Never from a macro definition (there only "QMFT;" is swallowed); never
    // registering.
    EXPECT_EQ(feed("^/^MCRO 1;QMFT;F,4,'x';ENDM;QMFT ;2;EXIT;"), "^/^MCRO 1;F,4,'x';ENDM;EXIT;");
    EXPECT_EQ(active_pair_count, 1u);
    EXPECT_EQ(host->calls().per_slot[BCF_SLOT_REGISTER_FILTER], 0);
    // The rest of the command after the letter's own parameters, up to ';',
    // goes too; white space and a second command follow as usual.
    EXPECT_EQ(feed("^/^qmft ; D trailing words;SHNR;EXIT;"), "^/^SHNR;EXIT;");
    EXPECT_TRUE(status_count_flag);
    EXPECT_EQ(feed("^/^QMFT;;MZP;QMFT;X;EXIT;x"), "^/^MZP;EXIT;x");
}

TEST_F(keywords_test, control_command_in_the_data_does_not_depend_on_the_split) {
    const std::string job = "a^/^QMFT; F , 5 , 'ab;c' ;QMFT;R,5,<41 42>;MZP;QMFT;S,N;EXIT;b";
    for (const size_t size : {job.size(), size_t{1}, size_t{2}, size_t{7}}) {
        restart();
        EXPECT_EQ(feed_split(job, size), "a^/^MZP;EXIT;b") << size;
        EXPECT_EQ(std::string(find_string(5).begin(), find_string(5).end()), "ab;c") << size;
        EXPECT_EQ(replacement_string(5).size(), 2u) << size;
        EXPECT_FALSE(capture.print_while_capturing) << size;
    }
}

TEST_F(keywords_test, control_command_in_the_data_is_read_up_to_its_limit) {
    // The letters of one command may take control_carry_size bytes (blanks
    // included); a longer command is not performed, and its letters are read
    // again as commands.
    const auto command = [](size_t blanks) {
        return "^/^QMFT;F,1," + std::string(blanks, ' ') + "'x';SHNR;EXIT;";
    };
    const size_t fits = control_carry_size - std::string("F,1,'x'").size();
    for (const size_t size : {size_t{100000}, size_t{1}, size_t{999}}) {
        restart();
        EXPECT_EQ(feed_split(command(fits), size), "^/^SHNR;EXIT;") << size;
        EXPECT_EQ(active_pair_count, 1u) << size;
        restart();
        EXPECT_EQ(feed_split(command(fits + 1), size),
                  "^/^F,1," + std::string(fits + 1, ' ') + "'x';SHNR;EXIT;")
            << size;
        EXPECT_EQ(active_pair_count, 0u) << size;
    }
}

TEST_F(keywords_test, updt_payloads_are_unscrambled_into_the_stream) {
    const std::string plain = "^/^HXNR 35;" + esc + "(s24672T\x00\xff" + std::string(300, 'z');
    const std::string command = bcfilt_sim::make_updt_command(bcfilt_sim::bytes_of(plain));
    EXPECT_EQ(feed_split(command, 5), "^/^" + plain + "EXIT;");
    EXPECT_EQ(hex_escape_char, 0) << "restored bytes go to the host, not to the parser";
    restart();
    // A damaged header: the command and its header are gone, the rest is read.
    std::string damaged = command;
    damaged[8 + 7] ^= 1;
    EXPECT_EQ(feed(damaged.substr(0, 16) + "SHNR;EXIT;"), "^/^SHNR;EXIT;");
    EXPECT_TRUE(status_count_flag);
    restart();
    EXPECT_EQ(feed("^/^UPDT x;SHNR;EXIT;"), "^/^SHNR;EXIT;") << "anything before ';' swallows it";
}

TEST_F(keywords_test, overlong_commands_pass_in_pieces) {
    expect_unchanged("^/^" + std::string(3000, ' ') + "MAP 1,1;EXIT;");
    expect_unchanged("^/^TEXT '" + std::string(5000, 'q') + "';EXIT;");
    hex_escape_char = '#';
    restart();
    hex_escape_char = '#';
    const std::string long_text(2000, 'q');
    EXPECT_EQ(feed("^/^TEXT '" + long_text + "#41';EXIT;"), "^/^TEXT '" + long_text + "A';EXIT;");
}

} // namespace
