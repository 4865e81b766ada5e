// The job report `bcfilt-host --report FILE.html` writes for whoever writes
// print jobs: one HTML file that needs nothing else (no server, no network,
// no other file; its style and script inline) showing each page as printed,
// every decoded symbol outlined on it, every message and every drawn symbol
// that did not decode outlined in another colour, tables of both, the job's
// warnings and the verify summary.
//
// Pages come one at a time, as soon as each is verified, and are written
// out at once: the writer keeps the table rows, never a page's pixels or
// its picture.
#pragma once

#include "sim/verify.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bcfilt_sim {

struct report_header {
    std::string job;     // the job's name as given
    int dpi = 600;       // the pages' resolution as rendered and scanned
    std::string program; // what wrote the report: "bcfilt-host 0.1.0"
    bool graded = false; // the symbols carry grades: a grade column in their table
};

// A page's picture in the report: a PNG, embedded in the HTML file.
using report_image = page_picture;

// The report's resolution: a page of 8.5 x 11 in is 1275 x 1650 pixels, fine
// enough to see each symbol and small enough to embed (some 100 KB a page).
constexpr int report_dpi = 150;

// `page` reduced by a whole factor to about `dpi` (never above the page's
// own resolution), each pixel the mean of the pixels it stands for.
report_image report_picture(const page_image& page, int dpi = report_dpi);

// What the report shows of one page. Positions are in inches from the
// paper's top left corner (a postal symbol's bars: in the page's pixels), as
// verify_result gives them.
struct report_page {
    int index = 0;                        // 0 = first page
    int width = 0, height = 0, dpi = 600; // the page as rendered, in pixels
    report_image image;
    std::vector<decoded_symbol> found;
    std::vector<unread_symbol> unread;
    std::vector<note_record> notes;
    std::vector<symbol_mark> drawn;
    page_tally tally;
};

// Page `index` of `result`, its picture made with report_picture().
report_page report_page_of(const verify_result& result, size_t index);
// A page as verify_stream() hands it on, its picture made by
// verify_options::picture (report_picture()).
report_page report_page_of(const page_check& page);

struct report_summary {
    // The renderer's warnings (with where in the stream each is about) and
    // the host's about the job (bytes still held at its end, ...).
    std::vector<std::string> warnings;
    std::vector<page_tally> tally; // verify_result::tally
    bool every_symbol_decoded = true;
};

class report_writer {
  public:
    // Opens (and empties) the file at once, so that a path that cannot be
    // written fails before the job runs. Throws std::runtime_error.
    report_writer(std::filesystem::path html, report_header header);
    report_writer(const report_writer&) = delete;
    report_writer& operator=(const report_writer&) = delete;

    // Pages in order, each as soon as it is done. Throws std::runtime_error
    // when the file cannot be written.
    void add_page(const report_page& page);
    // The tables, the warnings and the summary; closes the file.
    void finish(const report_summary& summary);

  private:
    void write(const std::string& text);

    std::filesystem::path path_;
    report_header header_;
    std::ofstream out_;
    // Table rows, HTML: the decoded symbols; the messages and the symbols
    // that did not decode.
    std::string symbol_rows_, problem_rows_;
    int symbols_ = 0, problems_ = 0, notes_ = 0;
    int pages_ = 0;
};

} // namespace bcfilt_sim
