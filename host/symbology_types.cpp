#include "host/symbology_types.h"

#include "linear/codabar.h"
#include "linear/code128.h"
#include "linear/code39.h"
#include "linear/code93.h"
#include "linear/host_barcode.h"
#include "linear/two_of_five.h"
#include "linear/encoders.h"

namespace bcfilt {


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
