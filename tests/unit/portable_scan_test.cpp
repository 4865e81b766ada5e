// The controllers' word-at-a-time scans against a byte-by-byte reading, on
// inputs dense with the bytes they stop at, the control bytes they pass
// over and the bytes from 0x80 up (whose subtractions borrow), at every
// start and length.
#include "parser/plain_stretch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

using namespace bcfilt;
using namespace bcfilt::plain_stretch;

namespace {

constexpr std::string_view alphabet = "\x1b\x0e\x0f%^\r\n\t\x0c \x1f\x10;\"'(~Ee@Y_x09az"
                                      "\x7f\x80\x8e\xa5\xc3\xde\xff";
constexpr uint32_t step = sizeof(scan_word);

std::vector<std::vector<uint8_t>> inputs() {
    std::vector<std::vector<uint8_t>> all;
    uint32_t state = 99;
    for (int n = 0; n < 400; ++n) {
        std::vector<uint8_t> input(1 + n % 41);
        // Mostly letters, so that a stop lies some words on.
        for (uint8_t& b : input) {
            state = state * 1103515245u + 12345u;
            const uint32_t r = state >> 8;
            b = r % 4 == 0 ? static_cast<uint8_t>(alphabet[(r >> 4) % alphabet.size()])
                           : static_cast<uint8_t>('a' + (r >> 4) % 26);
        }
        all.push_back(input);
    }
    return all;
}

// The scan answered `at` from `from`: every byte before it is no stop, and it
// is the first stop or fewer than a word remain after it.
template <typename Stop>
void expect_scan(const std::vector<uint8_t>& input, uint32_t from, uint32_t at, Stop stop) {
    const auto length = static_cast<uint32_t>(input.size());
    uint32_t first = from;
    while (first < length && !stop(input[first]))
        ++first;
    ASSERT_LE(at, first) << from;
    if (at != first) {
        EXPECT_LT(length - at, step) << from;
    }
}

TEST(portable_scan, plain_text_stops_at_the_first_special_byte) {
    for (const bool utf8 : {false, true}) {
        const auto special = [utf8](uint8_t b) {
            return pass_through_special[b] || (utf8 && b >= 0x80);
        };
        for (const auto& input : inputs())
            for (uint32_t from = 0; from <= input.size(); ++from)
                expect_scan(
                    input, from,
                    word_blocks{utf8}(input.data(), from, static_cast<uint32_t>(input.size())),
                    special);
    }
}

TEST(portable_scan, a_passed_command_stops_at_quotes_semicolon_esc_and_the_terminator) {
    struct forms {
        uint8_t upper, lower;
    };
    for (const forms f : {forms{'~', '~'}, forms{'E', 'e'}, forms{0x80, 0x80}, forms{';', ';'}}) {
        const auto stop = [f](uint8_t b) {
            return b == ';' || b == '"' || b == '\'' || b == 27 || b == f.upper || b == f.lower;
        };
        for (const auto& input : inputs())
            for (uint32_t from = 0; from <= input.size(); ++from)
                expect_scan(input, from,
                            word_command_stop(input.data(), from,
                                              static_cast<uint32_t>(input.size()), f.upper,
                                              f.lower),
                            stop);
    }
}

TEST(portable_scan, an_escape_sequence_step_stops_where_its_reading_ends) {
    using namespace escape_class;
    const auto stop = [](uint8_t b) { return (table[b] & (stops_plain | ends_generic)) != 0; };
    for (const auto& input : inputs())
        for (size_t from = 0; from <= input.size(); ++from) {
            size_t i = from;
            const bool found = portable_escape_step{}(input.data(), i, input.size());
            size_t first = from;
            while (first < input.size() && !stop(input[first]))
                ++first;
            if (found) {
                EXPECT_EQ(i, first) << from;
            } else {
                EXPECT_LE(i, first) << from;
                EXPECT_LT(input.size() - i, step) << from;
            }
        }
}

} // namespace
