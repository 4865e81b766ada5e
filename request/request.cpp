#include "request/error_codes.h"

namespace bcfilt {

namespace {
uint8_t wrong_char = 0;
} // namespace

void record_wrong_char(uint8_t byte) {
    wrong_char = byte;
}
uint8_t recorded_wrong_char() {
    return wrong_char;
}

} // namespace bcfilt
