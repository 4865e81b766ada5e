// Data Matrix core: arbitrary data, size range, size override, Structured
// Append values and, with flag 0x80, the mixed encodation, GS1 and an ECI.
// Every answer is an error with no symbol, or a symbol of the chosen size
// whose frame is intact and whose data codewords read back as the data.

#include "matrix/data_matrix.h"
#include "tests/unit/data_matrix_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

using namespace bcfilt;

namespace {

data_matrix_workspace workspace;
binary_field field;

struct input_reader {
    const uint8_t* data;
    size_t size;

    uint8_t byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    int32_t word() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | byte();
        return static_cast<int32_t>(value);
    }
};

void check(bool condition) {
    if (!condition) std::abort();
}

// Small values most of the time, so the interesting ranges are hit often.
int32_t small_or_any(input_reader& in) {
    const uint8_t choice = in.byte();
    if (choice & 0x80) return in.word();
    return static_cast<int32_t>(choice & 0x1F) - 2;
}

// Reads the ASCII codewords back (after a Structured Append header) up to
// the first pad and compares them with the data.
void check_codewords(std::span<const uint8_t> data, const data_matrix_result& result, bool header) {
    const uint8_t* codeword = workspace.data_codewords.data();
    uint32_t at = header ? 4 : 0;
    size_t next = 0;
    while (at < result.encoded_length) {
        const uint8_t c = codeword[at++];
        if (c == 235) {
            check(at < result.encoded_length);
            check(next < data.size() && data[next++] == codeword[at++] + 127);
        } else if (c >= 130 && c <= 229) {
            check(next + 1 < data.size());
            check(data[next++] == '0' + (c - 130) / 10);
            check(data[next++] == '0' + (c - 130) % 10);
        } else {
            check(c >= 1 && c <= 128 && next < data.size() && data[next++] == c - 1);
        }
    }
    check(next == data.size());
    const uint32_t capacity = data_matrix_size_attributes(result.size_number).data_capacity;
    if (result.encoded_length < capacity) check(codeword[result.encoded_length] == 129);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    input_reader in{bytes, size};
    data_matrix_options options;
    const uint8_t flags = in.byte();
    options.size_min = static_cast<uint32_t>(small_or_any(in));
    options.size_max = static_cast<uint32_t>(small_or_any(in));
    options.auto_size_override = (flags & 1) != 0;
    options.structured_append = (flags & 2) != 0;
    options.position = small_or_any(in);
    options.count = small_or_any(in);
    options.file_id_1 = (flags & 4) ? in.word() : in.byte();
    options.file_id_2 = (flags & 8) ? in.word() : in.byte();
    if (flags & 0x80) {
        const uint8_t extended = in.byte();
        options.all_encodations = (extended & 1) != 0;
        options.gs1 = (extended & 2) != 0;
        options.eci_given = (extended & 4) != 0;
        if (options.eci_given)
            options.eci = (extended & 8) ? uint32_t(in.word()) : in.byte() * 200u;
    }
    // Another field loaded since the last symbol (a QR Code or MaxiCode).
    if (flags & 0x10) check(rs_prepare(field, (flags & 0x20) ? 67 : 285, 0, 10) == error_none);
    // Long runs of one byte reach the size limits.
    size_t repeat = (flags & 0x40) ? in.byte() * 16u : 0;
    const std::span<const uint8_t> rest{in.data, in.size};
    static uint8_t data[4096];
    size_t length = 0;
    for (const uint8_t b : rest)
        if (length < sizeof(data)) data[length++] = b;
    while (repeat-- > 0 && length > 0 && length < sizeof(data))
        data[length] = data[length - 1], ++length;
    const std::span<const uint8_t> text{data, length};

    const auto result = encode_data_matrix(text, options, workspace, field);
    if (result.error != error_none) {
        check(result.error == error_target_too_long_matrix ||
              result.error == error_wrong_data_size || result.error == error_structured_append ||
              result.error == error_wrong_file_id || result.error == error_invalid_e);
        if (result.error == error_invalid_e) check(options.eci > data_matrix_highest_eci);
        check(result.modules.empty());
        if (text.size() > data_matrix_max_data_bytes)
            check(result.error == error_target_too_long_matrix);
        return 0;
    }

    check(text.size() <= data_matrix_max_data_bytes);
    check(result.size_number >= 1 && result.size_number <= data_matrix_size_count);
    const auto s = data_matrix_size_attributes(result.size_number);
    check(result.width == s.columns && result.height == s.rows);
    check(result.modules.size() == result.width * result.height);
    check(result.modules.data() == workspace.symbol.data());
    check(result.encoded_length <= s.data_capacity);
    // The range held the size, and no size of the range with less room would do.
    uint32_t first = options.size_min == 0 ? 1 : options.size_min;
    uint32_t last = options.size_max == 0 ? data_matrix_size_count : options.size_max;
    if (options.auto_size_override) first = 1, last = data_matrix_square_count;
    check(result.size_number >= first && result.size_number <= last);
    for (uint32_t other = first; other <= last; ++other) {
        const uint32_t capacity = data_matrix_size_attributes(other).data_capacity;
        check(capacity < result.encoded_length || capacity > s.data_capacity ||
              (capacity == s.data_capacity && other >= result.size_number));
    }
    for (const uint8_t m : result.modules)
        check(m <= 1);
    // The solid left column and bottom row of the finder.
    for (uint32_t row = 0; row < result.height; ++row)
        check(result.modules[row * result.width] == 1);
    for (uint32_t column = 0; column < result.width; ++column)
        check(result.modules[(result.height - 1) * result.width + column] == 1);
    const bool header = options.structured_append && options.count >= 2;
    if (!options.all_encodations && !options.gs1 && !options.eci_given) {
        check_codewords(text, result, header);
        return 0;
    }
    // Any other: read back strictly, FNC1 as 0x81.
    const auto reading =
        data_matrix_test::read_codewords({workspace.data_codewords.data(), s.data_capacity});
    check(reading.ok);
    check(reading.bytes.size() == text.size() &&
          std::equal(reading.bytes.begin(), reading.bytes.end(), text.begin()));
    check(reading.structured_append == header);
    check(reading.fnc1_first == options.gs1);
    check(reading.eci == (options.eci_given ? int64_t(options.eci) : -1));
    check(reading.data_end == result.encoded_length);
    return 0;
}
