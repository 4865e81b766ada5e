// The 63 symbology types, one row each: identifier, defaults, data limits and
// terminators, the encoder, and what the type takes from a font selection.
// A new symbology is one row here and one encoder.
#pragma once

#include "request/type_row.h"

#include <array>
#include <cstdint>
#include <span>

namespace bcfilt {

inline constexpr uint32_t type_count = 63;

using type_defaults = type_entry;

// Indexed by type index; identifiers ascend with the index (lookup_type
// relies on it, and a compile-time check keeps it so).
extern const std::array<type_entry, type_count> type_table;

// The type index of `identifier`, or -1 (below 9000, or not a type).
int32_t lookup_type(int32_t identifier);
// The row of `identifier`, or null.
const type_entry* find_type(int32_t identifier);

// The bytes that end barcode data, by terminator_set.
extern const std::array<std::span<const uint8_t>, 3> terminator_sets;

} // namespace bcfilt
