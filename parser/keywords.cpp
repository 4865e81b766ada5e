#include "parser/keywords.h"

#include "host/arena.h"
#include "host/find_replace.h"
#include "host/hex_escape.h"
#include "host/module_state.h"
#include "host/output.h"
#include "host/scrambler.h"
#include "host/tables.h"
#include "parser/barcode_job.h"
#include "parser/command_blocks.h"
#include "parser/host_barcodes.h"
#include "parser/params.h"
#include "parser/parser.h"
#include "parser/parser_bytes.h"
#include "parser/parser_texts.h"
#include "parser/plain_escape.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__) && !defined(BCFILT_PORTABLE_SCAN)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && !defined(BCFILT_PORTABLE_SCAN)
#include <cpuid.h>
#include <immintrin.h>
#endif
#include <string_view>
#include <type_traits>

namespace bcfilt {

command_language_state command_language;
wide_scan_choice wide_scan;

namespace {

command_language_state& cl = command_language;

uint8_t upper() {
    return cl.upper_byte;
}
uint8_t* held() {
    return work_arena->held_text;
}

void flush_held() {
    write_bytes(held(), cl.held_length);
    cl.held_length = 0;
}

void reset_skip() {
    cl.in_quote = false;
    cl.quote = 0;
    cl.terminator_index = 0;
}

void skip_to_end() {
    const uint8_t u = upper();
    // The data terminator ends any command, inside quotes too.
    if (u == upper_map[cl.data_terminator[cl.terminator_index]]) {
        if (++cl.terminator_index == cl.data_terminator.size()) {
            resume_keywords();
            return;
        }
    } else if (cl.terminator_index != 0) {
        cl.terminator_index = u == upper_map[cl.data_terminator[0]] ? 1 : 0;
    }
    const uint8_t b = current();
    if (cl.in_quote) {
        if (b == cl.quote) cl.in_quote = false;
    } else if (b == '"' || b == '\'') {
        cl.in_quote = true;
        cl.quote = b;
    } else if (b == ';') {
        resume_keywords();
    }
}

// -- the commands ------------------------------------------------------------

void keyword_start();

void flush_and_copy() {
    flush_held();
    cl.mode = text_mode::copy;
    reset_skip();
}

// "EXIT": hold to its ';' (quotes are not looked at), then back to the stream.
void exit_to_semicolon() {
    if (current() != ';') return;
    flush_held();
    cl.mode = text_mode::hold;
    cl.command_state = keyword_start;
    pump.parser_state = stream_watch;
}

void text_string();

void text_before_quote() {
    const uint8_t b = current();
    if (is_white(b)) return;
    if (b != '"' && b != '\'') {
        pass_command();
        return;
    }
    flush_held();
    cl.quote = b;
    cl.command_state = text_string;
}

void text_string() {
    if (current() != cl.quote) return;
    write_decoded_held(1);
    flush_held(); // the closing quote
    // Copy to ';', the closing quote not counting as an opening one.
    cl.mode = text_mode::copy;
    reset_skip();
    cl.command_state = skip_to_end;
}

void unit_end() {
    const uint8_t b = current();
    if (is_white(b)) return;
    if (b == ';') {
        unit_code = cl.pending_unit;
        resume_keywords();
        return;
    }
    pass_command();
}

void unit_letter() {
    if (is_white(current())) return;
    switch (upper()) {
    case 'I': cl.pending_unit = 0; break;
    case 'C': cl.pending_unit = 1; break;
    case 'D': cl.pending_unit = 2; break;
    case 'P': cl.pending_unit = 3; break;
    default: pass_command(); return;
    }
    cl.command_state = unit_end;
}

bool valid_unit_value() {
    return param_read.status == status_integer && param_read.terminator == ';' &&
           current() == ';' && param_read.value != 0;
}

void uom_read() {
    if (valid_unit_value()) stream.pcl_unit = static_cast<uint32_t>(param_read.value);
    pass_command();
}

void str_read() {
    if (valid_unit_value()) stream.raster_resolution = static_cast<uint32_t>(param_read.value);
    pass_command();
}

void hxnr_read() {
    if (param_read.status == status_integer && (current() == ';' || current() == ','))
        set_escape_char(param_read.value);
    swallow_command();
}

void scrc_character() {
    const uint8_t b = current();
    if (is_white(b)) return;
    if (b != ';') cl.introducer[1] = b;
    pass_command();
}

void grrd_copy() {
    if (upper() == static_cast<uint8_t>(raster_end_text[cl.match_index])) {
        if (++cl.match_index == raster_end_text.size()) resume_keywords();
    } else {
        cl.match_index = upper() == static_cast<uint8_t>(raster_end_text[0]) ? 1 : 0;
    }
}

// "QMFT;" in the print data: the control command's letters follow the ';'.
// The command and its letters leave the stream, up to the ';' that ends
// them (the same rule as for the host's control command). The letters are
// read from the rest of the input; when it ends inside them, the bytes read
// so far are carried and the letters read again, whole, with the next input,
// so the split of the data does not matter. A command longer than the carry
// (control_carry_size bytes) is not performed.
void qmft_skip() {
    if (current() == ';') resume_keywords();
}

void qmft_letters() {
    cl.held_length = 0;
    cl.mode = text_mode::drop;
    const uint32_t start = pump.input_index;
    set_data_stream_position(start);
    forget_pair_string_left_open();
    const int stop = run_control_letter != nullptr ? run_control_letter(command_source::data_stream)
                                                   : end_of_buffer_mark;
    const bool unending = stop == end_of_buffer_mark && run_control_letter != nullptr;
    if (unending && !data_stream_at_limit() && carry_data_stream(start)) {
        pump.input_index = pump.input_length - 1;
        return;
    }
    if (unending || pair_string_left_open()) {
        // Letters that never end (a string never closed): not performed,
        // and read again as commands, from the carried bytes on.
        const std::span<const uint8_t> carried = data_stream_carry();
        resume_keywords();
        read_again(carried);
        forget_data_stream_carry();
        // This byte follows them (the whole way: a universal exit may have
        // begun in them).
        return pump.parser_state();
    }
    forget_data_stream_carry();
    // Every byte before the read position belongs to the letters.
    const uint32_t next = data_stream_position();
    if (next > start) pump.input_index = next - 1;
    if (stop == ';') {
        resume_keywords();
        return;
    }
    cl.command_state = qmft_skip;
    if (next == start) qmft_skip();
}

void qmft_wait() {
    const uint8_t b = current();
    if (is_white(b)) return;
    if (b == ';') {
        forget_data_stream_carry();
        cl.command_state = qmft_letters;
    } else {
        pass_command();
    }
}

uint32_t big_endian_word(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

void updt_payload() {
    write_byte(scramble_byte(current(), cl.payload_index));
    if (++cl.payload_index == cl.payload_length) resume_keywords();
}

void updt_header() {
    cl.header[cl.header_bytes++] = current();
    if (cl.header_bytes < cl.header.size()) return;
    const uint32_t length_word = big_endian_word(cl.header.data()) ^ updt_length_mask;
    const uint32_t marker = big_endian_word(cl.header.data() + 4);
    if (length_word == 0 || length_word % updt_length_divisor != 0 || marker != updt_marker) {
        resume_keywords();
        return;
    }
    cl.payload_length = length_word / updt_length_divisor;
    cl.payload_index = 0;
    scramble_seed(cl.payload_length);
    cl.command_state = updt_payload;
}

void updt_wait() {
    const uint8_t b = current();
    if (is_white(b)) return;
    if (b != ';') {
        swallow_command();
        return;
    }
    cl.held_length = 0;
    cl.mode = text_mode::drop;
    cl.header_bytes = 0;
    cl.command_state = updt_header;
}

// -- keyword actions ---------------------------------------------------------

void act_watched() {
    pass_command();
}

// Commands that move the cursor or change the font: a streamed symbol whose
// data is complete is printed first, where it was meant to be.
void act_placement() {
    if (!cl.macro_definition) emit_pending_symbol();
    pass_command();
}

// A block that ends right after its "TEXT" commands keeps its symbol.
void act_exit() {
    if (!cl.macro_definition) emit_pending_symbol();
    cl.command_state = exit_to_semicolon;
}

void act_text() {
    if (cl.macro_definition) return pass_command();
    if (gathering_streamed_text()) return start_streamed_text();
    cl.command_state = text_before_quote;
}

void act_unit() {
    if (cl.macro_definition) return pass_command();
    flush_and_copy();
    cl.command_state = unit_letter;
}

void act_uom() {
    if (cl.macro_definition) return pass_command();
    flush_and_copy();
    start_reader(read_integer, uom_read);
}

void act_str() {
    if (cl.macro_definition) return pass_command();
    flush_and_copy();
    start_reader(read_integer, str_read);
}

void reset_stream_for_command() {
    stream.escape_length = 0;
    stream_reset();
    stream.in_marker_section = false;
    stream.in_binary_transfer = false;
    stream.stream_state = method_pass_through();
}

void act_res() {
    if (cl.macro_definition) return pass_command();
    emit_pending_symbol();
    reset_stream_for_command();
    cl.introducer[1] = introducer_middle_default;
    std::copy(data_terminator_after_reset.begin(), data_terminator_after_reset.end(),
              cl.data_terminator.begin());
    clear_xbar_options();
    pass_command();
}

void act_sem() {
    if (cl.macro_definition) return pass_command();
    emit_pending_symbol();
    reset_stream_for_command();
    pass_command();
}

void act_scrc() {
    if (cl.macro_definition) return pass_command();
    cl.command_state = scrc_character;
}

void act_mcro() {
    cl.macro_definition = true;
    pass_command();
}

void act_endm() {
    cl.macro_definition = false;
    pass_command();
}

void act_grrd() {
    flush_and_copy();
    cl.match_index = 0;
    cl.command_state = grrd_copy;
}

void act_shnr() {
    if (!cl.macro_definition) status_count_flag = true;
    pass_command();
}

void act_hxnr() {
    if (cl.macro_definition) return swallow_command();
    start_reader(read_integer, hxnr_read);
}

void act_qmft() {
    if (cl.macro_definition) return swallow_command();
    cl.command_state = qmft_wait;
}

void act_updt() {
    cl.command_state = updt_wait;
}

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
static_assert([] {
    for (uint32_t b = 0; b < 256; ++b)
        for (const uint32_t other : {0x00u, 0x60u, 0x61u, 0x7Au, 0x7Bu, 0xE1u, 0xFFu})
            if (upper_case_word(b << 16 | other * 0x01000101u) !=
                (uint32_t{upper_map[b]} << 16 | upper_map[other] * 0x01000101u))
                return false;
    return true;
}());

uint32_t packed_upper_short(std::span<const uint8_t> bytes) {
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

constexpr keyword_entry keywords[] = {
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
constexpr size_t keyword_count = std::size(keywords);

// Keywords by first letter: the table is sorted, so each letter owns one
// range, found without looking at the others.
struct letter_range {
    uint8_t first = 0;
    uint8_t end = 0;
};
constexpr auto keyword_ranges = [] {
    std::array<letter_range, 26> ranges{};
    for (size_t k = 0; k < keyword_count; ++k) {
        letter_range& r = ranges[(keywords[k].name >> 24) - 'A'];
        if (r.end == 0) r.first = static_cast<uint8_t>(k);
        r.end = static_cast<uint8_t>(k + 1);
    }
    return ranges;
}();
static_assert(
    [] {
        for (size_t k = 1; k < keyword_count; ++k)
            if (!(keywords[k - 1].name < keywords[k].name)) return false;
        return true;
    }(),
    "the keyword table must stay sorted");

// Every keyword has three or four letters: the letters of a whole keyword
// are found by their packed word in a perfect hash table (a multiplier under
// which no two keywords share a slot, found at compile time).
constexpr uint32_t keyword_slot_bits = 7;
constexpr uint8_t no_keyword = 0xFF;
constexpr uint32_t keyword_slot(uint32_t letters, uint32_t multiplier) {
    return (letters * multiplier) >> (32 - keyword_slot_bits);
}
struct keyword_hash_table {
    uint32_t multiplier = 0;
    uint32_t shortest = 4;
    uint32_t longest = 0;
    std::array<uint8_t, size_t{1} << keyword_slot_bits> slots{};
};
constexpr keyword_hash_table keyword_hash = [] {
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
static_assert(keyword_hash.shortest >= 1 && keyword_hash.longest <= 4);
static_assert(keyword_count < no_keyword);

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
constexpr auto keyword_letter_pairs = [] {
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
constexpr auto keyword_pass_kinds = [] {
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
constexpr auto every_index_pass_kind = [] {
    std::array<pass_kind, 256> kinds{};
    for (size_t index = 0; index < kinds.size(); ++index)
        kinds[index] = kind_of_keyword(static_cast<uint8_t>(index));
    return kinds;
}();
// The names by index; no_keyword's and the unused ones 0.
constexpr auto keyword_names = [] {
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

constexpr bool is_pass_through_special(uint8_t b) {
    return b == 27 || b == 14 || b == 15 || b == '%' || b == introducer_first;
}

constexpr std::array<bool, 256> pass_through_special = [] {
    std::array<bool, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = is_pass_through_special(static_cast<uint8_t>(b));
    return table;
}();

#if defined(__SSE2__) && !defined(BCFILT_PORTABLE_SCAN)
// On x86_64 thirty-two bytes are looked at at once.

// 0xFF in each lane of the sixteen bytes at `bytes` that is special. With
// `percent_pairs`, a '%' is special only when another follows it (bytes[16]
// is read).
template <bool utf8, bool percent_pairs> __m128i special_lanes(const uint8_t* bytes) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    __m128i percent = _mm_cmpeq_epi8(v, _mm_set1_epi8('%'));
    if constexpr (percent_pairs) {
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 1));
        percent = _mm_and_si128(percent, _mm_cmpeq_epi8(next, _mm_set1_epi8('%')));
    }
    const __m128i lanes = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(27)),
                     _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(-2)), _mm_set1_epi8(14))),
        _mm_or_si128(percent, _mm_cmpeq_epi8(v, _mm_set1_epi8(introducer_first))));
    if constexpr (utf8) return _mm_or_si128(lanes, v); // the high bit of each byte from 0x80
    return lanes;
}

// The first special byte from `end` on while thirty-three bytes remain, or
// where fewer begin.
template <bool utf8, bool percent_pairs>
uint32_t wide_run_end(const uint8_t* input, uint32_t end, uint32_t length) {
    constexpr uint32_t step = 32;
    for (; length - end > step; end += step) {
        const __m128i low = special_lanes<utf8, percent_pairs>(input + end);
        const __m128i high = special_lanes<utf8, percent_pairs>(input + end + 16);
        if (_mm_movemask_epi8(_mm_or_si128(low, high)) == 0) continue;
        const auto mask = static_cast<uint32_t>(_mm_movemask_epi8(low)) |
                          static_cast<uint32_t>(_mm_movemask_epi8(high)) << 16;
        return end + static_cast<uint32_t>(std::countr_zero(mask));
    }
    return end;
}

#if defined(__x86_64__) && !defined(BCFILT_PORTABLE_SCAN)
// The bytes the 32-byte scan compares with.
constexpr std::array<uint8_t, 5> wide_pattern_bytes = {'%', 27, 0xFE, 14, introducer_first};
alignas(32) constexpr auto wide_patterns = repeated_rows<32>(wide_pattern_bytes);

// The same in registers, loaded once per stretch.
struct wide_pattern_set {
    __m256i percent_bytes, escape_bytes, shift_mask, shift_bytes, introducer_bytes;
    __attribute__((target("avx2"))) wide_pattern_set() {
        const uint8_t* rows = opaque_rows(wide_patterns);
        // (The lambda gives addresses: it is no AVX2 code itself.)
        const auto row = [rows](uint32_t index) {
            return reinterpret_cast<const __m256i*>(rows + index * 32);
        };
        percent_bytes = _mm256_load_si256(row(0));
        escape_bytes = _mm256_load_si256(row(1));
        shift_mask = _mm256_load_si256(row(2));
        shift_bytes = _mm256_load_si256(row(3));
        introducer_bytes = _mm256_load_si256(row(4));
    }
};

// The same scan with 32-byte registers, where the processor has them
// (AVX2): one compare of each kind per step instead of two.
template <bool utf8, bool percent_pairs>
__attribute__((target("avx2"))) uint32_t avx2_run_end(const uint8_t* input, uint32_t end,
                                                      uint32_t length, const wide_pattern_set& p) {
    constexpr uint32_t step = 32;
    if (length <= step) return end;
    for (const uint32_t last = length - step; end < last; end += step) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(input + end));
        __m256i percent = _mm256_cmpeq_epi8(v, p.percent_bytes);
        if constexpr (percent_pairs) {
            const __m256i next =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(input + end + 1));
            percent = _mm256_and_si256(percent, _mm256_cmpeq_epi8(next, p.percent_bytes));
        }
        __m256i lanes = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(v, p.escape_bytes),
                            _mm256_cmpeq_epi8(_mm256_and_si256(v, p.shift_mask), p.shift_bytes)),
            _mm256_or_si256(percent, _mm256_cmpeq_epi8(v, p.introducer_bytes)));
        if constexpr (utf8) lanes = _mm256_or_si256(lanes, v);
        const auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(lanes));
        if (mask != 0) return end + static_cast<uint32_t>(std::countr_zero(mask));
    }
    return end;
}

