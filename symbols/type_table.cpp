#include "symbols/type_table.h"

#include "linear/codabar.h"
#include "linear/code128.h"
#include "linear/code39.h"
#include "linear/code93.h"
#include "linear/host_barcode.h"
#include "linear/two_of_five.h"
#include "matrix/matrix_symbols.h"
#include "postal/auspost.h"
#include "postal/postal_symbols.h"
#include "request/identifiers.h"

namespace bcfilt {

namespace {
constexpr std::array<uint8_t, 4> w(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return {a, b, c, d};
}
constexpr uint32_t none = no_host_type;
constexpr uint8_t auspost(auspost_format format) {
    return static_cast<uint8_t>(format);
}

// clang-format off
constexpr std::array<type_entry, type_count> type_rows = [] {
    namespace id = type_id;
    namespace f = type_flag;
    namespace h = host_barcode_type;
    using c = check_class;
    namespace v25 = two_of_five_variant;
    return std::array<type_entry, type_count>{{
    // identifier, dimension, terminators, data check, max, min, host type, V, P, widths,
    // note offset, encoder and its variant, flags
    // Code 128, symbol values (byte - 32)
    {id::code128_values_32, linear, ends_without_space, c::symbol_values, 7089, 1, none, 29, 1, w(22, 44, 66, 88), default_note_offset,
     encode_code128, code128_values_less_32, f::pitch_selection | f::width_multiples | f::raw_values},
    // Code 39 (compatibility)
    {id::code39_compat, linear, ends_without_space, c::code39, 7089, 1, none, 29, 1, w(6, 18, 18, 18), default_note_offset,
     encode_code39, code39_plain, f::pitch_selection | f::narrow_from_height | f::star_framed | f::ends_at_second_star | f::raw_values},
    // Code 39 (compatibility)
    {id::code39_compat_wide, linear, ends_without_space, c::code39, 7089, 1, none, 12, 1, w(6, 15, 15, 15), default_note_offset,
     encode_code39, code39_plain, f::height_96_60 | f::widths_from_height | f::star_framed},
    // Code 39 (compatibility)
    {id::code39_compat_at_comma, linear, ends_without_space, c::code39, 7089, 1, none, 12, 1, w(6, 15, 15, 15), default_note_offset,
     encode_code39, code39_trimmed, f::at_and_comma},
    // Code 39, widths from V
    {id::code39_scaled, linear, ends_without_space, c::code39, 7089, 1, none, 12, 1, w(6, 15, 15, 15), default_note_offset,
     encode_code39, code39_scaled, f::height_doubled | f::pitch_selection | f::slot_height | f::star_framed | f::ends_at_second_star},
    // Code 128, symbol values (byte - 33)
    {id::code128_values_33, linear, ends_with_space, c::symbol_values, 7089, 1, none, 29, 1, w(8, 16, 24, 32), default_note_offset,
     encode_code128, code128_values_less_33, f::pitch_selection},
    // ITF, one byte per digit pair
    {id::itf_pairs, linear, ends_with_space, c::digit_pairs, 7089, 1, none, 29, 1, w(10, 30, 30, 30), default_note_offset,
     encode_two_of_five, v25::itf_pairs, f::height_96_60 | f::pitch_selection | f::slot_height},
    // the same, text in the middle
    {id::itf_pairs_middle_text, linear, ends_with_space, c::digit_pairs, 7089, 1, none, 29, 1, w(10, 30, 30, 30), default_note_offset,
     encode_two_of_five, v25::itf_pairs_middle_text, f::height_96_60 | f::pitch_selection | f::slot_height},
    // UPC-A
    {id::upc_a, linear, ends_with_space, c::digits, 12, 11, h::upc_a, 74, 3, w(8, 16, 24, 32), default_note_offset,
     encode_host_barcode, host_without_module_value, 0},
    // UPC-A + 2
    {id::upc_a_add_on_2, linear, ends_with_space, c::digits, 14, 13, h::upc_a_add_on_2, 74, 3, w(8, 16, 24, 32), default_note_offset,
     encode_host_barcode, host_without_module_value, 0},
    // UPC-A + 5
    {id::upc_a_add_on_5, linear, ends_with_space, c::digits, 17, 16, h::upc_a_add_on_5, 74, 3, w(8, 16, 24, 32), default_note_offset,
     encode_host_barcode, host_without_module_value, 0},
    // UPC-E
    {id::upc_e, linear, ends_with_space, c::digits, 6, 6, h::upc_e, 29, 3, w(8, 16, 24, 32), default_note_offset,
     encode_host_barcode, host_without_module_value, 0},
    // UPC-E, 8 digits
    {id::upc_e_8_digits, linear, ends_with_space, c::digits, 8, 8, h::upc_e_8_digits, 29, 3, w(8, 16, 24, 32), default_note_offset,
     encode_host_barcode, host_without_module_value, 0},
    // EAN-8
    {id::ean_8, linear, ends_with_space, c::digits, 8, 7, h::ean_8, 50, 3, w(8, 16, 24, 32), default_note_offset,
     encode_host_barcode, host_without_module_value, 0},
    // EAN-8 + 2
    {id::ean_8_add_on_2, linear, ends_with_space, c::digits, 10, 9, h::ean_8_add_on_2, 50, 3, w(8, 16, 24, 32), default_note_offset,
     encode_host_barcode, host_without_module_value, 0},
    // EAN-8 + 5
    {id::ean_8_add_on_5, linear, ends_with_space, c::digits, 13, 12, h::ean_8_add_on_5, 50, 3, w(8, 16, 24, 32), default_note_offset,
     encode_host_barcode, host_without_module_value, 0},
    // EAN-13
    {id::ean_13, linear, ends_with_space, c::digits, 13, 12, h::ean_13, 62, 3, w(8, 16, 24, 32), default_note_offset,
     encode_host_barcode, host_without_module_value, 0},
    // EAN-13 + 2
    {id::ean_13_add_on_2, linear, ends_with_space, c::digits, 15, 14, h::ean_13_add_on_2, 62, 3, w(8, 16, 24, 32), default_note_offset,
     encode_host_barcode, host_without_module_value, 0},
    // EAN-13 + 5
    {id::ean_13_add_on_5, linear, ends_with_space, c::digits, 18, 17, h::ean_13_add_on_5, 62, 3, w(8, 16, 24, 32), default_note_offset,
     encode_host_barcode, host_without_module_value, 0},
    // EAN-13 with module value
    {id::ean_13_module_value, linear, ends_with_space, c::digits, 13, 12, h::ean_13, 62, 3, w(8, 16, 24, 32), default_note_offset,
     encode_host_barcode, host_with_module_value, 0},
    // Interleaved 2 of 5
    {id::itf, linear, ends_with_space, c::digits, 7089, 2, none, 29, 1, w(6, 18, 18, 18), default_note_offset,
     encode_two_of_five, v25::itf_plain, 0},
    // ITF with check digit
    {id::itf_check, linear, ends_with_space, c::digits, 7089, 1, none, 29, 1, w(6, 18, 18, 18), default_note_offset,
     encode_two_of_five, v25::itf_check, 0},
    // ITF, 13 digits
    {id::itf_13_digits, linear, ends_with_space, c::digits, 13, 13, none, 72, 4, w(10, 30, 30, 30), default_note_offset,
     encode_two_of_five, v25::itf_13_digits, f::text_font_100},
    // ITF, 11 digits
    {id::itf_11_digits, linear, ends_with_space, c::digits, 11, 11, none, 72, 4, w(10, 30, 30, 30), default_note_offset,
     encode_two_of_five, v25::itf_11_digits, f::text_font_100},
    // Industrial 2 of 5
    {id::two_of_five_industrial, linear, ends_with_space, c::digits, 7089, 2, none, 29, 1, w(6, 18, 18, 18), default_note_offset,
     encode_two_of_five, v25::industrial, 0},
    // Industrial 2 of 5 with check
    {id::two_of_five_industrial_check, linear, ends_with_space, c::digits, 7089, 2, none, 29, 1, w(6, 18, 18, 18), default_note_offset,
     encode_two_of_five, v25::industrial_check, 0},
    // Matrix 2 of 5
    {id::two_of_five_matrix, linear, ends_with_space, c::digits, 7089, 1, none, 29, 1, w(6, 18, 18, 18), default_note_offset,
     encode_two_of_five, v25::matrix, 0},
    // Matrix 2 of 5 with check
    {id::two_of_five_matrix_check, linear, ends_with_space, c::digits, 7089, 1, none, 29, 1, w(6, 18, 18, 18), default_note_offset,
     encode_two_of_five, v25::matrix_check, 0},
    // Code 39, outer spaces kept
    {id::code39_keep_spaces, linear, ends_without_space, c::code39, 7089, 1, none, 29, 1, w(6, 18, 18, 18), default_note_offset,
     encode_code39, code39_keep_spaces, 0},
    // the same, mod 43
    {id::code39_keep_spaces_check, linear, ends_without_space, c::code39, 7089, 1, none, 29, 1, w(6, 18, 18, 18), default_note_offset,
     encode_code39, code39_keep_spaces_check, 0},
    // Code 39
    {id::code39, linear, ends_without_space, c::code39, 7089, 1, none, 29, 1, w(6, 18, 18, 18), default_note_offset,
     encode_code39, code39_plain, 0},
    // Code 39, mod 43
    {id::code39_check, linear, ends_without_space, c::code39, 7089, 1, none, 29, 1, w(6, 18, 18, 18), default_note_offset,
     encode_code39, code39_plain_check, 0},
    // Code 39 full ASCII
    {id::code39_full_ascii, linear, ends_without_space, c::full_ascii, 7089, 1, none, 29, 1, w(6, 18, 18, 18), default_note_offset,
     encode_code39, code39_full_ascii_form, 0},
    // Code 39 full ASCII, mod 43
    {id::code39_full_ascii_check, linear, ends_without_space, c::full_ascii, 7089, 1, none, 29, 1, w(6, 18, 18, 18), default_note_offset,
     encode_code39, code39_full_ascii_check, 0},
    // Code 93
    {id::code93, linear, ends_without_space, c::code39, 7089, 1, none, 29, 1, w(6, 12, 18, 24), default_note_offset,
     encode_code93, code93_plain, 0},
    // Code 93 full ASCII
    {id::code93_full_ascii, linear, ends_without_space, c::full_ascii, 7089, 1, none, 29, 1, w(6, 12, 18, 24), default_note_offset,
     encode_code93, code93_full_ascii_form, 0},
    // Code 128, automatic sets
    {id::code128_auto, linear, ends_without_space, c::code128_bytes, 7089, 1, none, 29, 1, w(6, 12, 18, 24), default_note_offset,
     encode_code128, code128_automatic, f::takes_latin1},
    // Code 128, set A preferred
    {id::code128_set_a, linear, ends_without_space, c::code128_set_a, 7089, 1, none, 29, 1, w(6, 12, 18, 24), default_note_offset,
     encode_code128, code128_prefer_a, 0},
    // Code 128, set B preferred
    {id::code128_set_b, linear, ends_without_space, c::code128_bytes, 7089, 1, none, 29, 1, w(6, 12, 18, 24), default_note_offset,
     encode_code128, code128_prefer_b, f::takes_latin1},
    // Code 128, set C
    {id::code128_set_c, linear, ends_without_space, c::code128_set_c, 7089, 1, none, 29, 1, w(6, 12, 18, 24), default_note_offset,
     encode_code128, code128_digit_pairs, 0},
    // Code 128, set C
    {id::code128_set_c_too, linear, ends_without_space, c::code128_set_c, 7089, 1, none, 29, 1, w(6, 12, 18, 24), default_note_offset,
     encode_code128, code128_digit_pairs, 0},
    // GS1-128 with check digit
    {id::gs1_128_check, linear, ends_with_space, c::digits, 21, 15, none, 29, 105, w(6, 12, 18, 24), default_note_offset,
     encode_code128, code128_gs1_check, 0},
    // GS1-128
    {id::gs1_128, linear, ends_without_space, c::code128_bytes, 7089, 1, none, 29, 1, w(6, 12, 18, 24), default_note_offset,
     encode_code128, code128_gs1, f::takes_gs1 | f::takes_gs1_text},
    // Codabar
    {id::codabar, linear, ends_with_space, c::codabar, 32, 1, none, 29, 1, w(6, 18, 18, 18), default_note_offset,
     encode_codabar, codabar_plain, 0},
    // Codabar with check
    {id::codabar_check, linear, ends_with_space, c::codabar, 32, 1, none, 29, 1, w(6, 18, 18, 18), default_note_offset,
     encode_codabar, codabar_with_check, 0},
    // digit-only, host drawn
    {id::msi_check, linear, ends_with_space, c::digits, 14, 1, h::msi_check, 29, 1, w(6, 12, 12, 12), default_note_offset,
     encode_host_barcode, host_without_module_value, 0},
    {id::msi_two_checks, linear, ends_with_space, c::digits, 14, 1, h::msi_two_checks, 29, 1, w(6, 12, 12, 12), 300,
     encode_host_barcode, host_without_module_value, 0}, 
    {id::code11_check, linear, ends_with_space, c::digits, 14, 1, h::code11_check, 29, 1, w(6, 12, 12, 12), 300,
     encode_host_barcode, host_without_module_value, 0}, 
    {id::code11_two_checks, linear, ends_with_space, c::digits, 14, 1, h::code11_two_checks, 29, 1, w(6, 12, 12, 12), 300,
     encode_host_barcode, host_without_module_value, 0}, 
    // POSTNET 5
    {id::postnet_5, linear, ends_with_space, c::digits, 5, 5, h::postnet, 9, 1, w(6, 12, 18, 24), default_note_offset,
     encode_host_barcode, host_without_module_value, f::postnet},
    // POSTNET 9
    {id::postnet_9, linear, ends_with_space, c::digits, 9, 9, h::postnet, 9, 1, w(6, 12, 18, 24), default_note_offset,
     encode_host_barcode, host_without_module_value, f::postnet},
    // POSTNET 11
    {id::postnet_11, linear, ends_with_space, c::digits, 11, 11, h::postnet, 9, 1, w(6, 12, 18, 24), default_note_offset,
     encode_host_barcode, host_without_module_value, f::postnet},
    // RM4SCC, six digits
    {id::rm4scc, four_state, ends_with_space, c::digits, 6, 6, none, 0, 0, w(0, 0, 0, 0), default_note_offset,
     encode_rm4scc, 0, f::no_text | f::no_text_font | f::no_bar_fields},
    // Australia Post standard
    {id::australia_post_standard, four_state, ends_with_space, c::digits, 8, 8, none, 0, 0, w(0, 0, 0, 0), 427,
     encode_australia_post, auspost(auspost_format::standard), f::no_text | f::no_text_font | f::no_bar_fields | f::own_length_check},
    // Australia Post customer 2
    {id::australia_post_customer_2, four_state, ends_without_space, c::postal_customer, 7089, 8, none, 0, 0, w(0, 0, 0, 0), 600,
     encode_australia_post, auspost(auspost_format::customer_2), f::table_choice | f::no_text_font | f::no_bar_fields},
    // Australia Post customer 3
    {id::australia_post_customer_3, four_state, ends_without_space, c::postal_customer, 7089, 8, none, 0, 0, w(0, 0, 0, 0), 773,
     encode_australia_post, auspost(auspost_format::customer_3), f::table_choice | f::no_text_font | f::no_bar_fields},
    // Australia Post reply paid
    {id::australia_post_reply_paid, four_state, ends_with_space, c::digits, 8, 8, none, 0, 0, w(0, 0, 0, 0), 427,
     encode_australia_post, auspost(auspost_format::reply_paid), f::no_text | f::no_text_font | f::no_bar_fields | f::own_length_check},
    // Intelligent Mail
    {id::intelligent_mail, four_state, ends_with_space, c::digits, 31, 20, none, 0, 0, w(0, 0, 0, 0), default_note_offset,
     encode_intelligent_mail, 0, f::no_text_font | f::no_bar_fields},
    // MaxiCode
    {id::maxicode, two_dimensional, ends_at_escape, c::any_bytes, 161, 1, none, 0, 0, w(0, 0, 0, 0), default_note_offset,
     encode_maxicode_symbol, 0, f::no_text | f::no_text_font | f::no_bar_fields},
    // Data Matrix ECC 200
    {id::data_matrix, two_dimensional, ends_at_escape, c::any_bytes, 3116, 1, none, 0, 0, w(0, 0, 0, 0), default_note_offset,
     encode_data_matrix_symbol, 0, f::size_range | f::module_size | f::takes_gs1 | f::takes_dense | f::takes_eci},
    // PDF417
    {id::pdf417, two_dimensional, ends_at_escape, c::any_bytes, 2710, 1, none, 0, 0, w(0, 0, 0, 0), default_note_offset,
     encode_pdf417_symbol, 0, f::no_text | f::no_text_font | f::no_bar_fields | f::takes_eci},
    // QR Code (as 24861)
    {id::qr_code_short, two_dimensional, ends_at_escape, c::any_bytes, 1167, 1, none, 0, 0, w(0, 0, 0, 0), default_note_offset,
     encode_qr_code_symbol, 0, f::qr_options | f::size_range | f::module_size | f::takes_gs1 | f::takes_dense | f::takes_eci},
    // QR Code
    {id::qr_code, two_dimensional, ends_at_escape, c::any_bytes, 7089, 1, none, 0, 0, w(0, 0, 0, 0), default_note_offset,
     encode_qr_code_symbol, 0, f::qr_options | f::size_range | f::module_size | f::takes_gs1 | f::takes_dense | f::takes_eci},
}};
}();
// clang-format on

} // namespace

constexpr bool identifiers_ascend() {
    for (uint32_t i = 1; i < type_count; ++i)
        if (type_rows[i - 1].identifier >= type_rows[i].identifier) return false;
    return true;
}
static_assert(identifiers_ascend(), "lookup_type searches the rows by identifier");

constinit const std::array<type_entry, type_count> type_table = type_rows;

int32_t lookup_type(int32_t identifier) {
    if (identifier < 9000 || identifier > 0xFFFF) return -1;
    // The rows ascend by identifier: a binary search over them.
    const auto wanted = static_cast<uint16_t>(identifier);
    uint32_t low = 0;
    uint32_t high = type_count;
    while (low < high) {
        const uint32_t middle = (low + high) / 2;
        if (type_table[middle].identifier < wanted)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < type_count && type_table[low].identifier == wanted) return static_cast<int32_t>(low);
    return -1;
}

namespace {
constexpr uint8_t terminators_with_space[] = {27, 13, 10, 12, 9, 14, 15, 32};
} // namespace

constinit const std::array<std::span<const uint8_t>, 3> terminator_sets = {
    std::span<const uint8_t>(terminators_with_space, 8),
    std::span<const uint8_t>(terminators_with_space, 7),
    std::span<const uint8_t>(terminators_with_space, 1)};

const type_entry* find_type(int32_t identifier) {
    const int32_t index = lookup_type(identifier);
    return index < 0 ? nullptr : &type_table[static_cast<uint32_t>(index)];
}

} // namespace bcfilt
