// verify_stream(), its report, and bcfilt-host --verify.
#include "symbol_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

using namespace symbol_test;

namespace {

const std::string text_font = esc + "(s0p10h0s0b4099T";

// A plain symbol, a refused one ('*' is no plain Code 39 data) and a full
// ASCII one, on two pages.
const std::string mixed_job = esc + "*p300x300Y" + esc + "(s24672TABC-123\r\n" + esc +
                              "*p300x900Y" + esc + "(s24672T*A*\r\n\f" + esc + "*p300x300Y" + esc +
                              "(s24680Tbcfilt\r\n";

TEST(verify, reports_symbols_notes_and_counts) {
    bcfilt_sim::verify_options options;
    options.dpi = 300;
    const auto v = bcfilt_sim::verify_stream(filter(mixed_job), options);
    ASSERT_EQ(v.pages.size(), 2u);
    ASSERT_EQ(v.drawn.size(), 2u);
    EXPECT_EQ(v.drawn[0].page, 0);
    EXPECT_EQ(v.drawn[1].page, 1);
    ASSERT_EQ(v.tally.size(), 2u);
    EXPECT_EQ(v.tally[0].drawn, 1);
    EXPECT_EQ(v.tally[0].decoded, 1);
    EXPECT_TRUE(v.every_symbol_decoded);
    ASSERT_EQ(v.found.size(), 2u);
    EXPECT_EQ(v.found[0].page, 0);
    EXPECT_EQ(v.found[0].text, "ABC-123");
    EXPECT_NEAR(v.found[0].left_inch, origin_x_inch + 1, 1.0 / 300);
    EXPECT_NEAR(v.found[0].bottom_inch, origin_y_inch + 1, 1.0 / 300);
    EXPECT_EQ(v.found[1].page, 1);
    EXPECT_EQ(v.found[1].text, "+B+C+F+I+L+T") << "read plain unless asked";
    ASSERT_EQ(v.notes.size(), 1u);
    EXPECT_EQ(v.notes[0].page, 0);
    EXPECT_EQ(v.notes[0].text, "Wrong char:  42");

    EXPECT_EQ(
        bcfilt_sim::verify_report(v),
        "page  symbol           AIM  x (in)  y (in)  text\n"
        "   1  Code39           ]A0   1.250   1.097  \"ABC-123\"\n"
        "   1  note (refused)   -     1.250   3.361  \"Wrong char:  42\"\n"
        "   2  Code39           ]A0   1.250   1.097  \"+B+C+F+I+L+T\"  full ASCII \"bcfilt\"\n"
        "2 symbols drawn, 2 decoded\n");

    options.scan.code39_extended = true;
    const auto extended = bcfilt_sim::verify_stream(filter(mixed_job), options);
    ASSERT_EQ(extended.found.size(), 2u);
    EXPECT_EQ(extended.found[1].text, "bcfilt");
}

// The text column shows the bytes a symbol carries, not a character set's
// reading of them: control bytes, DEL and bytes from 0x80 up as \xHH (a
// Code 128 byte shifted by FNC4, binary QR Code data). The identifier column
// tells a GS1-128 from a plain Code 128 of the same data: FNC1 after the
// start character (]C1) or none (]C0); an FNC1 later in the data reads as GS.
// A GS1 symbol's data are checked against the AI table: the findings follow.
TEST(verify, the_table_shows_every_byte_and_the_symbology_identifier) {
    const std::string fnc1 = "\x81", fnc4_in_set_b = "\x86";
    const std::string gs1_data = "011234567890123110ABC" + fnc1 + "3710";
    const std::string qr_bytes = std::string("\x1B\x7F\x80\xC9\xFF") + "\"\\Ab" + '\0';
    const std::string job = esc + "*p300x300Y" + esc + "(s24720T" + gs1_data + "\r" + esc +
                            "*p300x900Y" + esc + "(s24700T" + gs1_data + "\r" + esc +
                            "*p300x1500Y" + esc + "(s24700TA" + fnc4_in_set_b + "e\x7F\r" + esc +
                            "*p300x2100Y" + esc + "(s3s24860T" + esc + "&p" +
                            std::to_string(qr_bytes.size()) + "X" + qr_bytes + text_font;
    bcfilt_sim::verify_options options;
    options.dpi = 300;
    const auto v = bcfilt_sim::verify_stream(filter(job), options);
    EXPECT_TRUE(v.every_symbol_decoded);
    EXPECT_EQ(
        bcfilt_sim::verify_report(v),
        "page  symbol           AIM  x (in)  y (in)  text\n"
        "   1  Code128          ]C1   1.250   1.097  \"011234567890123110ABC\\x1D3710\"  GS1: "
        "(01) not allowed with (37); (37) needs (00); (37) needs (02) or (8026)\n"
        "   1  Code128          ]C0   1.250   3.097  \"011234567890123110ABC\\x1D3710\"\n"
        "   1  Code128          ]C0   1.250   5.097  \"A\\xE5\\x7F\"\n"
        "   1  QRCode           ]Q1   1.250   7.150  \"\\x1B\\x7F\\x80\\xC9\\xFF\\\"\\\\Ab\\x00\"\n"
        "4 symbols drawn, 4 decoded\n");
}

TEST(verify, a_symbol_that_does_not_scan_is_reported) {
    // Bars of 1/600 in at 100 dpi vanish; the symbol is drawn but not read.
    const std::string job = esc + "*p300x300Y" + esc + "(s2,4b2,4s24672TABC\r\n";
    bcfilt_sim::verify_options options;
    options.dpi = 100;
    const auto v = bcfilt_sim::verify_stream(filter(job), options);
    EXPECT_EQ(v.drawn.size(), 1u);
    EXPECT_TRUE(v.found.empty());
    EXPECT_FALSE(v.every_symbol_decoded);
    EXPECT_EQ(bcfilt_sim::verify_report(v),
              "page  symbol           AIM  x (in)  y (in)  text\n"
              "page 1: 1 drawn, 0 decoded; drawn at (in): 1.250,1.500\n"
              "1 symbol drawn, 0 decoded\n");
}

TEST(verify, a_symbol_crossed_by_text_counts_once) {
    // A text line across tall bars: the scanner reads the bars above and
    // below it separately.
    const std::string job = esc + "*p300x300Y" + esc + "(s60v24672TABC-123\r\n" + esc +
                            "*p200x200Y" + text_font + std::string(24, 'X');
    bcfilt_sim::verify_options options;
    options.dpi = 300;
    const auto v = bcfilt_sim::verify_stream(filter(job), options);
    EXPECT_EQ(bcfilt_sim::scan_page(v.pages.at(0)).size(), 2u) << "the scanner's pieces";
    ASSERT_EQ(v.found.size(), 1u);
    EXPECT_NEAR(v.found[0].top_inch, origin_y_inch + 1 - 60.0 / 72, 1.0 / 300);
    EXPECT_NEAR(v.found[0].bottom_inch, origin_y_inch + 1, 1.0 / 300);
    EXPECT_TRUE(v.every_symbol_decoded);
}

// Pages handed on one at a time, in order, each with what was found, noted
// and drawn on it: the same as the pages kept to the end, on one thread or
// on several.
TEST(verify, pages_handed_on_as_they_are_done) {
    const std::vector<uint8_t> stream = filter(mixed_job + "\f" + mixed_job);
    bcfilt_sim::verify_options options;
    options.dpi = 150;
    options.png = true;
    const auto kept = bcfilt_sim::verify_stream(stream, options);
    ASSERT_EQ(kept.pages.size(), 4u);
    const auto on = [](int page) { return [page](const auto& item) { return item.page == page; }; };
    for (const int threads : {1, 3}) {
        options.threads = threads;
        options.picture = [](const bcfilt_sim::page_image& page) {
            return bcfilt_sim::page_picture{{}, page.width / 2, page.height / 2};
        };
        std::vector<int> order;
        const auto streamed =
            bcfilt_sim::verify_stream(stream, options, [&](const bcfilt_sim::page_check& page) {
                order.push_back(page.index);
                const auto& image = kept.pages.at(size_t(page.index));
                EXPECT_EQ(page.png, bcfilt_sim::encode_png(image));
                EXPECT_EQ(page.picture.width, image.width / 2);
                EXPECT_EQ(
                    page.found.size(),
                    size_t(std::count_if(kept.found.begin(), kept.found.end(), on(page.index))));
                EXPECT_EQ(
                    page.notes.size(),
                    size_t(std::count_if(kept.notes.begin(), kept.notes.end(), on(page.index))));
                EXPECT_EQ(
                    page.drawn.size(),
                    size_t(std::count_if(kept.drawn.begin(), kept.drawn.end(), on(page.index))));
                EXPECT_EQ(page.tally.decoded, kept.tally.at(size_t(page.index)).decoded);
            });
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3})) << threads << " threads";
        EXPECT_TRUE(streamed.pages.empty());
        EXPECT_EQ(bcfilt_sim::verify_report(streamed), bcfilt_sim::verify_report(kept));
    }
}

