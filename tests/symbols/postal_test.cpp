// The four-state postal symbols printed through the plug-in, rendered, read
// off the page by the postal bar reader, decoded and compared with libzint:
// Intelligent Mail, Australia Post and the six-digit RM4SCC code.
#include "symbol_fixture.h"

#include "sim/scan/postal_decode.h"
#include "sim/scan/zint_patterns.h"

#include <zint.h>

#include <tuple>

using namespace symbol_test;

namespace {

// Every job puts the cursor at 1 in, 1 in.
const std::string at_one_inch = esc + "*p300x300Y";

std::string job_of(const std::string& fields, const std::string& data) {
    return at_one_inch + esc + "(s" + fields + "T" + data + "\r\n";
}

std::string case_name(const char* name, int dpi) {
    return std::string(name) + "_" + std::to_string(dpi);
}

// Widths of the dark and light runs along page row y from column `left` up
// to `right`, starting with a dark one.
std::vector<int> runs_along(const bcfilt_sim::page_image& page, int y, int left, int right) {
    std::vector<int> runs;
    const uint8_t* row = page.gray.data() + size_t(y) * size_t(page.width);
    for (int x = left; x < right;) {
        const bool dark = row[x] < 128;
        int end = x;
        while (end < right && (row[end] < 128) == dark)
            ++end;
        if (!runs.empty() || dark) runs.push_back(end - x);
        x = end;
    }
    return runs;
}

// -- Intelligent Mail ------------------------------------------------------------------------

constexpr const char* example_tracking = "01234567094987654321";

struct imail_case {
    const char* name;
    std::string data;
    std::string bars; // when not empty: the bars expected, F A D T
};

// USPS-B-3200, appendix: the example tracking code with each form of
// routing code, and the bar strings it publishes for them.
const imail_case imail_cases[] = {
    {"appendix_no_routing", example_tracking,
     "ATTFATTDTTADTAATTDTDTATTDAFDDFADFDFTFFFFFTATFAAAATDFFTDAADFTFDTDT"},
    {"appendix_routing_5", std::string(example_tracking) + "01234",
     "DTTAFADDTTFTDTFTFDTDDADADAFADFATDDFTAAAFDTTADFAAATDFDTDFADDDTDFFT"},
    {"appendix_routing_9", std::string(example_tracking) + "012345678",
     "ADFTTAFDTTTTFATTADTAAATFTFTATDAAAFDDADATATDTDTTDFDTDATADADTDFFTFA"},
    {"appendix_routing_11", std::string(example_tracking) + "01234567891",
     "AADTFFDFTDADTAADAATFDTDDAAADDTDTTDAFADADDDTFFFDDTTTADFAAADFTDAADA"},
    {"mailer_9_no_routing", "00040912345678901234", ""},
    {"routing_5",
     "53379777234994544928"
     "51135",
     ""},
    {"routing_9",
     "53379777234994544928"
     "511357594",
     ""},
    {"routing_11",
     "53379777234994544928"
     "51135759461",
     ""},
    {"zeros_routing_5",
     "00000000000000000000"
     "00000",
     ""},
    {"largest",
     "94999999999999999999"
     "99999999999",
     ""},
};

class intelligent_mail_test : public testing::TestWithParam<std::tuple<imail_case, int>> {};

TEST_P(intelligent_mail_test, reads_as_libzint_draws_it) {
    const auto& [c, dpi] = GetParam();
    const printed p = print(job_of("24790", c.data), dpi);
    const bcfilt_sim::decoded_symbol* symbol = only_symbol(p);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->format, "IntelligentMail");
    EXPECT_EQ(symbol->text, c.data);
    EXPECT_EQ(symbol->note, "bars as libzint's");
    ASSERT_TRUE(symbol->postal);
    EXPECT_EQ(bcfilt_sim::zint_postal_bars_equal(BARCODE_USPS_IMAIL, c.data, symbol->postal->bars),
              true);
    if (!c.bars.empty()) {
        EXPECT_EQ(symbol->postal->bars, c.bars);
    }
    // The bars start at the cursor and stand on its line.
    const double pixel = 1.0 / dpi;
    EXPECT_NEAR(symbol->left_inch, origin_x_inch + 1, pixel);
    EXPECT_NEAR(symbol->bottom_inch, origin_y_inch + 1, pixel);
}

INSTANTIATE_TEST_SUITE_P(postal, intelligent_mail_test,
                         testing::Combine(testing::ValuesIn(imail_cases),
                                          testing::Values(600, 300)),
                         [](const auto& info) {
                             return case_name(std::get<0>(info.param).name,
                                              std::get<1>(info.param));
                         });

