// GS1 element strings checked against the AI table (tools/gs1/ai-table.txt):
// each AI known, each value of its length, in its character set and with
// its check digit, FNC1 where a value of variable length ends before
// another AI. The data are written as in GS1-128: the AIs' digits, then
// the value, byte 0x81 (FNC1) after each value that needs it; no FNC1 in
// front (the symbol's own first FNC1 is not part of them).
//
// Dates, country and currency codes and the dictionary's other content
// checks are not made here (the simulated host makes them, sim/gs1/).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace bcfilt {

inline constexpr uint8_t gs1_fnc1 = 0x81;

enum class gs1_fault_kind : uint8_t {
    none,
    unknown_ai,  // no AI of the table begins there
    length,      // the value is too short or too long
    character,   // a character outside its component's set
    check_digit, // a wrong mod 10 check digit or alphanumeric check pair
    separator,   // FNC1 missing after a variable value, or one where no value ends
    extra_data,  // more data after a fixed-length value than its AI holds
};

// The first fault in the data.
struct gs1_fault {
    gs1_fault_kind kind = gs1_fault_kind::none;
    // The AI at fault as written (for an unknown AI, the digits read);
    // ai_digits 0 when there is none to name.
    uint8_t ai_digits = 0;
    std::array<char, 4> ai{};
    uint32_t at = 0; // where in the data the fault was found

    bool ok() const { return kind == gs1_fault_kind::none; }
};

gs1_fault check_gs1(std::span<const uint8_t> data);

// The note a fault prints: "GS1 01: check digit", "GS1 10: separator",
// "GS1 4321: extra data"... Answers its length; nothing for no fault.
inline constexpr size_t gs1_message_capacity = 24;
size_t write_gs1_message(const gs1_fault& fault, std::span<char, gs1_message_capacity> out);

// The text under a GS1-128 symbol: each AI in brackets, then its value, the
// FNC1 left out: "(01)09501101530003(10)ABC123". Writes what fits in `out`
// and answers the whole text's length (more than out.size() when cut).
// Meant for checked data; any other bytes give some text, never more.
size_t write_gs1_bracket_text(std::span<const uint8_t> data, std::span<uint8_t> out);

} // namespace bcfilt
