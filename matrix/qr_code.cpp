#include "matrix/qr_code.h"

#include "matrix/qr_matrix.h"
#include "matrix/qr_mixed.h"
#include "matrix/qr_segments.h"

#include <algorithm>

namespace bcfilt {
namespace {

constexpr uint16_t field_polynomial = 285; // x^8 + x^4 + x^3 + x^2 + 1
constexpr int16_t first_root = 0;

// The dense split's search works in the module array, idle until the end.
static_assert(qr_mixed_scratch_bytes <= sizeof(qr_workspace::modules));

error_code check_options(const qr_options& o) {
    if (o.mode < 0 || o.mode >= int32_t(qr_mode_count)) return error_invalid_s;
    if (o.ec_level < 0 || o.ec_level >= int32_t(qr_level_count)) return error_invalid_p;
    if (o.mask < qr_mask_automatic || o.mask >= int32_t(qr_mask_count)) return error_unknown_mask;
    if (o.version_limit < 1 || o.version_limit > int32_t(qr_version_count) || o.size_min < 1 ||
        o.size_max > o.version_limit || o.size_min > o.size_max)
        return error_qr_version_range;
    if (o.eci > qr_max_eci) return error_invalid_e;
    return error_none;
}

qr_data_form data_form(const qr_options& o) {
    return {.gs1 = o.gs1, .kanji = o.eci == 0 || o.eci == qr_shift_jis_eci};
}

// Modes 1-4: the smallest version of the range that holds `count` characters
// after `prefix` bits of headers.
error_code choose_version(uint32_t count, uint32_t prefix, const qr_options& o, uint32_t& version) {
    for (uint32_t v = uint32_t(o.size_min); v <= uint32_t(o.size_max); ++v)
        if (qr_capacity(v, uint32_t(o.ec_level), uint32_t(o.mode), prefix) >= count) {
            version = v;
            return error_none;
        }
    return o.size_max >= int32_t(qr_version_count) ? error_target_too_long_matrix
                                                   : error_wrong_data_size;
}

// Automatic mode: the split of each count-field group from that of the
// smallest version on, until a version of the group holds its bits. Each
// version is tried only with the split of its own group, whose count widths
// it would be written with; a group's split is made only when its versions
// are tried. The dense split keeps only the last group's, in the scratch.
error_code choose_automatic(std::span<const uint8_t> data, const qr_options& o, qr_workspace& ws,
                            uint32_t prefix, uint32_t& version) {
    const uint32_t level = uint32_t(o.ec_level);
    for (uint32_t g = qr_count_group(uint32_t(o.size_min)); g < qr_group_count; ++g) {
        uint32_t bits = 0;
        if (o.dense) {
            bits = qr_split_mixed(data, g, data_form(o), ws.modules);
        } else {
            const auto entries =
                std::span(ws.segments).subspan(g * qr_max_segments, qr_max_segments);
            uint32_t count = 0;
            bits = qr_split_automatic(data, g, entries, count, data_form(o));
            ws.segment_count[g] = uint16_t(count);
            ws.segment_bits[g] = bits;
        }
        if (bits == qr_split_overflow) continue; // more segments than any version holds
        const uint32_t codewords = (bits + prefix + 7) / 8;
        const uint32_t first = std::max<uint32_t>(uint32_t(o.size_min), qr_group_first_version[g]);
        for (uint32_t v = first; v <= qr_group_last_version[g]; ++v)
            if (qr_data_codewords(v, level) >= codewords) {
                if (v > uint32_t(o.size_max)) return error_wrong_data_size;
                version = v;
                return error_none;
            }
    }
    return error_target_too_long_matrix;
}

// The check codewords of every block, then all codewords interleaved.
error_code add_error_correction(qr_workspace& ws, binary_field& field, const qr_blocks& b) {
    if (const error_code e =
            rs_prepare(field, field_polynomial, first_root, int16_t(b.check_per_block));
        e != error_none)
        return e;
    const uint32_t first_long = b.blocks - b.long_blocks;
    auto block_start = [&](uint32_t block) {
        return block * b.short_length + (block > first_long ? block - first_long : 0);
    };
    for (uint32_t block = 0; block < b.blocks; ++block) {
        const uint32_t length = b.short_length + (block >= first_long ? 1 : 0);
        const auto check = rs_encode(
            field, b.check_per_block,
            std::span<const uint8_t>(ws.data_codewords).subspan(block_start(block), length));
        if (check.size() != b.check_per_block) return error_reed_solomon;
        // The symbol carries the highest-order check symbol first.
        for (uint32_t k = 0; k < b.check_per_block; ++k)
            ws.check_codewords[block * b.check_per_block + k] =
                uint8_t(check[b.check_per_block - 1 - k]);
    }
    uint32_t out = 0;
    for (uint32_t j = 0; j < b.short_length; ++j)
        for (uint32_t block = 0; block < b.blocks; ++block)
            ws.codewords[out++] = ws.data_codewords[block_start(block) + j];
    for (uint32_t block = first_long; block < b.blocks; ++block)
        ws.codewords[out++] = ws.data_codewords[block_start(block) + b.short_length];
    for (uint32_t j = 0; j < b.check_per_block; ++j)
        for (uint32_t block = 0; block < b.blocks; ++block)
            ws.codewords[out++] = ws.check_codewords[block * b.check_per_block + j];
    return error_none;
}

} // namespace

error_code resolve_qr_options(const qr_given_options& given, qr_options& options) {
    constexpr int32_t max_level = 4, default_level = 2, max_mask = 8;
    if (given.ec_level < 0 || given.ec_level > max_level) return error_invalid_p;
    if (given.mode < 0 || given.mode >= int32_t(qr_mode_count)) return error_invalid_s;
    if (given.mask < 0 || given.mask > max_mask) return error_unknown_mask;
    if (given.eci > qr_max_eci) return error_invalid_e;
    const int32_t limit = given.version_limit;
    if (limit < 1 || limit > int32_t(qr_version_count)) return error_qr_version_range;
    int32_t min = 1, max = limit;
    if (!given.whole_range && (given.size_min != 0 || given.size_max != 0)) {
        min = given.size_min == 0 ? 1 : given.size_min;
        if (min < 1 || min > limit) return error_qr_version_range;
        max = given.size_max == 0 ? min : given.size_max;
        if (max > limit || max < min) return error_qr_version_range;
    }
    options.ec_level = (given.ec_level == 0 ? default_level : given.ec_level) - 1;
    options.mode = given.mode;
    options.mask = given.mask - 1;
    options.size_min = min;
    options.size_max = max;
    options.version_limit = limit;
    options.dense = given.dense;
    options.gs1 = given.gs1;
    options.eci = given.eci;
    return error_none;
}

error_code encode_qr_symbol(std::span<const uint8_t> data, const qr_options& options,
                            qr_workspace& ws, binary_field& field, qr_symbol& symbol) {
    symbol = {};
    if (const error_code e = check_options(options); e != error_none) return e;
    const uint32_t mode = uint32_t(options.mode), level = uint32_t(options.ec_level);

    const uint32_t prefix = qr_prefix_bits(options.eci, options.gs1);
    uint32_t version = 0;
    if (mode == qr_mode_automatic) {
        if (const error_code e = choose_automatic(data, options, ws, prefix, version);
            e != error_none)
            return e;
    } else {
        uint32_t count = 0;
        if (const error_code e =
                qr_check_data(data, mode, count, symbol.wrong_char, data_form(options));
            e != error_none)
            return e;
        if (const error_code e = choose_version(count, prefix, options, version); e != error_none)
            return e;
    }

    const qr_blocks blocks = qr_block_structure(version, level);
    const uint32_t group = qr_count_group(version);
    qr_bit_writer writer(std::span(ws.data_codewords).first(blocks.data_codewords));
    qr_write_prefix(writer, options.eci, options.gs1);
    if (mode == qr_mode_automatic && options.dense)
        qr_write_mixed(writer, data, group, options.gs1, std::span(ws.modules).first(data.size()));
    else if (mode == qr_mode_automatic)
        qr_write_automatic(
            writer, data, group,
            std::span(ws.segments).subspan(group * qr_max_segments, ws.segment_count[group]),
            options.gs1);
    else
        qr_write_segment(writer, data, mode, group, options.gs1);
    // The version was chosen to hold the data; a stream that still overflows
    // is refused rather than cut short.
    if (writer.overflowed() || writer.bit_count() > blocks.data_codewords * 8)
        return error_target_too_long_matrix;
    qr_finish_data(writer, blocks.data_codewords);

    if (const error_code e = add_error_correction(ws, field, blocks); e != error_none) return e;

    const uint32_t side = qr_side(version);
    qr_draw_function_patterns(ws, version);
    qr_place_codewords(ws, version, std::span(ws.codewords).first(blocks.total_codewords));
    uint32_t mask = 0;
    if (options.mask == qr_mask_automatic) {
        mask = qr_choose_mask(ws, side);
    } else {
        // A forced mask needs no scores: none of them could change it.
        mask = uint32_t(options.mask);
        qr_apply_mask(ws, side, mask);
    }
    qr_write_modules(ws, version, level, mask);

    symbol.modules = std::span(ws.modules).first(size_t(side) * side);
    symbol.side = side;
    symbol.version = version;
    symbol.mask = mask;
    return error_none;
}

} // namespace bcfilt