// Whether the processor has AVX2 and the system keeps its registers.
bool has_avx2() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    constexpr unsigned osxsave = 1u << 27;
    constexpr unsigned avx = 1u << 28;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & (osxsave | avx)) != (osxsave | avx))
        return false;
    uint32_t saved = 0;
    uint32_t high = 0;
    __asm__("xgetbv" : "=a"(saved), "=d"(high) : "c"(0));
    constexpr uint32_t vector_state = 6; // the 16- and 32-byte registers
    if ((saved & vector_state) != vector_state) return false;
    constexpr unsigned avx2 = 1u << 5;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & avx2) != 0;
}
#endif

#else
// The input is scanned a machine word at a time: eight bytes on 64-bit
// hosts, four on the 32-bit controllers (the result is the same).
using scan_word = std::conditional_t<sizeof(void*) >= 8, uint64_t, uint32_t>;
constexpr scan_word byte_ones = static_cast<scan_word>(0x0101010101010101ull);
constexpr scan_word byte_highs = static_cast<scan_word>(0x8080808080808080ull);
constexpr scan_word repeated(uint8_t b) {
    return byte_ones * b;
}

// Every special byte is ESC, SO, SI, '%' or the introducer's first character.
static_assert([] {
    for (int b = 0; b < 256; ++b)
        if (pass_through_special[b] !=
            (b == 27 || (b & 0xFE) == 14 || b == '%' || b == introducer_first))
            return false;
    return true;
}());

