// Australia Post four-state customer barcodes: the format control codes 11,
// 45, 59 and 62, an 8-digit Delivery Point Identifier, optional customer
// information in the N or C table, and a Reed-Solomon parity over GF(64).
#pragma once

#include "postal/bar_state.h"

#include <array>
#include <cstdint>
#include <span>

namespace bcfilt {

inline constexpr uint32_t auspost_max_bars = 67;
inline constexpr uint32_t auspost_identifier_length = 8;
inline constexpr uint32_t auspost_customer_limit = 100; // bytes of customer information kept
inline constexpr uint32_t auspost_parity_symbols = 4;

// Format control codes 11, 59, 62 and 45.
enum class auspost_format : uint8_t { standard, customer_2, customer_3, reply_paid };

// Table numbers of the customer information, as parameter P gives them.
inline constexpr uint32_t auspost_table_automatic = 0;
inline constexpr uint32_t auspost_table_c = 1; // letters, digits, space, "#"
inline constexpr uint32_t auspost_table_n = 2; // digits

struct auspost_layout {
    std::array<uint8_t, 2> code; // the format control code
    uint8_t bars;
    uint8_t field_bars;      // customer information field, from bar 23
    uint16_t drawing_number; // handed to the host's closing command
    uint8_t most_c;          // characters of customer information in the C table
    uint8_t most_n;          // digits in the N table
};
// nullptr for a value outside the enumeration.
const auspost_layout* auspost_layout_of(auspost_format format);

// What the encoder answers; anything but ok refuses the symbol.
enum class auspost_result : uint8_t {
    ok = 0,
    bad_format = 1,     // unknown format code or table number
    bad_identifier = 2, // not 8 digits
    bad_customer = 3,   // a character the table lacks
    bad_triple = 4,     // parity: a bar state outside 0..3, or no room for the parity
};

struct auspost_encoded {
    auspost_result result = auspost_result::ok;
    uint32_t count = 0; // bars written: 37, 52 or 67; 0 when the format or identifier is refused
};

// The bar string of a format code (its first two bytes), an identifier (8
// digits), customer information and a table number (auspost_table_c or _n;
// used by 59 and 62 only). Characters that do not fit the field are dropped;
// a character the table lacks leaves three trackers and answers bad_customer.
auspost_encoded auspost_encode(std::span<const uint8_t> format_code,
                               std::span<const uint8_t> identifier,
                               std::span<const uint8_t> customer, uint32_t table,
                               std::span<bar_state, auspost_max_bars> bars);

// Reed-Solomon over GF(64) (x^6 + x + 1) with g(x) = x^4 + 30x^3 + 29x^2 + 17x
// + 48: the parity p[0..3] of `data` (first symbol highest order; each byte's
// low 6 bits). The symbol carries p[3] first.
std::array<uint8_t, auspost_parity_symbols> auspost_rs4(std::span<const uint8_t> data);

// Writes the parity triples of a bar string (2 start bars, data triples, 4
// parity triples, 2 stop bars); bad_triple when a data bar is not a bar state
// (it then counts as 0) or the string is too short (left unchanged).
auspost_result auspost_add_parity(std::span<bar_state> bars);

// The data checks of the customer barcodes 59 and 62 on "DDDDDDDD[,info]":
// error_comma_expected / error_wrong_space (position 8 not ","),
// error_wrong_dpid (a non-digit in the first 8), error_no_n_encoding (N table
// and a non-digit), error_wrong_char (any other byte outside the C table, or a
// second ","). `byte` holds the byte the check stopped at.
postal_status auspost_check_customer_data(std::span<const uint8_t> data, uint32_t table);

// The table for customer information under automatic choice: N when the
// characters the N table could hold are all digits, else C.
uint32_t auspost_choose_table(auspost_format format, std::span<const uint8_t> customer);

struct auspost_request {
    auspost_format format = auspost_format::standard;
    std::span<const uint8_t> identifier;
    std::span<const uint8_t> customer; // at most auspost_customer_limit bytes
    uint32_t table = auspost_table_c;
};

// Splits the data into identifier and customer information and settles the
// table. 11 and 45: exactly 8 bytes (error_data_too_short, _too_long). 59 and
// 62: 8 bytes, then the information, after a "," when there is one; too much
// information for the table gives error_data_too_long, a table other than C
// or N error_encoding_choice. The information is read in place; its whole
// length is checked before it is cut to auspost_customer_limit bytes, so the
// cut never makes refused data fit.
postal_status auspost_prepare(auspost_format format, std::span<const uint8_t> data, uint32_t table,
                              auspost_request& request);

// auspost_prepare and auspost_encode; a refused encoding is error_unknown_class.
postal_status auspost_symbol(auspost_format format, std::span<const uint8_t> data, uint32_t table,
                             std::span<bar_state, auspost_max_bars> bars, uint32_t& count);

} // namespace bcfilt
