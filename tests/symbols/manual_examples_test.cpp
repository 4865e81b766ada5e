// Every example of the reference manual (docs/manual/*.md) run through the
// plug-in, printed and scanned: the manual never shows a job that does not
// print what it says.
//
// An example is a fenced block whose info string is `job`, written with
// control characters named in angle brackets (<ESC>, <SO>, <SI>, <CR>, <LF>,
// <TAB>, <FF>, <NUL>, <FS>, <GS>, <RS>, <US>, <DEL>, or <0xNN> for any
// byte), followed within a few lines by what it prints:
//   Scans as: `text`      one symbol, decoded to exactly `text`
//   Drawn: `identifier`   one symbol of that type, which no decoder here reads
//   Message: `text`       the symbol refused with this on-page message
// The text between the backticks uses the same angle-bracket names.
#include "symbol_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace symbol_test {
namespace {

struct manual_example {
    std::string file;
    int line = 0;
    std::string job;
    enum class kind { scans, drawn, message } expects = kind::scans;
    std::string expected;
};

// "<ESC>" and friends to their bytes; anything else stays as written.
std::string with_controls(const std::string& text, std::string& error) {
    static const std::pair<const char*, char> names[] = {
        {"ESC", '\033'}, {"SO", '\016'}, {"SI", '\017'},  {"CR", '\r'},   {"LF", '\n'},
        {"TAB", '\t'},   {"FF", '\f'},   {"NUL", '\0'},   {"FS", '\034'}, {"GS", '\035'},
        {"RS", '\036'},  {"US", '\037'}, {"DEL", '\177'},
    };
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            const size_t end = text.find('>', i);
            if (end != std::string::npos) {
                const std::string name = text.substr(i + 1, end - i - 1);
                bool known = false;
                for (const auto& [n, byte] : names)
                    if (name == n) {
                        bytes += byte;
                        known = true;
                    }
                if (!known && name.size() == 4 && name.compare(0, 2, "0x") == 0 &&
                    std::isxdigit(static_cast<unsigned char>(name[2])) &&
                    std::isxdigit(static_cast<unsigned char>(name[3]))) {
                    bytes += static_cast<char>(std::stoi(name.substr(2), nullptr, 16));
                    known = true;
                }
                if (known) {
                    i = end;
                    continue;
                }
                if (!name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
                        return std::isupper(static_cast<unsigned char>(c));
                    }))
                    error = "unknown control name <" + name + ">";
            }
        }
        bytes += text[i];
    }
    return bytes;
}

std::string between_backticks(const std::string& line) {
    const size_t open = line.find('`');
    const size_t close = line.rfind('`');
    if (open == std::string::npos || close <= open) return {};
    return line.substr(open + 1, close - open - 1);
}

std::vector<manual_example> read_examples(std::vector<std::string>& problems) {
    std::vector<manual_example> examples;
    const std::filesystem::path folder = std::filesystem::path(BCFILT_SOURCE_DIR) / "docs" / "manual";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".md") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        const std::string name = path.filename().string();
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] != "```job") continue;
            manual_example example;
            example.file = name;
            example.line = static_cast<int>(i + 1);
            std::string written;
            size_t j = i + 1;
            for (; j < lines.size() && lines[j] != "```"; ++j)
                written += (written.empty() ? "" : "\n") + lines[j];
            std::string error;
            example.job = with_controls(written, error);
            bool found = false;
            for (size_t k = j + 1; k < lines.size() && k < j + 6 && !found; ++k) {
                const std::string& line = lines[k];
                const auto starts = [&](const char* s) { return line.rfind(s, 0) == 0; };
                if (starts("Scans as:")) example.expects = manual_example::kind::scans;
                else if (starts("Drawn:")) example.expects = manual_example::kind::drawn;
                else if (starts("Message:")) example.expects = manual_example::kind::message;
                else continue;
                example.expected = with_controls(between_backticks(line), error);
                found = true;
            }
            const std::string where = name + ":" + std::to_string(example.line);
            if (!found) problems.push_back(where + ": no 'Scans as:', 'Drawn:' or 'Message:' after it");
            else if (!error.empty()) problems.push_back(where + ": " + error);
            else examples.push_back(example);
            i = j;
        }
    }
    return examples;
}

TEST(manual, every_example_prints_what_it_says) {
    std::vector<std::string> problems;
    const auto examples = read_examples(problems);
    for (const auto& problem : problems) ADD_FAILURE() << problem;
    EXPECT_GE(examples.size(), 63u) << "one example per identifier at least";
    for (const auto& example : examples) {
        SCOPED_TRACE(example.file + ":" + std::to_string(example.line));
        // A page of its own: reset before, form feed after.
        const printed p = print(esc + "E" + example.job + "\f", 600);
        const auto& v = p.verified;
        const auto report = [&] { return bcfilt_sim::verify_report(v); };
        EXPECT_TRUE(v.warnings.empty()) << report();
        switch (example.expects) {
        case manual_example::kind::scans:
            EXPECT_TRUE(v.notes.empty()) << report();
            if (v.found.size() != 1) {
                ADD_FAILURE() << v.found.size() << " symbols decoded instead of 1\n" << report();
                break;
            }
            EXPECT_EQ(v.found[0].text, example.expected) << report();
            break;
        case manual_example::kind::drawn:
            EXPECT_TRUE(v.notes.empty()) << report();
            ASSERT_EQ(v.drawn.size(), 1u) << report();
            EXPECT_EQ(std::to_string(v.drawn[0].identifier), example.expected);
            break;
        case manual_example::kind::message:
            EXPECT_TRUE(v.drawn.empty()) << report();
            ASSERT_EQ(v.notes.size(), 1u) << report();
            EXPECT_NE(v.notes[0].text.find(example.expected), std::string::npos)
                << "message: " << v.notes[0].text;
            break;
        }
    }
}

} // namespace
} // namespace symbol_test
