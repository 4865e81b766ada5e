#include "linear/dispatch.h"

#include "host/arena.h"
#include "host/number_format.h"
#include "host/output.h"
#include "host/pump.h"
#include "host/symbology_types.h"
#include "linear/drawing.h"
#include "linear/error_messages.h"
#include "linear/linear_texts.h"
#include "parser/barcode_job.h"

#include <algorithm>

namespace bcfilt {

resolved_parameters resolved;
symbol_text human_text;

namespace {

const type_defaults& defaults() { return type_table[static_cast<uint32_t>(job.type_index)]; }
job_parameter& param(parameter p) { return job.params[p]; }
int32_t first(parameter p) { return job.params[p].values[0]; }
uint32_t places(parameter p) { return job.params[p].places[0]; }
bool given(parameter p) { return job.params[p].count != 0; }

void set_values(parameter p, std::initializer_list<int32_t> values) {
    job_parameter& target = param(p);
    target.values = {};
    target.places = {};
    uint32_t i = 0;
    for (const int32_t v : values) target.values[i++] = v;
    target.count = i;
}

bool is_one_of(int32_t id, std::initializer_list<int32_t> ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Rounds value * 10^places half up to an integer (decipoint style rounding
// for the compatibility rules).
uint32_t rounded_ratio(uint32_t numerator, uint32_t denominator) {
    return (numerator + denominator / 2) / denominator;
}

uint32_t scaled_value(uint32_t value, uint32_t from, uint32_t to) {
    uint64_t v = value;
    for (uint32_t i = from; i < to; ++i) v *= 10;
    return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

// Text options from P.
uint32_t resolve_p() {
    const int32_t id = job.type_identifier;
    if (is_one_of(id, {24785, 24788, 24780, 24850, 24800})) return 0;
    if (is_one_of(id, {24860, 24861})) {
        const int32_t p = first(param_p);
        if (p < 0 || p > 4) return error_invalid_p;
        resolved.matrix_option = static_cast<uint32_t>((p == 0 ? 2 : p) - 1);
        return 0;
    }
    if (is_one_of(id, {24786, 24787}) && first(param_p) > 2) return error_invalid_p;
    if (places(param_p) != 0) return error_invalid_p;
    int32_t p = first(param_p);
    if (is_one_of(id, {24770, 24771, 24772})) p = 1;
    if (p < 0) return error_invalid_p;
    if (p == 0) p = static_cast<int32_t>(defaults().default_p);
    if (p > 99) {
        resolved.text_check_digit = true;
        p -= 100;
    }
    if (p > 15) return error_invalid_p;
    if (p > 9) {
        resolved.show_stars = true;
        p -= 10;
    }
    if (p > 5) return error_invalid_p;
    // A default of 0 (types without text) means no text.
    resolved.text_position = p == 0 ? 1 : static_cast<uint32_t>(p);
    return 0;
}

// The text font chosen by "font 9": the font the slot held before.
uint32_t font_from_previous_selection() {
    const slot_font& before = job_fonts.previous[job_fonts.active_slot];
    const int32_t style = before[param_s];
    switch (before[param_t]) {
    case 4099: return 0;
    case 4102: return 1;
    case 4101: return 4;
    case 4148: return style == 0 || style == 1 ? 2 : style == 4 || style == 5 ? 3 : 0;
    case 23590: return 5;
    default: return 0;
    }
}

// Text font and style from H.
uint32_t resolve_h() {
    const int32_t id = job.type_identifier;
    if (is_one_of(id, {24800, 24850, 24780, 24790, 24785, 24786, 24787, 24788})) return 0;
    const job_parameter& h = param(param_h);
    if (is_one_of(id, {24860, 24861, 24820})) {
        resolved.matrix_size_min = static_cast<uint32_t>(std::max(h.values[0], 0));
        resolved.matrix_size_max = static_cast<uint32_t>(std::max(h.values[1], 0));
        if (id != 24820) resolved.matrix_mask = h.values[2] - 1;
        return 0;
    }
    if (places(param_h) != 0) return error_invalid_h;
    int32_t value = first(param_h);
    if (!given(param_h) && (id == 24642 || id == 24643)) value = 100;
    if (value < 0) return error_invalid_h;
    uint32_t font = static_cast<uint32_t>(value) % 10;
    const uint32_t style = static_cast<uint32_t>(value) / 100;
    resolved.text_style = style <= 2 || style == 4 ? style : 0;
    if (font >= 6 && font <= 8) return error_invalid_h;
    if (font == 9) font = font_from_previous_selection();
    resolved.text_font = font;
    resolved.fixed_pitch = font == 0 || font == 1 || font == 5;
    return 0;
}

// Bar and space widths from B or S: defaults for zeros, derived classes,
// ranges.
uint32_t resolve_widths(parameter p, std::array<width_value, 4>& table, uint32_t error) {
    const job_parameter& given_values = param(p);
    for (const int32_t v : given_values.values)
        if (v == 1 || v < 0) return error;
    const auto& standard = defaults().default_widths;
    for (uint32_t i = 0; i < 4; ++i)
        table[i] = {static_cast<uint32_t>(given_values.values[i]), given_values.places[i]};
    auto fill_zeros = [&](uint32_t classes, uint32_t numerator, uint32_t denominator) {
        for (uint32_t i = 0; i < classes; ++i)
            if (table[i].value == 0) table[i] = {standard[i] * numerator / denominator, 0};
    };
    switch (given_values.count) {
    case 2: {
        fill_zeros(2, 1, 1);
        const uint32_t common = std::max(table[0].places, table[1].places);
        const uint64_t sum = uint64_t{scaled_value(table[0].value, table[0].places, common)} +
                             scaled_value(table[1].value, table[1].places, common);
        table[2] = {sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(sum), common};
        table[3] = {scaled_value(table[1].value, 0, 0) * 2, table[1].places};
        if (table[1].value > 0x7FFFFFFFu) table[3].value = 0xFFFFFFFFu;
        break;
    }
    case 3:
        fill_zeros(3, 1, 1);
        table[3] = {table[1].value > 0x7FFFFFFFu ? 0xFFFFFFFFu : table[1].value * 2, table[1].places};
        break;
    case 1: table = {}; fill_zeros(4, 1, 1); break;
    default:
        if (job.requested_typeface == 10004)
            fill_zeros(4, 23, 10);
        else
            fill_zeros(4, 1, 1);
    }
    if (job.requested_typeface == 10001) {
        for (width_value& w : table) {
            const uint64_t product = uint64_t{w.value} * 13;
            w.value = static_cast<uint32_t>(std::min<uint64_t>(product / 20 + (product % 20 > 9 ? 1 : 0),
                                                               0xFFFFFFFFu));
        }
    }
    constexpr std::array<uint32_t, 4> limits = {100, 200, 300, 400};
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t whole = table[i].places > 9 ? 0 : table[i].value / powers_of_ten[table[i].places];
        if (table[i].places > 9 || whole > limits[i]) return error;
    }
    return 0;
}

// Bar height from V; answers an error, or 0 with `done` set when the type
// takes nothing further from the font.
uint32_t resolve_v(bool& done) {
    const int32_t id = job.type_identifier;
    const int32_t requested = job.requested_typeface;
    job_parameter& v = param(param_v);
    if (id == 10008) v.values[0] *= 2;
    if (is_one_of(id, {10000, 13000, 13001})) v.values[0] = v.values[0] * 96 / 60;
    if (is_one_of(id, {24780, 24800, 24850, 24785, 24786, 24787, 24788, 24790})) {
        done = true;
        return 0;
    }
    if (is_one_of(id, {24820, 24860, 24861})) {
        int32_t option = v.values[0];
        if (option == 0) option = 1;
        if (option < 0 || option > 2) return error_invalid_v;
        resolved.matrix_module_option = static_cast<uint32_t>(option);
        return 0;
    }
    if (is_one_of(id, {24770, 24771, 24772})) {
        v.values[0] = 9;
        v.places[0] = 0;
    }
    if (v.values[0] == 0) {
        v.values[0] = job.compat_mode ? 10 : static_cast<int32_t>(defaults().default_v);
        v.places[0] = 0;
    } else if (id == 10000) {
        set_values(param_b, {v.values[0] / 2, v.values[0] * 5 / 4});
        set_values(param_s, {v.values[0] / 2, v.values[0] * 5 / 4});
    }
    if (requested == 10001) v.values[0] *= 3;

    // Negative heights read as out of range.
    const uint32_t height = v.values[0] < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(v.values[0]);
    const uint32_t tenths = scale_to_tenths(height, v.places[0]);
    resolved.bar_height_dp = static_cast<int32_t>(std::min<uint32_t>(tenths, 0x7FFFFFFF));
    int32_t rise = resolved.bar_height_dp;
    switch (requested) {
    case 10000: rise = static_cast<int32_t>(rounded_ratio(static_cast<uint32_t>(rise) * 3, 4)); break;
    case 10001: rise = rise * 78 / 100; break;
    case 9012: rise = rise * 17 / 22; break;
    case 32772: rise -= 60; break;
    default: break;
    }
    resolved.bar_rise_dp = rise;
    resolved.bar_height_units = scale_by_25_3(height, v.places[0]);
    if (resolved.bar_height_dp > 10000 || resolved.bar_height_dp < 2) return error_invalid_v;
    return 0;
}

uint32_t resolve_compatibility() {
    const int32_t id = job.type_identifier;
    if (!is_one_of(id, {10008, 13000, 13001, 11000, 9002, 9012})) return 0;
    job_parameter& v = param(param_v);
    // Written like a symbol, within what this call's output can spare: SO and
    // SI between two such fonts select one again at every byte, and the
    // pass-through must still fit.
    const output_mark mark = begin_bounded_output(pass_through_reserve());
    write_text("\x1b&k");
    write_unsigned(static_cast<uint32_t>(v.values[0]), v.places[0]);
    write_byte('H');
    end_bounded_output(mark);
    job_parameter& h = param(param_h);
    h.values[0] = 100;
    h.places[0] = 0;
    h.count = std::max<uint32_t>(h.count, 1);
    if (id == 9002 && v.values[0] != 0) {
        const int32_t half = v.values[0] / 2;
        set_values(param_b, {half, 2 * half, 3 * half, 4 * half});
        set_values(param_s, {half, 2 * half, 3 * half, 4 * half});
    }
    if (is_one_of(id, {13000, 13001, 10008})) {
        if (!given(param_v)) {
            v.values[0] = job_fonts.font[job_fonts.active_slot][param_v];
            v.places[0] = 0;
        }
        job.compat_mode = true;
    }
    if (id == 9012 && given(param_v) && first(param_b) == 0 && param(param_b).values[1] == 0 &&
        first(param_s) == 0 && param(param_s).values[1] == 0) {
        const int32_t nine_v = 9 * v.values[0];
        const int32_t narrow = nine_v / 16 + (nine_v % 16 > 8 ? 1 : 0);
        set_values(param_b, {narrow, 2 * narrow});
        set_values(param_s, {narrow, 2 * narrow});
        v.values[0] = 22 * v.values[0] / 17;
    }
    return 0;
}

bool computes_own_widths() { return is_one_of(job.type_identifier, {10008, 13000, 13001}); }

// -- data checks --------------------------------------------------------------

// Removes the bytes for which `drop` holds; answers the new length.
template <typename Predicate> void remove_bytes(Predicate drop) {
    const auto data = job_data_bytes();
    const auto end = std::remove_if(data.begin(), data.end(), drop);
    job.job_length = static_cast<uint32_t>(end - data.begin());
}

void strip_controls() {
    if (job.output_context == context_text) remove_bytes([](uint8_t b) { return b < 32; });
}

template <typename Allowed> uint32_t require(Allowed allowed) {
    for (const uint8_t b : job_data_bytes()) {
        if (!allowed(b)) {
            record_wrong_char(b);
            return error_wrong_char;
        }
    }
    return 0;
}

bool is_digit(uint8_t b) { return b >= '0' && b <= '9'; }
bool is_letter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
bool in(std::string_view set, uint8_t b) { return set.find(static_cast<char>(b)) != std::string_view::npos; }

uint32_t check_code39() {
    const int32_t id = job.type_identifier;
    if (job.compat_mode || is_one_of(id, {9012, 10000, 10008})) {
        // The older fonts framed the data in stars; 10008 and 9012 end at the second.
        const bool ends_at_second_star = id == 10008 || id == 9012;
        auto data = job_data_bytes();
        uint32_t kept = 0;
        uint32_t stars = 0;
        for (const uint8_t b : data) {
            if (b == '*') {
                if (++stars == 2 && ends_at_second_star) break;
                continue;
            }
            data[kept++] = b;
        }
        job.job_length = kept;
    }
    strip_controls();
    return require([id](uint8_t b) {
        return is_letter(b) || is_digit(b) || in(code39_punctuation, b) ||
               (id == 10003 && (b == '@' || b == ','));
    });
}

uint32_t check_postal_customer() {
    const auto data = job_data_bytes();
    const bool numeric_table = first(param_p) == 2;
    for (uint32_t i = 0; i < data.size(); ++i) {
        const uint8_t b = data[i];
        if (i == 8) {
            if (b == ',') continue;
            record_wrong_char(b);
            return b == ' ' ? error_wrong_space : error_comma_expected;
        }
        if (i < 8 && !is_digit(b)) {
            record_wrong_char(b);
            return error_wrong_dpid;
        }
        if (is_digit(b)) continue;
        record_wrong_char(b);
        if (b == ',') return error_wrong_char;
        if (numeric_table) return error_no_n_encoding;
        if (!(is_letter(b) || b == ' ' || b == '#')) return error_wrong_char;
    }
    return 0;
}

// Each byte stands for a digit pair; the encoder expands them in place.
uint32_t check_digit_pairs() {
    remove_bytes([](uint8_t b) { return b < 33 || b == '#' || b == '$'; });
    if (const uint32_t error = require([](uint8_t b) { return b >= 40 && b <= 139; })) return error;
    if (job.job_length * 2 > max_symbol_data) return error_data_too_long;
    job.job_length *= 2;
    return 0;
}

} // namespace

uint32_t resolve_parameters() {
    const type_defaults& type = defaults();
    resolved = {};
    resolved.dimension_class = type.dimension_class;
    resolved.check_class = type.check_class;
    job.terminator_set = type.terminator_set;
    job.max_length = type.max_length;
    job.min_length = type.min_length;

    if (const uint32_t error = resolve_compatibility()) return error;
    if (type.dimension_class == linear) {
        job_parameter& b = param(param_b);
        job_parameter& s = param(param_s);
        if ((s.count == 2 || s.count == 4) && b.count == 0)
            b = {s.values, s.places, s.count, b.order};
        else if ((b.count == 2 || b.count == 4) && s.count == 0)
            s = {b.values, b.places, b.count, s.order};
    }
    if (const uint32_t error = resolve_p()) return error;
    if (const uint32_t error = resolve_h()) return error;
    bool done = false;
    if (const uint32_t error = resolve_v(done)) return error;
    if (done) return 0;

    const int32_t id = job.type_identifier;
    if (type.dimension_class == two_dimensional) {
        if (is_one_of(id, {24820, 24860, 24861})) {
            const int32_t size = first(param_b);
            if (size < 0 || size > 1000) return static_cast<uint32_t>(error_module_too_big);
            resolved.matrix_module_size = size == 0 ? 10 : static_cast<uint32_t>(size);
        }
        if (is_one_of(id, {24860, 24861})) {
            const int32_t s = first(param_s);
            if (s < 0 || s >= 5) return error_invalid_s;
            resolved.matrix_s_option = static_cast<uint32_t>(s);
        }
        return 0;
    }
    if (computes_own_widths()) return 0;
    if (const uint32_t error = resolve_widths(param_b, resolved.bar_widths, error_invalid_b)) return error;
    return resolve_widths(param_s, resolved.space_widths, error_invalid_s);
}

uint32_t check_data() {
    switch (resolved.check_class) {
    case 0:
        remove_bytes([](uint8_t b) { return b <= 32; });
        return require(is_digit);
    case 2: return check_code39();
    case 3:
    case 4:
        strip_controls();
        return require([](uint8_t b) {
            return b < 128 || b == 129 || b == 132 || b == 142 || b == 148 || b == 153 || b == 154 ||
                   b == 225 || b == 245;
        });
    case 5:
    case 7:
        strip_controls();
        return require([](uint8_t b) { return b <= 135; });
    case 6:
        strip_controls();
        for (uint8_t& b : job_data_bytes())
            if (b >= 'a' && b <= 'z') b = static_cast<uint8_t>(b - 32);
        return require([](uint8_t b) { return b <= 95 || b == 142 || b == 153 || b == 154 || b == 245; });
    case 8:
        strip_controls();
        return require([](uint8_t b) { return is_digit(b) || b == 129; });
    case 9:
        strip_controls();
        return require([](uint8_t b) { return is_digit(b) || in(codabar_characters, b); });
    case 10: return check_postal_customer();
    case 11: return 0;
    case 12: {
        const uint8_t low = job.type_identifier == 9002 ? 32 : 33;
        return require([low](uint8_t b) { return b >= low && b <= low + 106; });
    }
    case 13: return check_digit_pairs();
    default: return error_unknown_class;
    }
}

uint32_t encode_current() {
    if (job.job_length == 0) return 0;
    if (const uint32_t error = check_data()) return error;
    if (job.job_length == 0) return 0;
    drawing.leading_gap_count = 0;
    human_text = {work_arena->job_data, job.job_length};
    return encoder_table[static_cast<uint32_t>(job.type_index)]();
}

uint32_t encode_request() {
    const output_mark mark = begin_bounded_output(pass_through_reserve());
    const uint32_t error = encode_current();
    if (!end_bounded_output(mark)) return error_data_too_long;
    return error;
}

} // namespace bcfilt
