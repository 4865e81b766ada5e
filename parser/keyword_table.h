// The host language's keywords: the table of the ones the plug-in watches or
// acts on, with each one's action, and how a command's first letters are
// looked up in it (a perfect hash of the whole keyword, and where letters
// that begin none stop being able to). Here for the keyword reading and for
// the passed commands' whole-run reading; the checks made when compiled are
// in parser/keyword_table.cpp.
#pragma once

#include "host/tables.h"
#include "parser/commands.h"
#include "parser/host_barcodes.h"
#include "parser/stream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace bcfilt {

// Up to four bytes packed as pack() packs a name, lower-case letters
// upper-cased as upper_map does. Four at once: a byte from 'a' to 'z' (its
// high bit clear) is the one that reaches 0x80 when 0x1F is added but not
// when 0x05 is (no sum carries into the next byte).
constexpr uint32_t upper_case_word(uint32_t word) {
    constexpr uint32_t highs = 0x80808080u;
    const uint32_t low7 = word & ~highs;
    const uint32_t lower = (low7 + 0x1F1F1F1Fu) & ~(low7 + 0x05050505u) & ~word & highs;
    return word ^ (lower >> 2);
}

inline uint32_t packed_upper_short(std::span<const uint8_t> bytes) {
    uint32_t key = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        key |= uint32_t{upper_map[bytes[i]]} << (24 - 8 * i);
    return key;
}