// The word at `bytes` with the first byte in the lowest bits, whatever the
// machine's byte order.
scan_word load_first_low(const uint8_t* bytes) {
    scan_word word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        if constexpr (sizeof word == 8)
            word = __builtin_bswap64(word);
        else
            word = __builtin_bswap32(word);
    }
    return word;
}

// The high bit of each byte of `word` that may be special (or, in UTF-8
// text, is from 0x80 up: `utf8_highs` is then byte_highs, otherwise 0). A
// byte equal to c below 0x80 makes (byte ^ c) - 1 set its high bit; the
// subtractions borrow only from such a byte, towards later bytes, and bytes
// from 0x80 up are masked off by ~word: the lowest bit set marks the first
// special byte, and none is set without one.
scan_word special_bytes(scan_word word, scan_word utf8_highs) {
    const scan_word matched = ((word ^ repeated(27)) - byte_ones) |
                              (((word & repeated(0xFE)) ^ repeated(14)) - byte_ones) |
                              ((word ^ repeated('%')) - byte_ones) |
                              ((word ^ repeated(introducer_first)) - byte_ones);
    return ((matched & ~word) | (word & utf8_highs)) & byte_highs;
}

#endif

// Where a stretch of plain text from `end` stops: runs of plain bytes found
// by `scan_blocks` (the first special byte, or where too few bytes remain
// for its steps), and between them the escape sequences (with `escapes`)
// and the lone '%' (with `percents`) that the pass-through copies as they
// stand. One loop for all, so that the many short runs of a text page cost
// no call each.
template <typename block_scan>
[[gnu::always_inline]] inline uint32_t stretch_end(const uint8_t* input, uint32_t end,
                                                   uint32_t length, bool utf8, bool percents,
                                                   bool escapes, block_scan scan_blocks) {
    static_assert(first_marker.starts_with("%%"));
    const escape_step_bounds bounds;
    for (;;) {
        end = scan_blocks(input, end, length);
        while (end < length && !pass_through_special[input[end]] && !(utf8 && input[end] >= 0x80))
            ++end;
        if (end == length) return end;
        uint32_t plain = 0;
        if (input[end] == 27 && escapes) {
            plain = plain_escape_length({input + end, length - end}, bounds);
        } else if (input[end] == first_marker[0] && percents && length - end >= 2 &&
                   input[end + 1] != static_cast<uint8_t>(first_marker[1])) {
            plain = 1;
        }
        if (plain == 0) return end;
        end += plain;
    }
}

