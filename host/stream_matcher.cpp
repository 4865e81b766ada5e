#include "host/stream_matcher.h"

#include "host/arena.h"
#include "host/find_replace.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace bcfilt {

namespace {

constexpr uint8_t escape_byte = 27;
constexpr uint8_t escape_stand_in = '?';

struct matcher_state {
    uint32_t held = 0;         // bytes at the start of the hold
    uint32_t intermediate = 0; // bytes in the intermediate buffer
    // A replacement's rest the reader did not take before it stopped.
    std::array<uint8_t, pair_string_size> pending{};
    uint32_t pending_length = 0;
};
matcher_state matcher;

static_assert(match_hold_size >= pair_string_size,
              "a hold of a find string's size never overflows (fewer bytes are held)");
static_assert(pair_count <= no_candidate, "pair indexes must fit a byte");

uint8_t* hold() {
    return work_arena->match_hold;
}

enum class verdict : uint8_t { plain, match, undecided };
struct decision {
    verdict kind = verdict::plain;
    uint8_t pair = 0; // index in active_pairs()
};

// The first pair, in list order, whose find string stands at the start of
// `window`. A find string longer than the window that begins with all of it
// is undecided while more bytes may follow; otherwise it does not match.
decision decide(std::span<const uint8_t> window, bool more_may_follow) {
    const std::span<const active_pair> pairs = active_pairs();
    const auto available = static_cast<uint32_t>(window.size());
    // Most candidates differ within their first four bytes: one comparison.
    const uint32_t lead = lead_word(window.data(), available);
    const uint32_t known = lead_mask_of(available);
    for (uint8_t k = candidates.first[window[0]]; k != no_candidate; k = candidates.next[k]) {
        const uint32_t mask = candidates.lead_mask[k] & known;
        if ((lead & mask) != (candidates.lead[k] & mask)) continue;
        const active_pair& pair = pairs[k];
        const uint32_t compared = std::min(pair.find_length, available);
        if (std::memcmp(work_arena->find_strings[pair.pair], window.data(), compared) != 0)
            continue;
        if (compared == pair.find_length) return {verdict::match, k};
        if (more_may_follow) return {verdict::undecided, k};
    }
    return {};
}

// The first byte at or after `at` where some find string may begin, or
// where fewer than four bytes are left (decide() tells those). Where the
// shortest find string has five bytes or more, one sampled block rules out
// a whole step of positions (most often); elsewhere one look-up per byte.
uint32_t skip_plain(const uint8_t* bytes, uint32_t at, uint32_t length) {
    const uint32_t span = candidates.sample_span;
    if (span != 0) {
        const uint32_t step = span - (sample_width - 1);
        // The block that ends the window at `at` stands for the positions
        // from `at` to itself.
        uint32_t block = at + step - 1;
        for (; length >= sample_width && block <= length - sample_width; block += step) {
            if (!block_sampled(bytes + block)) continue;
            for (uint32_t p = block + 1 - step; p <= block; ++p)
                if (may_start_at(bytes + p)) return p;
        }
        at = block + 1 - step;
    }
    for (; length - at >= sample_width; ++at)
        if (may_start_at(bytes + at)) return at;
    return at;
}

// Room for `needed` bytes in the intermediate buffer, recording and
// emptying it when it has too little.
uint8_t* intermediate_room(uint32_t needed, const rewrite_target& target) {
    if (intermediate_buffer_size - matcher.intermediate < needed) {
        target.record({work_arena->intermediate_buffer, matcher.intermediate});
        matcher.intermediate = 0;
    }
    return work_arena->intermediate_buffer + matcher.intermediate;
}

// Hands unchanged bytes to the reader, in pieces that fit the intermediate
// buffer; answers how many it took (fewer when a pair was defined in them).
uint32_t hand_plain(const uint8_t* bytes, uint32_t count, uint32_t still_to_come,
                    const rewrite_target& target) {
    uint32_t done = 0;
    while (done < count) {
        uint8_t* at = intermediate_room(1, target);
        const uint32_t piece =
            std::min(count - done, intermediate_buffer_size - matcher.intermediate);
        std::memcpy(at, bytes + done, piece);
        matcher.intermediate += piece;
        const uint32_t taken = target.read({at, piece}, still_to_come + (count - done - piece));
        done += taken;
        if (taken < piece) {
            matcher.intermediate -= piece - taken;
            break;
        }
    }
    return done;
}

// Hands rewritten bytes (in the intermediate buffer) to the reader, whole: a
// pair they define applies to the input after them. What a stopped reader
// did not take is kept for the next input.
void hand_rewritten(const uint8_t* at, uint32_t length, uint32_t still_to_come,
                    const rewrite_target& target) {
    for (uint32_t done = 0; done < length;) {
        const uint32_t taken = target.read({at + done, length - done}, still_to_come);
        if (target.stopped()) {
            matcher.pending_length = length - done - taken;
            std::memcpy(matcher.pending.data(), at + done + taken, matcher.pending_length);
            return;
        }
        done += taken != 0 ? taken : length - done;
    }
}

// Hands a pair's replacement to the reader, '?' written as ESC.
void hand_replacement(uint32_t pair, uint32_t still_to_come, const rewrite_target& target) {
    const std::span<const uint8_t> text = replacement_string(pair);
    const auto length = static_cast<uint32_t>(text.size());
    if (length == 0) return;
    uint8_t* at = intermediate_room(length, target);
    for (uint32_t i = 0; i < length; ++i)
        at[i] = text[i] == escape_stand_in ? escape_byte : text[i];
    matcher.intermediate += length;
    hand_rewritten(at, length, still_to_come, target);
}

// The rest of a replacement a stopped reader left, before anything else.
void hand_pending(uint32_t still_to_come, const rewrite_target& target) {
    const uint32_t length = matcher.pending_length;
    matcher.pending_length = 0;
    uint8_t* at = intermediate_room(length, target);
    std::memcpy(at, matcher.pending.data(), length);
    matcher.intermediate += length;
    hand_rewritten(at, length, still_to_come, target);
}

void drop_held(uint32_t count) {
    count = std::min(count, matcher.held);
    std::memmove(hold(), hold() + count, matcher.held - count);
    matcher.held -= count;
}

// Decides the held bytes, topped up from `input` (from `used` on). Returns
// with the hold empty, or holding bytes that still wait for more input (then
// all of the input is in the hold).
void drain_hold(std::span<const uint8_t> input, uint32_t& used, const rewrite_target& target) {
    const bool end_of_stream = input.empty();
    const auto length = static_cast<uint32_t>(input.size());
    while (matcher.held > 0) {
        const uint32_t top_up = std::min(match_hold_size - matcher.held, length - used);
        if (top_up != 0) std::memcpy(hold() + matcher.held, input.data() + used, top_up);
        matcher.held += top_up;
        used += top_up;
        const std::span<const uint8_t> held(hold(), matcher.held);
        uint32_t plain = 0;
        decision d;
        // Most of a topped-up hold is plain print data: skipped as in the input.
        while ((plain = skip_plain(hold(), plain, matcher.held)) < matcher.held) {
            d = decide(held.subspan(plain), !end_of_stream);
            if (d.kind != verdict::plain) break;
            ++plain;
        }
        const uint32_t unread = length - used;
        if (plain > 0) {
            // Undecided bytes after them are decided again once topped up.
            drop_held(hand_plain(hold(), plain, unread + matcher.held - plain, target));
            if (target.stopped()) return;
            continue;
        }
        if (d.kind == verdict::match) {
            const active_pair pair = active_pairs()[d.pair];
            drop_held(pair.find_length);
            hand_replacement(pair.pair, unread + matcher.held, target);
            if (target.stopped()) return;
            continue;
        }
        // Undecided with nothing else held or at hand: the hold is not full,
        // so all of the input is in it.
        return;
    }
}

// Rewrites input while nothing is held; a possible match that the input
// ends inside goes to the hold. Answers the bytes used (all, unless the
// reader stopped).
uint32_t scan_input(std::span<const uint8_t> input, const rewrite_target& target) {
    const uint8_t* bytes = input.data();
    const auto length = static_cast<uint32_t>(input.size());
    uint32_t start = 0; // the first byte not handed over
    uint32_t at = 0;    // the next byte to decide
    for (;;) {
        at = skip_plain(bytes, at, length);
        decision d;
        if (at < length) {
            d = decide(input.subspan(at), true);
            if (d.kind == verdict::plain) {
                ++at;
                continue;
            }
        }
        const uint32_t run = at - start;
        const uint32_t changes = candidates.list_changes;
        const uint32_t taken = hand_plain(bytes + start, run, length - at, target);
        start += taken;
        if (target.stopped()) return start;
        // A pair was defined in the bytes handed over (the reader then takes
        // fewer, unless the definition ends with them): the rest is decided
        // again with the new list, the decision at `at` too.
        if (taken < run || candidates.list_changes != changes) {
            at = start;
            continue;
        }
        if (at == length) return length;
        if (d.kind == verdict::match) {
            const active_pair pair = active_pairs()[d.pair];
            at += pair.find_length;
            start = at;
            hand_replacement(pair.pair, length - at, target);
            if (target.stopped()) return start;
            continue;
        }
        // Undecided: fewer bytes than the longest find string are left.
        const uint32_t rest = std::min(length - at, match_hold_size);
        std::memcpy(hold(), bytes + at, rest);
        matcher.held = rest;
        return length;
    }
}

} // namespace

bool rewriting_active() {
    return active_pair_count != 0 || matcher.held != 0 || matcher.pending_length != 0;
}

uint32_t rewrite_stream(std::span<const uint8_t> input, const rewrite_target& target) {
    const auto length = static_cast<uint32_t>(input.size());
    if (matcher.pending_length > 0) {
        hand_pending(length + matcher.held, target);
        if (target.stopped()) return 0;
    }
    uint32_t used = 0;
    if (matcher.held > 0) {
        drain_hold(input, used, target);
        if (target.stopped()) return used;
    }
    if (matcher.held == 0 && used < length) used += scan_input(input.subspan(used), target);
    return used;
}

uint32_t held_byte_count() {
    return matcher.held;
}

std::span<const uint8_t> intermediate_bytes() {
    return {work_arena->intermediate_buffer, matcher.intermediate};
}

void reset_intermediate() {
    matcher.intermediate = 0;
}

void stream_matcher_startup() {
    matcher = {};
}

} // namespace bcfilt
