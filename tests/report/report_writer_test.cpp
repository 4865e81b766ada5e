// The job report's writer, given pages as bcfilt-host gives them: what the
// HTML says and outlines, the job's bytes shown as text, the pictures.
// tests/scripts/report_browser.sh loads real reports in a browser.
#include "sim/report.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using bcfilt_sim::decoded_symbol;
using bcfilt_sim::note_record;
using bcfilt_sim::report_page;
using bcfilt_sim::symbol_mark;

decoded_symbol symbol(int page, std::string format, std::string identifier, std::string bytes,
                      double left, double top, double right, double bottom) {
    decoded_symbol s;
    s.page = page;
    s.format = std::move(format);
    s.text = bytes;
    s.scanned.bytes.assign(bytes.begin(), bytes.end());
    s.scanned.symbology_identifier = std::move(identifier);
    s.left_inch = left;
    s.top_inch = top;
    s.right_inch = right;
    s.bottom_inch = bottom;
    return s;
}

// A Letter page rendered at 600 dpi; its picture stands in as four bytes.
report_page letter(int index) {
    report_page page;
    page.index = index;
    page.width = 5100;
    page.height = 6600;
    page.dpi = 600;
    page.image = {{0x89, 'P', 'N', 'G'}, 1275, 1650};
    return page;
}

class report_file : public testing::Test {
  protected:
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("report-test-" + std::to_string(getpid()) + ".html");
    void TearDown() override { std::filesystem::remove(path); }

