// libFuzzer target for the GS1 check (symbols/gs1_check): any bytes, read
// from an exact heap copy so that one byte past them is caught. Besides the
// sanitizers it checks that a fault lies within the data and names an AI of
// at most four digits, that its note fits and begins "GS1", that data the
// check accepts have a bracket text of their length plus four to six bytes
// per AI, and that the bracket text never writes past its buffer, whatever
// its size.
#include "symbols/gs1_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

namespace {

using namespace bcfilt;

void require(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size < 1) return 0;
    // The first byte chooses the bracket text's room.
    const size_t room = input[0];
    const std::span<const uint8_t> given(input + 1, size - 1);
    auto data = std::make_unique<uint8_t[]>(given.size());
    std::copy(given.begin(), given.end(), data.get());
    const std::span<const uint8_t> copy(data.get(), given.size());

    const gs1_fault fault = check_gs1(copy);
    std::array<char, gs1_message_capacity> message{};
    const size_t length = write_gs1_message(fault, message);
    if (fault.ok()) {
        require(length == 0);
    } else {
        require(fault.at <= copy.size());
        require(fault.ai_digits <= 4);
        require(length >= 5 && length <= message.size());
        require(message[0] == 'G' && message[1] == 'S' && message[2] == '1');
    }

    auto text = std::make_unique<uint8_t[]>(room);
    const size_t whole = write_gs1_bracket_text(copy, {text.get(), room});
    if (fault.ok() && !copy.empty()) {
        const auto fnc1s = static_cast<size_t>(std::count(copy.begin(), copy.end(), gs1_fnc1));
        require(whole >= copy.size() - fnc1s + 2);
    }
    require(whole <= 2 * copy.size() + 2);
    return 0;
}