// The human-readable line of text positions 4 (below) and 5 (above): the
// digits grouped 2, 3, 6, 9 (2, 3, 9, 6 for a mailer identifier starting
// with 9) and the routing code 5, 4, 2, in DejaVu Sans Mono 10 pt from the
// first bar's left edge, the baseline 80 dots (1/600 in) below the bars'
// foot or 120 dots above it. The page must be the page without text with
// that line added.
struct imail_text_case {
    const char* name;
    int position;
    std::string data;
    std::string line;
};

const imail_text_case imail_text_cases[] = {
    {"below", 4, example_tracking, "01 234 567094 987654321"},
    {"above", 5, example_tracking, "01 234 567094 987654321"},
    {"below_routing_5", 4, std::string(example_tracking) + "01234",
     "01 234 567094 987654321 01234"},
    {"above_routing_9", 5, std::string(example_tracking) + "012345678",
     "01 234 567094 987654321 01234 5678"},
    {"below_routing_11", 4, std::string(example_tracking) + "01234567891",
     "01 234 567094 987654321 01234 5678 91"},
    {"above_mailer_9", 5, "0004091234567890123412345678901",
     "00 040 912345678 901234 12345 6789 01"},
};

class intelligent_mail_text_test : public testing::TestWithParam<std::tuple<imail_text_case, int>> {
};

TEST_P(intelligent_mail_text_test, prints_the_grouped_digits) {
    const auto& [c, dpi] = GetParam();
    const printed p = print(job_of(std::to_string(c.position) + "p24790", c.data), dpi);
    const bcfilt_sim::decoded_symbol* symbol = only_symbol(p);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->text, c.data);

    const std::vector<uint8_t> bare = filter(job_of("24790", c.data));
    const std::string baseline = c.position == 4 ? "80" : "-120";
    const std::string line = at_one_inch + "^/^SCPL;UNIT D;MRP 0," + baseline +
                             ";FONT 0,10;LTXT \"" + c.line + "\";RPPL;EXIT;";
    std::vector<uint8_t> expected_stream = bare;
    expected_stream.insert(expected_stream.end(), line.begin(), line.end());
    bcfilt_sim::render_options options;
    options.dpi = dpi;
    const auto expected = bcfilt_sim::render_stream(expected_stream, options);
    ASSERT_EQ(expected.pages.size(), 1u);
    EXPECT_TRUE(p.page().gray == expected.pages[0].gray) << "the page differs from the bars with "
                                                         << "the line \"" << c.line << "\"";

    // The line stands clear of the bars, under or over them.
    const auto& bars = *symbol->postal;
    const ink_box text =
        c.position == 4 ? dark_box(p.page(), 0, bars.bottom, p.page().width, bars.bottom + dpi / 4)
                        : dark_box(p.page(), 0, bars.top - dpi / 4, p.page().width, bars.top);
    EXPECT_GT(text.right - text.left, dpi) << "a line of text";
    if (c.position == 4) {
        EXPECT_GT(text.top, bars.bottom);
    } else {
        EXPECT_LT(text.bottom, bars.top);
    }
}

INSTANTIATE_TEST_SUITE_P(postal, intelligent_mail_text_test,
                         testing::Combine(testing::ValuesIn(imail_text_cases),
                                          testing::Values(600, 300)),
                         [](const auto& info) {
                             return case_name(std::get<0>(info.param).name,
                                              std::get<1>(info.param));
                         });

// -- Australia Post ------------------------------------------------------------------------

struct auspost_case {
    const char* name;
    std::string fields; // the typeface, with P for the table: "24786", "1p24786"
    std::string data;
    std::string text; // as decoded: the N reading where the bars have one
    std::string note;
};

