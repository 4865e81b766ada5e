// Why a symbol could not be made. Every check and encoder answers one of
// these (error_none for success); the symbol layer prints the message that
// belongs to it on the page in place of the symbol.
#pragma once

#include <cstdint>

namespace bcfilt {

enum error_code : int32_t {
    error_module_too_big = -5,
    error_target_too_long_matrix = -4,
    error_wrong_data_size = -3,
    error_none = 0,
    error_unknown_class = 1, // a data-check class no type has: "Internal error"
    error_number_range = 9,  // an escape request's number out of range: "Internal error"
    error_invalid_p = 3,
    error_invalid_h = 4,
    error_invalid_v = 5,
    error_invalid_b = 6,
    error_invalid_s = 7,
    error_unknown_mask = 10,
    error_wrong_ident = 11,
    error_wrong_routing_code = 12,
    error_data_too_long = 13,
    error_data_too_short = 14,
    error_wrong_char = 15,
    error_number_not_odd = 16,
    error_number_not_even = 17,
    error_comma_expected = 18,
    error_wrong_dpid = 19,
    error_wrong_space = 20,
    error_no_n_encoding = 21,
    error_encoding_choice = 22,
    error_target_too_long = 23,
    error_wrong_data = 24,
    error_unknown_kanji = 25,
    error_no_start_letter = 26,
    error_no_stop_letter = 27,
    error_reed_solomon = 28,
    error_wrong_ratio = 29,
    error_row_column_range = 30,
    error_primary_message = 31,
    error_short_primary_message = 32,
    error_long_primary_message = 33,
    error_long_secondary_message = 34,
    error_postal_code = 35,
    error_unknown_mode = 36,
    error_structured_append_number = 37,
    error_structured_append = 38,
    error_wrong_file_id = 39,
    error_not_supported = 40,
    error_number_not_existent = 41,
    error_too_many_characters = 42,
    error_wrong_size = 43,
    error_wrong_check_digit = 44, // EAN/UPC data whose own check digit is wrong
    error_output_full = 45,       // the symbol's drawing did not fit this call's output
    error_invalid_x = 46,         // an option code (`x`) unknown, or not one the type takes
    error_invalid_e = 47,         // an ECI (`e`) out of range, or for a type without ECI
    error_gs1_data = 48,          // GS1 data at fault: the message names the AI and the fault
};

// The byte at which a data check stopped, for the "Wrong char" message: a
// check records it before it answers error_wrong_char.
void record_wrong_char(uint8_t byte);
uint8_t recorded_wrong_char();

} // namespace bcfilt
