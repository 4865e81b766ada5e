// The grades the manual's chapter on grades shows (docs/manual/grades.md):
// every line "Grade at N dpi[, G dots of gain]: `label`[, parameter]"
// after a job example is that job printed at N dpi, graded with that gain,
// giving that grade, set by that parameter.
#include "sim/grade/grade.h"
#include "symbol_fixture.h"

#include <filesystem>
#include <fstream>
#include <regex>

namespace {

using namespace symbol_test;

// <ESC>, <CR>, <LF>, <FF> and <0xNN> to their bytes.
std::string with_controls(const std::string& text) {
    static const std::regex named("<(ESC|CR|LF|FF|0x[0-9A-Fa-f]{2})>");
    std::string out;
    auto at = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it) {
        out.append(at, (*it)[0].first);
        const std::string name = (*it)[1];
        out += name == "ESC"  ? '\033'
               : name == "CR" ? '\r'
               : name == "LF" ? '\n'
               : name == "FF" ? '\f'
                              : char(std::stoi(name.substr(2), nullptr, 16));
        at = (*it)[0].second;
    }
    out.append(at, text.cend());
    return out;
}

struct grade_example {
    int line = 0;
    std::string job;
    int dpi = 600;
    double gain = 0;
    std::string label, limiting;
};

std::vector<grade_example> read_examples() {
    std::ifstream in(std::filesystem::path(BCFILT_SOURCE_DIR) / "docs" / "manual" / "grades.md");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    static const std::regex grade_line(
        R"(Grade at (\d+) dpi(, ([0-9.]+) dots? of gain)?: `([^`]+)`(, (.+))?)");
    std::vector<grade_example> examples;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != "```job") continue;
        std::string job;
        size_t j = i + 1;
        for (; j < lines.size() && lines[j] != "```"; ++j)
            job += lines[j];
        for (size_t k = j + 1; k < lines.size() && k < j + 8 && lines[k] != "```job"; ++k) {
            std::smatch m;
            if (!std::regex_match(lines[k], m, grade_line)) continue;
            grade_example e;
            e.line = int(k + 1);
            e.job = with_controls(job);
            e.dpi = std::stoi(m[1]);
            e.gain = m[3].matched ? std::stod(m[3]) : 0;
            e.label = m[4];
            e.limiting = m[6].matched ? std::string(m[6]) : "";
            examples.push_back(e);
        }
        i = j;
    }
    return examples;
}

TEST(manual_grades, every_grade_the_chapter_shows_is_what_the_job_grades) {
    const std::vector<grade_example> examples = read_examples();
    EXPECT_GE(examples.size(), 10u);
    for (const grade_example& e : examples) {
        SCOPED_TRACE("grades.md:" + std::to_string(e.line));
        const printed p = print(esc + "E" + e.job + "\f", e.dpi);
        ASSERT_EQ(p.verified.found.size(), 1u) << bcfilt_sim::verify_report(p.verified);
        bcfilt_sim::grade::print_options print;
        print.gain_dots = e.gain;
        const bcfilt_sim::grade::symbol_grade g =
            bcfilt_sim::grade::grade_symbol(p.page(0), p.verified.found[0].scanned, print);
        EXPECT_EQ(g.label(), e.label) << g.why_not;
        EXPECT_EQ(g.limiting, e.limiting);
    }
}

} // namespace