// -- bcfilt-host --verify ------------------------------------------------------------

struct run_result {
    int status = -1;
    std::string out, err;
};

std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

run_result run_host(const std::string& job, const std::string& options) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("bcfilt-verify-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "job.pcl", std::ios::binary) << job;
    const std::string command =
        std::string(BCFILT_HOST_PATH) + " --library " + BCFILT_LIBRARY_PATH + " " + options + " " +
        (dir / "job.pcl").string() + " >" + (dir / "out").string() + " 2>" + (dir / "err").string();
    run_result result;
    const int status = std::system(command.c_str());
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read_all(dir / "out");
    result.err = read_all(dir / "err");
    std::filesystem::remove_all(dir);
    return result;
}

TEST(bcfilt_host, verify_prints_the_table_and_exits_by_the_count) {
    // Every drawn symbol decodes, but one was refused: status 4.
    const run_result good = run_host(mixed_job, "--verify --dpi 150 --full-ascii -o /dev/null");
    EXPECT_EQ(good.status, 4) << good.err;
    EXPECT_NE(good.out.find("\"ABC-123\""), std::string::npos) << good.out;
    EXPECT_NE(good.out.find("   1  Code39           ]A0 "), std::string::npos) << good.out;
    EXPECT_NE(good.out.find("\"bcfilt\"  plain \"+B+C+F+I+L+T\""), std::string::npos) << good.out;
    EXPECT_NE(good.out.find("note (refused)   -     1.250   3.361  \"Wrong char:  42\""),
              std::string::npos)
        << good.out;
    EXPECT_NE(good.out.find("\n2 symbols drawn, 2 decoded\n"), std::string::npos) << good.out;

    // The filtered stream on standard output: the table goes to standard error.
    const std::string unreadable = esc + "*p300x300Y" + esc + "(s2,4b2,4s24672TABC\r\n";
    const run_result bad = run_host(unreadable, "--verify --dpi 100");
    EXPECT_EQ(bad.status, 3);
    EXPECT_NE(bad.out.find("SYM "), std::string::npos);
    EXPECT_EQ(bad.out.find("decoded"), std::string::npos);
    EXPECT_NE(bad.err.find("1 symbol drawn, 0 decoded"), std::string::npos) << bad.err;

    // Nothing refused, all decoded: 0. A symbol that does not decode beside
    // a refused one: 3.
    const std::string plain = esc + "*p300x300Y" + esc + "(s24672TABC-123\r\n";
    EXPECT_EQ(run_host(plain, "--verify --dpi 150 -o /dev/null").status, 0);
    const std::string refused = esc + "*p300x900Y" + esc + "(s24672T*A*\r\n";
    EXPECT_EQ(run_host(unreadable + refused, "--verify --dpi 100 -o /dev/null").status, 3);
}

