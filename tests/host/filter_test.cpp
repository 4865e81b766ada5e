#include "plugin_fixture.h"

#include <random>

using bcfilt_sim::bytes_of;
using bcfilt_sim::text_of;

namespace {

std::vector<uint8_t> random_bytes(size_t size, uint32_t seed) {
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(generator());
    return bytes;
}

// Printable text without escape sequences or command introducers: nothing in
// it can be taken out of the stream, so it must come back whole.
std::vector<uint8_t> plain_text(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>('a' + i % 26);
    return bytes;
}

TEST(filter, before_start_up_the_buffer_comes_back_untouched) {
    auto printer = load_printer();
    std::string data = "abc";
    char* buffer = data.data();
    unsigned long length = data.size();
    printer->exports().filt_exec_1(&buffer, &length);
    EXPECT_EQ(buffer, data.data());
    EXPECT_EQ(length, 3u);
}

// The host's buffer is read, never written, whatever the plug-in does with
// it: symbols drawn, pairs matched, escape sequences and commands collected.
TEST(filter, the_input_buffer_is_never_written) {
    auto printer = started_printer();
    printer->control("F,1,'ab';");
    printer->control("R,1,'xyz';");
    const std::string job = "ab\x1b(s24672THELLO\r\x1b(s3T^/^UNIT D;BARC 100;DM~END;EXIT;ab" +
                            std::string(5000, 'q') + "\x1biT0BA";
    std::string data = job;
    char* buffer = data.data();
    unsigned long length = data.size();
    printer->exports().filt_exec_1(&buffer, &length);
    EXPECT_NE(buffer, data.data());
    EXPECT_EQ(data, job);
}

TEST(filter, an_empty_buffer_gives_no_output) {
    auto printer = started_printer();
    EXPECT_TRUE(printer->filter({}).empty());
    char* buffer = nullptr;
    unsigned long length = 0;
    printer->exports().filt_exec_1(&buffer, &length);
    EXPECT_EQ(length, 0u);
    printer->exports().filt_exec_1(nullptr, nullptr);
}

TEST(filter, a_maximal_buffer_of_plain_text_comes_back_whole) {
    auto printer = started_printer();
    const auto job = plain_text(BCF_MAX_INPUT_BUFFER);
    EXPECT_EQ(printer->filter(job), job);
    // The output buffer is reused for the next call.
    EXPECT_EQ(text_of(printer->filter(bytes_of("next"))), "next");
}

TEST(filter, a_buffer_beyond_the_output_buffer_ends_with_the_next_call) {
    auto printer = started_printer();
    const auto job = plain_text(BCF_OUTPUT_BUFFER_SIZE + 1000);
    auto out = printer->filter(job);
    ASSERT_LT(out.size(), BCF_OUTPUT_BUFFER_SIZE);
    const auto next = printer->filter(bytes_of("after"));
    out.insert(out.end(), next.begin(), next.end());
    EXPECT_EQ(text_of(out), text_of(job) + "after");
}

TEST(filter, any_bytes_in_any_split_pass_unchanged) {
    auto printer = started_printer();
    const auto job = random_bytes(20000, 7);
    EXPECT_EQ(printer->run(job, {.buffer_size = 1, .random_seed = {}}), job);
    EXPECT_EQ(printer->run(job, {.buffer_size = 4096, .random_seed = {}}), job);
    EXPECT_EQ(printer->run(job, {.buffer_size = 700, .random_seed = 99}), job);
}

TEST(split_lengths, cover_the_job_and_repeat_for_a_seed) {
    const auto fixed = bcfilt_sim::split_lengths(10, {.buffer_size = 4, .random_seed = {}});
    EXPECT_EQ(fixed, (std::vector<uint32_t>{4, 4, 2}));
    const auto a = bcfilt_sim::split_lengths(5000, {.buffer_size = 300, .random_seed = 5});
    const auto b = bcfilt_sim::split_lengths(5000, {.buffer_size = 300, .random_seed = 5});
    EXPECT_EQ(a, b);
    uint64_t total = 0;
    for (const uint32_t length : a) {
        EXPECT_GE(length, 1u);
        EXPECT_LE(length, 300u);
        total += length;
    }
    EXPECT_EQ(total, 5000u);
}

} // namespace

namespace {

// SO and SI between two compatibility barcode fonts select a font again at
// every byte, and each selection writes a pitch command: a maximal buffer of
// them still comes back whole, with as many pitch commands as fit.
TEST(filter, shift_bytes_that_reselect_fonts_never_crowd_out_the_data) {
    auto printer = started_printer();
    printer->filter(bcfilt_sim::bytes_of("\x1b(s20v9002T\x1b)s20v9002T"));
    std::vector<uint8_t> shifts(BCF_MAX_INPUT_BUFFER);
    for (size_t i = 0; i < shifts.size(); ++i) shifts[i] = i % 2 == 0 ? 0x0e : 0x0f;
    // (What does not fit one call comes with the next: empty ones that end
    // the job, while output comes back.)
    auto out = printer->filter(shifts);
    ASSERT_LE(out.size(), BCF_OUTPUT_BUFFER_SIZE);
    for (auto rest = printer->filter({}); !rest.empty(); rest = printer->filter({})) {
        ASSERT_LE(rest.size(), BCF_OUTPUT_BUFFER_SIZE);
        out.insert(out.end(), rest.begin(), rest.end());
    }
    std::vector<uint8_t> kept;
    for (const uint8_t b : out)
        if (b == 0x0e || b == 0x0f) kept.push_back(b);
    EXPECT_EQ(kept, shifts);
    EXPECT_GT(out.size(), shifts.size()) << "pitch commands while they fit";
}

} // namespace
