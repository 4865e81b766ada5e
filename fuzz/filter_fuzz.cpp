// libFuzzer target for the stream filter. Every input goes through two of
// three copies of the library, served by the simulated host: the normal build
// with edge coverage (no compare tracing: fuzz/CMakeLists.txt says why),
// through the real entry points, which guides the fuzzer; and, to check it
// against, either the same build without instrumentation
// (-Dbcfilt=bcfilt_plain) or a bytewise build without the bulk-copy fast
// paths (-DBCFILT_BYTEWISE -Dbcfilt=bcfilt_bytewise). All three run under
// ASan and UBSan. Checked, besides the sanitizers: the output handed back
// stays inside the plug-in's buffers, and the two runs give the same bytes.
// The instrumented copy takes the split derived from the input
// (buffer ends inside tokens as well as long buffers); the check, chosen by
// the input's hash, is one of: the normal build in one buffer or in one-byte
// buffers (the output does not depend on the split), the bytewise build in
// one buffer (nor on the build and the split together) or in the same
// derived split (nor on the build). Every other input runs with
// find-and-replace pairs active (short find strings, or in turn long ones
// that the matcher passes over by sampled blocks); every run ends with the
// empty buffers that end a job, given while output comes back. On x86_64 every other input runs the
// instrumented copy with 16-byte scans instead of the processor's 32-byte
// ones.
//
// A second run per input, not more: the instrumented run and libFuzzer's
// bookkeeping cost as much as the checks did together, and an input that
// misses one check meets it among the many inputs mutated from it.
//
// Every run starts the module afresh (reset_module_state, then the host's
// start-up calls), but the work block is granted once per process and handed
// out again as it was left: refilling 2 MiB for each run of an input cost
// more than most runs. Start-up writes all that the module reads before
// writing it; tools/fuzz.sh proves it for the seeds by comparing every run's
// digest (FILTER_FUZZ_DIGESTS=file) against the same input run first in a
// process of its own, with a fresh block.
#include "host/module_state.h"
#include "parser/keywords.h"
#include "parser/wide_scan.h"
#include "plugin/entry_points.h"
#include "sim/host.h"

