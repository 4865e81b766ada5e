// GS1 data as a scanner reads them (the element strings, GS between them)
// checked against the whole AI table: every AI known, every component of
// its length and character set, every linter it names, the AIs it needs
// with it or must not be with (within the symbol: the dictionary counts
// all the symbols on an item). What `bcfilt-host --verify` notes for each
// GS1 symbol (]C1, ]d2, ]Q3, ]e0...).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bcfilt_sim::gs1 {

struct element {
    std::string ai, value;
};

struct finding {
    std::string ai;   // empty for the data as a whole
    std::string what; // "yymmd0: day 30 of 2024-02", "needs (01) or (02)"...
};

struct lint_result {
    std::vector<element> elements; // as far as they could be read
    std::vector<finding> findings; // in the data's order, the pairings last
    bool ok() const { return findings.empty(); }
    // "GS1 ok", or "GS1: (17) yymmd0: ...; (21) needs (01), (03) or (8006)".
    std::string summary() const;
};

inline constexpr char group_separator = '\x1D';

lint_result lint(std::string_view data);

} // namespace bcfilt_sim::gs1