#if defined(__SSE2__) && !defined(BCFILT_PORTABLE_SCAN)
// The stretch for a kind of text (UTF-8 or not, '%' pairs or single) and
// scan, chosen once per stretch. With `percent_pairs`, a '%' that another
// does not follow is no stop of the scan.
using stretch_end_fn = uint32_t (*)(const uint8_t* input, uint32_t end, uint32_t length,
                                    bool escapes);

template <bool utf8, bool percent_pairs> struct sse2_blocks {
    uint32_t operator()(const uint8_t* input, uint32_t end, uint32_t length) const {
        return wide_run_end<utf8, percent_pairs>(input, end, length);
    }
};
template <bool utf8, bool percent_pairs>
uint32_t sse2_stretch_end(const uint8_t* input, uint32_t end, uint32_t length, bool escapes) {
    return stretch_end(input, end, length, utf8, percent_pairs, escapes,
                       sse2_blocks<utf8, percent_pairs>{});
}

#if defined(__x86_64__) && !defined(BCFILT_PORTABLE_SCAN)
template <bool utf8, bool percent_pairs> struct avx2_blocks {
    const wide_pattern_set& patterns;
    __attribute__((target("avx2"))) uint32_t operator()(const uint8_t* input, uint32_t end,
                                                        uint32_t length) const {
        return avx2_run_end<utf8, percent_pairs>(input, end, length, patterns);
    }
};
template <bool utf8, bool percent_pairs>
__attribute__((target("avx2"))) uint32_t avx2_stretch_end(const uint8_t* input, uint32_t end,
                                                          uint32_t length, bool escapes) {
    const wide_pattern_set patterns;
    return stretch_end(input, end, length, utf8, percent_pairs, escapes,
                       avx2_blocks<utf8, percent_pairs>{patterns});
}
#endif

template <bool utf8, bool percent_pairs> stretch_end_fn wide_stretch() {
#if defined(__x86_64__) && !defined(BCFILT_PORTABLE_SCAN)
    if (wide_scan.avx2) return avx2_stretch_end<utf8, percent_pairs>;
#endif
    return sse2_stretch_end<utf8, percent_pairs>;
}
stretch_end_fn wide_stretch(bool utf8, bool percent_pairs) {
    if (utf8) return percent_pairs ? wide_stretch<true, true>() : wide_stretch<true, false>();
    return percent_pairs ? wide_stretch<false, true>() : wide_stretch<false, false>();
}
#else
// The controllers' word scan stops at every '%' and leaves it to the
// stretch.
struct word_blocks {
    scan_word utf8_highs;
    uint32_t operator()(const uint8_t* input, uint32_t end, uint32_t length) const {
        for (; length - end >= sizeof(scan_word); end += sizeof(scan_word)) {
            const scan_word special = special_bytes(load_first_low(input + end), utf8_highs);
            if (special != 0) return end + static_cast<uint32_t>(std::countr_zero(special)) / 8;
        }
        return end;
    }
};
#endif

// Copies at once the run of bytes that the pass-through would copy one by
// one, escape sequences it passes on unchanged included; answers false when
// the current byte needs the byte-by-byte path. (Not called in the
// BCFILT_BYTEWISE build.)
[[maybe_unused]] bool copy_plain_run() {
    if (stream.stream_state != pass_through_bytes &&
        !(stream.stream_state == pass_through_utf8 && stream.utf8.expected == 0))
        return false;
    // Another escape character would be one more special byte.
    if (stream.data_escape_char != 27) return false;
    const bool utf8 = stream.stream_state == pass_through_utf8;
    // An escape sequence leaves the stream in its resume state. A '%' that
    // does not begin a marker section leaves it in its method's
    // pass-through (the marker matcher is at rest in the pass-through
    // states, and is so again after a mismatch).
    const bool escapes = stream.resume_state == stream.stream_state;
    const bool percents = stream.stream_state == method_pass_through();
    const uint8_t* input = pump.input_buffer;
    const uint32_t length = pump.input_length;
    const uint32_t begin = pump.input_index;
#if defined(__SSE2__) && !defined(BCFILT_PORTABLE_SCAN)
    const uint32_t end = wide_stretch(utf8, percents)(input, begin, length, escapes);
#else
    const uint32_t end = stretch_end(input, begin, length, utf8, percents, escapes,
                                     word_blocks{utf8 ? byte_highs : 0});
#endif
    if (end == begin) return false;
    write_bytes(input + begin, end - begin);
    pump.input_index = end - 1;
    // A font selection where the run stops is read at once too (saving a
    // round through the pump's bulk steps).
    if (end < length && input[end] == 27 && escapes) {
        if (const uint32_t count = read_whole_font_selection({input + end, length - end}))
            pump.input_index = end + count - 1;
    }
    return true;
}

