// A font selection's fields resolved into widths, heights and text options,
// by the rules of the selected type's row.
#include "symbols/dispatch.h"

#include "host/number_format.h"
#include "host/output.h"
#include "host/pump.h"
#include "host/wide_division.h"
#include "request/identifiers.h"
#include "request/print_context.h"
#include "symbols/messages.h"
#include "symbols/type_table.h"

#include <algorithm>

namespace bcfilt {

namespace {

// The tallest bars a font may ask for, in decipoints (1000 points).
constexpr int32_t max_bar_height_dp = 10000;
// The largest module a font may ask for (600 dpi).
constexpr int32_t largest_module_dots = 1000;

// Rounds value * 10^places half up to an integer (decipoint style rounding
// for the compatibility rules).
uint32_t rounded_ratio(uint32_t numerator, uint32_t denominator) {
    return (numerator + denominator / 2) / denominator;
}

uint32_t scaled_value(uint32_t value, uint32_t from, uint32_t to) {
    uint64_t v = value;
    for (uint32_t i = from; i < to; ++i)
        v *= 10;
    return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

// The resolution of one request: its type's row, the request's parameters
// as the resolution rewrites them, and the resolved values.
struct resolver {
    const symbol_request& request;
    const type_entry& type;
    job_parameters& params;
    resolved_parameters& resolved;

    const type_entry& type_row() const { return type; }
    job_parameter& param(parameter p) { return params[p]; }
    int32_t first(parameter p) const { return params[p].values[0]; }
    uint32_t places(parameter p) const { return params[p].places[0]; }
    bool given(parameter p) const { return params[p].count != 0; }
    void set_values(parameter p, std::initializer_list<int32_t> values) {
        job_parameter& target = param(p);
        target.values = {};
        target.places = {};
        uint32_t i = 0;
        for (const int32_t v : values)
            target.values[i++] = v;
        target.count = i;
    }

    // Text options from P.
    error_code resolve_p() {
        const type_entry& type = type_row();
        if (type.has(type_flag::no_text)) return error_none;
        if (type.has(type_flag::qr_options)) {
            const int32_t p = first(param_p);
            if (p < 0 || p > 4) return error_invalid_p;
            resolved.qr_level = static_cast<uint32_t>(p == 0 ? 2 : p);
            return error_none;
        }
        if (type.has(type_flag::table_choice) && first(param_p) > 2) return error_invalid_p;
        if (places(param_p) != 0) return error_invalid_p;
        int32_t p = first(param_p);
        if (type.has(type_flag::postnet)) p = 1;
        if (p < 0) return error_invalid_p;
        if (p == 0) p = static_cast<int32_t>(type_row().default_p);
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
        return error_none;
    }

    // The text font chosen by "font 9": the font the slot held before.
    uint32_t font_from_previous_selection() {
        const slot_font& before = request.printing->slot_font_before;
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
    error_code resolve_h() {
        const type_entry& type = type_row();
        if (type.has(type_flag::no_text_font)) return error_none;
        const job_parameter& h = param(param_h);
        if (type.has(type_flag::size_range)) {
            resolved.matrix_size_min = static_cast<uint32_t>(std::max(h.values[0], 0));
            resolved.matrix_size_max = static_cast<uint32_t>(std::max(h.values[1], 0));
            if (type.has(type_flag::qr_options)) resolved.qr_mask = h.values[2];
            return error_none;
        }
        if (places(param_h) != 0) return error_invalid_h;
        int32_t value = first(param_h);
        if (!given(param_h) && type.has(type_flag::text_font_100)) value = 100;
        if (value < 0) return error_invalid_h;
        uint32_t font = static_cast<uint32_t>(value) % 10;
        const uint32_t style = static_cast<uint32_t>(value) / 100;
        resolved.text_style = style <= 2 || style == 4 ? style : 0;
        if (font >= 6 && font <= 8) return error_invalid_h;
        if (font == 9) font = font_from_previous_selection();
        resolved.text_font = font;
        resolved.fixed_pitch = font == 0 || font == 1 || font == 5;
        return error_none;
    }

    // Bar and space widths from B or S: defaults for zeros, derived classes,
    // ranges.
    error_code resolve_widths(parameter p, std::array<width_value, 4>& table, error_code error) {
        const job_parameter& given_values = param(p);
        for (const int32_t v : given_values.values)
            if (v == 1 || v < 0) return error;
        const auto& standard = type_row().default_widths;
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
            table[3] = {table[1].value > 0x7FFFFFFFu ? 0xFFFFFFFFu : table[1].value * 2,
                        table[1].places};
            break;
        case 1:
            table = {};
            fill_zeros(4, 1, 1);
            break;
        default:
            if (request.requested_typeface == type_id::code39_wide)
                fill_zeros(4, 23, 10);
            else
                fill_zeros(4, 1, 1);
        }
        if (request.requested_typeface == type_id::code39_tall) {
            for (width_value& w : table) {
                const uint64_t product = uint64_t{w.value} * 13;
                const wide_quotient q = divide_wide(product, 20);
                w.value = static_cast<uint32_t>(
                    std::min<uint64_t>(q.quotient + (q.remainder > 9 ? 1 : 0), 0xFFFFFFFFu));
            }
        }
        constexpr std::array<uint32_t, 4> limits = {100, 200, 300, 400};
        for (uint32_t i = 0; i < 4; ++i) {
            const uint32_t whole =
                table[i].places > 9 ? 0 : table[i].value / powers_of_ten[table[i].places];
            if (table[i].places > 9 || whole > limits[i]) return error;
        }
        return error_none;
    }

    // Bar height from V; answers an error, or 0 with `done` set when the type
    // takes nothing further from the font.
    error_code resolve_v(bool& done) {
        const type_entry& type = type_row();
        const int32_t requested = request.requested_typeface;
        job_parameter& v = param(param_v);
        if (type.has(type_flag::height_doubled)) v.values[0] *= 2;
        if (type.has(type_flag::height_96_60)) v.values[0] = v.values[0] * 96 / 60;
        if (type.has(type_flag::no_bar_fields)) {
            done = true;
            return error_none;
        }
        if (type.has(type_flag::module_size)) {
            int32_t option = v.values[0];
            if (option == 0) option = 1;
            if (option < 0 || option > 2) return error_invalid_v;
            resolved.matrix_module_option = static_cast<uint32_t>(option);
            return error_none;
        }
        if (type.has(type_flag::postnet)) {
            v.values[0] = 9;
            v.places[0] = 0;
        }
        if (v.values[0] == 0) {
            v.values[0] = resolved.compat_mode ? 10 : static_cast<int32_t>(type_row().default_v);
            v.places[0] = 0;
        } else if (type.has(type_flag::widths_from_height)) {
            set_values(param_b, {v.values[0] / 2, v.values[0] * 5 / 4});
            set_values(param_s, {v.values[0] / 2, v.values[0] * 5 / 4});
        }
        if (requested == type_id::code39_tall) v.values[0] *= 3;

        // Negative heights read as out of range.
        const uint32_t height = v.values[0] < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(v.values[0]);
        const uint32_t tenths = scale_to_tenths(height, v.places[0]);
        resolved.bar_height_dp = static_cast<int32_t>(std::min<uint32_t>(tenths, 0x7FFFFFFF));
        int32_t rise = resolved.bar_height_dp;
        switch (requested) {
        case type_id::code39_compat_wide:
            rise = static_cast<int32_t>(rounded_ratio(static_cast<uint32_t>(rise) * 3, 4));
            break;
        case type_id::code39_tall: rise = rise * 78 / 100; break;
        case type_id::code39_compat: rise = rise * 17 / 22; break;
        case type_id::code39_gapped: rise -= 60; break;
        default: break;
        }
        resolved.bar_rise_dp = rise;
        resolved.bar_height_units = scale_by_25_3(height, v.places[0]);
        if (resolved.bar_height_dp > max_bar_height_dp || resolved.bar_height_dp < 2)
            return error_invalid_v;
        return error_none;
    }

    void resolve_compatibility() {
        const type_entry& type = type_row();
        if (!type.has(type_flag::pitch_selection)) return;
        job_parameter& v = param(param_v);
        job_parameter& h = param(param_h);
        h.values[0] = 100;
        h.places[0] = 0;
        h.count = std::max<uint32_t>(h.count, 1);
        if (type.has(type_flag::width_multiples) && v.values[0] != 0) {
            const int32_t half = v.values[0] / 2;
            set_values(param_b, {half, 2 * half, 3 * half, 4 * half});
            set_values(param_s, {half, 2 * half, 3 * half, 4 * half});
        }
        if (type.has(type_flag::slot_height)) {
            if (!given(param_v)) {
                v.values[0] = request.printing->slot_font_now[param_v];
                v.places[0] = 0;
            }
            resolved.compat_mode = true;
        }
        if (type.has(type_flag::narrow_from_height) && given(param_v) && first(param_b) == 0 &&
            param(param_b).values[1] == 0 && first(param_s) == 0 && param(param_s).values[1] == 0) {
            const int32_t nine_v = 9 * v.values[0];
            const int32_t narrow = nine_v / 16 + (nine_v % 16 > 8 ? 1 : 0);
            set_values(param_b, {narrow, 2 * narrow});
            set_values(param_s, {narrow, 2 * narrow});
            v.values[0] = 22 * v.values[0] / 17;
        }
    }
    error_code resolve() {
        const type_entry& type = type_row();

        resolve_compatibility();
        if (type.dimension_class == linear) {
            job_parameter& b = param(param_b);
            job_parameter& s = param(param_s);
            if ((s.count == 2 || s.count == 4) && b.count == 0)
                b = {s.values, s.places, s.count, b.order};
            else if ((b.count == 2 || b.count == 4) && s.count == 0)
                s = {b.values, b.places, b.count, s.order};
        }
        if (const error_code error = resolve_p()) return error;
        if (const error_code error = resolve_h()) return error;
        bool done = false;
        if (const error_code error = resolve_v(done)) return error;
        if (done) return error_none;

        if (type.dimension_class == two_dimensional) {
            if (type.has(type_flag::module_size)) {
                // Whole dots: a decimal value is rounded, half up, and a value
                // given above 0 is at least one dot (0 asks for the default).
                const job_parameter& b = params[param_b];
                int32_t size = b.values[0];
                if (size > 0 && b.places[0] > 0) {
                    const uint32_t scale = powers_of_ten[std::min<uint32_t>(b.places[0], 9)];
                    size = std::max<int32_t>(
                        static_cast<int32_t>((static_cast<uint32_t>(size) + scale / 2) / scale), 1);
                }
                if (size < 0 || size > largest_module_dots) return error_module_too_big;
                resolved.matrix_module_size = size == 0 ? 10 : static_cast<uint32_t>(size);
            }
            if (type.has(type_flag::qr_options)) {
                const int32_t s = first(param_s);
                if (s < 0 || s >= 5) return error_invalid_s;
                resolved.qr_mode = static_cast<uint32_t>(s);
            }
            return error_none;
        }
        if (type.has(type_flag::slot_height)) return error_none; // the encoder computes its widths
        if (const error_code error = resolve_widths(param_b, resolved.bar_widths, error_invalid_b))
            return error;
        return resolve_widths(param_s, resolved.space_widths, error_invalid_s);
    }
};

// The `x` and `e` options a request gives, against what its type takes.
error_code check_extensions(const symbol_extensions& given, const type_entry& type) {
    namespace f = type_flag;
    constexpr struct {
        extension option;
        uint32_t flag;
    } takes[] = {{extension::gs1, f::takes_gs1},
                 {extension::gs1_text, f::takes_gs1_text},
                 {extension::dense, f::takes_dense},
                 {extension::latin1, f::takes_latin1}};
    if (given.unknown_option) return error_invalid_x;
    for (const auto& t : takes)
        if (given.has(t.option) && !type.has(t.flag)) return error_invalid_x;
    if (given.eci_invalid || (given.eci_given && !type.has(f::takes_eci))) return error_invalid_e;
    return error_none;
}

} // namespace

error_code resolve_parameters(const symbol_request& request, symbol_work& work) {
    work.params = request.params;
    work.resolved = {};
    work.resolved.compat_mode = request.compat_mode;
    if (request.extensions.any())
        if (const error_code error = check_extensions(request.extensions, *request.row))
            return error;
    resolver r{request, *request.row, work.params, work.resolved};
    return r.resolve();
}

void write_font_pitch(const symbol_request& request) {
    if (!request.row->has(type_flag::pitch_selection)) return;
    const job_parameter& v = request.params[param_v];
    // Written like a symbol, within what this call's output can spare: SO and
    // SI between two such fonts select one again at every byte, and the
    // pass-through must still fit.
    const output_mark mark = begin_bounded_output(symbol_reserve());
    write_text("\x1b&k");
    write_unsigned(static_cast<uint32_t>(v.values[0]), v.places[0]);
    write_byte('H');
    end_bounded_output(mark);
    symbol_drawn();
}

} // namespace bcfilt
