// The character checks of each data-check class: what data a type accepts,
// and what it quietly leaves out.
#include "symbols/dispatch.h"

#include "linear/linear_texts.h"
#include "postal/auspost.h"
#include "request/identifiers.h"
#include "symbols/request_fields.h"

#include <algorithm>
#include <string_view>

namespace bcfilt {

namespace {

using namespace request_fields;

// Removes the bytes for which `drop` holds; answers the new length.
template <typename Predicate> void remove_bytes(Predicate drop) {
    const auto data = job_data_bytes();
    const auto end = std::remove_if(data.begin(), data.end(), drop);
    job.job_length = static_cast<uint32_t>(end - data.begin());
}

void strip_controls() {
    if (job.output_context == context_text) remove_bytes([](uint8_t b) { return b < 32; });
}

template <typename Allowed> error_code require(Allowed allowed) {
    for (const uint8_t b : job_data_bytes()) {
        if (!allowed(b)) {
            record_wrong_char(b);
            return error_wrong_char;
        }
    }
    return error_none;
}

bool is_digit(uint8_t b) {
    return b >= '0' && b <= '9';
}
bool is_letter(uint8_t b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}
bool in(std::string_view set, uint8_t b) {
    return set.find(static_cast<char>(b)) != std::string_view::npos;
}

error_code check_code39() {
    const type_entry& type = type_row();
    if (job.compat_mode || type.has(type_flag::star_framed)) {
        // The older fonts framed the data in stars; some end at the second.
        const bool ends_at_second_star = type.has(type_flag::ends_at_second_star);
        auto data = job_data_bytes();
        uint32_t kept = 0;
        uint32_t stars = 0;
        for (const uint8_t b : data) {
            if (b == '*') {
                if (++stars == 2 && ends_at_second_star) break;
                continue;
            }
            data[kept++] = b;
        }
        job.job_length = kept;
    }
    strip_controls();
    const bool at_and_comma = type.has(type_flag::at_and_comma);
    return require([at_and_comma](uint8_t b) {
        return is_letter(b) || is_digit(b) || in(code39_punctuation, b) ||
               (at_and_comma && (b == '@' || b == ','));
    });
}

error_code check_postal_customer() {
    const postal_status status =
        auspost_check_customer_data(job_data_bytes(), static_cast<uint32_t>(first(param_p)));
    if (status.error != error_none) record_wrong_char(status.byte);
    return status.error;
}

// Each byte stands for a digit pair; the encoder expands them in place.
error_code check_digit_pairs() {
    remove_bytes([](uint8_t b) { return b < 33 || b == '#' || b == '$'; });
    if (const error_code error = require([](uint8_t b) { return b >= 40 && b <= 139; }))
        return error;
    if (job.job_length * 2 > max_symbol_data) return error_data_too_long;
    job.job_length *= 2;
    return error_none;
}

} // namespace

error_code check_data() {
    switch (type_row().check) {
    case check_class::digits:
        remove_bytes([](uint8_t b) { return b <= 32; });
        return require(is_digit);
    case check_class::code39: return check_code39();
    case check_class::full_ascii:
        strip_controls();
        return require([](uint8_t b) {
            return b < 128 || b == 129 || b == 132 || b == 142 || b == 148 || b == 153 ||
                   b == 154 || b == 225 || b == 245;
        });
    case check_class::code128_bytes:
        strip_controls();
        return require([](uint8_t b) { return b <= 135; });
    case check_class::code128_set_a:
        strip_controls();
        for (uint8_t& b : job_data_bytes())
            if (b >= 'a' && b <= 'z') b = static_cast<uint8_t>(b - 32);
        return require(
            [](uint8_t b) { return b <= 95 || b == 142 || b == 153 || b == 154 || b == 245; });
    case check_class::code128_set_c:
        strip_controls();
        return require([](uint8_t b) { return is_digit(b) || b == 129; });
    case check_class::codabar:
        strip_controls();
        return require([](uint8_t b) { return is_digit(b) || in(codabar_characters, b); });
    case check_class::postal_customer: return check_postal_customer();
    case check_class::any_bytes: return error_none;
    case check_class::symbol_values: {
        const uint8_t low = job.type_identifier == type_id::code128_values_32 ? 32 : 33;
        return require([low](uint8_t b) { return b >= low && b <= low + 106; });
    }
    case check_class::digit_pairs: return check_digit_pairs();
    }
    return error_unknown_class;
}

} // namespace bcfilt