// The data terminator's first character as upper_map gives it, and its
// lower-case form where it has one (upper_map maps both to the first): the
// bytes a scan stops at for it.
struct terminator_first_forms {
    uint8_t upper = upper_map[cl.data_terminator[0]];
    uint8_t lower =
        upper >= 'A' && upper <= 'Z' ? static_cast<uint8_t>(upper + ('a' - 'A')) : upper;
};

// Where commands passed to the host end, read (with the state pass_command
// leaves) as skip_to_end reads them. Set up once for a run of commands.
class command_end_search {
  public:
    command_end_search()
        : terminator_(cl.data_terminator), terminator_first_(terminator_first_forms{}.upper) {
#if defined(__SSE2__) && !defined(BCFILT_PORTABLE_SCAN)
        const terminator_first_forms forms;
        first_upper_ = _mm_set1_epi8(static_cast<char>(forms.upper));
        first_lower_ = _mm_set1_epi8(static_cast<char>(forms.lower));
#endif
    }

    // The offset after the command's ';' or its data terminator, read from
    // `from`; 0 when it does not end within the input.
    uint32_t command_end(const uint8_t* input, uint32_t from, uint32_t length) const {
        bool in_quote = false;
        uint8_t quote = 0;
        uint32_t matched = 0; // terminator characters
        for (uint32_t i = from; i < length; ++i) {
#if defined(__SSE2__) && !defined(BCFILT_PORTABLE_SCAN)
            // Bytes that are no quote, no ';' and cannot begin the terminator
            // change nothing while no terminator is half matched: sixteen at
            // once.
            if (matched == 0) {
                i = next_stop(input, i, length);
                if (i == length) break;
            }
#endif
            const uint8_t b = input[i];
            if (matched == 0 && !in_quote && is_plain_end(b)) return i + 1;
            // A universal exit may begin here: the byte-by-byte reading.
            if (b == escape_byte) return 0;
            const uint8_t u = upper_map[b];
            if (u == upper_map[terminator_[matched]]) {
                if (++matched == terminator_.size()) return i + 1;
            } else if (matched != 0) {
                matched = u == terminator_first_ ? 1 : 0;
            }
            if (in_quote) {
                if (b == quote) in_quote = false;
            } else if (b == '"' || b == '\'') {
                in_quote = true;
                quote = b;
            } else if (b == ';') {
                return i + 1;
            }
        }
        return 0;
    }

    // Where a text command ("TEXT" and its kind) passed to the host ends,
    // read from the byte after its keyword as text_before_quote and
    // text_string read it, when its string goes out as it stands (no hex
    // escape in it); 0 otherwise.
    uint32_t text_end(const uint8_t* input, uint32_t from, uint32_t length) const {
        uint32_t i = from;
        while (i < length && is_white(input[i]))
            ++i;
        if (i == length) return 0;
        const uint8_t quote = input[i];
        if (quote != '"' && quote != '\'') return command_end(input, i, length);
        const auto* string = input + i + 1;
        const auto* close = static_cast<const uint8_t*>(std::memchr(string, quote, length - i - 1));
        if (close == nullptr) return 0;
        const auto string_length = static_cast<size_t>(close - string);
        if (hex_escape_char != 0 && std::memchr(string, hex_escape_char, string_length) != nullptr)
            return 0;
        if (std::memchr(string, escape_byte, string_length) != nullptr) return 0;
        const auto after = static_cast<uint32_t>(close + 1 - input);
        // Most strings end their command.
        if (after < length && is_plain_end(input[after])) return after + 1;
        return command_end(input, after, length);
    }

  private:
    // The usual end of a command: a ';' outside quotes that cannot begin
    // the terminator.
    bool is_plain_end(uint8_t b) const {
        return b == ';' && terminator_first_ != ';';
    }

#if defined(__SSE2__) && !defined(BCFILT_PORTABLE_SCAN)
    // The first byte from `i` on that may change the reading (or `length`
    // when none of the whole sixteen-byte steps holds one).
    uint32_t next_stop(const uint8_t* input, uint32_t i, uint32_t length) const {
        for (; length - i >= 16; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(input + i));
            const __m128i stops = _mm_or_si128(
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(';')),
                                          _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))),
                             _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\'')),
                                                       _mm_cmpeq_epi8(v, first_upper_)),
                                          _mm_cmpeq_epi8(v, first_lower_))),
                _mm_cmpeq_epi8(v, _mm_set1_epi8(escape_byte)));
            const auto mask = static_cast<uint32_t>(_mm_movemask_epi8(stops));
            if (mask != 0) return i + static_cast<uint32_t>(std::countr_zero(mask));
        }
        return i;
    }
    __m128i first_upper_;
    __m128i first_lower_;
#endif
    const std::array<uint8_t, 4>& terminator_;
    uint8_t terminator_first_;
};

// CR LF as the two bytes read as one 16-bit word.
constexpr uint16_t line_end_pair = std::endian::native == std::endian::little ? 0x0A0D : 0x0D0A;

// The first letters of a command and what they make of it.
struct command_start {
    uint32_t first = 0; // its first byte, after white space
    uint32_t key = 0;   // up to four bytes, packed upper-case
    uint32_t count = 0; // letters: the keyword's, or as keyword_miss_length gives
    const keyword_entry* entry = nullptr;
};

// The command from `start` on (a CR LF and other white space skipped);
// `first` is the input's length, and nothing else is read, when only white
// space is left.
[[gnu::always_inline]] inline command_start read_command_start(const uint8_t* input, uint32_t start,
                                                               uint32_t length) {
    // Most commands end a line: CR LF in one comparison.
    if (length - start >= 2) {
        uint16_t two;
        std::memcpy(&two, input + start, sizeof two);
        if (two == line_end_pair) start += 2;
    }
    while (start < length && is_white(input[start]))
        ++start;
    command_start command;
    command.first = start;
    if (start == length) return command;
    const uint32_t available = std::min<uint32_t>(4, length - start);
    command.key = packed_upper({input + start, available});
    command.entry = find_keyword(command.key, available, command.count);
    return command;
}

bool begins_with_letter(const command_start& command) {
    const auto first = static_cast<uint8_t>(command.key >> 24);
    return first >= 'A' && first <= 'Z';
}

// Which commands go to the host whole, as the byte-by-byte reading would
// pass them; passing them changes none of this.
struct passed_command_rule {
    bool placements = cl.macro_definition || !symbol_pending();
    bool texts = cl.macro_definition || !gathering_streamed_text();

