#include "host/symbology_types.h"

#include "linear/codabar.h"
#include "linear/code128.h"
#include "linear/code39.h"
#include "linear/code93.h"
#include "linear/host_barcode.h"
#include "linear/two_of_five.h"
#include "linear/encoders.h"

namespace bcfilt {

namespace {
constexpr std::array<uint32_t, 4> w(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return {a, b, c, d};
}
constexpr uint32_t none = no_host_type;
} // namespace

// clang-format off
constinit const std::array<type_defaults, type_count> type_table = {{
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
// clang-format on

constinit const std::array<identifier_record, 128> identifier_table = [] {
    std::array<identifier_record, 128> records{};
    for (uint32_t i = 0; i < records.size(); ++i)
        records[i] = i < type_count
                         ? identifier_record{type_table[i].identifier, static_cast<int32_t>(i)}
                         : identifier_record{0x7FFFFFFFu, 0};
    return records;
}();

int32_t lookup_type(int32_t identifier) {
    if (identifier < 9000) return -1;
    const auto wanted = static_cast<uint32_t>(identifier);
    uint32_t low = 0;
    uint32_t high = identifier_table.size();
    while (low < high) {
        const uint32_t middle = (low + high) / 2;
        if (identifier_table[middle].type_identifier < wanted)
            low = middle + 1;
        else
            high = middle;
    }
    // The padding records are never a match.
    if (low < type_count && identifier_table[low].type_identifier == wanted)
        return identifier_table[low].type_index;
    return -1;
}

namespace {
constexpr uint8_t terminators_with_space[] = {27, 13, 10, 12, 9, 14, 15, 32};
} // namespace

constinit const std::array<std::span<const uint8_t>, 3> terminator_sets = {
    std::span<const uint8_t>(terminators_with_space, 8),
    std::span<const uint8_t>(terminators_with_space, 7),
    std::span<const uint8_t>(terminators_with_space, 1)};

constinit const std::array<encoder_fn, type_count> encoder_table = [] {
    std::array<encoder_fn, type_count> table{};
    table.fill(encode_not_supported);
    table[0] = encode_code128_raw; // 9002
    table[5] = encode_code128_raw; // 11000
    table[6] = encode_itf_pairs;   // 13000
    table[7] = encode_itf_pairs;   // 13001
    for (uint32_t i = 8; i <= 18; ++i) table[i] = encode_host_barcode; // EAN/UPC 24600..24632
    table[19] = encode_host_barcode_module_value;                     // 24634
    table[20] = encode_itf_plain;        // 24640
    table[21] = encode_itf_check;        // 24641
    table[22] = encode_itf_13;           // 24642
    table[23] = encode_itf_11;           // 24643
    table[24] = encode_industrial;       // 24650
    table[25] = encode_industrial_check; // 24651
    table[26] = encode_matrix;           // 24660
    table[27] = encode_matrix_check;     // 24661
    table[1] = encode_code39_plain;             // 9012
    table[2] = encode_code39_plain;             // 10000
    table[3] = encode_code39_trimmed;           // 10003
    table[4] = encode_code39_scaled;            // 10008
    table[28] = encode_code39_keep_spaces;      // 24670
    table[29] = encode_code39_keep_spaces_check;
    table[30] = encode_code39_plain;            // 24672
    table[31] = encode_code39_plain_check;
    table[32] = encode_code39_full_ascii;       // 24680
    table[33] = encode_code39_full_ascii_check;
    table[34] = encode_code93;            // 24690
    table[35] = encode_code93_full_ascii; // 24691
    table[36] = encode_code128_auto;      // 24700
    table[37] = encode_code128_set_a;     // 24701
    table[38] = encode_code128_set_b;     // 24702
    table[39] = encode_code128_pairs;     // 24703
    table[40] = encode_code128_pairs;     // 24704
    table[41] = encode_gs1_check;         // 24710
    table[42] = encode_gs1_128;           // 24720
    table[43] = encode_codabar;           // 24750
    table[44] = encode_codabar_check;     // 24751
    for (uint32_t i = 45; i <= 51; ++i) table[i] = encode_host_barcode; // 24760..24772
    return table;
}();

} // namespace bcfilt