// Inline: the passed commands' loop packs every command's first letters.
[[gnu::always_inline]] inline uint32_t packed_upper(std::span<const uint8_t> bytes) {
    if (bytes.size() < 4) return packed_upper_short(bytes);
    uint32_t word;
    std::memcpy(&word, bytes.data(), sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
    return upper_case_word(word);
}

// A keyword's letters in one word, the first in the highest byte (unused
// bytes 0), so that one comparison finds how many letters two words share.
constexpr uint32_t pack(std::string_view name) {
    uint32_t packed = 0;
    for (size_t i = 0; i < name.size(); ++i)
        packed |= uint32_t{static_cast<uint8_t>(name[i])} << (24 - 8 * i);
    return packed;
}

// The letters of a packed name (not empty): the zero bytes are its end.
constexpr uint32_t packed_length(uint32_t packed) {
    return 4 - static_cast<uint32_t>(std::countr_zero(packed)) / 8;
}

struct keyword_entry {
    uint32_t name; // packed
    state_fn action;
};

inline constexpr keyword_entry keywords[] = {
    {pack("ALTF"), act_placement}, {pack("API"), act_watched},    {pack("BARC"), act_barc},
    {pack("BIN"), act_watched},    {pack("CONT"), act_watched},   {pack("CTXT"), act_text},
    {pack("CUST"), act_watched},   {pack("DAM"), act_watched},    {pack("DELM"), act_watched},
    {pack("EJCT"), act_placement}, {pack("ENDM"), act_endm},      {pack("ENG"), act_watched},
    {pack("EXIT"), act_exit},      {pack("FONT"), act_placement}, {pack("FSET"), act_placement},
    {pack("GRRD"), act_grrd},      {pack("HXNR"), act_hxnr},      {pack("MAP"), act_placement},
    {pack("MCRO"), act_mcro},      {pack("MRP"), act_placement},  {pack("MZP"), act_placement},
    {pack("PAGE"), act_placement}, {pack("QMFT"), act_qmft},      {pack("RES"), act_res},
    {pack("RPF"), act_watched},    {pack("RTTX"), act_text},      {pack("RTXT"), act_text},
    {pack("SCF"), act_watched},    {pack("SCRC"), act_scrc},      {pack("SEM"), act_sem},
    {pack("SER"), act_watched},    {pack("SETF"), act_watched},   {pack("SFNT"), act_watched},
    {pack("SHNR"), act_shnr},      {pack("STOP"), act_watched},   {pack("STR"), act_str},
    {pack("TEXT"), act_text},      {pack("UNIT"), act_unit},      {pack("UOM"), act_uom},
    {pack("UPDT"), act_updt},      {pack("XBAR"), act_xbar},      {pack("XBCP"), act_xbcp},
};
inline constexpr size_t keyword_count = std::size(keywords);

// Keywords by first letter: the table is sorted, so each letter owns one
// range, found without looking at the others.
struct letter_range {
    uint8_t first = 0;
    uint8_t end = 0;
};
inline constexpr auto keyword_ranges = [] {
    std::array<letter_range, 26> ranges{};
    for (size_t k = 0; k < keyword_count; ++k) {
        letter_range& r = ranges[(keywords[k].name >> 24) - 'A'];
        if (r.end == 0) r.first = static_cast<uint8_t>(k);
        r.end = static_cast<uint8_t>(k + 1);
    }
    return ranges;
}();

// Every keyword has three or four letters: the letters of a whole keyword
// are found by their packed word in a perfect hash table (a multiplier under
// which no two keywords share a slot, found at compile time).
inline constexpr uint32_t keyword_slot_bits = 7;
inline constexpr uint8_t no_keyword = 0xFF;
constexpr uint32_t keyword_slot(uint32_t letters, uint32_t multiplier) {
    return (letters * multiplier) >> (32 - keyword_slot_bits);
}
struct keyword_hash_table {
    uint32_t multiplier = 0;
    uint32_t shortest = 4;
    uint32_t longest = 0;
    std::array<uint8_t, size_t{1} << keyword_slot_bits> slots{};
};
inline constexpr keyword_hash_table keyword_hash = [] {
    keyword_hash_table table;
    for (const keyword_entry& entry : keywords) {
        table.shortest = std::min(table.shortest, packed_length(entry.name));
        table.longest = std::max(table.longest, packed_length(entry.name));
    }
    for (uint32_t multiplier = 0x9E3779B1u;; multiplier += 2) {
        table.multiplier = multiplier;
        table.slots.fill(no_keyword);
        bool perfect = true;
        for (size_t k = 0; k < keyword_count && perfect; ++k) {
            uint8_t& slot = table.slots[keyword_slot(keywords[k].name, multiplier)];
            perfect = slot == no_keyword;
            slot = static_cast<uint8_t>(k);
        }
        if (perfect) return table;
    }
}();

// The whole keyword the letters (upper-cased, up to four, packed as the
// names are; `available` of them) begin, and `length` its letter count; no
// entry when they begin none.
constexpr const keyword_entry* whole_keyword(uint32_t key, uint32_t available, uint32_t& length) {
    for (uint32_t size = keyword_hash.longest; size >= keyword_hash.shortest; --size) {
        if (size > available) continue;
        const uint32_t letters = key & (~uint32_t{0} << (32 - 8 * size));
        const uint8_t k = keyword_hash.slots[keyword_slot(letters, keyword_hash.multiplier)];
        if (k != no_keyword && keywords[k].name == letters) {
            length = size;
            return &keywords[k];
        }
    }
    return nullptr;
}

// For letters that begin no whole keyword: the letters after which none can
// follow any more (0: the letters end before that is known, or the first
// begins none). No keyword is a prefix of another, so a keyword acts as soon
// as its last letter arrives. By comparison with every keyword of the first
// letter.
constexpr uint32_t compared_miss_length(uint32_t key, uint32_t available) {
    const auto first = static_cast<uint8_t>(key >> 24);
    if (first < 'A' || first > 'Z') return 0;
    const letter_range range = keyword_ranges[first - 'A'];
    uint32_t longest_shared = 0;
    for (size_t k = range.first; k < range.end; ++k) {
        const uint32_t differing = key ^ keywords[k].name;
        const uint32_t shared = static_cast<uint32_t>(std::countl_zero(differing)) / 8;
        longest_shared = std::max(longest_shared, std::min(shared, available));
    }
    // The letter after the longest shared prefix ends the match, if it came.
    return longest_shared < available ? longest_shared + 1 : 0;
}

// The pairs of letters keywords begin with, one bit each.
constexpr uint32_t letter_pair(uint32_t key) {
    return ((key >> 24) - 'A') * 26 + (((key >> 16) & 0xFF) - 'A');
}
inline constexpr auto keyword_letter_pairs = [] {
    std::array<uint32_t, (26 * 26 + 31) / 32> bits{};
    for (const keyword_entry& entry : keywords)
        bits[letter_pair(entry.name) / 32] |= 1u << (letter_pair(entry.name) % 32);
    return bits;
}();

// The same; most such letters share no more than their first with any
// keyword, which one look-up tells.
constexpr uint32_t keyword_miss_length(uint32_t key, uint32_t available) {
    const auto first = static_cast<uint8_t>(key >> 24);
    const auto second = static_cast<uint8_t>(key >> 16);
    if (available >= 2 && first >= 'A' && first <= 'Z') {
        const bool pair_begins_one =
            second >= 'A' && second <= 'Z' &&
            (keyword_letter_pairs[letter_pair(key) / 32] >> (letter_pair(key) % 32) & 1u) != 0;
        if (!pair_begins_one) return keyword_ranges[first - 'A'].end != 0 ? 2 : 1;
    }
    return compared_miss_length(key, available);
}

// The keyword the letters begin (see whole_keyword), or no entry and
// `length` as keyword_miss_length gives it.
constexpr const keyword_entry* find_keyword(uint32_t key, uint32_t available, uint32_t& length) {
    if (const keyword_entry* entry = whole_keyword(key, available, length)) return entry;
    length = keyword_miss_length(key, available);
    return nullptr;
}

// How a keyword's command is passed whole to the host (which kinds are,
// passed_command_rule says): one kind per keyword index, then no_keyword's.
enum class pass_kind : uint8_t { never, always, placement, text, no_keyword };
inline constexpr auto keyword_pass_kinds = [] {
    std::array<pass_kind, keyword_count + 1> kinds{};
    for (size_t k = 0; k < keyword_count; ++k) {
        const state_fn action = keywords[k].action;
        kinds[k] = action == act_watched     ? pass_kind::always
                   : action == act_placement ? pass_kind::placement
                   : action == act_text      ? pass_kind::text
                                             : pass_kind::never;
    }
    kinds[keyword_count] = pass_kind::no_keyword;
    return kinds;
}();
// The kind of a keyword index, or of no_keyword.
constexpr pass_kind kind_of_keyword(uint8_t index) {
    return keyword_pass_kinds[std::min<size_t>(index, keyword_count)];
}
// The same for every byte value, for the block reading's one look-up (only
// the x86_64 build has it).
inline constexpr auto every_index_pass_kind = [] {
    std::array<pass_kind, 256> kinds{};
    for (size_t index = 0; index < kinds.size(); ++index)
        kinds[index] = kind_of_keyword(static_cast<uint8_t>(index));
    return kinds;
}();
// The names by index; no_keyword's and the unused ones 0.
inline constexpr auto keyword_names = [] {
    std::array<uint32_t, 256> names{};
    for (size_t k = 0; k < keyword_count; ++k)
        names[k] = keywords[k].name;
    return names;
}();

// The index of the whole keyword four letters begin (no_keyword for none),
// as whole_keyword finds it, but with both probes made and the hit taken
// without a branch: the kind of the next command does not follow from the
// last, and a branch on it would mostly be guessed wrong.
constexpr uint8_t four_letter_keyword(uint32_t key) {
    static_assert(keyword_hash.shortest == 3 && keyword_hash.longest == 4);
    const uint32_t three = key & 0xFFFFFF00u;
    const uint8_t four_index = keyword_hash.slots[keyword_slot(key, keyword_hash.multiplier)];
    const uint8_t three_index = keyword_hash.slots[keyword_slot(three, keyword_hash.multiplier)];
    // A four-letter name has no zero byte, so it never equals `three`.
    // (Chosen by masks: the compiler turns a choice into a branch.)
    const auto all_if = [](bool hit) { return static_cast<uint8_t>(-static_cast<int>(hit)); };
    const uint8_t three_hit = all_if(keyword_names[three_index] == three);
    const uint8_t found = (three_index & three_hit) | (no_keyword & ~three_hit);
    const uint8_t four_hit = all_if(keyword_names[four_index] == key);
    return static_cast<uint8_t>((four_index & four_hit) | (found & ~four_hit));
}

} // namespace bcfilt