    std::string write(const std::vector<report_page>& pages,
                      const bcfilt_sim::report_summary& summary = {},
                      const std::string& job = "job.pcl") {
        bcfilt_sim::report_writer writer(path, {job, 600, "bcfilt-host test"});
        for (const report_page& page : pages)
            writer.add_page(page);
        writer.finish(summary);
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

size_t count(const std::string& html, const std::string& what) {
    size_t n = 0;
    for (size_t at = html.find(what); at != std::string::npos; at = html.find(what, at + 1))
        ++n;
    return n;
}

// Every match of `pattern`'s first group.
std::vector<std::string> all(const std::string& html, const std::string& pattern) {
    std::vector<std::string> found;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(html.begin(), html.end(), re); it != std::sregex_iterator();
         ++it)
        found.push_back((*it)[1]);
    return found;
}

std::vector<std::string> symbol_rows(const std::string& html) {
    return all(html, "<tr class=\"symbol\"[^>]*>(.*?)</tr>");
}

TEST_F(report_file, the_jobs_bytes_are_shown_as_text) {
    const std::string markup = "<script>alert(\"x\")</script>&'";
    report_page page = letter(0);
    page.found.push_back(symbol(0, "QRCode", "]Q1", markup + "\x01\xFF", 1, 1, 2, 2));
    note_record note;
    note.text = "<img src=x onerror=alert(1)>";
    note.x_inch = 1;
    note.y_inch = 4;
    page.notes.push_back(note);
    bcfilt_sim::report_summary summary;
    summary.warnings = {"page renderer: host command '<b>' is not known"};
    const std::string html = write({page}, summary, "<i>job</i>.pcl");

    // One script, the report's own, last; nothing of the job's as markup.
    EXPECT_EQ(count(html, "<script"), 1u);
    EXPECT_EQ(html.find("<script>alert"), std::string::npos);
    EXPECT_EQ(html.find("<img src=x"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_EQ(html.find("<i>"), std::string::npos);
    // As the verify table shows the bytes, then as HTML text.
    const std::string shown = "&quot;&lt;script&gt;alert(\\&quot;x\\&quot;)&lt;/script&gt;&amp;"
                              "&#39;\\x01\\xFF&quot;";
    const auto rows = symbol_rows(html);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("<td><code>" + shown + "</code></td>"), std::string::npos) << rows[0];
    EXPECT_NE(html.find("<title>QRCode ]Q1: " + shown + "</title>"), std::string::npos);
    EXPECT_NE(html.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
    EXPECT_NE(html.find("<li>page renderer: host command &#39;&lt;b&gt;&#39; is not known</li>"),
              std::string::npos);
    EXPECT_NE(html.find("<title>Job report: &lt;i&gt;job&lt;/i&gt;.pcl</title>"),
              std::string::npos);
}

TEST_F(report_file, one_row_and_one_outline_per_symbol_down_the_page) {
    report_page first = letter(0);
    first.found = {symbol(0, "Code39", "]A0", "LOW", 1, 5.25, 3, 5.75),
                   symbol(0, "Code128", "]C0", "HIGH", 0.5, 1.125, 2.5, 1.5)};
    first.tally = {2, 2, 0};
    report_page second = letter(1);
    second.found = {symbol(1, "DataMatrix", "]d1", "DM", 4, 2, 4.5, 2.5)};
    second.tally = {1, 1, 0};
    bcfilt_sim::report_summary summary;
    summary.tally = {first.tally, second.tally};
    const std::string html = write({first, second}, summary);

    const auto rows = symbol_rows(html);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "<td>1</td><td>Code128</td><td>]C0</td><td><code>&quot;HIGH&quot;</code>"
                       "</td><td class=\"at\">0.500</td><td class=\"at\">1.125</td><td></td>");
    EXPECT_NE(rows[1].find("&quot;LOW&quot;"), std::string::npos);
    EXPECT_NE(rows[2].find("<td>2</td><td>DataMatrix</td>"), std::string::npos);
    // Each row's outline, in inches on its page's picture.
    EXPECT_EQ(all(html, "<rect class=\"box symbol\" id=\"box-(s\\d)\""),
              (std::vector<std::string>{"s1", "s2", "s3"}));
    EXPECT_NE(html.find("id=\"box-s1\" data-item=\"s1\" x=\"0.5000\" y=\"1.1250\" "
                        "width=\"2.0000\" height=\"0.3750\""),
              std::string::npos);
    const size_t page_two = html.find("<figure class=\"page\" id=\"page-2\"");
    ASSERT_NE(page_two, std::string::npos);
    EXPECT_GT(html.find("id=\"box-s3\""), page_two);
    EXPECT_LT(html.find("id=\"box-s2\""), page_two);
    EXPECT_NE(html.find("<svg viewBox=\"0 0 8.5000 11.0000\""), std::string::npos);
    // The picture embedded, the overlay scaled with it.
    EXPECT_NE(html.find("<img src=\"data:image/png;base64,iVBORw==\" width=\"1275\" "
                        "height=\"1650\""),
              std::string::npos);
    EXPECT_NE(html.find("<p class=\"totals\">3 symbols drawn, 3 decoded</p>"), std::string::npos);
    EXPECT_NE(html.find("Every symbol drawn decoded."), std::string::npos);
}

TEST_F(report_file, a_page_without_symbols) {
    report_page blank = letter(0);
    blank.image = {{1, 2, 3, 4, 5}, 1275, 1650};
    bcfilt_sim::report_summary summary;
    summary.tally = {blank.tally};
    const std::string html = write({blank}, summary);

    EXPECT_NE(html.find("<figure class=\"page\" id=\"page-1\""), std::string::npos);
    EXPECT_NE(html.find("base64,AQIDBAU=\""), std::string::npos);
    EXPECT_EQ(count(html, "<rect"), 0u);
    EXPECT_TRUE(symbol_rows(html).empty());
    EXPECT_EQ(count(html, "<tr class=\"none\"><td colspan=\"7\">None.</td></tr>"), 1u);
    EXPECT_EQ(count(html, "<tr class=\"none\"><td colspan=\"5\">None.</td></tr>"), 1u);
    EXPECT_NE(html.find("<p class=\"totals\">0 symbols drawn, 0 decoded</p>"), std::string::npos);
    EXPECT_NE(html.find("<p class=\"none\">None.</p>"), std::string::npos) << "no warnings";
}

TEST_F(report_file, a_message_is_outlined_by_its_frame) {
    report_page page = letter(0);
    note_record note;
    note.text = "Wrong char:  42";
    note.x_inch = 1;
    note.y_inch = 2;
    note.width_inch = 1.5;
    note.height_inch = 0.25;
    page.notes.push_back(note);
    const std::string html = write({page});

    EXPECT_NE(html.find("<rect class=\"box problem\" id=\"box-p1\" data-item=\"p1\" x=\"1.0000\" "
                        "y=\"1.7500\" width=\"1.5000\" height=\"0.2500\"><title>message "
                        "(refused): &quot;Wrong char:  42&quot;</title>"),
              std::string::npos);
    EXPECT_NE(html.find("<tr class=\"problem\" data-item=\"p1\" data-page=\"1\"><td>1</td>"
                        "<td>message (refused)</td><td><code>&quot;Wrong char:  42&quot;</code>"
                        "</td><td class=\"at\">1.000</td><td class=\"at\">2.000</td></tr>"),
              std::string::npos);
    EXPECT_NE(html.find("1 symbol refused: its message is on the page."), std::string::npos);
}

TEST_F(report_file, drawn_symbols_that_did_not_decode_are_outlined_where_they_were_drawn) {
    report_page page = letter(0);
    // Two Code 39 symbols drawn (their baselines' left ends), the lower one
    // decoded; an MSI Plessey symbol, which no decoder here reads.
    page.drawn = {{0, 1, 2, "SYM", 24672}, {0, 1, 5, "SYM", 24672}, {0, 4, 5, "SYM", 24760}};
    page.found = {symbol(0, "Code39", "]A0", "A", 1, 4.6, 2.5, 5)};
    page.tally = {2, 1, 1};
    bcfilt_sim::report_summary summary;
    summary.tally = {page.tally};
    summary.every_symbol_decoded = false;
    const std::string html = write({page}, summary);

    const auto problems = all(html, "<tr class=\"(problem|unchecked)\"[^>]*>(?:.*?)</tr>");
    EXPECT_EQ(problems, (std::vector<std::string>{"problem", "unchecked"}));
    EXPECT_NE(html.find("<td>type 24672 not decoded</td><td>drawn here; no symbol decoded for "
                        "it</td><td class=\"at\">1.000</td><td class=\"at\">2.000</td>"),
              std::string::npos);
    EXPECT_NE(html.find("<td>type 24760 not checked</td>"), std::string::npos);
    // A square around the cursor.
    EXPECT_NE(html.find("x=\"0.8750\" y=\"1.8750\" width=\"0.2500\" height=\"0.2500\""),
              std::string::npos);
    EXPECT_NE(html.find("<p class=\"totals\">2 symbols drawn, 1 decoded; 1 more drawn that no "
                        "decoder here reads</p>"),
              std::string::npos);
    EXPECT_NE(html.find("Fewer symbols decoded than were drawn."), std::string::npos);
    EXPECT_NE(html.find("<tr class=\"short\"><td>1</td>"), std::string::npos);
}

TEST_F(report_file, a_file_that_cannot_be_written_fails_at_once) {
    const std::filesystem::path directory = std::filesystem::temp_directory_path();
    try {
        bcfilt_sim::report_writer writer(directory, {});
        ADD_FAILURE() << "a directory taken";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "cannot write the report to " + directory.string() + ": it is a directory");
    }
    EXPECT_THROW(bcfilt_sim::report_writer("/nonexistent-dir/report.html", {}), std::runtime_error);
}

// The picture: a whole fraction of the page's resolution, each pixel the
// mean of the block it stands for, cut-off blocks at the edges included.
TEST(report_picture, reduced_to_about_150_dpi) {
    bcfilt_sim::page_image page;
    page.dpi = 600;
    page.width = 10;
    page.height = 5;
    page.gray.assign(50, 255);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            page.gray[size_t(y * 10 + x)] = 0; // half of the first block
    page.gray[size_t(4 * 10 + 9)] = 0;         // the corner block: 2 x 1 pixels

    const bcfilt_sim::report_image picture = bcfilt_sim::report_picture(page);
    ASSERT_EQ(picture.width, 3);
    ASSERT_EQ(picture.height, 2);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, picture.png.data(), picture.png.size()));
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(pixels, (std::vector<uint8_t>{128, 255, 255, 255, 255, 128}));

    struct reduction {
        int dpi, factor;
    };
    for (const auto& [dpi, factor] :
         std::vector<reduction>{{600, 4}, {300, 2}, {1200, 8}, {1000, 6}, {200, 1}, {72, 1}}) {
        page.dpi = dpi;
        page.width = 2 * factor + 1;
        page.height = factor;
        page.gray.assign(size_t(page.width * page.height), 255);
        const bcfilt_sim::report_image reduced = bcfilt_sim::report_picture(page);
        EXPECT_EQ(reduced.width, 3) << dpi << " dpi";
        EXPECT_EQ(reduced.height, 1) << dpi << " dpi";
    }
    EXPECT_THROW(bcfilt_sim::report_picture(bcfilt_sim::page_image{}), std::runtime_error);
}

} // namespace
