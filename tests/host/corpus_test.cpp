// The pass-through corpus (tests/corpus, written by tools/make-corpus.sh):
// jobs without any barcode request or plug-in command must come back byte
// for byte, whatever the buffers they arrive in.
#include "plugin_fixture.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> corpus_files() {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(BCFILT_CORPUS_DIR, error))
        if (entry.path().extension() == ".pcl") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Up to `radius` bytes either side of `offset`, non-printing bytes as \xHH.
std::string context(const std::vector<uint8_t>& bytes, size_t offset, size_t radius = 24) {
    const size_t begin = offset > radius ? offset - radius : 0;
    const size_t end = std::min(bytes.size(), offset + radius);
    std::string text;
    for (size_t i = begin; i < end; ++i) {
        if (i == offset) text += "[>]";
        const uint8_t b = bytes[i];
        if (b >= 32 && b < 127 && b != '\\') {
            text += static_cast<char>(b);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            text += hex;
        }
    }
    return text;
}

// Empty when equal; otherwise the first differing offset with the bytes
// around it, instead of a dump of two whole jobs.
std::string difference(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual) {
    const auto [e, a] =
        std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    if (e == expected.end() && a == actual.end()) return {};
    const auto offset = static_cast<size_t>(e - expected.begin());
    return "first difference at offset " + std::to_string(offset) + " (expected " +
           std::to_string(expected.size()) + " bytes, got " + std::to_string(actual.size()) +
           ")\n  expected: " + context(expected, offset) +
           "\n  got:      " + context(actual, offset);
}

// A fresh plug-in for every run: a job must not depend on what came before.
std::vector<uint8_t> filter_job(const std::vector<uint8_t>& job,
                                const bcfilt_sim::buffer_split& split) {
    auto printer = started_printer();
    return printer->run(job, split);
}

class corpus : public ::testing::TestWithParam<fs::path> {};

TEST(corpus_files, are_there) {
    EXPECT_GE(corpus_files().size(), 8u)
        << "run tools/make-corpus.sh; looked in " << BCFILT_CORPUS_DIR;
}

TEST_P(corpus, comes_back_unchanged_in_any_buffers) {
    const auto job = read_file(GetParam());
    ASSERT_FALSE(job.empty()) << GetParam();

    const auto whole = filter_job(job, {.buffer_size = BCF_MAX_INPUT_BUFFER, .random_seed = {}});
    const std::string changed = difference(job, whole);
    EXPECT_TRUE(changed.empty()) << "in one buffer: " << changed;

    const auto bytewise = filter_job(job, {.buffer_size = 1, .random_seed = {}});
    const std::string bytewise_changed = difference(whole, bytewise);
    EXPECT_TRUE(bytewise_changed.empty())
        << "one-byte buffers against one buffer: " << bytewise_changed;

    struct random_split {
        uint32_t largest;
        uint64_t seed;
    };
    for (const auto [largest, seed] : {random_split{7, 1}, random_split{300, 2},
                                       random_split{4096, 3}, random_split{65536, 4}}) {
        const auto split = filter_job(job, {.buffer_size = largest, .random_seed = seed});
        const std::string split_changed = difference(whole, split);
        EXPECT_TRUE(split_changed.empty()) << "random buffers of 1.." << largest << " bytes (seed "
                                           << seed << ") against one buffer: " << split_changed;
    }
}

std::string test_name(const ::testing::TestParamInfo<fs::path>& info) {
    std::string name = info.param.stem().string();
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(files, corpus, ::testing::ValuesIn(corpus_files()), test_name);

} // namespace
