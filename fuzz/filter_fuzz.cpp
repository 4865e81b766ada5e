// libFuzzer target for the stream filter. Every input goes through the real
// entry points of two copies of the library, served by the simulated host:
// the normal build and a bytewise build without the bulk-copy fast paths
// (compiled with -DBCFILT_BYTEWISE -Dbcfilt=bcfilt_bytewise). Checked, besides
// the sanitizers: the output handed back stays inside the plug-in's buffers,
// it does not depend on how the input is split into buffers, and both copies
// give the same bytes for every split. Every other input runs with
// find-and-replace pairs active; every run ends with the empty buffer that
// ends a job.
#include "host/module_state.h"
#include "plugin/entry_points.h"
#include "sim/host.h"

#include <bcfilt/host_interface.h>

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The bytewise copy has no extern "C" entry points (they would clash with the
// normal copy's); these are the internal functions behind them.
namespace bcfilt_bytewise {
int run_control_command();
void run_filter(char** buffer, unsigned long* length);
void set_service_table(const bcf_service* table);
void reset_module_state();
} // namespace bcfilt_bytewise

namespace {

using bytes = std::vector<uint8_t>;

struct library_copy {
    const char* name;
    void (*reset)();
    void (*init)(const bcf_service*);
    int (*control)();
    void (*filter)(char**, unsigned long*);
};

const library_copy fast_copy{"fast", bcfilt::reset_module_state, api_init, api_main, filt_exec_1};
const library_copy bytewise_copy{"bytewise", bcfilt_bytewise::reset_module_state,
                                 bcfilt_bytewise::set_service_table,
                                 bcfilt_bytewise::run_control_command, bcfilt_bytewise::run_filter};

bcfilt_sim::host_settings host_settings() {
    bcfilt_sim::host_settings settings;
    settings.misaligned_block = true; // as a host may; lets UBSan see misaligned accesses
    return settings;
}

// Only one simulated host may serve at a time: it serves both copies in turn,
// granting the work block afresh at every start-up.
bcfilt_sim::simulated_host& host() {
    static bcfilt_sim::simulated_host instance(host_settings());
    return instance;
}

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "filter_fuzz: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

std::string context(const bytes& data, size_t offset, size_t radius = 32) {
    const size_t begin = offset > radius ? offset - radius : 0;
    const size_t end = std::min(data.size(), offset + radius);
    std::string text;
    for (size_t i = begin; i < end; ++i) {
        if (i == offset) text += "[>]";
        const uint8_t b = data[i];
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

void expect_same(const bytes& expected, const bytes& actual, const std::string& what) {
    const auto [e, a] =
        std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    if (e == expected.end() && a == actual.end()) return;
    const auto offset = static_cast<size_t>(e - expected.begin());
    fail(what + ": outputs differ at offset " + std::to_string(offset) + " (" +
         std::to_string(expected.size()) + " against " + std::to_string(actual.size()) +
         " bytes)\n  first:  " + context(expected, offset) +
         "\n  second: " + context(actual, offset));
}

void check_output(const library_copy& copy, const char* data, unsigned long count) {
    const host_block* block = host().granted_block();
    if (block == nullptr) fail(std::string(copy.name) + ": no work block was granted");
    if (count > BCF_OUTPUT_BUFFER_SIZE)
        fail(std::string(copy.name) + ": output length " + std::to_string(count) +
             " exceeds the output buffer");
    const auto begin = reinterpret_cast<uintptr_t>(block->base);
    const auto end = begin + static_cast<uint32_t>(block->size);
    const auto first = reinterpret_cast<uintptr_t>(data);
    if (count != 0 && (first < begin || first > end || count > end - first))
        fail(std::string(copy.name) + ": output lies outside the granted block");
}

// The largest output of one filter call in the runs so far.
unsigned long largest_call_output = 0;

// Pairs that meet what the parser watches: the introducer, ESC, line ends,
// text; one replacement selects a barcode font, one is empty.
constexpr const char* pair_commands[] = {
    "F,0,'A';",        "R,0,'?(s24672T';", "F,1,'^/';",     "R,1,'/^';",   "F,2,'ab';",
    "F,3,<1b45>;",     "R,3,'??E';",       "F,4,<0d>;",     "R,4,<0d0a>;", "F,5,'EXIT;';",
    "R,5,'EXIT;^/^';", "F,6,'?';",         "R,6,'\\x00?';", "F,7,'aaaa';", "R,7,'a';",
};

// A fresh module (as after loading), started as the host starts it, then the
// input in buffers of the given lengths and an empty one; answers the
// concatenated output.
bytes run(const library_copy& copy, std::span<const uint8_t> input,
          const std::vector<uint32_t>& lengths, bool with_pairs) {
    copy.reset();
    copy.init(host().services());
    host().set_command("2;");
    copy.control();
    if (with_pairs) {
        for (const char* command : pair_commands) {
            host().set_command(command);
            copy.control();
        }
    }
    // Each buffer is placed at the end of one heap block the input's size,
    // with what lies before it poisoned: ASan sees any read outside the
    // buffer (but for up to 7 bytes before it), without an allocation per
    // buffer.
    const auto block = std::make_unique<char[]>(input.size());
    char* const block_end = block.get() + input.size();
    bytes output;
    size_t offset = 0;
    std::vector<uint32_t> buffers = lengths;
    buffers.push_back(0);
    for (const uint32_t length : buffers) {
        char* const buffer = block_end - length;
        std::memcpy(buffer, input.data() + offset, length);
        ASAN_POISON_MEMORY_REGION(block.get(), buffer - block.get());
        char* data = buffer;
        unsigned long count = length;
        copy.filter(&data, &count);
        ASAN_UNPOISON_MEMORY_REGION(block.get(), buffer - block.get());
        check_output(copy, data, count);
        largest_call_output = std::max(largest_call_output, count);
        output.insert(output.end(), data, data + count);
        offset += length;
    }
    return output;
}

// FNV-1a: the split is a function of the input, so a finding reproduces.
uint64_t input_hash(std::span<const uint8_t> input) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const uint8_t b : input)
        hash = (hash ^ b) * 0x100000001b3ull;
    return hash;
}

uint64_t next_random(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Random lengths from 1 up to a largest size that the hash also chooses.
std::vector<uint32_t> derived_split(std::span<const uint8_t> input) {
    constexpr uint32_t largest_sizes[] = {2, 3, 5, 9, 17, 64, 300, 1500};
    uint64_t state = input_hash(input);
    const uint32_t largest = largest_sizes[state % std::size(largest_sizes)];
    std::vector<uint32_t> lengths;
    for (size_t done = 0; done < input.size();) {
        const auto length = static_cast<uint32_t>(
            std::min<uint64_t>(1 + next_random(state) % largest, input.size() - done));
        lengths.push_back(length);
        done += length;
    }
    return lengths;
}

// The control command inside the print data can switch capture on, which
// acts on whole buffers (the output of the buffer that turns it on can be
// dropped), so its effect depends on the split by design. Keywords are
// compared case-insensitively.
bool has_data_control_command(std::span<const uint8_t> input) {
    constexpr char keyword[] = "QMFT";
    const auto fold = [](uint8_t b) { return b >= 'a' && b <= 'z' ? b - 32 : b; };
    return std::search(input.begin(), input.end(), keyword, keyword + 4, [&](uint8_t b, char k) {
               return fold(b) == static_cast<uint8_t>(k);
           }) != input.end();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > BCF_MAX_INPUT_BUFFER) return 0;
    const std::span<const uint8_t> input(data, size);
    struct split {
        const char* name;
        std::vector<uint32_t> lengths;
    };
    const split splits[] = {{"one buffer", {static_cast<uint32_t>(size)}},
                            {"one-byte buffers", std::vector<uint32_t>(size, 1)},
                            {"derived split", derived_split(input)}};
    const bool split_dependent = has_data_control_command(input);
    const bool with_pairs = input_hash(input) % 2 == 1;

    bytes reference;
    std::vector<bytes> split_outputs;
    largest_call_output = 0;
    for (const split& s : splits) {
        const bytes fast = run(fast_copy, input, s.lengths, with_pairs);
        const bytes bytewise = run(bytewise_copy, input, s.lengths, with_pairs);
        expect_same(fast, bytewise, std::string("fast against bytewise copy, ") + s.name);
        if (&s == &splits[0])
            reference = fast;
        else
            split_outputs.push_back(fast);
    }
    // Whether a symbol still fits in one call's output depends on what the
    // call has written already and on what is left of its input: symbols
    // that large make the output depend on the split by design. A symbol is
    // refused for lack of room only when a call of some split wrote more
    // than a quarter of the output buffer.
    if (split_dependent || largest_call_output > BCF_OUTPUT_BUFFER_SIZE / 4) return 0;
    for (size_t i = 0; i < split_outputs.size(); ++i)
        expect_same(reference, split_outputs[i],
                    std::string("one buffer against ") + splits[i + 1].name);
    return 0;
}
