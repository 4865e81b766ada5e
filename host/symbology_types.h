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

// Indexed by type index; identifiers ascend with the index.
extern const std::array<type_defaults, type_count> type_table;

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