const auspost_case auspost_cases[] = {
    {"standard", "24785", "39987520", "39987520", "FCC 11; bars as libzint's"},
    {"reply_paid", "24788", "12345678", "12345678", "FCC 45; bars as libzint's"},
    {"customer_2_no_information", "24786", "12345678", "12345678",
     "FCC 59; bars as libzint's for \"12345678zzzzz\""},
    {"customer_2_n_full", "24786", "39987520,12345678", "39987520,12345678",
     "FCC 59, N table; bars as libzint's"},
    {"customer_2_n_short", "24786", "12345678,123", "12345678,123",
     "FCC 59, N table (C table: \"DV\"); bars as libzint's for \"12345678DVzzz\""},
    {"customer_2_n_chosen", "2p24786", "12345678,0", "12345678,0",
     "FCC 59, N table (C table: \" \"); bars as libzint's for \"12345678 zzzz\""},
    {"customer_2_c_full", "24786", "12345678,a #z9", "12345678,a #z9",
     "FCC 59, C table; bars as libzint's"},
    // Lower-case b (030) makes the bars no N-table pairs.
    {"customer_2_c_short", "24786", "12345678,bc", "12345678,bc",
     "FCC 59, C table; bars as libzint's for \"12345678bczzz\""},
    // Digits in the C table, asked for with P = 1.
    {"customer_2_c_chosen", "1p24786", "12345678,12", "12345678,12",
     "FCC 59, C table; bars as libzint's for \"1234567812zzz\""},
    // Capitals in an even number are bars 0..2 in pairs: they read in the N
    // table as well, and the bars carry no table.
    {"customer_2_c_short_capitals", "24786", "12345678,AB", "12345678,001",
     "FCC 59, N table (C table: \"AB\"); bars as libzint's for \"12345678ABzzz\""},
    {"customer_3_n_full", "24787", "12345678,123456789012345", "12345678,123456789012345",
     "FCC 62, N table (C table: \"DVNYXpALKO\"); bars as libzint's"},
    {"customer_3_n_short", "24787", "12345678,1234", "12345678,1234",
     "FCC 62, N table (C table: \"DVg\"); bars as libzint's for \"12345678DVgzzzzzzz\""},
    {"customer_3_c_full", "24787", "12345678,Zy9 #0aBcd", "12345678,Zy9 #0aBcd",
     "FCC 62, C table; bars as libzint's"},
    {"customer_3_c_short", "24787", "12345678,a#Z", "12345678,a#Z",
     "FCC 62, C table; bars as libzint's for \"12345678a#Zzzzzzzz\""},
};

class australia_post_test : public testing::TestWithParam<std::tuple<auspost_case, int>> {};

TEST_P(australia_post_test, reads_as_libzint_draws_it) {
    const auto& [c, dpi] = GetParam();
    const printed p = print(job_of(c.fields, c.data), dpi);
    const bcfilt_sim::decoded_symbol* symbol = only_symbol(p);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->format, "AustraliaPost");
    EXPECT_EQ(symbol->text, c.text);
    EXPECT_EQ(symbol->note, c.note);
    ASSERT_TRUE(symbol->postal);
    // The data's own reading is among the bars' readings.
    const bcfilt_sim::auspost_reading r = bcfilt_sim::decode_australia_post(symbol->postal->bars);
    ASSERT_TRUE(r.ok) << r.why;
    const size_t comma = c.data.find(',');
    if (comma != std::string::npos) {
        const std::string info = c.data.substr(comma + 1);
        EXPECT_TRUE(r.n_info == info || r.c_info == info) << info;
    }
    const double pixel = 1.0 / dpi;
    EXPECT_NEAR(symbol->left_inch, origin_x_inch + 1, pixel);
    EXPECT_NEAR(symbol->bottom_inch, origin_y_inch + 1, pixel);
}

INSTANTIATE_TEST_SUITE_P(postal, australia_post_test,
                         testing::Combine(testing::ValuesIn(auspost_cases),
                                          testing::Values(600, 300)),
                         [](const auto& info) {
                             return case_name(std::get<0>(info.param).name,
                                              std::get<1>(info.param));
                         });

// -- RM4SCC ------------------------------------------------------------------------------

struct rm4scc_case {
    const char* name;
    std::string data;
    char check;
};

const rm4scc_case rm4scc_cases[] = {
    {"zeros", "000000", 'Z'}, {"ascending", "123456", '2'}, {"descending", "987654", 'K'},
    {"nines", "999999", 'Z'}, {"mixed", "305716", '9'},
};

class rm4scc_test : public testing::TestWithParam<std::tuple<rm4scc_case, int>> {};

