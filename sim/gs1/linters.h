// The content checks the GS1 AI table names on its components ("linters":
// csum, yymmd0, iso3166, pcenc...), each written from what the value must
// be, and the character sets of the component types.
#pragma once

#include <string>
#include <string_view>

namespace bcfilt_sim::gs1 {

// What is wrong with `value` for the linter `name`: empty when it passes;
// "no such linter" for a name none here implements.
std::string run_linter(std::string_view name, std::string_view value);

// The character set of a component type ('N', 'X', 'Y', 'Z'): empty when
// every character is in it (Z: base64url, with at most two "=" of padding
// ending a whole group of four, as RFC 4648 pads).
std::string check_charset(char charset, std::string_view value);

// The year a two-digit year stands for, as GS1 dates count it: within 49
// years after and 50 before the reference year (2025 here, so that
// results do not change with the clock).
int full_year(int two_digits);

} // namespace bcfilt_sim::gs1