    // A bit per pass_kind that is passed (no_keyword's but for the
    // introducer).
    uint32_t passed_kinds() const {
        return 1u << static_cast<uint32_t>(pass_kind::always) |
               uint32_t{placements} << static_cast<uint32_t>(pass_kind::placement) |
               uint32_t{texts} << static_cast<uint32_t>(pass_kind::text) |
               1u << static_cast<uint32_t>(pass_kind::no_keyword);
    }

    bool passes(const uint8_t* input, const command_start& command) const {
        if (command.entry == nullptr) {
            // No keyword: the command is passed from the byte that showed it
            // (a first byte that begins none, or the letter that ends the
            // match); the introducer and letters that end too soon are left
            // to the byte-by-byte reading.
            return input[command.first] != cl.introducer[0] &&
                   !(begins_with_letter(command) && command.count == 0);
        }
        const pass_kind kind = kind_of_keyword(static_cast<uint8_t>(command.entry - keywords));
        return ((passed_kinds() >> static_cast<uint32_t>(kind)) & 1u) != 0;
    }
};

// The letters the byte-by-byte reading keeps after a passed command.
struct last_passed_command {
    uint32_t key = 0; // packed
    uint32_t length = 0;
    void record(const command_start& command) {
        key = command.key;
        length = command.entry != nullptr                            ? command.count
                 : begins_with_letter(command) && command.count >= 2 ? command.count
                                                                     : 0;
    }
};

#if defined(__SSE2__) && !defined(BCFILT_PORTABLE_SCAN)
// Passed commands read from their ends: the ';' outside quotes of whole
// blocks, gathered for a number of blocks and then read command after
// command, with no branch on the kind of command. Answers the first byte of
// the first command not passed, or of the one that does not end within the
// blocks; `last_passed` the first byte of the last passed (unchanged when
// none is).
template <typename block_reader>
[[gnu::always_inline]] inline uint32_t
passed_commands_by_blocks(const uint8_t* input, uint32_t begin, uint32_t length,
                          const passed_command_rule& rule, uint32_t& last_passed,
                          const block_reader& read_block) {
    // Room for a batch: blocks are added while it holds 64 ends or fewer,
    // and a block adds at most 64.
    constexpr uint32_t batch_size = 2 * command_block_size;
    constexpr uint32_t written_at_once = 4;
    // The first batch is one block and each next one twice the last, up to
    // this: the blocks read after a command that is not passed are read for
    // nothing, and such a command often comes soon after the last.
    constexpr uint32_t most_blocks = 16;
    std::array<uint32_t, batch_size> ends;
    const uint32_t passed_kinds = rule.passed_kinds();
    const uint8_t introducer = cl.introducer[0];
    uint32_t next = begin; // the next command's first byte
    uint32_t block = begin;
    uint32_t batch_blocks = 1;
    uint64_t open_quote = 0; // all ones while a quote is open across blocks
    bool single_quotes = false;
    bool double_quotes = false;
    for (;;) {
        uint32_t count = 0;
        bool more = true;
        for (uint32_t read = 0; read < batch_blocks && count <= batch_size - command_block_size;
             ++read) {
            if (length - block < command_block_size) {
                more = false;
                break;
            }
            const command_block_masks m = read_block(input + block);
            single_quotes |= m.single_quotes != 0;
            double_quotes |= m.double_quotes != 0;
            // Both kinds of quote (one may stand inside the other) and the
            // bytes that change the reading are for the command-by-command
            // reading.
            if (m.stops != 0 || (single_quotes && double_quotes)) {
                more = false;
                break;
            }
            const uint64_t quoted = quoted_bytes(m.single_quotes | m.double_quotes) ^ open_quote;
            open_quote = static_cast<uint64_t>(static_cast<int64_t>(quoted) >> 63);
            uint64_t semicolons = m.semicolons & ~quoted;
            // Most blocks end a few commands: their places are written
            // without a test each (where none is left, a place that is not
            // counted).
            const auto found = static_cast<uint32_t>(std::popcount(semicolons));
            constexpr uint64_t last_bit = uint64_t{1} << 63;
            const auto take_first = [&semicolons, block] {
                const auto at = static_cast<uint32_t>(__builtin_ctzll(semicolons | last_bit));
                semicolons &= semicolons - 1;
                return block + at;
            };
            ends[count] = take_first();
            ends[count + 1] = take_first();
            ends[count + 2] = take_first();
            ends[count + 3] = take_first();
            for (uint32_t i = written_at_once; i < found; ++i)
                ends[count + i] = take_first();
            count += found;
            block += command_block_size;
        }
        batch_blocks = std::min(2 * batch_blocks, most_blocks);
        for (uint32_t i = 0; i < count; ++i) {
            // The command's ';' (at ends[i], before the input's end) stops
            // both steps.
            uint32_t first = next;
            if (first < ends[i]) {
                uint16_t two;
                std::memcpy(&two, input + first, sizeof two);
                if (two == line_end_pair) first += 2;
            }
            while (is_white(input[first]))
                ++first;
            if (length - first < 4) {
                if (!rule.passes(input, read_command_start(input, next, length))) return next;
            } else {
                const pass_kind kind =
                    every_index_pass_kind[four_letter_keyword(packed_upper({input + first, 4}))];
                const bool introduced = kind == pass_kind::no_keyword && input[first] == introducer;
                if (((passed_kinds >> static_cast<uint32_t>(kind)) & 1u) == 0 || introduced)
                    return next;
            }
            last_passed = next;
            next = ends[i] + 1;
        }
        if (!more) return next;
    }
}

uint32_t sse2_passed_commands(const uint8_t* input, uint32_t begin, uint32_t length,
                              const passed_command_rule& rule, uint32_t& last_passed,
                              command_stop_bytes stops) {
    return passed_commands_by_blocks(input, begin, length, rule, last_passed,
                                     sse2_command_blocks(stops));
}

#if defined(__x86_64__) && !defined(BCFILT_PORTABLE_SCAN)
__attribute__((target("avx2"))) uint32_t avx2_passed_commands(const uint8_t* input, uint32_t begin,
                                                              uint32_t length,
                                                              const passed_command_rule& rule,
                                                              uint32_t& last_passed,
                                                              command_stop_bytes stops) {
    return passed_commands_by_blocks(input, begin, length, rule, last_passed,
                                     avx2_command_blocks(stops));
}
#endif
#endif

