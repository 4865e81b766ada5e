// The simulated host's GS1 AI table: every row of tools/gs1/ai-table.txt
// with its components, linters and pairings (generated at build time).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace bcfilt_sim::gs1 {

struct ai_component {
    char charset = 0; // 'N' digits, 'X' set 82, 'Y' set 39, 'Z' set 64
    uint8_t min = 0, max = 0;
    bool optional = false;
    std::array<std::string_view, 4> linters{}; // the first empty one ends them
};

struct ai_row {
    std::string_view first, last;               // the AIs first..last, one apart in the last digit
    bool predefined = false;                    // a fixed length, no FNC1 after it
    std::array<ai_component, 5> components{};   // the first with charset 0 ends them
    std::array<std::string_view, 3> pairings{}; // "req:01,02+21", "ex:255,37"

    size_t component_count() const;
    size_t fixed_length() const; // the components' lengths, all fixed
};

std::span<const ai_row> ai_rows();
// The row of the AI `ai` (its digits only), or nullptr.
const ai_row* find_ai_row(std::string_view ai);

} // namespace bcfilt_sim::gs1
