// The find-and-replace stage: rewrites the print data with the active pairs
// (host/find_replace.h) before the parser reads it.
//
// At every byte the pairs are tried in list order, longest find string
// first; the first whose find string stands there is replaced, and matching
// goes on after it (a replacement is never matched again). Every '?' of a
// replacement is written as ESC. Bytes that may still begin a find string
// when the input ends are held until the next input decides them, so the
// rewritten stream is the same however the data is split into buffers. A
// find string has at most 512 bytes, so fewer are ever held: the 512-byte
// hold cannot overflow. An empty input means the end of the stream: the held
// bytes are decided as they stand.
//
// The rewritten bytes go through the 128 KiB intermediate buffer (recorded
// in capture file 2) to the parser.
#pragma once

#include <cstdint>
#include <span>

namespace bcfilt {

// Where the rewritten stream goes. `read` takes bytes of the intermediate
// buffer and answers how many it took: all of them, unless a pair was
// defined in them (the rest is then matched again with the new pairs).
// `still_to_come` counts the bytes of this input not yet handed over.
// `record` takes the intermediate buffer's bytes before it is reused.
struct rewrite_target {
    uint32_t (*read)(std::span<const uint8_t> bytes, uint32_t still_to_come);
    void (*record)(std::span<const uint8_t> bytes);
    // The reader stopped for want of output room: the rest waits.
    bool (*stopped)();
};

// Whether the stage is needed: a pair is active or bytes are held.
bool rewriting_active();
// Rewrites one input; an empty one decides the held bytes (the end of the
// stream). Answers how many bytes of the input it used: all of them, unless
// the reader stopped; the bytes it holds and the rest of a replacement not
// yet handed over then stay with it, before the unused input.
uint32_t rewrite_stream(std::span<const uint8_t> input, const rewrite_target& target);

uint32_t held_byte_count();
// What went to the parser since the intermediate buffer was last recorded
// or reset.
std::span<const uint8_t> intermediate_bytes();
void reset_intermediate();
// Nothing held, the intermediate buffer empty.
void stream_matcher_startup();

} // namespace bcfilt