TEST_P(rm4scc_test, reads_as_libzint_draws_it) {
    const auto& [c, dpi] = GetParam();
    // The symbol ends at the cursor: it is placed at 3 in.
    const printed p = print(esc + "*p900x300Y" + esc + "(s24780T" + c.data + "\r\n", dpi);
    const bcfilt_sim::decoded_symbol* symbol = only_symbol(p);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->format, "RM4SCC");
    EXPECT_EQ(symbol->text, c.data);
    EXPECT_EQ(symbol->note, std::string("check ") + c.check + "; bars as libzint's");
    ASSERT_TRUE(symbol->postal);
    EXPECT_EQ(bcfilt_sim::zint_postal_bars_equal(BARCODE_RM4SCC, c.data, symbol->postal->bars),
              true);
    const double pixel = 1.0 / dpi;
    EXPECT_NEAR(symbol->right_inch, origin_x_inch + 3, pixel);
    EXPECT_NEAR(symbol->left_inch, origin_x_inch + 3 - 737.0 / 600, pixel);
    EXPECT_NEAR(symbol->bottom_inch, origin_y_inch + 1, pixel);
}

INSTANTIATE_TEST_SUITE_P(postal, rm4scc_test,
                         testing::Combine(testing::ValuesIn(rm4scc_cases),
                                          testing::Values(600, 300)),
                         [](const auto& info) {
                             return case_name(std::get<0>(info.param).name,
                                              std::get<1>(info.param));
                         });

// -- Bar geometry as drawn -------------------------------------------------------------------

struct geometry_case {
    const char* name;
    std::string job;
    // In dots of 1/600 inch: bar width and pitch; heights of the full bar,
    // the ascender, the descender and the tracker.
    int width, pitch, full, ascender, descender, tracker;
};

const geometry_case geometry_cases[] = {
    {"intelligent_mail", job_of("24790", std::string(example_tracking) + "01234567891"), 15, 29,
     100, 67, 67, 34},
    {"rm4scc", esc + "*p900x300Y" + esc + "(s24780T123456\r\n", 12, 25, 120, 75, 75, 30},
    {"australia_post", job_of("24787", "12345678,Zy9 #0aBcd"), 12, 24, 120, 78, 78, 36},
};

class postal_geometry_test : public testing::TestWithParam<std::tuple<geometry_case, int>> {};

