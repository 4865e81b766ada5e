// Grades in verify_stream(), its table, the job report and bcfilt-host's
// --grade, --print-gain, --aperture, --reflectance and --min-grade.
#include "sim/report.h"
#include "symbol_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace symbol_test;

// Code 39 of 2-dot narrow elements at 300 dpi and a QR Code.
const std::string job = esc + "*p300x400Y" + esc + "(s4,12b4,12s24672TABC-123\r\n" + esc +
                        "*p300x1200Y" + esc + "(s24861TGRADE" + esc + "(s0p12h10v0s0b4099T\f";

TEST(verify_grade, the_table_shows_each_symbols_grade_and_what_fell_short) {
    bcfilt_sim::verify_options options;
    options.dpi = 300;
    const auto plain = bcfilt_sim::verify_stream(filter(job), options);
    EXPECT_FALSE(plain.graded);
    ASSERT_EQ(plain.found.size(), 2u);
    EXPECT_FALSE(plain.found[0].grade);
    EXPECT_EQ(bcfilt_sim::verify_report(plain).find("grade"), std::string::npos);

    options.grade.emplace().gain_dots = 1;
    const auto graded = bcfilt_sim::verify_stream(filter(job), options);
    ASSERT_EQ(graded.found.size(), 2u);
    ASSERT_TRUE(graded.found[0].grade && graded.found[1].grade);
    EXPECT_EQ(graded.found[0].grade->label(), "2.0/03/660");
    EXPECT_EQ(graded.found[1].grade->label(), "4.0/10/660");
    const std::string table = bcfilt_sim::verify_report(graded);
    EXPECT_EQ(table.substr(0, table.find('\n') + 1),
              "page  symbol           AIM  x (in)  y (in)  grade      text\n");
    EXPECT_NE(table.find("   1  Code39           ]A0   1.250   1.430  2.0/03/660 \"ABC-123\"  "
                         "below A: decodability C (0.38)\n"),
              std::string::npos)
        << table;
    EXPECT_NE(table.find("  4.0/10/660 \"GRADE\"\n"), std::string::npos) << table;
}

struct run_result {
    int status = -1;
    std::string out, err;
};

std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

run_result run_host(const std::string& options) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("bcfilt-grade-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "job.pcl", std::ios::binary) << job;
    const std::string command = std::string(BCFILT_HOST_PATH) + " --library " +
                                BCFILT_LIBRARY_PATH + " " + options + " " +
                                (dir / "job.pcl").string() + " -o /dev/null >" +
                                (dir / "out").string() + " 2>" + (dir / "err").string();
    run_result result;
    const int status = std::system(command.c_str());
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read_all(dir / "out");
    result.err = read_all(dir / "err");
    std::filesystem::remove_all(dir);
    return result;
}

TEST(verify_grade, bcfilt_host_grades_with_the_printer_model_it_is_given) {
    const run_result graded = run_host("--grade --dpi 300 --print-gain 1");
    EXPECT_EQ(graded.status, 0) << graded.err;
    EXPECT_NE(graded.out.find("2.0/03/660 \"ABC-123\"  below A: decodability C (0.38)"),
              std::string::npos)
        << graded.out;
    // The model's options: a wider aperture, duller paper.
    const run_result model = run_host("--dpi 300 --aperture 06 --reflectance 60,15");
    EXPECT_NE(model.out.find("2.0/06/660 \"ABC-123\"  below A: symbol contrast C (45%)"),
              std::string::npos)
        << model.out;
    // --min-grade: C passes the Code 39's 2.0, B does not.
    EXPECT_EQ(run_host("--dpi 300 --print-gain 1 --min-grade C").status, 0);
    EXPECT_EQ(run_host("--dpi 300 --print-gain 1 --min-grade=2.5").status, 6);
    EXPECT_EQ(run_host("--dpi 300 --min-grade 4").status, 0);
    for (const char* wrong : {"--aperture 7", "--reflectance 5,85", "--reflectance 85",
                              "--print-gain 1x", "--min-grade F", "--grade=1"})
        EXPECT_EQ(run_host(wrong).status, 2) << wrong;
}

TEST(verify_grade, the_report_has_a_grade_column_when_graded) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("bcfilt-grade-report-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto html = dir / "report.html";
    const run_result graded = run_host("--dpi 300 --print-gain 1 --report " + html.string());
    EXPECT_EQ(graded.status, 0) << graded.err;
    const std::string report = read_all(html);
    EXPECT_NE(report.find("<th>Grade</th>"), std::string::npos);
    EXPECT_NE(report.find("<td class=\"grade\">2.0/03/660 C: decodability C (0.38)</td>"),
              std::string::npos);
    EXPECT_NE(report.find("<td class=\"grade\">4.0/10/660 A</td>"), std::string::npos);
    run_host("--dpi 300 --verify --report " + html.string());
    EXPECT_EQ(read_all(html).find("Grade"), std::string::npos);
    std::filesystem::remove_all(dir);
}

} // namespace
