// The barcode escape sequence "ESC i": parameters (a letter and a number
// each), 'B', the data and a closing backslash describe one symbol, printed
// at once at its own offsets without moving the cursor.
#pragma once

#include <cstdint>

namespace bcfilt {

// The escape state for the bytes after "ESC i".
void begin_escape_request();

} // namespace bcfilt