TEST_P(postal_geometry_test, bars_measured_on_the_page) {
    const auto& [c, dpi] = GetParam();
    const printed p = print(c.job, dpi);
    const bcfilt_sim::decoded_symbol* symbol = only_symbol(p);
    ASSERT_NE(symbol, nullptr);
    ASSERT_TRUE(symbol->postal);
    const bcfilt_sim::postal_symbol& s = *symbol->postal;
    EXPECT_TRUE(s.four_state);
    // Pixels: exact at 600 dpi; at 300 dpi each edge is rounded on its own,
    // so a width or height may be half a dot of 600 either way.
    const double scale = dpi / 600.0;
    const double slack = dpi == 600 ? 0 : 0.5;
    EXPECT_NEAR(s.bar_width, c.width * scale, slack);
    // The pitch is the average over the symbol: first to last bar, one pixel either way.
    EXPECT_NEAR(s.pitch, c.pitch * scale, (dpi == 600 ? 0.001 : 1.0) / double(s.bars.size() - 1));
    EXPECT_NEAR(s.full_height, c.full * scale, slack);
    EXPECT_NEAR(s.ascender_height, c.ascender * scale, slack);
    EXPECT_NEAR(s.descender_height, c.descender * scale, slack);
    EXPECT_NEAR(s.tracker_height, c.tracker * scale, slack);
    // Every bar the same width and every step the same pitch (at 600 dpi).
    if (dpi == 600) {
        const int y = s.top + (s.bottom - s.top) * 55 / 100; // through the trackers
        const std::vector<int> runs = runs_along(p.page(), y, s.left, s.right);
        ASSERT_EQ(runs.size(), 2 * s.bars.size() - 1);
        for (size_t i = 0; i < runs.size(); ++i)
            EXPECT_EQ(runs[i], i % 2 == 0 ? c.width : c.pitch - c.width) << "run " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(postal, postal_geometry_test,
                         testing::Combine(testing::ValuesIn(geometry_cases),
                                          testing::Values(600, 300)),
                         [](const auto& info) {
                             return case_name(std::get<0>(info.param).name,
                                              std::get<1>(info.param));
                         });

// -- Refusals: a message on the page instead of the symbol -------------------------------

struct refusal_case {
    const char* name;
    std::string fields;
    std::string data;
    std::string note;
};

const refusal_case refusal_cases[] = {
    {"imail_identifier", "24790", "05234567094987654321", "Wrong Ident."},
    {"imail_routing_1", "24790", "012345670949876543210", "Wrong Rout. Cd."},
    {"imail_routing_6", "24790", "01234567094987654321012345", "Wrong Rout. Cd."},
    {"imail_routing_10", "24790", "012345670949876543210123456789", "Wrong Rout. Cd."},
    {"imail_short", "24790", "0123456709498765432", "Data too short"},
    {"imail_long", "24790", "01234567094987654321012345678912", "Data too long"},
    {"imail_letter", "24790", "0123456709498765432A", "Wrong char:  65"},
    {"auspost_standard_short", "24785", "1234567", "Data too short"},
    {"auspost_standard_long", "24785", "123456789", "Data too long"},
    {"auspost_standard_letter", "24785", "1234567A", "Wrong char:  65"},
    {"auspost_reply_short", "24788", "1234567", "Data too short"},
    {"auspost_reply_long", "24788", "123456789", "Data too long"},
    {"auspost_customer_short", "24786", "1234567", "Data too short"},
    {"auspost_customer_space", "24786", "12345678 X", "Wrong space"},
    {"auspost_customer_comma", "24786", "123456789", "Comma expected"},
    {"auspost_customer_dpid", "24786", "1234567A", "Wrong DPID"},
    {"auspost_customer_2_n_long", "24786", "12345678,123456789", "Data too long"},
    {"auspost_customer_2_c_long", "24786", "12345678,ABCDEF", "Data too long"},
    {"auspost_customer_3_n_long", "24787", "12345678,1234567890123456", "Data too long"},
    {"auspost_customer_3_c_long", "24787", "12345678,ABCDEFGHIJK", "Data too long"},
    {"auspost_customer_no_n", "2p24787", "12345678,12A", "No N encoding"},
    {"auspost_customer_table_3", "3p24787", "12345678,12", "Invalid par. P"},
    {"auspost_customer_second_comma", "24786", "12345678,AB,C", "Wrong char:  44"},
    {"auspost_customer_character", "24786", "12345678,A!B", "Wrong char:  33"},
    {"rm4scc_short", "24780", "12345", "Data too short"},
    {"rm4scc_long", "24780", "1234567", "Data too long"},
    {"rm4scc_letter", "24780", "12345A", "Wrong char:  65"},
};

class postal_refusal_test : public testing::TestWithParam<refusal_case> {};

TEST_P(postal_refusal_test, prints_the_message) {
    const refusal_case& c = GetParam();
    const printed p = print(job_of(c.fields, c.data), 100);
    const auto& v = p.verified;
    EXPECT_TRUE(v.drawn.empty()) << "nothing drawn";
    EXPECT_TRUE(v.found.empty());
    EXPECT_TRUE(v.unread.empty());
    ASSERT_EQ(v.notes.size(), 1u) << bcfilt_sim::verify_report(v);
    EXPECT_EQ(v.notes[0].text, c.note);
    EXPECT_NEAR(v.notes[0].x_inch, origin_x_inch + 1, 0.01);
}

INSTANTIATE_TEST_SUITE_P(postal, postal_refusal_test, testing::ValuesIn(refusal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// -- Split invariance and the verify table ---------------------------------------------------

// Every symbology and a refusal on one page.
const std::string mail_job =
    at_one_inch + esc + "(s4p24790T" + example_tracking + "01234567891\r\n" + esc + "*p300x800Y" +
    esc + "(s24786T12345678,bc\r\n" + esc + "*p300x1100Y" + esc + "(s2p24787T12345678,1234\r\n" +
    esc + "*p1200x1400Y" + esc + "(s24780T123456\r\n" + esc + "*p300x1700Y" + esc +
    "(s24785T1234567\r\n" + esc + "*p300x2000Y" + esc + "(s24788T87654321\r\n";

TEST(postal_stream, any_buffers_give_the_same_stream) {
    const std::vector<uint8_t> whole = filter(mail_job);
    const bcfilt_sim::buffer_split splits[] = {
        {1, std::nullopt}, {3, std::nullopt}, {16, 1}, {16, 2}, {64, 3}, {5, 4},
    };
    for (const bcfilt_sim::buffer_split& split : splits) {
        SCOPED_TRACE("buffers of " + std::to_string(split.buffer_size) +
                     (split.random_seed ? " or less, seed " + std::to_string(*split.random_seed)
                                        : std::string()));
        EXPECT_EQ(filter(mail_job, split), whole);
    }
}

TEST(postal_stream, the_verify_table) {
    const printed p = print(mail_job, 300);
    const auto& v = p.verified;
    EXPECT_TRUE(v.every_symbol_decoded);
    EXPECT_TRUE(v.unread.empty());
    EXPECT_EQ(
        bcfilt_sim::verify_report(v),
        "page  symbol           AIM  x (in)  y (in)  text\n"
        "   1  IntelligentMail  -     1.250   1.333  \"0123456709498765432101234567891\"  "
        "bars as libzint's\n"
        "   1  AustraliaPost    -     1.250   2.967  \"12345678,bc\"  FCC 59, C table; bars as "
        "libzint's for \"12345678bczzz\"\n"
        "   1  AustraliaPost    -     1.250   3.967  \"12345678,1234\"  FCC 62, N table (C "
        "table: \"DVg\"); bars as libzint's for \"12345678DVgzzzzzzz\"\n"
        "   1  RM4SCC           -     3.023   4.967  \"123456\"  check 2; bars as libzint's\n"
        "   1  note (refused)   -     1.250   6.028  \"Data too short\"\n"
        "   1  AustraliaPost    -     1.250   6.967  \"87654321\"  FCC 45; bars as libzint's\n"
        "5 symbols drawn, 5 decoded\n");
}

// Inside a host-language command the bars hang from the cursor: the mark is
// their top left corner. Drawn here as docs/host-language.md describes it.
TEST(postal_stream, bars_hanging_from_the_cursor_are_found) {
    const std::string bars = bcfilt_sim::zint_four_state(BARCODE_RM4SCC, "000000");
    std::string stream = esc + "*p600x600Y^/^SCPL;UNIT D;SYM 24780;";
    int x = 0, y = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        const bool rises = bars[i] == 'F' || bars[i] == 'A';
        const int height = bars[i] == 'F' ? 120 : bars[i] == 'T' ? 30 : 75;
        const int bar_x = int(i) * 25, bar_y = rises ? 0 : 45;
        stream += "MRP " + std::to_string(bar_x - x) + "," + std::to_string(bar_y - y) +
                  ";BLK 12," + std::to_string(height) + ";";
        x = bar_x;
        y = bar_y;
    }
    stream += "MRP " + std::to_string(-x) + "," + std::to_string(-y) + ";RPPL;EXIT;";
    bcfilt_sim::verify_options options;
    options.dpi = 300;
    const auto v = bcfilt_sim::verify_stream(bcfilt_sim::bytes_of(stream), options);
    EXPECT_TRUE(v.every_symbol_decoded);
    ASSERT_EQ(v.found.size(), 1u) << bcfilt_sim::verify_report(v);
    EXPECT_EQ(v.found[0].format, "RM4SCC");
    EXPECT_EQ(v.found[0].text, "000000");
    EXPECT_NEAR(v.found[0].left_inch, origin_x_inch + 2, 1.0 / 300);
    EXPECT_NEAR(v.found[0].top_inch, origin_y_inch + 2, 1.0 / 300);
}

// A postal symbol announced where no bars are, and bars that are not the
// announced symbology's: both are reported, and the check fails.
TEST(postal_stream, symbols_that_do_not_read_are_reported) {
    const std::vector<uint8_t> rm4scc = filter(esc + "*p900x300Y" + esc + "(s24780T000000\r\n");
    std::string stream(rm4scc.begin(), rm4scc.end());
    // The same bars announced as Intelligent Mail.
    const size_t sym = stream.find("SYM 24780;");
    ASSERT_NE(sym, std::string::npos);
    stream.replace(sym, 10, "SYM 24790;");
    stream += esc + "*p300x1500Y^/^SCPL;SYM 24785;RPPL;EXIT;";
    bcfilt_sim::verify_options options;
    options.dpi = 300;
    const auto v = bcfilt_sim::verify_stream(bcfilt_sim::bytes_of(stream), options);
    EXPECT_FALSE(v.every_symbol_decoded);
    EXPECT_TRUE(v.found.empty());
    ASSERT_EQ(v.unread.size(), 2u);
    EXPECT_EQ(v.unread[0].why, "not decoded: 30 bars, not 65");
    ASSERT_TRUE(v.unread[0].postal);
    EXPECT_EQ(v.unread[1].why, "no postal bars found where it was drawn");
    EXPECT_EQ(bcfilt_sim::verify_report(v),
              "page  symbol           AIM  x (in)  y (in)  text\n"
              "   1  IntelligentMail  -     2.023   1.300  not read: not decoded: 30 bars, not 65\n"
              "   1  AustraliaPost    -     1.250   5.500  not read: no postal bars found where it "
              "was drawn\n"
              "page 1: 2 drawn, 0 decoded; drawn at (in): 3.250,1.500 1.250,5.500\n"
              "2 symbols drawn, 0 decoded\n");
}

} // namespace
