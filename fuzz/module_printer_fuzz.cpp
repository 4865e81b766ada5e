// libFuzzer target for the module-matrix printer: arbitrary matrices (size
// and module bytes), module sizes 0..1200, inverse and context, printed into
// an output whose limit comes from the input too. Checked, besides the
// sanitizers: nothing is written at or past the limit, the overflow flag is
// set exactly when the symbol did not fit, and what was written is the
// start of the symbol printed without a limit.
#include "host/output.h"
#include "matrix/module_printer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace {

constexpr size_t guard_size = 256;
constexpr uint8_t guard = 0xA7;

// Input bytes taken from the front, 0 once used up.
struct input_reader {
    std::span<const uint8_t> data;
    uint32_t byte() {
        if (data.empty()) return 0;
        const uint8_t b = data.front();
        data = data.subspan(1);
        return b;
    }
    uint32_t word() { return byte() << 8 | byte(); }
};

void fail(const char* what) {
    std::fprintf(stderr, "module printer: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    input_reader in{{data, size}};
    const uint32_t width = in.byte() % 80;
    const uint32_t height = in.byte() % 80;
    const uint32_t module_width = in.word() % 1201;
    const uint32_t module_height = in.word() % 1201;
    const uint32_t inverse = in.byte() % 4;
    const uint32_t flags = in.byte();
    // Data Matrix's and QR Code's, and one of no width.
    constexpr uint32_t quiet_zones[] = {1, 4, 0};
    const uint32_t quiet_zone = quiet_zones[(flags >> 1) % 3];
    bcfilt::module_print_context context;
    context.in_command_language = (flags & 1) != 0;
    context.introducer[1] = static_cast<uint8_t>(in.byte());
    context.identifier = in.word();
    const uint32_t limit_choice = in.byte() << 16 | in.word();
    // The rest are the modules; a short matrix is a case of its own.
    const std::vector<uint8_t> matrix(in.data.begin(), in.data.end());

    static std::vector<uint8_t> unlimited(4 << 20);
    bcfilt::output_attach(unlimited);
    std::vector<uint8_t> modules = matrix;
    bcfilt::print_module_matrix(modules, width, height, module_width, module_height, inverse,
                                quiet_zone, context);
    if (bcfilt::output.overflowed) fail("4 MiB were not enough");
    const size_t full = bcfilt::output_length();

    // A limit anywhere up to just past the symbol's end.
    const size_t limit = limit_choice % (full + 2);
    std::vector<uint8_t> limited(limit + guard_size, guard);
    bcfilt::output_attach(limited);
    bcfilt::output.limit = bcfilt::output.begin + limit;
    modules = matrix;
    bcfilt::print_module_matrix(modules, width, height, module_width, module_height, inverse,
                                quiet_zone, context);
    const size_t written = bcfilt::output_length();
    if (bcfilt::output.cursor > bcfilt::output.limit) fail("the cursor passed the limit");
    for (size_t i = limit; i < limited.size(); ++i)
        if (limited[i] != guard) fail("a byte was written past the limit");
    if (bcfilt::output.overflowed != (limit < full)) fail("overflow flag wrong");
    if (written > full || std::memcmp(limited.data(), unlimited.data(), written) != 0)
        fail("the limited output is not the start of the symbol");
    if (limit >= full && written != full) fail("a symbol that fits was cut");
    bcfilt::output_attach({});
    return 0;
}
