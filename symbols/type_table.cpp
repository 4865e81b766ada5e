#include "symbols/type_table.h"

#include "linear/codabar.h"
#include "linear/code128.h"
#include "linear/code39.h"
#include "linear/code93.h"
#include "linear/host_barcode.h"
#include "linear/two_of_five.h"
#include "matrix/matrix_symbols.h"
#include "postal/postal_symbols.h"
#include "request/identifiers.h"

namespace bcfilt {

namespace {
constexpr std::array<uint8_t, 4> w(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return {a, b, c, d};
}
constexpr uint32_t none = no_host_type;

// clang-format off
constexpr std::array<type_entry, type_count> type_rows = [] {
    namespace id = type_id;
    namespace f = type_flag;
    namespace h = host_barcode_type;
    using c = check_class;
    return std::array<type_entry, type_count>{{
    // identifier, dimension, terminators, data check, max, min, host type, V, P, widths,
    //  encoder, flags, note offset
    // Code 128, symbol values (byte - 32)
    {id::code128_values_32, linear, ends_without_space, c::symbol_values, 7089, 1, none, 29, 1, w(22, 44, 66, 88),
     encode_code128_raw, f::pitch_selection | f::width_multiples | f::raw_values, default_note_offset},
    // Code 39 (compatibility)
    {id::code39_compat, linear, ends_without_space, c::code39, 7089, 1, none, 29, 1, w(6, 18, 18, 18),
     encode_code39_plain, f::pitch_selection | f::narrow_from_height | f::star_framed | f::ends_at_second_star | f::raw_values, default_note_offset},
    // Code 39 (compatibility)
    {id::code39_compat_wide, linear, ends_without_space, c::code39, 7089, 1, none, 12, 1, w(6, 15, 15, 15),
     encode_code39_plain, f::height_96_60 | f::widths_from_height | f::star_framed, default_note_offset},
    // Code 39 (compatibility)
    {id::code39_compat_at_comma, linear, ends_without_space, c::code39, 7089, 1, none, 12, 1, w(6, 15, 15, 15),
     encode_code39_trimmed, f::at_and_comma, default_note_offset},
    // Code 39, widths from V
    {id::code39_scaled, linear, ends_without_space, c::code39, 7089, 1, none, 12, 1, w(6, 15, 15, 15),
     encode_code39_scaled, f::height_doubled | f::pitch_selection | f::slot_height | f::star_framed | f::ends_at_second_star, default_note_offset},
    // Code 128, symbol values (byte - 33)
    {id::code128_values_33, linear, ends_with_space, c::symbol_values, 7089, 1, none, 29, 1, w(8, 16, 24, 32),
     encode_code128_raw, f::pitch_selection, default_note_offset},
    // ITF, one byte per digit pair
    {id::itf_pairs, linear, ends_with_space, c::digit_pairs, 7089, 1, none, 29, 1, w(10, 30, 30, 30),
     encode_itf_pairs, f::height_96_60 | f::pitch_selection | f::slot_height, default_note_offset},
    // the same, text in the middle
    {id::itf_pairs_middle_text, linear, ends_with_space, c::digit_pairs, 7089, 1, none, 29, 1, w(10, 30, 30, 30),
     encode_itf_pairs, f::height_96_60 | f::pitch_selection | f::slot_height, default_note_offset},
    // UPC-A
    {id::upc_a, linear, ends_with_space, c::digits, 12, 11, h::upc_a, 74, 3, w(8, 16, 24, 32),
     encode_host_barcode, 0, default_note_offset},
    // UPC-A + 2
    {id::upc_a_add_on_2, linear, ends_with_space, c::digits, 14, 13, h::upc_a_add_on_2, 74, 3, w(8, 16, 24, 32),
     encode_host_barcode, 0, default_note_offset},
    // UPC-A + 5
    {id::upc_a_add_on_5, linear, ends_with_space, c::digits, 17, 16, h::upc_a_add_on_5, 74, 3, w(8, 16, 24, 32),
     encode_host_barcode, 0, default_note_offset},
    // UPC-E
    {id::upc_e, linear, ends_with_space, c::digits, 6, 6, h::upc_e, 29, 3, w(8, 16, 24, 32),
     encode_host_barcode, 0, default_note_offset},
    // UPC-E, 8 digits
    {id::upc_e_8_digits, linear, ends_with_space, c::digits, 8, 8, h::upc_e_8_digits, 29, 3, w(8, 16, 24, 32),
     encode_host_barcode, 0, default_note_offset},
    // EAN-8
    {id::ean_8, linear, ends_with_space, c::digits, 8, 7, h::ean_8, 50, 3, w(8, 16, 24, 32),
     encode_host_barcode, 0, default_note_offset},
    // EAN-8 + 2
    {id::ean_8_add_on_2, linear, ends_with_space, c::digits, 10, 9, h::ean_8_add_on_2, 50, 3, w(8, 16, 24, 32),
     encode_host_barcode, 0, default_note_offset},
    // EAN-8 + 5
    {id::ean_8_add_on_5, linear, ends_with_space, c::digits, 13, 12, h::ean_8_add_on_5, 50, 3, w(8, 16, 24, 32),
     encode_host_barcode, 0, default_note_offset},
    // EAN-13
    {id::ean_13, linear, ends_with_space, c::digits, 13, 12, h::ean_13, 62, 3, w(8, 16, 24, 32),
     encode_host_barcode, 0, default_note_offset},
    // EAN-13 + 2
    {id::ean_13_add_on_2, linear, ends_with_space, c::digits, 15, 14, h::ean_13_add_on_2, 62, 3, w(8, 16, 24, 32),
     encode_host_barcode, 0, default_note_offset},
    // EAN-13 + 5
    {id::ean_13_add_on_5, linear, ends_with_space, c::digits, 18, 17, h::ean_13_add_on_5, 62, 3, w(8, 16, 24, 32),
     encode_host_barcode, 0, default_note_offset},
    // EAN-13 with module value
    {id::ean_13_module_value, linear, ends_with_space, c::digits, 13, 12, h::ean_13, 62, 3, w(8, 16, 24, 32),
     encode_host_barcode_module_value, 0, default_note_offset},
    // Interleaved 2 of 5
    {id::itf, linear, ends_with_space, c::digits, 7089, 2, none, 29, 1, w(6, 18, 18, 18),
     encode_itf_plain, 0, default_note_offset},
    // ITF with check digit
    {id::itf_check, linear, ends_with_space, c::digits, 7089, 1, none, 29, 1, w(6, 18, 18, 18),
     encode_itf_check, 0, default_note_offset},
    // ITF, 13 digits
    {id::itf_13_digits, linear, ends_with_space, c::digits, 13, 13, none, 72, 4, w(10, 30, 30, 30),
     encode_itf_13, f::text_font_100, default_note_offset},
    // ITF, 11 digits
    {id::itf_11_digits, linear, ends_with_space, c::digits, 11, 11, none, 72, 4, w(10, 30, 30, 30),
     encode_itf_11, f::text_font_100, default_note_offset},
    // Industrial 2 of 5
    {id::two_of_five_industrial, linear, ends_with_space, c::digits, 7089, 2, none, 29, 1, w(6, 18, 18, 18),
     encode_two_of_five_industrial, 0, default_note_offset},
    // Industrial 2 of 5 with check
    {id::two_of_five_industrial_check, linear, ends_with_space, c::digits, 7089, 2, none, 29, 1, w(6, 18, 18, 18),
     encode_two_of_five_industrial_check, 0, default_note_offset},
    // Matrix 2 of 5
    {id::two_of_five_matrix, linear, ends_with_space, c::digits, 7089, 1, none, 29, 1, w(6, 18, 18, 18),
     encode_two_of_five_matrix, 0, default_note_offset},
    // Matrix 2 of 5 with check
    {id::two_of_five_matrix_check, linear, ends_with_space, c::digits, 7089, 1, none, 29, 1, w(6, 18, 18, 18),
     encode_two_of_five_matrix_check, 0, default_note_offset},
    // Code 39, outer spaces kept
    {id::code39_keep_spaces, linear, ends_without_space, c::code39, 7089, 1, none, 29, 1, w(6, 18, 18, 18),
     encode_code39_keep_spaces, 0, default_note_offset},
    // the same, mod 43
    {id::code39_keep_spaces_check, linear, ends_without_space, c::code39, 7089, 1, none, 29, 1, w(6, 18, 18, 18),
     encode_code39_keep_spaces_check, 0, default_note_offset},
    // Code 39
    {id::code39, linear, ends_without_space, c::code39, 7089, 1, none, 29, 1, w(6, 18, 18, 18),
     encode_code39_plain, 0, default_note_offset},
    // Code 39, mod 43
    {id::code39_check, linear, ends_without_space, c::code39, 7089, 1, none, 29, 1, w(6, 18, 18, 18),
     encode_code39_plain_check, 0, default_note_offset},
    // Code 39 full ASCII
    {id::code39_full_ascii, linear, ends_without_space, c::full_ascii, 7089, 1, none, 29, 1, w(6, 18, 18, 18),
     encode_code39_full_ascii, 0, default_note_offset},
    // Code 39 full ASCII, mod 43
    {id::code39_full_ascii_check, linear, ends_without_space, c::full_ascii, 7089, 1, none, 29, 1, w(6, 18, 18, 18),
     encode_code39_full_ascii_check, 0, default_note_offset},
    // Code 93
    {id::code93, linear, ends_without_space, c::code39, 7089, 1, none, 29, 1, w(6, 12, 18, 24),
     encode_code93, 0, default_note_offset},
    // Code 93 full ASCII
    {id::code93_full_ascii, linear, ends_without_space, c::full_ascii, 7089, 1, none, 29, 1, w(6, 12, 18, 24),
     encode_code93_full_ascii, 0, default_note_offset},
    // Code 128, automatic sets
    {id::code128_auto, linear, ends_without_space, c::code128_bytes, 7089, 1, none, 29, 1, w(6, 12, 18, 24),
     encode_code128_auto, 0, default_note_offset},
    // Code 128, set A preferred
    {id::code128_set_a, linear, ends_without_space, c::code128_set_a, 7089, 1, none, 29, 1, w(6, 12, 18, 24),
     encode_code128_set_a, 0, default_note_offset},
    // Code 128, set B preferred
    {id::code128_set_b, linear, ends_without_space, c::code128_bytes, 7089, 1, none, 29, 1, w(6, 12, 18, 24),
     encode_code128_set_b, 0, default_note_offset},
    // Code 128, set C
    {id::code128_set_c, linear, ends_without_space, c::code128_set_c, 7089, 1, none, 29, 1, w(6, 12, 18, 24),
     encode_code128_pairs, 0, default_note_offset},
    // Code 128, set C
    {id::code128_set_c_too, linear, ends_without_space, c::code128_set_c, 7089, 1, none, 29, 1, w(6, 12, 18, 24),
     encode_code128_pairs, 0, default_note_offset},
    // GS1-128 with check digit
    {id::gs1_128_check, linear, ends_with_space, c::digits, 21, 15, none, 29, 105, w(6, 12, 18, 24),
     encode_gs1_check, 0, default_note_offset},
    // GS1-128
    {id::gs1_128, linear, ends_without_space, c::code128_bytes, 7089, 1, none, 29, 1, w(6, 12, 18, 24),
     encode_gs1_128, 0, default_note_offset},
    // Codabar
    {id::codabar, linear, ends_with_space, c::codabar, 32, 1, none, 29, 1, w(6, 18, 18, 18),
     encode_codabar, 0, default_note_offset},
    // Codabar with check
    {id::codabar_check, linear, ends_with_space, c::codabar, 32, 1, none, 29, 1, w(6, 18, 18, 18),
     encode_codabar_check, 0, default_note_offset},
    // digit-only, host drawn
    {id::msi_check, linear, ends_with_space, c::digits, 14, 1, h::msi_check, 29, 1, w(6, 12, 12, 12),
     encode_host_barcode, 0, default_note_offset},
    {id::msi_two_checks, linear, ends_with_space, c::digits, 14, 1, h::msi_two_checks, 29, 1, w(6, 12, 12, 12),
     encode_host_barcode, 0, 300}, 
    {id::code11_check, linear, ends_with_space, c::digits, 14, 1, h::code11_check, 29, 1, w(6, 12, 12, 12),
     encode_host_barcode, 0, 300}, 
    {id::code11_two_checks, linear, ends_with_space, c::digits, 14, 1, h::code11_two_checks, 29, 1, w(6, 12, 12, 12),
     encode_host_barcode, 0, 300}, 
    // POSTNET 5
    {id::postnet_5, linear, ends_with_space, c::digits, 5, 5, h::postnet, 9, 1, w(6, 12, 18, 24),
     encode_host_barcode, f::postnet, default_note_offset},
    // POSTNET 9
    {id::postnet_9, linear, ends_with_space, c::digits, 9, 9, h::postnet, 9, 1, w(6, 12, 18, 24),
     encode_host_barcode, f::postnet, default_note_offset},
    // POSTNET 11
    {id::postnet_11, linear, ends_with_space, c::digits, 11, 11, h::postnet, 9, 1, w(6, 12, 18, 24),
     encode_host_barcode, f::postnet, default_note_offset},
    // RM4SCC, six digits
    {id::rm4scc, four_state, ends_with_space, c::digits, 6, 6, none, 0, 0, w(0, 0, 0, 0),
     encode_rm4scc, f::no_text | f::no_text_font | f::no_bar_fields, default_note_offset},
    // Australia Post standard
    {id::australia_post_standard, four_state, ends_with_space, c::digits, 8, 8, none, 0, 0, w(0, 0, 0, 0),
     encode_australia_post_standard, f::no_text | f::no_text_font | f::no_bar_fields | f::own_length_check, 427},
    // Australia Post customer 2
    {id::australia_post_customer_2, four_state, ends_without_space, c::postal_customer, 7089, 8, none, 0, 0, w(0, 0, 0, 0),
     encode_australia_post_customer_2, f::table_choice | f::no_text_font | f::no_bar_fields, 600},
    // Australia Post customer 3
    {id::australia_post_customer_3, four_state, ends_without_space, c::postal_customer, 7089, 8, none, 0, 0, w(0, 0, 0, 0),
     encode_australia_post_customer_3, f::table_choice | f::no_text_font | f::no_bar_fields, 773},
    // Australia Post reply paid
    {id::australia_post_reply_paid, four_state, ends_with_space, c::digits, 8, 8, none, 0, 0, w(0, 0, 0, 0),
     encode_australia_post_reply_paid, f::no_text | f::no_text_font | f::no_bar_fields | f::own_length_check, 427},
    // Intelligent Mail
    {id::intelligent_mail, four_state, ends_with_space, c::digits, 31, 20, none, 0, 0, w(0, 0, 0, 0),
     encode_intelligent_mail, f::no_text_font | f::no_bar_fields, default_note_offset},
    // MaxiCode
    {id::maxicode, two_dimensional, ends_at_escape, c::any_bytes, 161, 1, none, 0, 0, w(0, 0, 0, 0),
     encode_maxicode_symbol, f::no_text | f::no_text_font | f::no_bar_fields, default_note_offset},
    // Data Matrix ECC 200
    {id::data_matrix, two_dimensional, ends_at_escape, c::any_bytes, 3116, 1, none, 0, 0, w(0, 0, 0, 0),
     encode_data_matrix_symbol, f::size_range | f::module_size, default_note_offset},
    // PDF417
    {id::pdf417, two_dimensional, ends_at_escape, c::any_bytes, 2710, 1, none, 0, 0, w(0, 0, 0, 0),
     encode_pdf417_symbol, f::no_text | f::no_text_font | f::no_bar_fields, default_note_offset},
    // QR Code (as 24861)
    {id::qr_code_short, two_dimensional, ends_at_escape, c::any_bytes, 1167, 1, none, 0, 0, w(0, 0, 0, 0),
     encode_qr_code_symbol, f::qr_options | f::size_range | f::module_size, default_note_offset},
    // QR Code
    {id::qr_code, two_dimensional, ends_at_escape, c::any_bytes, 7089, 1, none, 0, 0, w(0, 0, 0, 0),
     encode_qr_code_symbol, f::qr_options | f::size_range | f::module_size, default_note_offset},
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
