// libFuzzer target for the four-state postal cores: Intelligent Mail, Australia
// Post (data checks, table choice, encoder, GF(64) parity) and the six-digit
// RM4SCC code, with the data and the parameters taken from the input. Besides
// the sanitizers it checks that every bar written is a bar state, that the
// counts agree with the layouts, and that data the Australia Post checks
// accept is never refused by the encoder. The drawing takes the input's bytes
// as bars, with a geometry and context from the input: one box per bar, and
// the moves bring the cursor back to the start (inside a command) or to the
// symbol's right edge on its line (in PCL).
#include "host/output.h"
#include "postal/auspost.h"
#include "postal/intelligent_mail.h"
#include "postal/postal_drawing.h"
#include "postal/rm4scc.h"
#include "request/request.h"
#include "symbols/type_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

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

// Where the drawing's moves take the cursor, and how many boxes it draws.
struct drawn_path {
    int64_t x = 0, y = 0;
    size_t boxes = 0;
};

int64_t read_signed(std::string_view& text) {
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    int64_t value = 0;
    while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
        value = value * 10 + (text.front() - '0');
        text.remove_prefix(1);
    }
    return negative ? -value : value;
}

drawn_path follow(std::string_view text) {
    constexpr std::string_view move = "MRP ";
    constexpr std::string_view box = "BLK ";
    drawn_path path;
    // The text line holds digits and spaces only: no command inside it.
    for (size_t at = 0; at < text.size(); ++at) {
        std::string_view rest = text.substr(at);
        if (rest.starts_with(box)) ++path.boxes;
        if (!rest.starts_with(move)) continue;
        rest.remove_prefix(move.size());
        path.x += read_signed(rest);
        require(!rest.empty() && rest.front() == ',');
        rest.remove_prefix(1);
        path.y += read_signed(rest);
        require(!rest.empty() && rest.front() == ';');
    }
    return path;
}

void drawing(std::span<const uint8_t> data, const uint8_t* settings) {
    const auto word = [settings](size_t i) {
        return static_cast<int16_t>(settings[2 * i] << 8 | settings[2 * i + 1]);
    };
    bcfilt::postal_geometry geometry;
    geometry.bar_width = settings[0];
    geometry.pitch = word(1);
    for (size_t s = 0; s < bar_state_count; ++s)
        geometry.shapes[s] = {static_cast<int16_t>(settings[4 + s]), word(4 + s)};
    geometry.first_offset = word(8);
    const bool in_command = (settings[18] & 1) != 0;
    // The text line as the adapter makes it: of data the encoder accepts.
    std::array<bar_state, imail_bar_count> imail_bars{};
    const bool digits = imail_encode(data, imail_bars).error == error_none;
    const imail_text text = digits ? imail_human_text(data) : imail_text{};
    const bcfilt::postal_text_line line = {text.view(), word(10)};

    // At most 512 bars: the output buffer holds them whatever the numbers.
    const std::span<const uint8_t> bytes = data.first(std::min<size_t>(data.size(), 512));
    auto bars = std::make_unique<bar_state[]>(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        bars[i] = static_cast<bar_state>(bytes[i]);

    static std::array<uint8_t, 64 * 1024> buffer;
    output_attach(buffer);
    // Any identifier: a row of its own for the request.
    type_entry row = type_table[0];
    row.identifier = static_cast<uint16_t>(word(11));
    static const print_context printing;
    symbol_request request;
    request.row = &row;
    request.context = in_command ? context_command : context_text;
    request.printing = &printing;
    draw_postal_bars(request, {bars.get(), bytes.size()}, geometry, line);
    require(!output.overflowed);
    const std::string_view written(reinterpret_cast<const char*>(buffer.data()), output_length());
    if (bytes.empty()) {
        require(written.empty());
        return;
    }
    const drawn_path path = follow(written);
    require(path.boxes == bytes.size());
    const int64_t end_x = in_command
                              ? 0
                              : geometry.first_offset + int64_t(bytes.size() - 1) * geometry.pitch +
                                    geometry.bar_width;
    require(path.x == end_x && path.y == 0);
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
    // The drawing's settings from the input's end, when it is long enough.
    constexpr size_t drawing_settings = 24;
    if (view.size() >= drawing_settings)
        drawing(view.first(view.size() - drawing_settings),
                view.data() + view.size() - drawing_settings);
    return 0;
}