// The host's EAN/UPC add-ons may be shorter than the main bars ("ha" of
// BARC); one beyond UPC-A's gap of 9 modules stands apart from the main
// symbol's ink, and is still read with it.
TEST(verify, an_add_on_shorter_than_its_main_bars_is_read_with_them) {
    for (const char* add_on_height : {"300", "60"}) {
        const std::string job = esc +
                                "E^/^UNIT D;MAP 600,1200;BARC 2, Y, \"1111111111161234\", 300, " +
                                add_on_height + ", 6, 12, 18, 24, 6, 12, 18, 24;EXIT;";
        for (const int dpi : {600, 200}) {
            bcfilt_sim::verify_options options;
            options.dpi = dpi;
            const auto v = bcfilt_sim::verify_stream(bcfilt_sim::bytes_of(job), options);
            ASSERT_EQ(v.found.size(), 1u) << add_on_height << " at " << dpi;
            EXPECT_EQ(v.found[0].format, "UPC-A");
            EXPECT_EQ(v.found[0].text, "111111111117 61234") << add_on_height << " at " << dpi;
        }
    }
}

} // namespace

namespace {

// Industrial 2 of 5 has no decoder here: it is counted apart and does not
// make the check fail. POSTNET is read by the postal bar reader.
TEST(verify, symbologies_without_a_decoder_are_not_held_against_the_job) {
    bcfilt_sim::verify_options options;
    options.dpi = 300;
    const std::string job = esc + "*p300x300Y" + esc + "(s24650T1234\r\n" + esc + "*p300x900Y" +
                            esc + "(s24770T12345\r\n" + esc + "*p300x1500Y" + esc +
                            "(s24672TAB\r\n";
    const auto v = bcfilt_sim::verify_stream(filter(job), options);
    ASSERT_EQ(v.drawn.size(), 3u);
    EXPECT_EQ(v.drawn[0].identifier, 24650);
    EXPECT_EQ(v.drawn[1].identifier, 24770);
    ASSERT_EQ(v.tally.size(), 1u);
    EXPECT_EQ(v.tally[0].drawn, 2);
    EXPECT_EQ(v.tally[0].decoded, 2);
    EXPECT_EQ(v.tally[0].unchecked, 1);
    EXPECT_TRUE(v.every_symbol_decoded);
    ASSERT_EQ(v.found.size(), 2u);
    EXPECT_EQ(v.found[0].format, "POSTNET");
    EXPECT_EQ(v.found[0].text, "12345");
    const std::string report = bcfilt_sim::verify_report(v);
    EXPECT_NE(report.find("2 symbols drawn, 2 decoded; 1 more drawn that no decoder here reads"),
              std::string::npos)
        << report;
}

} // namespace
