// The scans of the parser's bulk paths that a processor can speed up: plain
// text up to its next special byte, a passed command up to the next byte
// that changes its reading, and runs of passed commands 64 bytes at a time.
// Every processor-specific instruction of the library is in wide_scan.cpp:
// 16-byte registers on x86_64, 32-byte ones where the processor has AVX2;
// elsewhere (the controllers), and in a BCFILT_PORTABLE_SCAN build, the
// portable steps, a machine word at a time or none. The bytes found are the
// same.
#pragma once

#include <array>
#include <cstdint>

#if defined(__SSE2__) && !defined(BCFILT_PORTABLE_SCAN)
#define BCFILT_WIDE_STEPS 1
#else
#include "parser/plain_stretch.h"
#endif

namespace bcfilt {

#if defined(BCFILT_WIDE_STEPS)
inline constexpr bool wide_steps = true;
#else
inline constexpr bool wide_steps = false;
#endif

// On x86_64, 16-byte registers or 32-byte ones where the processor has AVX2
// (found at the first start-up; tests set it to run both).
struct wide_scan_choice {
    bool avx2 = false;
    // The processor does not change while the module is loaded, and asking
    // it traps to the hypervisor on a virtual machine (microseconds): it is
    // asked once per process, not at every start-up.
    bool processor_asked = false;
};
extern wide_scan_choice wide_scan;

// Asks the processor what it has (once per process).
void wide_scan_startup();

// What a stretch of plain text holds besides plain bytes.
struct plain_text_kind {
    bool utf8 = false;     // bytes from 0x80 are special
    bool percents = false; // a '%' that another does not follow is plain
    bool escapes = false;  // escape sequences passed on unchanged are plain
};

// Where a stretch of plain text from `end` stops: at the first special byte
// (ESC, SO, SI, '%', the introducer's first character) that is not part of
// what `kind` takes as plain, or at `length`.
#if defined(BCFILT_WIDE_STEPS)
// (One scan for each kind of text and register width, chosen here: a call
// less per stretch.)
using plain_stretch_fn = uint32_t (*)(const uint8_t* input, uint32_t end, uint32_t length,
                                      bool escapes);
extern const std::array<plain_stretch_fn, 8> plain_stretches; // [avx2][utf8][percents]
inline uint32_t plain_stretch_end(const uint8_t* input, uint32_t end, uint32_t length,
                                  plain_text_kind kind) {
    const uint32_t scan = uint32_t{wide_scan.avx2} << 2 | uint32_t{kind.utf8} << 1 | kind.percents;
    return plain_stretches[scan](input, end, length, kind.escapes);
}
#else
// (Inlined where the stretch is copied.)
[[gnu::always_inline]] inline uint32_t plain_stretch_end(const uint8_t* input, uint32_t end,
                                                         uint32_t length, plain_text_kind kind) {
    using namespace plain_stretch;
    return stretch_end<portable_escape_step>(input, end, length, kind.utf8, kind.percents,
                                             kind.escapes, word_blocks{kind.utf8});
}
#endif

// The bytes that may change how a passed command is read: the data
// terminator's first character in both cases.
struct command_stop_forms {
    uint8_t upper = 0;
    uint8_t lower = 0;
};

// The first byte from `i` on that is a quote, ';', ESC or one of `forms`,
// or where too few bytes remain for a whole step (`i` where the build has
// no step: the bytes are then read one by one).
#if defined(BCFILT_WIDE_STEPS)
uint32_t command_stop(const uint8_t* input, uint32_t i, uint32_t length, command_stop_forms forms);
#else
inline uint32_t command_stop(const uint8_t* input, uint32_t i, uint32_t length,
                             command_stop_forms forms) {
    return plain_stretch::word_command_stop(input, i, length, forms.upper, forms.lower);
}
#endif

// Runs of passed commands read from their ends, a block at a time.
inline constexpr uint32_t command_block_size = 64;
// Room for the ends of a batch of blocks: blocks are added while it holds
// 64 ends or fewer, and a block adds at most 64.
inline constexpr uint32_t command_ends_size = 2 * command_block_size;

// The four bytes that stop the block reading (the same byte may stand more
// than once): the terminator's first character in both cases, the hex
// escape character and ESC.
struct command_stop_bytes {
    uint8_t a, b, c, d;
};

// Where the block reading stands between two batches.
struct command_block_reading {
    uint32_t block = 0;      // the next block's first byte
    uint64_t open_quote = 0; // all ones while a quote is open across blocks
    bool single_quotes = false;
    bool double_quotes = false;
    // False once a block stopped the reading (a stop byte, or both kinds of
    // quote in the run) or too few bytes are left for one.
    bool more = true;
};

// Reads up to `blocks` blocks from `reading.block` on and writes to `ends`
// the offset of each ';' outside quotes in them; answers how many. The
// portable build reads no blocks: its commands are read one by one.
#if defined(BCFILT_WIDE_STEPS)
uint32_t read_command_blocks(const uint8_t* input, uint32_t length, uint32_t blocks,
                             command_stop_bytes stops, command_block_reading& reading,
                             std::array<uint32_t, command_ends_size>& ends);
#else
inline uint32_t read_command_blocks(const uint8_t*, uint32_t, uint32_t, command_stop_bytes,
                                    command_block_reading& reading,
                                    std::array<uint32_t, command_ends_size>&) {
    reading.more = false;
    return 0;
}
#endif

} // namespace bcfilt