// Whole commands that go to the host as they stand, one after another while
// they lie whole in the input: white space, a keyword the plug-in only
// watches, and the rest to the command's end, copied at once. The state left
// is the one the byte-by-byte reading leaves after them. Answers false when
// the current byte needs another path. (Not called in the BCFILT_BYTEWISE
// build.)
[[maybe_unused]] bool copy_passed_commands() {
    if (cl.command_state != keyword_start || cl.mode != text_mode::hold || cl.pass_when_full ||
        cl.held_length != 0)
        return false;
    const uint8_t* input = pump.input_buffer;
    const uint32_t length = pump.input_length;
    const uint32_t begin = pump.input_index;
    // Introducers (after white space) start the recognition again: they go
    // to the host as they stand, as many as follow one another.
    uint32_t after_introducers = begin;
    for (uint32_t at = begin; length - at >= cl.introducer.size();) {
        while (at < length && is_white(input[at]))
            ++at;
        if (length - at < cl.introducer.size() ||
            std::memcmp(input + at, cl.introducer.data(), cl.introducer.size()) != 0)
            break;
        at += static_cast<uint32_t>(cl.introducer.size());
        after_introducers = at;
    }
    if (after_introducers != begin) {
        write_bytes(input + begin, after_introducers - begin);
        pump.input_index = after_introducers - 1;
        cl.upper_byte = upper_map[input[after_introducers - 1]];
        cl.keyword_length = 0;
        return true;
    }
    const passed_command_rule rule;
    // A first command that is not passed leaves at once: the block reading
    // would otherwise read on to the next ';' for nothing, at every byte of
    // a run of introducers.
    if (const command_start first = read_command_start(input, begin, length);
        first.first == length || !rule.passes(input, first))
        return false;
    last_passed_command last;
    uint32_t end = begin;
#if defined(__SSE2__) && !defined(BCFILT_PORTABLE_SCAN)
    // (Hosts that hand over a few bytes at a time never have a whole block.)
    if (length - begin >= command_block_size) {
        // The terminator's first character in both cases, and the hex
        // escape character, change the reading.
        const terminator_first_forms terminator;
        const command_stop_bytes stops{terminator.upper, terminator.lower, hex_escape_char,
                                       escape_byte};
        uint32_t last_passed = length;
#if defined(__x86_64__) && !defined(BCFILT_PORTABLE_SCAN)
        if (wide_scan.avx2)
            end = avx2_passed_commands(input, begin, length, rule, last_passed, stops);
        else
#endif
            end = sse2_passed_commands(input, begin, length, rule, last_passed, stops);
        if (last_passed != length) last.record(read_command_start(input, last_passed, length));
    }
#endif
    const command_end_search search;
    while (end < length) {
        const command_start command = read_command_start(input, end, length);
        if (command.first == length || !rule.passes(input, command)) break;
        const uint32_t first = command.first;
        uint32_t command_end = 0;
        if (command.entry == nullptr) {
            command_end = search.command_end(
                input, begins_with_letter(command) ? first + command.count - 1 : first, length);
        } else if (command.entry->action == act_text && !cl.macro_definition) {
            command_end = search.text_end(input, first + command.count, length);
        } else {
            command_end = search.command_end(input, first + command.count - 1, length);
        }
        if (command_end == 0) break;
        end = command_end;
        last.record(command);
    }
    if (end == begin) return false;
    write_bytes(input + begin, end - begin);
    pump.input_index = end - 1;
    cl.upper_byte = upper_map[input[end - 1]];
    for (uint32_t i = 0; i < cl.keyword.size(); ++i)
        cl.keyword[i] = static_cast<uint8_t>(last.key >> (24 - 8 * i));
    cl.keyword_length = last.length;
    return true;
}

// The bytes of a command that its state only copies or drops (up to a quote,
// ';' or the data terminator's first character), or only holds as a TEXT
// string (up to its closing quote), taken at once; answers false when the
// current byte needs the byte-by-byte path. (Not called in the
// BCFILT_BYTEWISE build.)
[[maybe_unused]] bool copy_command_run() {
    const bool skipping =
        cl.command_state == skip_to_end && cl.terminator_index == 0 && cl.mode != text_mode::hold;
    const bool string = cl.command_state == text_string && cl.mode == text_mode::hold;
    if (!skipping && !string) return false;
    const uint8_t terminator = upper_map[cl.data_terminator[0]];
    const auto plain = [&](uint8_t b) {
        if (upper_map[b] == terminator || b == escape_byte) return false;
        if (cl.in_quote) return b != cl.quote;
        return b != '"' && b != '\'' && b != ';';
    };
    const uint8_t* input = pump.input_buffer;
    const uint32_t begin = pump.input_index;
    uint32_t end = begin;
    if (string) {
        const void* quote = std::memchr(input + begin, cl.quote, pump.input_length - begin);
        end = quote != nullptr ? static_cast<uint32_t>(static_cast<const uint8_t*>(quote) - input)
                               : pump.input_length;
        if (const void* exit = std::memchr(input + begin, escape_byte, end - begin))
            end = static_cast<uint32_t>(static_cast<const uint8_t*>(exit) - input);
    } else {
        while (end < pump.input_length && plain(input[end]))
            ++end;
    }
    if (end == begin) return false;
    if (string) {
        // Held as command_dispatch holds: a full held text goes out first.
        for (uint32_t i = begin; i < end;) {
            if (cl.held_length == held_text_size) write_decoded_held(0);
            const uint32_t count = std::min(end - i, held_text_size - cl.held_length);
            std::memcpy(held() + cl.held_length, input + i, count);
            cl.held_length += count;
            i += count;
        }
    } else if (cl.mode == text_mode::copy) {
        write_bytes(input + begin, end - begin);
    }
    cl.upper_byte = upper_map[input[end - 1]];
    pump.input_index = end - 1;
    return true;
}

} // namespace

void write_decoded_held(uint32_t keep) {
    const uint32_t length = cl.held_length - keep;
    const uint32_t decoded = decode_hex_escapes(std::span<uint8_t>(held(), length));
    write_bytes(held(), decoded);
    std::copy(held() + length, held() + cl.held_length, held());
    cl.held_length = keep;
}

void pass_command() {
    cl.pass_when_full = false;
    flush_held();
    cl.mode = text_mode::copy;
    reset_skip();
    cl.command_state = skip_to_end;
    skip_to_end();
}

void swallow_command() {
    cl.pass_when_full = false;
    cl.held_length = 0;
    cl.mode = text_mode::drop;
    reset_skip();
    cl.command_state = skip_to_end;
    skip_to_end();
}

