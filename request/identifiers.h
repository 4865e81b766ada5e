// The symbology identifiers: the typeface numbers that select a barcode font,
// and the older typefaces that stand for one of them.
#pragma once

#include <cstdint>

namespace bcfilt::type_id {

inline constexpr int32_t code128_values_32 = 9002; // Code 128, symbol values (byte - 32)
inline constexpr int32_t code39_compat = 9012;     // Code 39, compatibility widths
inline constexpr int32_t code39_compat_wide = 10000;
inline constexpr int32_t code39_compat_at_comma = 10003; // also '@' and ','
inline constexpr int32_t code39_scaled = 10008;          // Code 39, widths from V
inline constexpr int32_t code128_values_33 = 11000;      // Code 128, symbol values (byte - 33)
inline constexpr int32_t itf_pairs = 13000;              // ITF, one byte per digit pair
inline constexpr int32_t itf_pairs_middle_text = 13001;
inline constexpr int32_t upc_a = 24600;
inline constexpr int32_t upc_a_add_on_2 = 24601;
inline constexpr int32_t upc_a_add_on_5 = 24602;
inline constexpr int32_t upc_e = 24610;
inline constexpr int32_t upc_e_8_digits = 24611;
inline constexpr int32_t ean_8 = 24620;
inline constexpr int32_t ean_8_add_on_2 = 24621;
inline constexpr int32_t ean_8_add_on_5 = 24622;
inline constexpr int32_t ean_13 = 24630;
inline constexpr int32_t ean_13_add_on_2 = 24631;
inline constexpr int32_t ean_13_add_on_5 = 24632;
inline constexpr int32_t ean_13_module_value = 24634;
inline constexpr int32_t itf = 24640;
inline constexpr int32_t itf_check = 24641;
inline constexpr int32_t itf_13_digits = 24642;
inline constexpr int32_t itf_11_digits = 24643;
inline constexpr int32_t two_of_five_industrial = 24650;
inline constexpr int32_t two_of_five_industrial_check = 24651;
inline constexpr int32_t two_of_five_matrix = 24660;
inline constexpr int32_t two_of_five_matrix_check = 24661;
inline constexpr int32_t code39_keep_spaces = 24670;
inline constexpr int32_t code39_keep_spaces_check = 24671;
inline constexpr int32_t code39 = 24672;
inline constexpr int32_t code39_check = 24673;
inline constexpr int32_t code39_full_ascii = 24680;
inline constexpr int32_t code39_full_ascii_check = 24681;
inline constexpr int32_t code93 = 24690;
inline constexpr int32_t code93_full_ascii = 24691;
inline constexpr int32_t code128_auto = 24700;
inline constexpr int32_t code128_set_a = 24701;
inline constexpr int32_t code128_set_b = 24702;
inline constexpr int32_t code128_set_c = 24703;
inline constexpr int32_t code128_set_c_too = 24704;
inline constexpr int32_t gs1_128_check = 24710;
inline constexpr int32_t gs1_128 = 24720;
inline constexpr int32_t codabar = 24750;
inline constexpr int32_t codabar_check = 24751;
inline constexpr int32_t msi_check = 24760; // host-drawn digit-only types
inline constexpr int32_t msi_two_checks = 24761;
inline constexpr int32_t code11_check = 24762;
inline constexpr int32_t code11_two_checks = 24763;
inline constexpr int32_t postnet_5 = 24770;
inline constexpr int32_t postnet_9 = 24771;
inline constexpr int32_t postnet_11 = 24772;
inline constexpr int32_t rm4scc = 24780;
inline constexpr int32_t australia_post_standard = 24785;
inline constexpr int32_t australia_post_customer_2 = 24786;
inline constexpr int32_t australia_post_customer_3 = 24787;
inline constexpr int32_t australia_post_reply_paid = 24788;
inline constexpr int32_t intelligent_mail = 24790;
inline constexpr int32_t maxicode = 24800;
inline constexpr int32_t data_matrix = 24820;
inline constexpr int32_t pdf417 = 24850;
inline constexpr int32_t qr_code_short = 24860; // as qr_code, with a shorter data limit
inline constexpr int32_t qr_code = 24861;

// Older typefaces, substituted when selected (they are not types of their own).
inline constexpr int32_t code39_tall = 10001;         // Code 39, narrow bars, triple height
inline constexpr int32_t codabar_from_height = 10002; // Codabar, widths from V
inline constexpr int32_t code39_wide = 10004;         // Code 39, wide bars
inline constexpr int32_t code39_gapped = 32772;       // Code 39, spaces kept before it

} // namespace bcfilt::type_id

// The host's own barcode types: the number of the "BARC" command the plug-in
// writes for the symbols the host draws itself.
namespace bcfilt::host_barcode_type {

inline constexpr uint32_t upc_a = 0;
inline constexpr uint32_t upc_a_add_on_2 = 1;
inline constexpr uint32_t upc_a_add_on_5 = 2;
inline constexpr uint32_t upc_e = 8;          // six digits of number system 0
inline constexpr uint32_t upc_e_8_digits = 9; // number system, six digits, check digit
inline constexpr uint32_t ean_8 = 11;
inline constexpr uint32_t ean_13 = 12;
inline constexpr uint32_t msi_check = 15; // MSI Plessey, one mod-10 check digit
inline constexpr uint32_t msi_two_checks = 16;
inline constexpr uint32_t code11_check = 17;      // Code 11, check digit C
inline constexpr uint32_t code11_two_checks = 18; // C and K
inline constexpr uint32_t ean_8_add_on_2 = 35;
inline constexpr uint32_t ean_8_add_on_5 = 36;
inline constexpr uint32_t ean_13_add_on_2 = 37;
inline constexpr uint32_t ean_13_add_on_5 = 38;
inline constexpr uint32_t postnet = 39; // placed by the host itself
inline constexpr uint32_t none = 65535; // the plug-in draws the type itself

} // namespace bcfilt::host_barcode_type