#include <bcfilt/host_interface.h>

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The other copies have no extern "C" entry points (they would clash with the
// normal copy's); these are the internal functions behind them.
namespace bcfilt_plain {
int run_control_command();
void run_filter(char** buffer, unsigned long* length);
void set_service_table(const bcf_service* table);
void reset_module_state();
} // namespace bcfilt_plain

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

const library_copy instrumented_copy{"instrumented", bcfilt::reset_module_state, api_init, api_main,
                                     filt_exec_1};
const library_copy plain_copy{"normal", bcfilt_plain::reset_module_state,
                              bcfilt_plain::set_service_table, bcfilt_plain::run_control_command,
                              bcfilt_plain::run_filter};
const library_copy bytewise_copy{"bytewise", bcfilt_bytewise::reset_module_state,
                                 bcfilt_bytewise::set_service_table,
                                 bcfilt_bytewise::run_control_command, bcfilt_bytewise::run_filter};

bcfilt_sim::host_settings host_settings() {
    bcfilt_sim::host_settings settings;
    settings.misaligned_block = true; // as a host may; lets UBSan see misaligned accesses
    return settings;
}

// Only one simulated host may serve at a time: it serves all copies in turn.
bcfilt_sim::simulated_host& host() {
    static bcfilt_sim::simulated_host instance(host_settings());
    return instance;
}

// The work block: filled as the simulated host fills a fresh one, once; every
// start-up is granted it again with whatever the runs before left in it.
struct reused_block {
    std::vector<uint8_t> memory = std::vector<uint8_t>(BCF_WORK_MEMORY_SIZE + 8, 0xA5);
    host_block descriptor{};
    bool granted = false;
};

reused_block work_block;

int grant_reused_block(uint32_t size, host_block** block) {
    if (size != BCF_WORK_MEMORY_SIZE || block == nullptr) return 6;
    reused_block& b = work_block;
    uint8_t* base = b.memory.data();
    while ((reinterpret_cast<uintptr_t>(base) & 7u) != 0)
        ++base;
    if (host().settings().misaligned_block) base += 1;
    b.descriptor = host_block{base, static_cast<int32_t>(size), 0x11, nullptr};
    b.granted = true;
    *block = &b.descriptor;
    return 0;
}

// The simulated host's table with the memory slot answered from the reused
// block.
const bcf_service* services() {
    static const auto table = [] {
        std::array<bcf_service, BCF_SERVICE_SLOTS> t{};
        std::copy_n(host().services(), t.size(), t.begin());
        t[BCF_SLOT_MEMORY_REQUEST] = reinterpret_cast<bcf_service>(grant_reused_block);
        return t;
    }();
    return table.data();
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

void expect_same(const bytes& expected, const bytes& actual, const char* what, const char* split) {
    if (expected.size() == actual.size() &&
        (expected.empty() || std::memcmp(expected.data(), actual.data(), expected.size()) == 0))
        return;
    const auto [e, a] =
        std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    if (e == expected.end() && a == actual.end()) return;
    const auto offset = static_cast<size_t>(e - expected.begin());
    fail(std::string(what) + split + ": outputs differ at offset " + std::to_string(offset) + " (" +
         std::to_string(expected.size()) + " against " + std::to_string(actual.size()) +
         " bytes)\n  first:  " + context(expected, offset) +
         "\n  second: " + context(actual, offset));
}

void check_output(const library_copy& copy, const char* data, unsigned long count) {
    const host_block* block = work_block.granted ? &work_block.descriptor : nullptr;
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

// Pairs that meet what the parser watches: the introducer, ESC, line ends,
// text; one replacement selects a barcode font, one is empty.
constexpr const char* pair_commands[] = {
    "F,0,'A';",        "R,0,'?(s24672T';", "F,1,'^/';",     "R,1,'/^';",   "F,2,'ab';",
    "F,3,<1b45>;",     "R,3,'??E';",       "F,4,<0d>;",     "R,4,<0d0a>;", "F,5,'EXIT;';",
    "R,5,'EXIT;^/^';", "F,6,'?';",         "R,6,'\\x00?';", "F,7,'aaaa';", "R,7,'a';",
};
// Pairs whose find strings all have five bytes or more: the matcher then
// passes over the data by sampled blocks.
constexpr const char* long_pair_commands[] = {
    "F,0,'TOTAL';",      "R,0,'?(s24672T';", "F,1,'^/^BARC';", "R,1,'^/^TEXT';",
    "F,2,<1b2a703330>;", "R,2,'??E';",       "F,3,'aaaaaaa';", "R,3,'a';",
    "F,4,<0d0a0d0a0d>;", "R,4,<0d>;",        "F,5,'EXIT;';",   "R,5,'EXIT;^/^';",
};

enum class pair_set { none, short_finds, long_finds };

// The buffers the input is handed in lie at the end of one heap block of the
// largest input size that stays poisoned but for the buffer of the call under
// way: ASan sees any read outside the buffer (but for up to 7 bytes before
// it), without an allocation per buffer.
char* input_block_end() {
    static const auto block = [] {
        auto memory = std::make_unique<char[]>(BCF_MAX_INPUT_BUFFER);
        ASAN_POISON_MEMORY_REGION(memory.get(), BCF_MAX_INPUT_BUFFER);
        return memory;
    }();
    return block.get() + BCF_MAX_INPUT_BUFFER;
}

// The first multiple of 8 at or before `p`: poisoning from there covers the
// buffer's first granule whole.
char* granule_start(char* p) {
    return p - (reinterpret_cast<uintptr_t>(p) & 7u);
}

// A fresh module (as after loading), started as the host starts it, then the
// input in buffers of the given lengths and an empty one; the concatenated
// output goes to `output`.
void run(const library_copy& copy, std::span<const uint8_t> input,
         std::span<const uint32_t> lengths, pair_set pairs, bytes& output) {
    copy.reset();
    copy.init(services());
    host().set_command("2;");
    copy.control();
    if (pairs != pair_set::none) {
        using commands = std::span<const char* const>;
        for (const char* command : pairs == pair_set::short_finds ? commands(pair_commands)
                                                                  : commands(long_pair_commands)) {
            host().set_command(command);
            copy.control();
        }
    }
    char* const block_end = input_block_end();
    output.clear();
    size_t offset = 0;
    const auto call = [&](uint32_t length) {
        char* const buffer = block_end - length;
        ASAN_UNPOISON_MEMORY_REGION(buffer, length);
        std::memcpy(buffer, input.data() + offset, length);
        char* data = buffer;
        unsigned long count = length;
        copy.filter(&data, &count);
        ASAN_POISON_MEMORY_REGION(granule_start(buffer), block_end - granule_start(buffer));
        check_output(copy, data, count);
        output.insert(output.end(), data, data + count);
        offset += length;
        return count;
    };
    for (const uint32_t length : lengths)
        call(length);
    // Then empty buffers end the job while output comes back (input waits
    // for the next call when its output does not fit one).
    constexpr size_t most_final_calls = 64;
    for (size_t n = 0; n < most_final_calls && call(0) != 0; ++n) {
    }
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
std::vector<uint32_t> derived_split(std::span<const uint8_t> input, uint64_t hash) {
    constexpr uint32_t largest_sizes[] = {2, 3, 5, 9, 17, 64, 300, 1500};
    uint64_t state = hash;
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

// Capture switched on by the control command inside the print data acts on
// whole buffers (the output of the buffer that turns it on can be dropped),
// so its effect depends on the split by design; the other letters (pairs
// defined in the job among them) do not. Any 'S' letter after "QMFT" and a
// ';' counts. Keywords are compared case-insensitively.
bool has_data_capture_command(std::span<const uint8_t> input) {
    constexpr char keyword[] = "QMFT";
    const auto fold = [](uint8_t b) { return b >= 'a' && b <= 'z' ? b - 32 : b; };
    const auto blank = [](uint8_t b) { return b < 33; };
    for (auto at = input.begin();;) {
        at = std::search(at, input.end(), keyword, keyword + 4,
                         [&](uint8_t b, char k) { return fold(b) == static_cast<uint8_t>(k); });
        if (at == input.end()) return false;
        at += 4;
        auto letter = std::find_if_not(at, input.end(), blank);
        if (letter == input.end() || *letter != ';') continue;
        letter = std::find_if_not(letter + 1, input.end(), blank);
        if (letter != input.end() && fold(*letter) == 'S') return true;
    }
}

// A symbol is refused as too long when its drawing is larger than the room
// its call has left for it: above a quarter of the output buffer that
// depends on where the symbol falls in the call, so on the split.
bool has_refusal_for_length(const bytes& output) {
    constexpr std::string_view note = "NOTE \"Data too long\"";
    return std::search(output.begin(), output.end(), note.begin(), note.end()) != output.end();
}

// With FILTER_FUZZ_DIGESTS set, every run appends "input split copy digest"
// to that file: tools/fuzz.sh compares the digests of inputs run one after
// another in one process with those of each input run alone.
std::FILE* digest_file() {
    static std::FILE* const file = [] {
        const char* path = std::getenv("FILTER_FUZZ_DIGESTS");
        return path == nullptr ? nullptr : std::fopen(path, "a");
    }();
    return file;
}

void write_digest(std::span<const uint8_t> input, const char* split, const library_copy& copy,
                  const bytes& output) {
    std::FILE* file = digest_file();
    if (file == nullptr) return;
    std::fprintf(file, "%016llx %s %s %016llx\n",
                 static_cast<unsigned long long>(input_hash(input)), split, copy.name,
                 static_cast<unsigned long long>(input_hash(output)));
    std::fflush(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > BCF_MAX_INPUT_BUFFER) return 0;
    const std::span<const uint8_t> input(data, size);
    // Kept from input to input, so that their memory is reused.
    static std::vector<uint32_t> derived_lengths;
    static std::vector<uint32_t> check_lengths;
    static bytes guided_output;
    static bytes checked_output;
    // The choices below take bits of the input's hash of their own (the
    // split's largest size takes the lowest three).
    const uint64_t hash = input_hash(input);
    const auto bits = [hash](int place, int count) {
        return static_cast<uint32_t>(hash >> place) & ((1u << count) - 1);
    };
    derived_lengths = derived_split(input, hash);
    // Half of them with pairs, short or long in turn.
    const pair_set pairs = bits(8, 1) == 0   ? pair_set::none
                           : bits(9, 1) != 0 ? pair_set::long_finds
                                             : pair_set::short_finds;
    enum class check { one_buffer, one_byte_buffers, bytewise_one_buffer, bytewise_derived };
    auto chosen = static_cast<check>(bits(10, 2));
    // Capture switched on in the print data makes the output depend on the
    // split by design: such inputs compare the two builds in the same split.
    if (has_data_capture_command(input)) chosen = check::bytewise_derived;

#if defined(__x86_64__)
    // Where the processor has AVX2, every other input runs the instrumented
    // copy with the 16-byte scans that every x86_64 has; the checks keep the
    // wider ones, so each is compared with the other (and with the bytewise
    // build). The processor's answer is the copy's own after its first
    // start-up, which nothing resets.
    static std::optional<bool> processor_avx2;
    if (processor_avx2) bcfilt::wide_scan.avx2 = *processor_avx2 && bits(12, 1) != 0;
#endif
    run(instrumented_copy, input, derived_lengths, pairs, guided_output);
#if defined(__x86_64__)
    if (!processor_avx2) processor_avx2 = bcfilt::wide_scan.avx2;
#endif
    write_digest(input, "derived split", instrumented_copy, guided_output);

    const bool bytewise = chosen == check::bytewise_one_buffer || chosen == check::bytewise_derived;
    const library_copy& checker = bytewise ? bytewise_copy : plain_copy;
    const char* split_name = "derived split";
    if (chosen == check::one_byte_buffers) {
        check_lengths.assign(size, 1);
        split_name = "one-byte buffers";
    } else if (chosen != check::bytewise_derived) {
        check_lengths.assign(1, static_cast<uint32_t>(size));
        split_name = "one buffer";
    }
    run(checker, input, chosen == check::bytewise_derived ? derived_lengths : check_lengths, pairs,
        checked_output);
    write_digest(input, split_name, checker, checked_output);
    if (chosen != check::bytewise_derived && guided_output != checked_output &&
        (has_refusal_for_length(guided_output) || has_refusal_for_length(checked_output)))
        return 0;
    expect_same(guided_output, checked_output,
                bytewise ? "instrumented normal build against bytewise build, "
                         : "instrumented derived split against the normal build, ",
                split_name);
    return 0;
}
