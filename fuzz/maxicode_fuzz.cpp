// libFuzzer target for the MaxiCode core and its drawing. The first byte
// chooses the options (from the host language or not, the drawing's
// context, the output buffer's size); the rest is the field string. Checked,
// besides the sanitizers: a grid of 0 and 1 with the orientation modules
// dark and the odd rows' 30th module light, the same grid and codewords
// for the same input, and a drawing that never passes its buffer.
#include "host/output.h"
#include "matrix/maxicode.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

bcfilt::maxicode_workspace workspace;
bcfilt::maxicode_workspace second;
bcfilt::binary_field field;
// The drawing of one symbol is about 1,900 bytes; smaller buffers overflow.
std::array<uint8_t, 4096 + 64> output_area;

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t options = data[0];
    const std::span<const uint8_t> fields(data + 1, size - 1);
    const bool from_host_language = (options & 1) != 0;

    const bcfilt::error_code error = bcfilt::encode_maxicode(
        fields, {.from_host_language = from_host_language}, workspace, field);
    const bcfilt::error_code again =
        bcfilt::encode_maxicode(fields, {.from_host_language = from_host_language}, second, field);
    check(error == again);
    if (error != bcfilt::error_none) return 0;
    check(workspace.modules == second.modules && workspace.codewords == second.codewords);
    for (const uint8_t module : workspace.modules)
        check(module <= 1);
    for (uint32_t row = 1; row < bcfilt::maxicode_rows; row += 2)
        check(workspace.modules[row * bcfilt::maxicode_columns + 29] == 0);
    check(workspace.modules[28] == 1 && workspace.modules[29] == 1);
    for (const uint8_t codeword : workspace.codewords)
        check(codeword < 64);

    // Guard bytes after the buffer must stay untouched.
    const uint32_t buffer_size = options & 2 ? 4096 : (uint32_t{options} >> 2) * 32;
    std::fill(output_area.begin(), output_area.end(), 0xA5);
    bcfilt::output_attach(std::span<uint8_t>(output_area.data(), buffer_size));
    bcfilt::draw_maxicode(workspace.modules, {.in_host_language = (options & 1) != 0,
                                              .introducer = {'^', options, '^'}});
    check(bcfilt::output_length() <= buffer_size);
    check(std::all_of(output_area.begin() + buffer_size, output_area.end(),
                      [](uint8_t byte) { return byte == 0xA5; }));
    if (options & 2) check(!bcfilt::output.overflowed);
    return 0;
}
