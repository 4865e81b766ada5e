// The 63 symbology types: identifiers, per-type defaults, data terminator
// sets and the encoder of each type.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace bcfilt {

inline constexpr uint32_t type_count = 63;
inline constexpr uint32_t no_host_type = 65535;

enum dimension : uint32_t { linear = 0, four_state = 1, two_dimensional = 2 };

struct type_defaults {
    uint32_t identifier;
    uint32_t dimension_class;
    uint32_t terminator_set; // index into terminator_sets
    uint32_t check_class;    // data-check class 0..13
    uint32_t max_length;
    uint32_t min_length;
    uint32_t host_type;      // the host's own barcode type, or no_host_type
    uint32_t default_v;      // bar height in points
    uint32_t default_p;      // text option
    std::array<uint32_t, 4> default_widths; // classes 1..4, 1/600 inch
};

namespace type_table_detail {
constexpr std::array<uint32_t, 4> w(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return {a, b, c, d};
}
constexpr uint32_t none = no_host_type;
} // namespace type_table_detail

// Indexed by type index; identifiers ascend with the index.
// clang-format off
inline constexpr std::array<type_defaults, type_count> type_table = [] {
    using namespace type_table_detail;
    return std::array<type_defaults, type_count>{{
    // id     dim term chk  max   min  host  V    P    widths
    {9002,    0, 1, 12, 7089, 1,  none, 29, 1,   w(22, 44, 66, 88)}, // Code 128, symbol values (byte - 32)
    {9012,    0, 1, 2,  7089, 1,  none, 29, 1,   w(6, 18, 18, 18)},  // Code 39 (compatibility)
    {10000,   0, 1, 2,  7089, 1,  none, 12, 1,   w(6, 15, 15, 15)},  // Code 39 (compatibility)
    {10003,   0, 1, 2,  7089, 1,  none, 12, 1,   w(6, 15, 15, 15)},  // Code 39 (compatibility)
    {10008,   0, 1, 2,  7089, 1,  none, 12, 1,   w(6, 15, 15, 15)},  // Code 39, widths from V
    {11000,   0, 0, 12, 7089, 1,  none, 29, 1,   w(8, 16, 24, 32)},  // Code 128, symbol values (byte - 33)
    {13000,   0, 0, 13, 7089, 1,  none, 29, 1,   w(10, 30, 30, 30)}, // ITF, one byte per digit pair
    {13001,   0, 0, 13, 7089, 1,  none, 29, 1,   w(10, 30, 30, 30)}, // the same, text in the middle
    {24600,   0, 0, 0,  11,   11, 0,    74, 3,   w(8, 16, 24, 32)},  // UPC-A
    {24601,   0, 0, 0,  13,   13, 1,    74, 3,   w(8, 16, 24, 32)},  // UPC-A + 2
    {24602,   0, 0, 0,  16,   16, 2,    74, 3,   w(8, 16, 24, 32)},  // UPC-A + 5
    {24610,   0, 0, 0,  6,    6,  8,    29, 3,   w(8, 16, 24, 32)},  // UPC-E
    {24611,   0, 0, 0,  8,    8,  9,    29, 3,   w(8, 16, 24, 32)},  // UPC-E, 8 digits
    {24620,   0, 0, 0,  8,    7,  11,   50, 3,   w(8, 16, 24, 32)},  // EAN-8
    {24621,   0, 0, 0,  9,    9,  35,   50, 3,   w(8, 16, 24, 32)},  // EAN-8 + 2
    {24622,   0, 0, 0,  12,   12, 36,   50, 3,   w(8, 16, 24, 32)},  // EAN-8 + 5
    {24630,   0, 0, 0,  13,   12, 12,   62, 3,   w(8, 16, 24, 32)},  // EAN-13
    {24631,   0, 0, 0,  14,   14, 37,   62, 3,   w(8, 16, 24, 32)},  // EAN-13 + 2
    {24632,   0, 0, 0,  17,   17, 38,   62, 3,   w(8, 16, 24, 32)},  // EAN-13 + 5
    {24634,   0, 0, 0,  13,   12, 12,   62, 3,   w(8, 16, 24, 32)},  // EAN-13 with module value
    {24640,   0, 0, 0,  7089, 2,  none, 29, 1,   w(6, 18, 18, 18)},  // Interleaved 2 of 5
    {24641,   0, 0, 0,  7089, 1,  none, 29, 1,   w(6, 18, 18, 18)},  // ITF with check digit
    {24642,   0, 0, 0,  13,   13, none, 72, 4,   w(10, 30, 30, 30)}, // ITF, 13 digits
    {24643,   0, 0, 0,  11,   11, none, 72, 4,   w(10, 30, 30, 30)}, // ITF, 11 digits
    {24650,   0, 0, 0,  7089, 2,  none, 29, 1,   w(6, 18, 18, 18)},  // Industrial 2 of 5
    {24651,   0, 0, 0,  7089, 2,  none, 29, 1,   w(6, 18, 18, 18)},  // Industrial 2 of 5 with check
    {24660,   0, 0, 0,  7089, 1,  none, 29, 1,   w(6, 18, 18, 18)},  // Matrix 2 of 5
    {24661,   0, 0, 0,  7089, 1,  none, 29, 1,   w(6, 18, 18, 18)},  // Matrix 2 of 5 with check
    {24670,   0, 1, 2,  7089, 1,  none, 29, 1,   w(6, 18, 18, 18)},  // Code 39, outer spaces kept
    {24671,   0, 1, 2,  7089, 1,  none, 29, 1,   w(6, 18, 18, 18)},  // the same, mod 43
    {24672,   0, 1, 2,  7089, 1,  none, 29, 1,   w(6, 18, 18, 18)},  // Code 39
    {24673,   0, 1, 2,  7089, 1,  none, 29, 1,   w(6, 18, 18, 18)},  // Code 39, mod 43
    {24680,   0, 1, 4,  7089, 1,  none, 29, 1,   w(6, 18, 18, 18)},  // Code 39 full ASCII
    {24681,   0, 1, 4,  7089, 1,  none, 29, 1,   w(6, 18, 18, 18)},  // Code 39 full ASCII, mod 43
    {24690,   0, 1, 2,  7089, 1,  none, 29, 1,   w(6, 12, 18, 24)},  // Code 93
    {24691,   0, 1, 3,  7089, 1,  none, 29, 1,   w(6, 12, 18, 24)},  // Code 93 full ASCII
    {24700,   0, 1, 5,  7089, 1,  none, 29, 1,   w(6, 12, 18, 24)},  // Code 128, automatic sets
    {24701,   0, 1, 6,  7089, 1,  none, 29, 1,   w(6, 12, 18, 24)},  // Code 128, set A preferred
    {24702,   0, 1, 7,  7089, 1,  none, 29, 1,   w(6, 12, 18, 24)},  // Code 128, set B preferred
    {24703,   0, 1, 8,  7089, 1,  none, 29, 1,   w(6, 12, 18, 24)},  // Code 128, set C
    {24704,   0, 1, 8,  7089, 1,  none, 29, 1,   w(6, 12, 18, 24)},  // Code 128, set C
    {24710,   0, 0, 0,  21,   15, none, 29, 105, w(6, 12, 18, 24)},  // GS1-128 with check digit
    {24720,   0, 1, 5,  7089, 1,  none, 29, 1,   w(6, 12, 18, 24)},  // GS1-128
    {24750,   0, 0, 9,  32,   1,  none, 29, 1,   w(6, 18, 18, 18)},  // Codabar
    {24751,   0, 0, 9,  32,   1,  none, 29, 1,   w(6, 18, 18, 18)},  // Codabar with check
    {24760,   0, 0, 0,  14,   1,  15,   29, 1,   w(6, 12, 12, 12)},  // digit-only, host drawn
    {24761,   0, 0, 0,  14,   1,  16,   29, 1,   w(6, 12, 12, 12)},
    {24762,   0, 0, 0,  14,   1,  17,   29, 1,   w(6, 12, 12, 12)},
    {24763,   0, 0, 0,  14,   1,  18,   29, 1,   w(6, 12, 12, 12)},
    {24770,   0, 0, 0,  5,    5,  39,   9,  1,   w(6, 12, 18, 24)},  // POSTNET 5
    {24771,   0, 0, 0,  9,    9,  39,   9,  1,   w(6, 12, 18, 24)},  // POSTNET 9
    {24772,   0, 0, 0,  11,   11, 39,   9,  1,   w(6, 12, 18, 24)},  // POSTNET 11
    {24780,   1, 0, 0,  6,    6,  none, 0,  0,   w(0, 0, 0, 0)},     // RM4SCC, six digits
    {24785,   1, 0, 0,  8,    8,  none, 0,  0,   w(0, 0, 0, 0)},     // Australia Post standard
    {24786,   1, 1, 10, 7089, 8,  none, 0,  0,   w(0, 0, 0, 0)},     // Australia Post customer 2
    {24787,   1, 1, 10, 7089, 8,  none, 0,  0,   w(0, 0, 0, 0)},     // Australia Post customer 3
    {24788,   1, 0, 0,  8,    8,  none, 0,  0,   w(0, 0, 0, 0)},     // Australia Post reply paid
    {24790,   1, 0, 0,  31,   20, none, 0,  0,   w(0, 0, 0, 0)},     // Intelligent Mail
    {24800,   2, 2, 11, 161,  1,  none, 0,  0,   w(0, 0, 0, 0)},     // MaxiCode
    {24820,   2, 2, 11, 3116, 1,  none, 0,  0,   w(0, 0, 0, 0)},     // Data Matrix ECC 200
    {24850,   2, 2, 11, 2710, 1,  none, 0,  0,   w(0, 0, 0, 0)},     // PDF417
    {24860,   2, 2, 11, 1167, 1,  none, 0,  0,   w(0, 0, 0, 0)},     // QR Code (as 24861)
    {24861,   2, 2, 11, 7089, 1,  none, 0,  0,   w(0, 0, 0, 0)},     // QR Code
}};
}();
// clang-format on


struct identifier_record {
    uint32_t type_identifier;
    int32_t type_index;
};
// 128 records for the binary search: the 63 types, then 0x7FFFFFFF padding.
extern const std::array<identifier_record, 128> identifier_table;

// The type index of `identifier`, or -1 (below 9000, or not a type).
int32_t lookup_type(int32_t identifier);

// The bytes that end barcode data: 0 with space, 1 without, 2 ESC only.
extern const std::array<std::span<const uint8_t>, 3> terminator_sets;

// Entry i encodes and prints a symbol of type i from the current job;
// answers 0 or an error code.
using encoder_fn = uint32_t (*)();
extern const std::array<encoder_fn, type_count> encoder_table;

} // namespace bcfilt
