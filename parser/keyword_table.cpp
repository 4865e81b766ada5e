// Keyword reading: a command's first letters looked up in the keyword table
// as they come, and the introducer repeated inside command mode; then the
// table's properties that the look-ups rely on, checked when compiled.
#include "parser/keyword_table.h"

#include "parser/parser_bytes.h"

namespace bcfilt {

namespace {

command_language_state& cl = command_language;

// The keyword the letters read so far make, if any; `is_prefix` when more
// letters may still make one.
const keyword_entry* match_keyword(bool& is_prefix) {
    const uint32_t key = packed_upper(std::span(cl.keyword).first(cl.keyword_length));
    uint32_t length = 0;
    const keyword_entry* entry = find_keyword(key, cl.keyword_length, length);
    is_prefix = entry == nullptr && length == 0 && cl.keyword[0] >= 'A' && cl.keyword[0] <= 'Z';
    return entry;
}

void keyword_letters() {
    cl.keyword[cl.keyword_length++] = upper();
    bool is_prefix = false;
    if (const keyword_entry* entry = match_keyword(is_prefix)) {
        entry->action();
    } else if (!is_prefix || cl.keyword_length == cl.keyword.size()) {
        pass_command();
    }
}

void introducer_repeat() {
    if (current() != cl.introducer[cl.introducer_index]) {
        cl.introducer_index = 0;
        pass_command();
        return;
    }
    if (++cl.introducer_index == cl.introducer.size()) {
        cl.introducer_index = 0;
        flush_held();
        cl.command_state = keyword_start;
    }
}

} // namespace

void keyword_start() {
    cl.keyword_length = 0;
    bool is_prefix = false;
    cl.keyword[0] = upper();
    cl.keyword_length = 1;
    match_keyword(is_prefix);
    if (is_prefix) {
        cl.command_state = keyword_letters;
        return;
    }
    cl.keyword_length = 0;
    if (current() == cl.introducer[0]) {
        cl.introducer_index = 1;
        cl.command_state = introducer_repeat;
    } else if (!is_white(current())) {
        pass_command();
    }
}

// -- the table's checks ---------------------------------------------------------

static_assert([] {
    for (uint32_t b = 0; b < 256; ++b)
        for (const uint32_t other : {0x00u, 0x60u, 0x61u, 0x7Au, 0x7Bu, 0xE1u, 0xFFu})
            if (upper_case_word(b << 16 | other * 0x01000101u) !=
                (uint32_t{upper_map[b]} << 16 | upper_map[other] * 0x01000101u))
                return false;
    return true;
}());

static_assert(
    [] {
        for (size_t k = 1; k < keyword_count; ++k)
            if (!(keywords[k - 1].name < keywords[k].name)) return false;
        return true;
    }(),
    "the keyword table must stay sorted");

static_assert(keyword_hash.shortest >= 1 && keyword_hash.longest <= 4);

static_assert(keyword_count < no_keyword);

// Every keyword is found whole, followed by a space or by more letters, and
// none is found from all but its last letter.
static_assert([] {
    for (const keyword_entry& entry : keywords) {
        const uint32_t size = packed_length(entry.name);
        for (const uint32_t next : {uint32_t{' '}, uint32_t{'S'}}) {
            const uint32_t key = size == 4 ? entry.name : entry.name | next;
            uint32_t length = 0;
            if (whole_keyword(key, 4, length) != &entry || length != size) return false;
            const uint32_t shorter = entry.name & ~(uint32_t{0xFF} << (32 - 8 * size));
            if (whole_keyword(shorter | uint32_t{' '} << (32 - 8 * size), 4, length) != nullptr)
                return false;
        }
    }
    return true;
}());

static_assert([] {
    for (uint32_t a = 'A' - 1; a <= 'Z' + 1; ++a)
        for (uint32_t b = 'A' - 1; b <= 'Z' + 1; ++b)
            for (const uint32_t c : {uint32_t{' '}, uint32_t{'A'}, uint32_t{'T'}})
                for (uint32_t available = 1; available <= 4; ++available) {
                    const uint32_t key =
                        (a << 24 | b << 16 | c << 8 | 'X') & (~uint32_t{0} << (32 - 8 * available));
                    uint32_t length = 0;
                    if (whole_keyword(key, available, length) == nullptr &&
                        keyword_miss_length(key, available) != compared_miss_length(key, available))
                        return false;
                }
    return true;
}());

static_assert([] {
    const auto same = [](uint32_t key) {
        uint32_t length = 0;
        const keyword_entry* entry = whole_keyword(key, 4, length);
        const uint8_t index = four_letter_keyword(key);
        if (entry == nullptr) return index == no_keyword;
        return index != no_keyword && &keywords[index] == entry;
    };
    for (const keyword_entry& entry : keywords)
        for (const uint32_t next : {0u, 1u, uint32_t{' '}, uint32_t{';'}, uint32_t{'S'}, 0xFFu})
            if (!same(packed_length(entry.name) == 4 ? entry.name : entry.name | next) ||
                !same(entry.name ^ 0x100u) || !same(entry.name & 0xFFFF0000u))
                return false;
    for (const uint32_t key : {0u, 0xFFFFFFFFu, 0x20202020u, 0x3B3B3B3Bu})
        if (!same(key)) return false;
    // With four letters read, letters that begin no keyword show where the
    // match ends: the byte-by-byte reading passes them (count not 0).
    for (uint32_t a = 'A'; a <= 'Z'; ++a)
        for (uint32_t b = 'A' - 1; b <= 'Z' + 1; ++b)
            for (const uint32_t c : {uint32_t{' '}, uint32_t{'A'}, uint32_t{'P'}, uint32_t{'T'}}) {
                const uint32_t key = a << 24 | b << 16 | c << 8 | 'X';
                uint32_t length = 0;
                if (whole_keyword(key, 4, length) == nullptr && keyword_miss_length(key, 4) == 0)
                    return false;
            }
    return true;
}());

} // namespace bcfilt
