#include "parser_fixture.h"

#include "host/hex_escape.h"

using namespace bcfilt;

namespace {

using stream_tracking_test = parser_fixture;

TEST_F(stream_tracking_test, unit_and_resolution_sequences_are_tracked_and_passed) {
    const std::string job = esc + "&u600D" + esc + "*t150R" + esc + "&u0D" + esc + "*t0R";
    EXPECT_EQ(feed(job), job);
    EXPECT_EQ(stream.pcl_unit, 600u);
    EXPECT_EQ(stream.raster_resolution, 150u);
    feed(esc + "E");
    EXPECT_EQ(stream.pcl_unit, 300u);
    EXPECT_EQ(stream.raster_resolution, 300u);
}

TEST_F(stream_tracking_test, sequences_split_anywhere_read_alike) {
    const std::string job =
        "ab" + esc + "&u1200D" + esc + "**35H" + esc + "(10U" + "cd" + esc + "&t83P";
    for (size_t size = 1; size < job.size(); ++size) {
        restart();
        EXPECT_EQ(feed_split(job, size),
                  "ab" + esc + "&u1200D" + esc + "(10U" + "cd" + esc + "&t83P")
            << size;
        EXPECT_EQ(stream.pcl_unit, 1200u);
        EXPECT_EQ(hex_escape_char, '#');
        EXPECT_EQ(stream.text_method, 4u);
    }
}

struct counted_case {
    const char* name;
    std::string announce; // announces 9 binary bytes
};

TEST_F(stream_tracking_test, counted_transfers_copy_exactly_their_bytes) {
    // Nine bytes that would change the unit if they were read as PCL.
    const std::string binary = esc + "&u123D^/";
    ASSERT_EQ(binary.size(), 9u);
    const counted_case cases[] = {
        {"raster row", esc + "*b9W"},        {"raster plane", esc + "*b9V"},
        {"combined raster", esc + "*b2m9W"}, {"font header", esc + ")s9W"},
        {"character", esc + "(s9W"},         {"symbol set", esc + "(f9W"},
        {"alphanumeric id", esc + "&n9W"},   {"transparent", esc + "&p9X"},
        {"pattern", esc + "*c9W"},           {"palette", esc + "*v9W"},
        {"signs ignored", esc + "*b+ 9W"},
    };
    for (const auto& c : cases) {
        restart();
        const std::string job = c.announce + binary + esc + "&u600D";
        EXPECT_EQ(feed_split(job, 3), job) << c.name;
        EXPECT_EQ(stream.pcl_unit, 600u) << c.name;
        EXPECT_FALSE(stream.in_binary_transfer) << c.name;
    }
}

TEST_F(stream_tracking_test, sequences_that_carry_no_data_are_not_counted) {
    for (const std::string& sequence :
         {esc + "*c9A", esc + "*b9M", esc + "*c9V", esc + "&l9X", esc + "*b0W", esc + "(s0W"}) {
        restart();
        const std::string job = sequence + esc + "&u600D";
        EXPECT_EQ(feed(job), job);
        EXPECT_EQ(stream.pcl_unit, 600u) << sequence.substr(1);
    }
}

TEST_F(stream_tracking_test, other_languages_after_pjl_pass_untouched_to_the_next_exit) {
    const std::string postscript = "%!PS\n" + esc + "(s24672TABC\r" + esc + "&u123D ^/^SHNR;\n";
    const std::string job = esc + "%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE = POSTSCRIPT\r\n" +
                            postscript + esc + "%-12345X@PJL EOJ\r\n" + esc + "E" + esc + "&u600D";
    for (const size_t size : {job.size(), size_t{1}, size_t{7}}) {
        restart();
        EXPECT_EQ(feed_split(job, size), job);
        EXPECT_EQ(stream.pcl_unit, 600u);
        EXPECT_FALSE(status_count_flag);
        EXPECT_FALSE(stream.in_marker_section);
    }
}

TEST_F(stream_tracking_test, pjl_that_selects_pcl_stays_with_pcl) {
    for (const char* language : {"PCL", "PCLX", "HPGLX"}) {
        restart();
        const std::string job =
            esc + "%-12345X@PJL ENTER LANGUAGE=" + language + "\r\n" + esc + "&u600D";
        EXPECT_EQ(feed(job), job);
        EXPECT_EQ(stream.pcl_unit, 600u) << language;
    }
    for (const char* language : {"PCLXL", "POSTSCRIPT", "HPGL", "HPGL2", "ZPL"}) {
        restart();
        const std::string job =
            esc + "%-12345X@PJL ENTER LANGUAGE=" + language + "\r\n" + esc + "&u600D";
        EXPECT_EQ(feed(job), job);
        EXPECT_EQ(stream.pcl_unit, 300u) << language << " is another language";
    }
}

TEST_F(stream_tracking_test, hpgl_sections_are_copied_raw_until_they_end) {
    const std::string job =
        esc + "%1BIN;LB" + esc + "(s24672TABC\r" + esc + "&u123D;" + esc + "%0A" + esc + "&u600D";
    EXPECT_EQ(feed_split(job, 2), job);
    EXPECT_EQ(stream.pcl_unit, 600u);
}

TEST_F(stream_tracking_test, ocr_characters_in_utf8) {
    const std::string ocr_font = esc + "(0O" + esc + "(s0p104T";
    const std::string text = "\xE2\x91\x80\xE2\x91\x81\xE2\x91\x82\xC3\xA9x";
    EXPECT_EQ(feed(esc + "&t83P" + ocr_font + text), esc + "&t83P" + ocr_font + "~`_\xC3\xA9x");
    // Without the OCR selection, or in one-byte parsing, the bytes stay.
    restart();
    EXPECT_EQ(feed(esc + "&t83P" + text), esc + "&t83P" + text);
    restart();
    EXPECT_EQ(feed(ocr_font + text), ocr_font + text);
    // An incomplete sequence is written as it stands before the next byte.
    restart();
    EXPECT_EQ(feed(esc + "&t1008P\xE2\x91" + "A"), esc + "&t1008P\xE2\x91" + "A");
}

TEST_F(stream_tracking_test, configuration_sequence_sets_the_escape_character_unseen) {
    struct config_case {
        std::string sequence;
        uint8_t escape;
    };
    const config_case cases[] = {{esc + "**35H", '#'}, {esc + "**#H", '#'}, {esc + "** 92 H", '\\'},
                                 {esc + "**H", 0},     {esc + "**65H", 0},  {esc + "**35J", 0}};
    for (const auto& c : cases) {
        restart();
        EXPECT_EQ(feed(c.sequence + "x"), "x") << c.sequence.substr(1);
        EXPECT_EQ(hex_escape_char, c.escape) << c.sequence.substr(1);
    }
    restart();
    EXPECT_EQ(feed(esc + "**3#H"), esc + "**3#H") << "digits then a character: not ours";
}

TEST_F(stream_tracking_test, unknown_and_endless_sequences_are_written_out) {
    const std::string endless = esc + "!" + std::string(600, 'x');
    EXPECT_EQ(feed(endless + esc + "&u600D"), endless + esc + "&u600D");
    EXPECT_EQ(stream.pcl_unit, 600u);
    restart();
    // A control byte inside a sequence ends it and is read afresh.
    EXPECT_EQ(feed(esc + "*p12\r" + esc + "&u600D"), esc + "*p12\r" + esc + "&u600D");
    EXPECT_EQ(stream.pcl_unit, 600u);
    restart();
    const std::string long_selection = esc + "(s" + std::string(2000, ' ') + "24672T" + "AB\r";
    EXPECT_EQ(feed(long_selection), long_selection);
}

TEST_F(stream_tracking_test, marker_sections_hide_the_introducer_until_they_end) {
    const std::string section = "%%BIN ^/^SHNR;EXIT; DATA:12 0\n^/^SHNR;EXIT; DATA:x";
    EXPECT_EQ(feed(section + "^/^SHNR;EXIT;"), section + "^/^SHNR;EXIT;");
    EXPECT_TRUE(status_count_flag) << "the last command is read after the section";
    EXPECT_FALSE(stream.in_marker_section);

    restart();
    const std::string text = "50% off, 100%%!";
    EXPECT_EQ(feed(text + "^/^SHNR;EXIT;"), text + "^/^SHNR;EXIT;");
    EXPECT_TRUE(status_count_flag);
    // A record that never ends is bounded by the collection.
    restart();
    const std::string endless = "%%BINDATA:" + std::string(3000, '1');
    EXPECT_EQ(feed(endless + "^/^SHNR;EXIT;"), endless + "^/^SHNR;EXIT;");
    EXPECT_TRUE(status_count_flag);
}

TEST_F(stream_tracking_test, a_percent_keeps_the_utf8_method) {
    feed(esc + "&t83P" + esc + "(0O" + esc + "(s0p104T" + "5%");
    EXPECT_EQ(feed("\xE2\x91\x80"), "~");
}

// Plain text is scanned many bytes at a time, in one of two ways on x86_64,
// going on over the escape sequences passed as they stand: both must stop at
// the same bytes as the byte-by-byte reading, wherever a byte that matters
// stands in the scan's steps or near the buffer's end, in plain and in UTF-8
// text.
TEST_F(stream_tracking_test, wide_scans_stop_where_the_bytes_do) {
    const std::string specials[] = {
        esc + "*p300X",
        esc + "(s0p12h10v0s0b4099T",
        // selections that change how the text after them is read: a
        // barcode font (the text is its data) and the OCR typeface
        esc + "(s24672T",
        esc + "(s0p104T",
        "\x0e",
        "\x0f",
        "%%X",
        "%",
        "^/^PAGE;EXIT;",
        "^x",
        "\xC3\xA9",
        "\xE2\x91\x80",
    };
    const std::string utf8_ocr = esc + "&t83P" + esc + "(0O" + esc + "(s0p104T";
    const bool avx2 = wide_scan.avx2;
    for (const std::string& before : {std::string{}, utf8_ocr}) {
        for (const std::string& special : specials) {
            for (size_t offset = 0; offset < 70; ++offset) {
                for (const size_t tail : {size_t{40}, size_t{2}, size_t{0}}) {
                    const std::string job = before + std::string(offset, 'a') + special +
                                            std::string(80, 'b') + special + std::string(tail, 'c');
                    std::string outputs[3];
                    for (int mode = 0; mode < 3; ++mode) {
                        restart();
                        wide_scan.avx2 = mode == 2 && avx2;
                        outputs[mode] = mode == 0 ? feed_split(job, 1) : feed(job);
                    }
                    EXPECT_EQ(outputs[1], outputs[0])
                        << "16-byte steps, offset " << offset << ", tail " << tail;
                    EXPECT_EQ(outputs[2], outputs[0])
                        << "32-byte steps, offset " << offset << ", tail " << tail;
                }
            }
        }
    }
    wide_scan.avx2 = avx2;
}

TEST_F(stream_tracking_test, long_pjl_lines_pass_in_pieces) {
    const std::string line = "@PJL COMMENT " + std::string(3000, 'c') + "\r\n";
    const std::string job =
        esc + "%-12345X" + line + "@PJL " + std::string(2000, ' ') + "X\n" + esc + "E";
    EXPECT_EQ(feed_split(job, 100), job);
}

} // namespace

namespace {

using stream_repairs = parser_fixture;

// A pattern selection carries no data: what follows is read as PCL.
TEST_F(stream_repairs, pattern_selection_is_not_a_transfer) {
    const std::string out = feed(esc + "*v2T" + esc + "(s24672TABC\r");
    EXPECT_NE(out.find("SYM 24672;"), std::string::npos);
    EXPECT_EQ(out.substr(0, 5), esc + "*v2T");
}

// The byte that ends a '%' marker comparison can start the introducer.
TEST_F(stream_repairs, introducer_right_after_a_percent_sign) {
    EXPECT_EQ(feed("x%^/^HXNR 35;EXIT;y"), "x%^/^EXIT;y");
    EXPECT_EQ(hex_escape_char, '#');
    restart();
    EXPECT_EQ(feed_split("5%%^/^SHNR;EXIT;", 1), "5%%^/^SHNR;EXIT;");
    EXPECT_TRUE(status_count_flag);
}

} // namespace
