// A barcode font's selection: "ESC(s" / "ESC)s" read value by value (or a
// simple one whole), its typeface substituted, kept for SO and SI, and the
// primary font's characteristics remembered for the symbols' text.
#include "parser/barcode_job.h"

#include "host/arena.h"
#include "host/number_format.h"
#include "host/output.h"
#include "parser/decimal_digits.h"
#include "parser/parser.h"
#include "parser/parser_texts.h"
#include "parser/stream.h"
#include "symbols/type_table.h"

#include <algorithm>
#include <cstring>

namespace bcfilt {

font_slots job_fonts;
font_job job;

namespace {

// The position of the next parameter letter in the selection being read.
uint32_t next_order = 1;

// The value reader of "ESC(s": numbers with sign and decimals, separated by
// ',' into lists of up to four, each list given to the parameter letter that
// follows it.
struct selection_value {
    uint32_t value = 0;
    bool negative = false;
    uint32_t bytes = 0; // bytes of this value so far
    bool point = false;
    uint32_t places = 0;
    uint32_t pending_zeros = 0;
    bool locked = false; // overflow or malformed: the value reads as 0
    // The whole part as a data count ("W"): saturates, never locks.
    uint32_t whole = 0;
};

struct selection_reader : selection_value {
    std::array<int32_t, 4> values{};
    std::array<uint32_t, 4> value_places{};
    uint32_t count = 0;
};

selection_reader reader;

// Where the primary font's characteristics stand in the selection being
// read (offsets into the escape collection): the last value of each that is
// short enough to keep. An ordinary selection for the primary slot keeps
// them when it ends.
struct characteristic_text {
    uint16_t start = 0;
    uint16_t end = 0; // 0: not given
};
struct selection_texts {
    uint32_t value_start = 0; // where the current value's text begins
    uint32_t spaces = 0;      // in the current value's text
    bool any_spaces = false;  // in the selection
    bool written_early = false; // longer than the collection: no barcode font
    std::array<characteristic_text, primary_characteristics> given{};
};
selection_texts texts;

constexpr uint32_t value_limit = 107374182;
constexpr uint32_t max_places = 9;

void start_value() {
    static_cast<selection_value&>(reader) = {};
}

void lock_value() {
    reader.locked = true;
    reader.value = 0;
    reader.places = 0;
    reader.pending_zeros = 0;
}

void add_selection_digit(uint8_t byte) {
    ++reader.bytes;
    const auto digit = static_cast<uint32_t>(byte - '0');
    if (!reader.point) append_decimal_digit(reader.whole, digit, 0xFFFFFFFFu);
    if (reader.locked) return;
    if (reader.point) {
        // At most nine decimal places count; further digits are dropped.
        if (reader.places + reader.pending_zeros >= max_places) return;
        if (digit == 0) {
            ++reader.pending_zeros;
            return;
        }
        for (; reader.pending_zeros > 0; --reader.pending_zeros) {
            ++reader.places;
            if (!append_decimal_digit(reader.value, 0, value_limit)) return lock_value();
        }
        ++reader.places;
    }
    if (!append_decimal_digit(reader.value, digit, value_limit)) lock_value();
}

void push_value() {
    if (reader.count < 4) {
        const auto value = static_cast<int32_t>(reader.value);
        reader.values[reader.count] = reader.negative ? -value : value;
        reader.value_places[reader.count] = reader.places;
        ++reader.count;
    }
    start_value();
}

int parameter_of(uint8_t letter) {
    switch (letter | 0x20) {
    case 'p': return param_p;
    case 'h': return param_h;
    case 'v': return param_v;
    case 'b': return param_b;
    case 's': return param_s;
    case 't': return param_t;
    default: return -1;
    }
}

inline void note_characteristic_text(uint8_t letter, uint32_t position);

constexpr uint8_t options_letter = 'x';
constexpr uint8_t eci_letter = 'e';

// `x` (option codes) and `e` (an ECI number): the last list given counts.
// Only whole numbers name an option or an ECI; a 0 asks for nothing (so
// ECI 0 cannot be asked for: it is the default, as 0 is for every letter).
bool assign_extension(uint8_t letter, std::span<const int32_t> values,
                      std::span<const uint32_t> places) {
    symbol_extensions& e = job.extensions;
    if ((letter | 0x20) == options_letter) {
        e.options = 0;
        e.unknown_option = false;
        for (size_t i = 0; i < values.size(); ++i) {
            const int32_t code = values[i];
            if (code == 0 && places[i] == 0) continue;
            if (places[i] != 0 || code < 0 || code > static_cast<int32_t>(highest_extension))
                e.unknown_option = true;
            else
                e.options |= static_cast<uint8_t>(1u << code);
        }
        return true;
    }
    if ((letter | 0x20) == eci_letter) {
        const int32_t number = values.empty() ? 0 : values[0];
        const uint32_t number_places = places.empty() ? 0 : places[0];
        e.eci_invalid = number_places != 0 || number < 0 ||
                        number > static_cast<int32_t>(highest_eci);
        e.eci_given = !e.eci_invalid && number != 0;
        e.eci = e.eci_given ? static_cast<uint32_t>(number) : 0;
        return true;
    }
    return false;
}

// `position`: the letter's offset in the escape collection.
void assign_list(uint8_t letter, uint32_t position) {
    const int index = parameter_of(letter);
    if (index < 0 && assign_extension(letter, std::span(reader.values).first(reader.count),
                                      std::span(reader.value_places).first(reader.count))) {
        // not a characteristic: nothing more to note
    } else if (index >= 0) {
        job_parameter& p = job.params[index];
        // Values the parameter does not take stay 0 (a fixed-length loop:
        // no copy calls for one or two values).
        const uint32_t taken = std::min(reader.count, parameter_size[index]);
        for (uint32_t i = 0; i < p.values.size(); ++i) {
            p.values[i] = i < taken ? reader.values[i] : 0;
            p.places[i] = i < taken ? reader.value_places[i] : 0;
        }
        p.count = reader.count;
        p.order = next_order++;
    }
    reader.count = 0;
    start_value();
    note_characteristic_text(letter, position);
}

// A list of one value (`value` with `places` decimal places) for `letter`,
// as push_value and assign_list would give it.
void assign_single(uint8_t letter, uint32_t value, uint32_t places, uint32_t position) {
    const int index = parameter_of(letter);
    const int32_t single[] = {static_cast<int32_t>(value)};
    const uint32_t single_places[] = {places};
    if (index < 0 && assign_extension(letter, single, single_places)) {
        // not a characteristic: nothing more to note
    } else if (index >= 0) {
        job_parameter& p = job.params[index];
        p = {};
        p.values[0] = static_cast<int32_t>(value);
        p.places[0] = places;
        p.count = 1;
        p.order = next_order++;
    }
    note_characteristic_text(letter, position);
}

void set_parameter(parameter index, std::initializer_list<int32_t> values) {
    job_parameter& p = job.params[index];
    const uint32_t order = p.order;
    p = {};
    uint32_t i = 0;
    for (const int32_t v : values)
        p.values[i++] = v;
    p.count = i;
    p.order = order;
}

bool given(parameter index) {
    return job.params[index].count != 0;
}
int32_t first(parameter index) {
    return job.params[index].values[0];
}

// Alternative typeface numbers of older barcode fonts.
void substitute_typeface() {
    namespace id = type_id;
    job_parameter& v = job.params[param_v];
    switch (job.requested_typeface) {
    case id::code39_tall:
        job.type_identifier = id::code39;
        job.compat_mode = true;
        break;
    case id::code39_compat_at_comma: job.compat_mode = true; break;
    case id::code39_wide:
        job.type_identifier = id::code39;
        job.compat_mode = true;
        set_parameter(param_p, {3});
        v.values[0] = v.values[0] * 3 / 4;
        break;
    case id::codabar_from_height: {
        job.type_identifier = id::codabar;
        v.values[0] = v.values[0] * 5 / 4;
        const int32_t whole =
            v.values[0] / static_cast<int32_t>(powers_of_ten[std::min<uint32_t>(v.places[0], 9)]);
        const int32_t w = (whole + 2) / 3;
        set_parameter(param_s, {w, 3 * w});
        set_parameter(param_b, {w, 3 * w});
        set_parameter(param_p, {1});
        break;
    }
    case id::code39_gapped:
        job.type_identifier = id::code39;
        job.compat_mode = true;
        set_parameter(param_p, {14});
        set_parameter(param_s, {6, 18});
        set_parameter(param_b, {6, 18});
        job.params[param_h].values[0] = 300;
        job.params[param_h].places[0] = 0;
        if (job.params[param_h].count == 0) job.params[param_h].count = 1;
        break;
    default: break;
    }
}

// The characteristics letters of the primary font, in the order they are
// written back.
constexpr std::array<uint8_t, primary_characteristics> characteristic_letters = {'p', 'h', 'v',
                                                                                 's', 'b', 't'};

// The characteristic (index into characteristic_letters) of each lower-case
// letter, or none.
constexpr uint8_t no_characteristic = 0xFF;
constexpr auto characteristic_of_letter = [] {
    std::array<uint8_t, 26> table{};
    table.fill(no_characteristic);
    for (uint32_t k = 0; k < primary_characteristics; ++k)
        table[characteristic_letters[k] - 'a'] = static_cast<uint8_t>(k);
    return table;
}();

// A value start after the position of any letter: the text up to that
// letter counts as too long.
constexpr uint32_t unkept_value_start = 0x80000000u;

// A letter ends a value's text ('@' does not: it stays part of the text that
// follows it). Spaces are no part of a value; one of more than
// primary_value_size characters is not kept.
inline void note_characteristic_text(uint8_t letter, uint32_t position) {
    if (letter == '@') return;
    const uint32_t start = texts.value_start;
    const uint32_t length = position - start - texts.spaces;
    texts.value_start = position + 1;
    texts.spaces = 0;
    const uint8_t k = characteristic_of_letter[(letter | 0x20) - 'a'];
    if (k == no_characteristic || length == 0 || length > primary_value_size) return;
    texts.given[k] = {static_cast<uint16_t>(start), static_cast<uint16_t>(position)};
}

// The characteristics' texts a selection gives the primary font.
struct primary_texts {
    uint32_t given = 0; // a bit per characteristic
    std::array<std::array<uint8_t, primary_value_size>, primary_characteristics> values{};
    std::array<uint8_t, primary_characteristics> lengths{};
};

void read_primary_texts(std::span<const uint8_t> selection, primary_texts& read) {
    // The collection (job_data) reaches far past any selection: a value is
    // copied whole, at its full size, when it holds no spaces.
    static_assert(job_data_size >= escape_collection_limit + primary_value_size);
    read.given = 0;
    for (uint32_t k = 0; k < primary_characteristics; ++k) {
        const characteristic_text& given = texts.given[k];
        // (A selection replaced by other text has left the collection.)
        if (given.end == 0 || given.end > selection.size()) continue;
        read.given |= 1u << k;
        auto& value = read.values[k];
        if (!texts.any_spaces) {
            std::memcpy(value.data(), work_arena->job_data + given.start, value.size());
            read.lengths[k] = static_cast<uint8_t>(given.end - given.start);
            continue;
        }
        // Spaces are written over by the next character (the text without
        // them is at most primary_value_size long, the last write too).
        uint32_t length = 0;
        for (uint32_t i = given.start; i < given.end && length < value.size(); ++i) {
            value[length] = selection[i];
            length += selection[i] != ' ' ? 1 : 0;
        }
        read.lengths[k] = static_cast<uint8_t>(length);
    }
}

// While a kept selection (read whole before) ends: the texts it gave then.
struct kept_primary_texts {
    const primary_texts* texts = nullptr;
    uint32_t selection_length = 0;
};
kept_primary_texts kept_primary;

void give_primary_texts(const primary_texts& given) {
    // A selection that gives every characteristic (most do) replaces all.
    if (given.given == (1u << primary_characteristics) - 1) {
        job_fonts.primary_values = given.values;
        job_fonts.primary_lengths = given.lengths;
        return;
    }
    for (uint32_t k = 0; k < primary_characteristics; ++k) {
        if ((given.given >> k & 1u) == 0) continue;
        job_fonts.primary_values[k] = given.values[k];
        job_fonts.primary_lengths[k] = given.lengths[k];
    }
}

// An ordinary selection for the primary slot: its characteristics replace
// those the primary font had.
void remember_primary_font() {
    // (Unless the selection has left the collection since.)
    if (kept_primary.texts != nullptr && stream.escape_length == kept_primary.selection_length) {
        give_primary_texts(*kept_primary.texts);
        return;
    }
    primary_texts read;
    read_primary_texts(escape_collection(), read);
    give_primary_texts(read);
}

// An upper-case letter ends the selection.
void end_of_selection() {
    const uint8_t slot = job_fonts.selecting_slot;
    const int32_t typeface = given(param_t) ? first(param_t) : 0;
    job.type_identifier = job.requested_typeface = typeface;
    job.compat_mode = false;
    substitute_typeface();

    job_fonts.previous[slot] = job_fonts.font[slot];
    for (uint32_t k = 0; k < parameter_count; ++k)
        if (job.params[k].count != 0) job_fonts.font[slot][k] = job.params[k].values[0];

    stream.resume_state = method_pass_through();
    stream.ocr_typeface = typeface == 104 && first(param_p) == 0;

    if (typeface == 0 && given(param_h) && first(param_h) == 469) {
        const job_parameter& h = job.params[param_h];
        const bool standard = first(param_p) == 0 && first(param_v) == 12 &&
                              job.params[param_v].places[0] == 0 && first(param_s) == 0 &&
                              first(param_b) == 0 && h.places[0] == 2;
        stream.escape_length = 0;
        if (standard) write_text(pitch_469_replacement);
    }

    const int32_t index = lookup_type(job.type_identifier);
    if (index < 0) {
        if (given(param_t)) {
            job_fonts.is_barcode[slot] = false;
            job_fonts.raw_value_font = false;
        }
        if (slot == 0) remember_primary_font();
        flush_escape();
        return;
    }
    // A selection too long to be replayed at SO/SI is not taken as a barcode
    // font: it reaches the host as an ordinary font selection.
    if (stream.escape_length > max_stored_selection || texts.written_early) {
        job_fonts.is_barcode[slot] = false;
        if (slot == 0) remember_primary_font();
        flush_escape();
        return;
    }
    job.type_index = index;
    if (type_table[static_cast<uint32_t>(index)].has(type_flag::raw_values))
        job_fonts.raw_value_font = true;
    const std::span<const uint8_t> selection = escape_collection();
    std::copy(selection.begin(), selection.end(), work_arena->stored_selection[slot]);
    job_fonts.stored_length[slot] = static_cast<uint32_t>(selection.size());
    job_fonts.is_barcode[slot] = true;
    discard_escape();
    if (slot == job_fonts.active_slot) start_collection();
}

void read_font_selection() {
    const uint8_t b = pump.current_byte;
    if (b >= '0' && b <= '9') {
        add_selection_digit(b);
    } else if (b == ' ') {
        ++texts.spaces; // no part of the value
        texts.any_spaces = true;
    } else if (b == '+' || b == '-') {
        if (reader.bytes > 0) {
            lock_value();
        } else if (b == '-') {
            reader.negative = true;
        }
        ++reader.bytes;
    } else if (b == '.') {
        if (reader.point) lock_value();
        reader.point = true;
        ++reader.bytes;
    } else if (b == ',') {
        push_value();
    } else if (b == 'W') {
        // A font download: the value's whole part counts the bytes that
        // follow, whatever its digits.
        const uint32_t count = reader.whole;
        if (count == 0)
            generic_sequence();
        else
            start_counted_transfer(count);
    } else if ((b >= 'a' && b <= 'z') || b == '@') {
        push_value();
        assign_list(b, stream.escape_length - 1);
    } else if (b >= 'A' && b <= 'Z') {
        push_value();
        assign_list(b, stream.escape_length - 1);
        end_of_selection();
    } else {
        job_fonts.is_barcode[job_fonts.selecting_slot] = false;
        stream.resume_state = method_pass_through();
        abort_escape();
    }
}

// Bytes of a font selection that read_whole_font_selection takes: a
// digit, the decimal point, a letter (lower-case or '@' ends a list,
// upper-case the selection), anything else none.
enum class selection_byte : uint8_t { other, digit, point, letter, end };
constexpr auto simple_selection_byte = [] {
    std::array<selection_byte, 256> table{};
    for (int b = '0'; b <= '9'; ++b)
        table[b] = selection_byte::digit;
    for (int b = 'a'; b <= 'z'; ++b)
        table[b] = selection_byte::letter;
    for (int b = 'A'; b <= 'Z'; ++b)
        table[b] = selection_byte::end;
    table['@'] = selection_byte::letter;
    table['.'] = selection_byte::point;
    table['W'] = selection_byte::other; // a font download: counted data follows
    return table;
}();

} // namespace

namespace {

// Short selections of plain numbers (at most eight digits each, so that none
// can overflow or run out of decimal places) and letters.
constexpr size_t longest_simple = 64;
static_assert(longest_simple <= escape_collection_limit, "a simple selection fits the collection");
constexpr uint32_t most_digits = 8;
constexpr uint32_t most_lists = 12;

struct simple_selection {
    struct list {
        uint8_t letter;
        uint8_t position;
        uint8_t places;
        uint32_t value;
    };
    uint32_t length = 0; // bytes, up to the upper-case letter; 0: not simple
    uint32_t count = 0;  // lists
    std::array<list, most_lists> lists;
};

// The selection at the start of `input`, when it is simple and whole there.
void read_simple_selection(std::span<const uint8_t> input, simple_selection& selection) {
    selection.length = 0;
    if (input.size() < 4 || (input[1] != '(' && input[1] != ')') || input[2] != 's') return;
    uint32_t count = 0;
    uint32_t value = 0;
    uint32_t digits = 0;
    uint32_t places = 0;
    uint32_t pending_zeros = 0; // after the point: they count once a digit follows
    bool point = false;
    for (size_t i = 3; i < std::min(input.size(), longest_simple); ++i) {
        const uint8_t b = input[i];
        switch (simple_selection_byte[b]) {
        case selection_byte::digit:
            if (++digits > most_digits) return;
            if (!point) {
                value = value * 10 + static_cast<uint32_t>(b - '0');
            } else if (b == '0') {
                ++pending_zeros;
            } else {
                places += pending_zeros + 1;
                for (; pending_zeros > 0; --pending_zeros)
                    value *= 10;
                value = value * 10 + static_cast<uint32_t>(b - '0');
            }
            continue;
        case selection_byte::point:
            if (point) return;
            point = true;
            continue;
        case selection_byte::end:
        case selection_byte::letter:
            if (count == most_lists) return;
            selection.lists[count++] = {b, static_cast<uint8_t>(i), static_cast<uint8_t>(places),
                                        value};
            value = digits = places = pending_zeros = 0;
            point = false;
            if (simple_selection_byte[b] == selection_byte::letter) continue;
            selection.count = count;
            selection.length = static_cast<uint32_t>(i + 1);
            return;
        case selection_byte::other: return;
        }
    }
}

// The last simple selections read, by their bytes, with what reading them
// gave the job: a document changes between a few fonts, and comparing a
// selection's bytes costs much less than reading it. (What a selection's
// bytes give never changes.)
constexpr uint32_t remembered_size = 32;
struct remembered_selection {
    std::array<uint8_t, remembered_size> bytes{};
    uint32_t length = 0; // 0: none
    std::array<job_parameter, parameter_count> params{};
    symbol_extensions extensions;
    selection_texts texts{};
    uint32_t next_order = 0;
    primary_texts primary{};
};
std::array<remembered_selection, 2> remembered;
uint32_t next_remembered = 0;

const remembered_selection* find_remembered(std::span<const uint8_t> input) {
    for (const remembered_selection& r : remembered)
        if (r.length != 0 && r.length <= input.size() &&
            std::memcmp(r.bytes.data(), input.data(), r.length) == 0)
            return &r;
    return nullptr;
}

void remember_selection(std::span<const uint8_t> input, uint32_t length) {
    if (length > remembered_size) return;
    remembered_selection& r = remembered[next_remembered];
    std::memcpy(r.bytes.data(), input.data(), length);
    r.length = length;
    r.params = job.params;
    r.extensions = job.extensions;
    r.texts = texts;
    r.next_order = next_order;
    read_primary_texts(input.first(length), r.primary);
    next_remembered = (next_remembered + 1) % remembered.size();
}

// What begins the reading of any selection but its parameters and texts.
void begin_selection_reading(uint8_t slot) {
    job_fonts.selecting_slot = slot;
    reader = {};
    stream.long_kind = long_sequence::font_selection;
    stream.escape_state = read_font_selection;
}

// The same first steps as the byte-by-byte reading, without its per-byte
// collection and dispatch. (A kept selection brings its parameters and
// texts itself: they are not cleared first.)
void begin_whole_selection(std::span<const uint8_t> input, uint32_t length, bool kept) {
    begin_escape();
    std::memcpy(work_arena->job_data, input.data(), length);
    stream.escape_length = length;
    const uint8_t slot = input[1] == ')' ? 1 : 0;
    if (kept)
        begin_selection_reading(slot);
    else
        begin_font_selection(slot);
}

} // namespace

uint32_t read_whole_font_selection(std::span<const uint8_t> input) {
    // A simple selection whole in the buffer; anything else is read byte by
    // byte. The values are read first and given to the job only when the
    // whole selection qualifies.
    uint32_t length = 0;
    if (const remembered_selection* known = find_remembered(input)) {
        length = known->length;
        begin_whole_selection(input, length, true);
        job.params = known->params;
        job.extensions = known->extensions;
        texts = known->texts;
        next_order = known->next_order;
        kept_primary = {&known->primary, length};
    } else {
        simple_selection selection;
        read_simple_selection(input, selection);
        length = selection.length;
        if (length == 0) return 0;
        begin_whole_selection(input, length, false);
        for (uint32_t k = 0; k < selection.count; ++k) {
            const simple_selection::list& list = selection.lists[k];
            assign_single(list.letter, list.value, list.places, list.position);
        }
        remember_selection(input, length);
    }
    end_of_selection();
    kept_primary = {};
    return length;
}

void clear_job_parameters() {
    job.params = {};
    job.extensions = {};
    next_order = 1;
}

std::span<const uint8_t> primary_font_restore(std::span<uint8_t, primary_font_restore_size> text) {
    uint32_t length = 0;
    const auto put = [&](uint8_t b) { text[length++] = b; };
    // The printer's default font, then what the stream selected since the
    // last reset: the characteristics it never gave are the default's.
    for (const uint8_t b : {uint8_t{27}, uint8_t{'('}, uint8_t{'3'}, uint8_t{'@'}})
        put(b);
    const uint32_t start = length;
    for (uint32_t k = 0; k < primary_characteristics; ++k) {
        if (job_fonts.primary_lengths[k] == 0) continue;
        if (length == start) {
            put(27);
            put('(');
            put('s');
        }
        for (uint32_t i = 0; i < job_fonts.primary_lengths[k]; ++i)
            put(job_fonts.primary_values[k][i]);
        put(characteristic_letters[k]);
    }
    if (length != start) text[length - 1] = static_cast<uint8_t>(text[length - 1] - 0x20);
    return text.first(length);
}

void reset_font_slots() {
    const auto stored = job_fonts.stored_length;
    job_fonts = {};
    job_fonts.stored_length = stored;
}

void begin_font_selection(uint8_t slot) {
    clear_job_parameters();
    texts = {.value_start = 3}; // after "ESC(s"
    begin_selection_reading(slot);
}

void font_selection_written_early() {
    texts = {};
    texts.written_early = true;
    // The value being read began in the part written: its text is not kept.
    texts.value_start = unkept_value_start;
}

void end_barcode_font_for_symbol_set(uint8_t slot) {
    job_fonts.is_barcode[slot] = false;
    job_fonts.raw_value_font = false;
}

} // namespace bcfilt
