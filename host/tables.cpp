#include "host/tables.h"

namespace bcfilt {

void tilde_to_escape(std::span<uint8_t> text) {
    for (uint8_t& byte : text)
        if (byte == '~') byte = 27;
}

} // namespace bcfilt
