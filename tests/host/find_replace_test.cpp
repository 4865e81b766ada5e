// Find and replace in the built plug-in, driven as a host drives it.
#include "plugin_fixture.h"


using bcfilt_sim::bytes_of;
using bcfilt_sim::text_of;

namespace {

const std::string esc = "\x1b";
const std::string text_font = esc + "(s0p12h10v0s0b4099T";

// The pairs of docs/host-language.md's example: a Code 39 font and back.
const char* const font_pairs[] = {"F,1,'[C39]';", "R,1,'?(s24672T';", "F,2,'[/C39]';",
                                  "R,2,'?(s0p12h10v0s0b4099T';"};

bcfilt_sim::buffer_split buffers_of(uint32_t size) { return {.buffer_size = size, .random_seed = {}}; }

std::string run(bcfilt_sim::printer& printer, const std::string& job,
                bcfilt_sim::buffer_split split = {}) {
    return text_of(printer.run(bytes_of(job), split));
}

// One printer at a time: a fresh one for each run.
std::string run_fresh(const std::string& job, const std::vector<std::string>& controls = {},
                      bcfilt_sim::buffer_split split = {}) {
    auto printer = started_printer();
    for (const std::string& control : controls) printer->control(control);
    return run(*printer, job, split);
}

TEST(find_replace, a_replacement_selects_a_barcode_font_and_the_symbol_is_drawn) {
    const std::string direct_job = "Order " + esc + "(s24672T4711-A" + text_font + " shipped\r\n";
    const std::string direct = run_fresh(direct_job);
    ASSERT_NE(direct.find("SYM 24672;"), std::string::npos);

    const std::string job = "Order [C39]4711-A[/C39] shipped\r\n";
    const std::vector<std::string> pairs(std::begin(font_pairs), std::end(font_pairs));
    for (const uint32_t size : {4096u, 1u, 3u})
        EXPECT_EQ(run_fresh(job, pairs, buffers_of(size)), direct) << size;
    EXPECT_EQ(run_fresh(job, pairs, {.buffer_size = 9, .random_seed = 5}), direct);

    // The same pairs defined in the print data: the commands leave the stream.
    std::string in_data = "^/^";
    for (const char* pair : font_pairs) in_data += std::string("QMFT;") + pair;
    in_data += "EXIT;";
    const std::string expected = run_fresh("^/^EXIT;" + direct_job);
    for (const uint32_t size : {4096u, 1u, 7u})
        EXPECT_EQ(run_fresh(in_data + job, {}, buffers_of(size)), expected) << size;
}

TEST(find_replace, the_end_of_the_job_passes_held_bytes_on) {
    auto printer = started_printer();
    printer->control("F,3,'abc';");
    printer->control("R,3,'X';");
    // The job's last bytes begin the find string: the empty buffer that ends
    // the run decides them.
    EXPECT_EQ(run(*printer, "abc ab", buffers_of(1)), "X ab");
    EXPECT_EQ(text_of(printer->filter(bytes_of("ab"))), "");
    EXPECT_EQ(text_of(printer->filter(bytes_of("c"))), "X");
}

// Capture files with find-and-replace pairs active.
class find_replace_capture : public printer_with_files {};

TEST_F(find_replace_capture, file_2_holds_the_rewritten_stream) {
    printer->control("S,1;");
    for (const char* pair : font_pairs) printer->control(pair);
    printer->control("F,7,'drop me';");
    const std::string job = "x[C39]AB[/C39]y drop me, z";
    const std::string out = run(*printer, job, buffers_of(5));
    EXPECT_EQ(file("bcfcap-in.dat"), job);
    EXPECT_EQ(file("bcfcap-fr.dat"), "x" + esc + "(s24672TAB" + text_font + "y , z");
    EXPECT_EQ(file("bcfcap-out.dat"), out);
    EXPECT_NE(out.find("SYM 24672;"), std::string::npos);
}

TEST_F(find_replace_capture, file_2_takes_a_rewritten_stream_longer_than_its_buffer) {
    printer->control("S,1;");
    printer->control("F,1,'.';");
    printer->control("R,1,'0123456789abcdef';");
    const std::string job(100000, '.');
    std::string rewritten;
    for (size_t i = 0; i < job.size(); ++i) rewritten += "0123456789abcdef";
    EXPECT_EQ(run(*printer, job, buffers_of(32768)), rewritten);
    EXPECT_EQ(file("bcfcap-fr.dat"), rewritten);
}

} // namespace
