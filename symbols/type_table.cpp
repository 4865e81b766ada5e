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
    return std::array<type_entry, type_count>{{
    // identifier, dimension, terminators, check class, max, min, host type, V, P, widths,
    //  encoder, flags, note offset
    // Code 128, symbol values (byte - 32)
    {id::code128_values_32, 0, 1, 12, 7089, 1, none, 29, 1, w(22, 44, 66, 88),
     encode_code128_raw, f::pitch_selection | f::width_multiples | f::raw_values, default_note_offset},
    // Code 39 (compatibility)
    {id::code39_compat, 0, 1, 2, 7089, 1, none, 29, 1, w(6, 18, 18, 18),
     encode_code39_plain, f::pitch_selection | f::narrow_from_height | f::star_framed | f::ends_at_second_star | f::raw_values, default_note_offset},
    // Code 39 (compatibility)
    {id::code39_compat_wide, 0, 1, 2, 7089, 1, none, 12, 1, w(6, 15, 15, 15),
     encode_code39_plain, f::height_96_60 | f::widths_from_height | f::star_framed, default_note_offset},
    // Code 39 (compatibility)
    {id::code39_compat_at_comma, 0, 1, 2, 7089, 1, none, 12, 1, w(6, 15, 15, 15),
     encode_code39_trimmed, f::at_and_comma, default_note_offset},
    // Code 39, widths from V
    {id::code39_scaled, 0, 1, 2, 7089, 1, none, 12, 1, w(6, 15, 15, 15),
     encode_code39_scaled, f::height_doubled | f::pitch_selection | f::slot_height | f::star_framed | f::ends_at_second_star, default_note_offset},
    // Code 128, symbol values (byte - 33)
    {id::code128_values_33, 0, 0, 12, 7089, 1, none, 29, 1, w(8, 16, 24, 32),
     encode_code128_raw, f::pitch_selection, default_note_offset},
    // ITF, one byte per digit pair
    {id::itf_pairs, 0, 0, 13, 7089, 1, none, 29, 1, w(10, 30, 30, 30),
     encode_itf_pairs, f::height_96_60 | f::pitch_selection | f::slot_height, default_note_offset},
    // the same, text in the middle
    {id::itf_pairs_middle_text, 0, 0, 13, 7089, 1, none, 29, 1, w(10, 30, 30, 30),
     encode_itf_pairs, f::height_96_60 | f::pitch_selection | f::slot_height, default_note_offset},
    // UPC-A
    {id::upc_a, 0, 0, 0, 12, 11, 0, 74, 3, w(8, 16, 24, 32),
     encode_host_barcode, 0, default_note_offset},
    // UPC-A + 2
    {id::upc_a_add_on_2, 0, 0, 0, 14, 13, 1, 74, 3, w(8, 16, 24, 32),
     encode_host_barcode, 0, default_note_offset},
    // UPC-A + 5
    {id::upc_a_add_on_5, 0, 0, 0, 17, 16, 2, 74, 3, w(8, 16, 24, 32),
     encode_host_barcode, 0, default_note_offset},
    // UPC-E
    {id::upc_e, 0, 0, 0, 6, 6, 8, 29, 3, w(8, 16, 24, 32),
     encode_host_barcode, 0, default_note_offset},
    // UPC-E, 8 digits
    {id::upc_e_8_digits, 0, 0, 0, 8, 8, 9, 29, 3, w(8, 16, 24, 32),
     encode_host_barcode, 0, default_note_offset},
    // EAN-8
    {id::ean_8, 0, 0, 0, 8, 7, 11, 50, 3, w(8, 16, 24, 32),
     encode_host_barcode, 0, default_note_offset},
    // EAN-8 + 2
    {id::ean_8_add_on_2, 0, 0, 0, 10, 9, 35, 50, 3, w(8, 16, 24, 32),
     encode_host_barcode, 0, default_note_offset},
    // EAN-8 + 5
    {id::ean_8_add_on_5, 0, 0, 0, 13, 12, 36, 50, 3, w(8, 16, 24, 32),
     encode_host_barcode, 0, default_note_offset},
    // EAN-13
    {id::ean_13, 0, 0, 0, 13, 12, 12, 62, 3, w(8, 16, 24, 32),
     encode_host_barcode, 0, default_note_offset},
    // EAN-13 + 2
    {id::ean_13_add_on_2, 0, 0, 0, 15, 14, 37, 62, 3, w(8, 16, 24, 32),
     encode_host_barcode, 0, default_note_offset},
    // EAN-13 + 5
    {id::ean_13_add_on_5, 0, 0, 0, 18, 17, 38, 62, 3, w(8, 16, 24, 32),
     encode_host_barcode, 0, default_note_offset},
    // EAN-13 with module value
    {id::ean_13_module_value, 0, 0, 0, 13, 12, 12, 62, 3, w(8, 16, 24, 32),
     encode_host_barcode_module_value, 0, default_note_offset},
    // Interleaved 2 of 5
    {id::itf, 0, 0, 0, 7089, 2, none, 29, 1, w(6, 18, 18, 18),
     encode_itf_plain, 0, default_note_offset},
    // ITF with check digit
    {id::itf_check, 0, 0, 0, 7089, 1, none, 29, 1, w(6, 18, 18, 18),
     encode_itf_check, 0, default_note_offset},
    // ITF, 13 digits
    {id::itf_13_digits, 0, 0, 0, 13, 13, none, 72, 4, w(10, 30, 30, 30),
     encode_itf_13, f::text_font_100, default_note_offset},
    // ITF, 11 digits
    {id::itf_11_digits, 0, 0, 0, 11, 11, none, 72, 4, w(10, 30, 30, 30),
     encode_itf_11, f::text_font_100, default_note_offset},
    // Industrial 2 of 5
    {id::two_of_five_industrial, 0, 0, 0, 7089, 2, none, 29, 1, w(6, 18, 18, 18),
     encode_two_of_five_industrial, 0, default_note_offset},
    // Industrial 2 of 5 with check
    {id::two_of_five_industrial_check, 0, 0, 0, 7089, 2, none, 29, 1, w(6, 18, 18, 18),
     encode_two_of_five_industrial_check, 0, default_note_offset},
    // Matrix 2 of 5
    {id::two_of_five_matrix, 0, 0, 0, 7089, 1, none, 29, 1, w(6, 18, 18, 18),
     encode_two_of_five_matrix, 0, default_note_offset},
    // Matrix 2 of 5 with check
    {id::two_of_five_matrix_check, 0, 0, 0, 7089, 1, none, 29, 1, w(6, 18, 18, 18),
     encode_two_of_five_matrix_check, 0, default_note_offset},
    // Code 39, outer spaces kept
    {id::code39_keep_spaces, 0, 1, 2, 7089, 1, none, 29, 1, w(6, 18, 18, 18),
     encode_code39_keep_spaces, 0, default_note_offset},
    // the same, mod 43
    {id::code39_keep_spaces_check, 0, 1, 2, 7089, 1, none, 29, 1, w(6, 18, 18, 18),
     encode_code39_keep_spaces_check, 0, default_note_offset},
    // Code 39
    {id::code39, 0, 1, 2, 7089, 1, none, 29, 1, w(6, 18, 18, 18),
     encode_code39_plain, 0, default_note_offset},
    // Code 39, mod 43
    {id::code39_check, 0, 1, 2, 7089, 1, none, 29, 1, w(6, 18, 18, 18),
     encode_code39_plain_check, 0, default_note_offset},
    // Code 39 full ASCII
    {id::code39_full_ascii, 0, 1, 4, 7089, 1, none, 29, 1, w(6, 18, 18, 18),
     encode_code39_full_ascii, 0, default_note_offset},
    // Code 39 full ASCII, mod 43
    {id::code39_full_ascii_check, 0, 1, 4, 7089, 1, none, 29, 1, w(6, 18, 18, 18),
     encode_code39_full_ascii_check, 0, default_note_offset},
    // Code 93
    {id::code93, 0, 1, 2, 7089, 1, none, 29, 1, w(6, 12, 18, 24),
     encode_code93, 0, default_note_offset},
    // Code 93 full ASCII
    {id::code93_full_ascii, 0, 1, 3, 7089, 1, none, 29, 1, w(6, 12, 18, 24),
     encode_code93_full_ascii, 0, default_note_offset},
    // Code 128, automatic sets
    {id::code128_auto, 0, 1, 5, 7089, 1, none, 29, 1, w(6, 12, 18, 24),
     encode_code128_auto, 0, default_note_offset},
    // Code 128, set A preferred
    {id::code128_set_a, 0, 1, 6, 7089, 1, none, 29, 1, w(6, 12, 18, 24),
     encode_code128_set_a, 0, default_note_offset},
    // Code 128, set B preferred
    {id::code128_set_b, 0, 1, 7, 7089, 1, none, 29, 1, w(6, 12, 18, 24),
     encode_code128_set_b, 0, default_note_offset},
    // Code 128, set C
    {id::code128_set_c, 0, 1, 8, 7089, 1, none, 29, 1, w(6, 12, 18, 24),
     encode_code128_pairs, 0, default_note_offset},
    // Code 128, set C
    {id::code128_set_c_too, 0, 1, 8, 7089, 1, none, 29, 1, w(6, 12, 18, 24),
     encode_code128_pairs, 0, default_note_offset},
    // GS1-128 with check digit
    {id::gs1_128_check, 0, 0, 0, 21, 15, none, 29, 105, w(6, 12, 18, 24),
     encode_gs1_check, 0, default_note_offset},
    // GS1-128
    {id::gs1_128, 0, 1, 5, 7089, 1, none, 29, 1, w(6, 12, 18, 24),
     encode_gs1_128, 0, default_note_offset},
    // Codabar
    {id::codabar, 0, 0, 9, 32, 1, none, 29, 1, w(6, 18, 18, 18),
     encode_codabar, 0, default_note_offset},
    // Codabar with check
    {id::codabar_check, 0, 0, 9, 32, 1, none, 29, 1, w(6, 18, 18, 18),
     encode_codabar_check, 0, default_note_offset},
    // digit-only, host drawn
    {id::msi_check, 0, 0, 0, 14, 1, 15, 29, 1, w(6, 12, 12, 12),
     encode_host_barcode, 0, default_note_offset},
    {id::msi_two_checks, 0, 0, 0, 14, 1, 16, 29, 1, w(6, 12, 12, 12),
     encode_host_barcode, 0, 300}, 
    {id::code11_check, 0, 0, 0, 14, 1, 17, 29, 1, w(6, 12, 12, 12),
     encode_host_barcode, 0, 300}, 
    {id::code11_two_checks, 0, 0, 0, 14, 1, 18, 29, 1, w(6, 12, 12, 12),
     encode_host_barcode, 0, 300}, 
    // POSTNET 5
    {id::postnet_5, 0, 0, 0, 5, 5, 39, 9, 1, w(6, 12, 18, 24),
     encode_host_barcode, f::postnet, default_note_offset},
    // POSTNET 9
    {id::postnet_9, 0, 0, 0, 9, 9, 39, 9, 1, w(6, 12, 18, 24),
     encode_host_barcode, f::postnet, default_note_offset},
    // POSTNET 11
    {id::postnet_11, 0, 0, 0, 11, 11, 39, 9, 1, w(6, 12, 18, 24),
     encode_host_barcode, f::postnet, default_note_offset},
    // RM4SCC, six digits
    {id::rm4scc, 1, 0, 0, 6, 6, none, 0, 0, w(0, 0, 0, 0),
     encode_rm4scc, f::no_text | f::no_text_font | f::no_bar_fields, default_note_offset},
    // Australia Post standard
    {id::australia_post_standard, 1, 0, 0, 8, 8, none, 0, 0, w(0, 0, 0, 0),
     encode_australia_post_standard, f::no_text | f::no_text_font | f::no_bar_fields | f::own_length_check, 427},
    // Australia Post customer 2
    {id::australia_post_customer_2, 1, 1, 10, 7089, 8, none, 0, 0, w(0, 0, 0, 0),
     encode_australia_post_customer_2, f::table_choice | f::no_text_font | f::no_bar_fields, 600},
    // Australia Post customer 3
    {id::australia_post_customer_3, 1, 1, 10, 7089, 8, none, 0, 0, w(0, 0, 0, 0),
     encode_australia_post_customer_3, f::table_choice | f::no_text_font | f::no_bar_fields, 773},
    // Australia Post reply paid
    {id::australia_post_reply_paid, 1, 0, 0, 8, 8, none, 0, 0, w(0, 0, 0, 0),
     encode_australia_post_reply_paid, f::no_text | f::no_text_font | f::no_bar_fields | f::own_length_check, 427},
    // Intelligent Mail
    {id::intelligent_mail, 1, 0, 0, 31, 20, none, 0, 0, w(0, 0, 0, 0),
     encode_intelligent_mail, f::no_text_font | f::no_bar_fields, default_note_offset},
    // MaxiCode
    {id::maxicode, 2, 2, 11, 161, 1, none, 0, 0, w(0, 0, 0, 0),
     encode_maxicode_symbol, f::no_text | f::no_text_font | f::no_bar_fields, default_note_offset},
    // Data Matrix ECC 200
    {id::data_matrix, 2, 2, 11, 3116, 1, none, 0, 0, w(0, 0, 0, 0),
     encode_data_matrix_symbol, f::size_range | f::module_size, default_note_offset},
    // PDF417
    {id::pdf417, 2, 2, 11, 2710, 1, none, 0, 0, w(0, 0, 0, 0),
     encode_pdf417_symbol, f::no_text | f::no_text_font | f::no_bar_fields, default_note_offset},
    // QR Code (as 24861)
    {id::qr_code_short, 2, 2, 11, 1167, 1, none, 0, 0, w(0, 0, 0, 0),
     encode_qr_code_symbol, f::qr_options | f::size_range | f::module_size, default_note_offset},
    // QR Code
    {id::qr_code, 2, 2, 11, 7089, 1, none, 0, 0, w(0, 0, 0, 0),
     encode_qr_code_symbol, f::qr_options | f::size_range | f::module_size, default_note_offset},
}};
}();
// clang-format on

} // namespace

constinit const std::array<type_entry, type_count> type_table = type_rows;

error_code encode_not_supported() {
    return error_not_supported;
}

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