void resume_keywords() {
    cl.pass_when_full = false;
    cl.mode = text_mode::hold;
    cl.command_state = keyword_start;
    reset_skip();
}

void read_command_from_here() {
    resume_keywords();
    keyword_start();
}

void write_held_text() {
    flush_held();
}

void read_again(std::span<const uint8_t> bytes) {
    // Copied first: reading them may fill the buffers they came from.
    uint32_t& used = cl.reread_used;
    const auto count = static_cast<uint32_t>(bytes.size());
    if (count > reread_area_size - used) {
        write_bytes(bytes); // (cannot happen: each kind of request is read again once at most)
        return;
    }
    uint8_t* const area = work_arena->reread_area + used;
    std::memcpy(area, bytes.data(), count);
    used += count;
    const filter_pump saved = pump;
    ++pump.rereading;
    pump.input_buffer = area;
    pump.input_length = count;
    pump.still_to_come = 0;
    for (pump.input_index = 0; pump.input_index < count; ++pump.input_index) {
        pump.current_byte = area[pump.input_index];
        pump.parser_state();
    }
    const parser_state_fn state = pump.parser_state;
    const bool pair_defined = pump.pair_defined_rereading;
    pump = saved;
    pump.parser_state = state;
    used -= count;
    // A pair defined in them applies from the next byte on.
    if (pair_defined) end_parser_input_at(pump.input_index + 1);
}

void write_introducer() {
    write_bytes(cl.introducer.data(), static_cast<uint32_t>(cl.introducer.size()));
}

bool introducer_suspended() {
    return introducer_suspended_by_stream() || job_fonts.raw_value_font;
}

void stream_watch() {
#ifndef BCFILT_BYTEWISE
    // One bulk step after another while they apply, as the pump would hand
    // over the byte after each. The last byte of a buffer takes the byte's
    // own path: no bulk step could take more, and trying them all costs more
    // than the byte (hosts that hand over a byte or two at a time). (After a
    // step the loop leaves before the last byte itself.)
    if (pump.input_length - pump.input_index > 1) {
        while (cl.introducer_index == 0 && (copy_plain_run() || stream_bulk_copy())) {
            if (pump.parser_state != stream_watch || pump.input_index + 1 >= pump.input_length)
                return;
            pump.current_byte = pump.input_buffer[++pump.input_index];
        }
    }
#endif
    const uint8_t b = current();
    if (b == cl.introducer[cl.introducer_index] && !introducer_suspended()) {
        if (++cl.introducer_index == cl.introducer.size()) {
            cl.introducer_index = 0;
            write_introducer();
            cl.held_length = 0;
            cl.mode = text_mode::hold;
            cl.command_state = keyword_start;
            pump.parser_state = command_dispatch;
        }
        return;
    }
    if (cl.introducer_index > 0) {
        // A partial introducer was ordinary data after all.
        const uint32_t partial = cl.introducer_index;
        cl.introducer_index = 0;
        for (uint32_t i = 0; i < partial; ++i)
            feed_stream(cl.introducer[i]);
        if (b == cl.introducer[0] && !introducer_suspended()) {
            cl.introducer_index = 1;
            return;
        }
    }
    stream.stream_state();
}

namespace {

// One byte of command mode, as the command's state takes it.
void dispatch_command_byte() {
    const uint8_t b = current();
    cl.upper_byte = upper_map[b];
    switch (cl.mode) {
    case text_mode::hold:
        // Held text that would overflow goes out as it stands (a "TEXT"
        // string decoded first); the command goes on holding.
        if (cl.held_length == held_text_size) {
            if (cl.command_state == text_string)
                write_decoded_held(0);
            else
                flush_held();
            if (cl.pass_when_full) {
                held()[cl.held_length++] = b;
                pass_command();
                return;
            }
        }
        held()[cl.held_length++] = b;
        break;
    case text_mode::copy: write_byte(b); break;
    case text_mode::drop: break;
    }
    cl.command_state();
}

// Counted data and raster bytes are the commands' own: a universal exit in
// them is data. (The control letters after "QMFT;" are read from the input
// directly.)
bool watches_universal_exit() {
    const state_fn state = cl.command_state;
    return state != updt_header && state != updt_payload && state != grrd_copy &&
           state != qmft_letters && !reading_counted_command_data();
}

// The job ends in command mode: the open command gives back what it held,
// a streamed symbol is printed, and the stream starts afresh after the exit.
void end_job_in_command_mode() {
    finish_command_at_job_end();
    if (!cl.macro_definition) emit_pending_symbol(); // (else after the block)
    if (cl.mode == text_mode::hold) flush_held();
    cl.held_length = 0;
    cl.macro_definition = false;
    cl.introducer_index = 0;
    resume_keywords();
    pump.parser_state = stream_watch;
    end_job_at_universal_exit(true);
}

// The bytes that may begin the universal exit are held aside: its whole
// text ends the job, anything else gives them to the command as they came.
bool hold_for_universal_exit() {
    if (!watches_universal_exit()) return false;
    const uint8_t b = current();
    if (b == static_cast<uint8_t>(universal_exit[cl.exit_matched])) {
        if (++cl.exit_matched == universal_exit.size()) {
            cl.exit_matched = 0;
            end_job_in_command_mode();
        }
        return true;
    }
    const uint32_t held = cl.exit_matched;
    cl.exit_matched = 0;
    for (uint32_t i = 0; i < held; ++i) {
        pump.current_byte = static_cast<uint8_t>(universal_exit[i]);
        dispatch_command_byte();
    }
    pump.current_byte = b;
    if (b != escape_byte) return false;
    cl.exit_matched = 1;
    return true;
}

} // namespace

void command_dispatch() {
    if (cl.exit_matched != 0 || current() == escape_byte) {
        if (hold_for_universal_exit()) return;
    }
#ifndef BCFILT_BYTEWISE
    else if (copy_passed_commands() || copy_command_run()) {
        return;
    }
#endif
    dispatch_command_byte();
}

void keywords_startup() {
#if defined(__x86_64__) && !defined(BCFILT_PORTABLE_SCAN)
    if (!wide_scan.processor_asked) {
        wide_scan.avx2 = has_avx2();
        wide_scan.processor_asked = true;
    }
#endif
    cl = {};
    cl.introducer = {introducer_first, introducer_middle_default, introducer_last};
    std::copy(data_terminator_initial.begin(), data_terminator_initial.end(),
              cl.data_terminator.begin());
    cl.command_state = keyword_start;
    forget_data_stream_carry();
}

} // namespace bcfilt
