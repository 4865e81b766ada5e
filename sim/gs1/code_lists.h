// Code lists the GS1 linters look values up in: facts of ISO 3166-1,
// ISO 4217 and the GS1 package type code list, carried as data.
#pragma once

#include <string_view>

namespace bcfilt_sim::gs1 {

bool is_iso3166_numeric(std::string_view code); // "276"
bool is_iso3166_alpha2(std::string_view code);  // "DE"
bool is_iso4217_numeric(std::string_view code); // "978"
bool is_package_type(std::string_view code);    // "BX", "1A", "200"

} // namespace bcfilt_sim::gs1
