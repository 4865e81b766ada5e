// libFuzzer target for the four-state postal cores: Intelligent Mail, Australia
// Post (data checks, table choice, encoder, GF(64) parity) and the six-digit
// RM4SCC code, with the data and the parameters taken from the input. Besides
// the sanitizers it checks that every bar written is a bar state, that the
// counts agree with the layouts, and that data the Australia Post checks
// accept is never refused by the encoder.
#include "postal/auspost.h"
#include "postal/intelligent_mail.h"
#include "postal/rm4scc.h"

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

void require_states(std::span<const bar_state> bars) {
    for (const bar_state s : bars)
        require(static_cast<uint8_t>(s) < bar_state_count);
}

// A copy of exactly `size` bytes on the heap, so reading one past it is caught.
std::unique_ptr<uint8_t[]> exact_copy(std::span<const uint8_t> data) {
    auto copy = std::make_unique<uint8_t[]>(data.size());
    std::copy(data.begin(), data.end(), copy.get());
    return copy;
}

void intelligent_mail(std::span<const uint8_t> data) {
    std::array<bar_state, imail_bar_count> bars{};
    const postal_status s = imail_encode(data, bars);
    const imail_text text = imail_human_text(data);
    require(text.length <= imail_text::capacity);
    if (s.error == error_none) {
        require_states(bars);
        require(text.length > data.size() && text.length <= data.size() + 6);
    }
}

void australia_post(std::span<const uint8_t> data, uint8_t format_byte, uint8_t table_byte) {
    const auto format = static_cast<auspost_format>(format_byte % 5); // 4 is no format
    const uint32_t table = table_byte % 5;
    std::array<bar_state, auspost_max_bars> bars{};
    uint32_t count = 0;
    const postal_status checked = auspost_check_customer_data(data, table);
    const postal_status s = auspost_symbol(format, data, table, bars, count);
    if (s.error == error_none) {
        const auspost_layout* layout = auspost_layout_of(format);
        require(layout != nullptr && count == layout->bars);
        require_states(std::span(bars).first(count));
    } else {
        require(count == 0);
    }
    // What the customer barcodes' checks pass, with a table a request can ask
    // for, is refused only for its length (or by a later stage for no reason).
    const bool customer =
        format == auspost_format::customer_2 || format == auspost_format::customer_3;
    if (customer && checked.error == error_none && table <= auspost_table_n)
        require(s.error == error_none || s.error == error_data_too_long ||
                s.error == error_data_too_short);
    (void)auspost_choose_table(format, data);
}

// The encoder with free-form arguments: format code, identifier and customer
// information cut from the data at places the input chooses.
void australia_post_encoder(std::span<const uint8_t> data, uint8_t cut_a, uint8_t cut_b,
                            uint8_t table_byte) {
    const size_t a = std::min<size_t>(cut_a % 4, data.size());
    const size_t b = std::min<size_t>(a + cut_b % 12, data.size());
    const auto code = exact_copy(data.first(a));
    const auto identifier = exact_copy(data.subspan(a, b - a));
    const auto customer = exact_copy(data.subspan(b));
    std::array<bar_state, auspost_max_bars> bars{};
    const auspost_encoded e =
        auspost_encode({code.get(), a}, {identifier.get(), b - a},
                       {customer.get(), data.size() - b}, table_byte % 4, bars);
    require(e.count <= auspost_max_bars);
    require_states(std::span(bars).first(e.count));
    if (e.result == auspost_result::bad_format || e.result == auspost_result::bad_identifier)
        require(e.count == 0);

    // The parity on any string of bytes taken as states.
    auto states = std::make_unique<bar_state[]>(data.size());
    for (size_t i = 0; i < data.size(); ++i)
        states[i] = static_cast<bar_state>(data[i]);
    (void)auspost_add_parity({states.get(), data.size()});
    (void)auspost_rs4(data);
}

void rm4scc(std::span<const uint8_t> data) {
    std::array<bar_state, rm4scc6_bar_count> bars{};
    if (rm4scc6_encode(data, bars).error == error_none) require_states(bars);
    const uint8_t check = rm4scc_check_character(data);
    require(check == 0 || (check >= '0' && check <= '9') || (check >= 'A' && check <= 'Z'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size < 4) return 0;
    const uint8_t format_byte = input[0], table_byte = input[1], cut_a = input[2], cut_b = input[3];
    const auto data = exact_copy({input + 4, size - 4});
    const std::span<const uint8_t> view(data.get(), size - 4);
    intelligent_mail(view);
    australia_post(view, format_byte, table_byte);
    australia_post_encoder(view, cut_a, cut_b, table_byte);
    rm4scc(view);
    return 0;
}
