// The character checks of each data-check class: what data a type accepts,
// and what it quietly leaves out.
#include "symbols/dispatch.h"

#include "linear/code128.h"
#include "linear/linear_texts.h"
#include "postal/auspost.h"

#include <algorithm>
#include <string_view>

namespace bcfilt {

namespace {

bool is_digit(uint8_t b) {
    return b >= '0' && b <= '9';
}
bool is_letter(uint8_t b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}
bool in(std::string_view set, uint8_t b) {
    return set.find(static_cast<char>(b)) != std::string_view::npos;
}

// The checks of one request's data, in the symbol data area.
struct checker {
    const symbol_request& request;
    symbol_work& work;

    // Removes the bytes for which `drop` holds.
    template <typename Predicate> void remove_bytes(Predicate drop) {
        const auto end = std::remove_if(work.data.begin(), work.data.end(), drop);
        work.data = work.data.first(static_cast<size_t>(end - work.data.begin()));
    }

    void strip_controls() {
        if (request.context == context_text) remove_bytes([](uint8_t b) { return b < 32; });
    }

    template <typename Allowed> error_code require(Allowed allowed) const {
        for (const uint8_t b : work.data) {
            if (!allowed(b)) {
                record_wrong_char(b);
                return error_wrong_char;
            }
        }
        return error_none;
    }

    error_code check_code39() {
        const type_entry& type = *request.row;
        if (work.resolved.compat_mode || type.has(type_flag::star_framed)) {
            // The older fonts framed the data in stars; some end at the second.
            const bool ends_at_second_star = type.has(type_flag::ends_at_second_star);
            uint32_t kept = 0;
            uint32_t stars = 0;
            for (const uint8_t b : work.data) {
                if (b == '*') {
                    if (++stars == 2 && ends_at_second_star) break;
                    continue;
                }
                work.data[kept++] = b;
            }
            work.data = work.data.first(kept);
        }
        strip_controls();
        const bool at_and_comma = type.has(type_flag::at_and_comma);
        return require([at_and_comma](uint8_t b) {
            return is_letter(b) || is_digit(b) || in(code39_punctuation, b) ||
                   (at_and_comma && (b == '@' || b == ','));
        });
    }

    error_code check_postal_customer() const {
        const postal_status status = auspost_check_customer_data(
            work.data, static_cast<uint32_t>(work.params[param_p].values[0]));
        if (status.error != error_none) record_wrong_char(status.byte);
        return status.error;
    }

    // Each byte stands for a digit pair; the encoder expands them in place.
    error_code check_digit_pairs() {
        remove_bytes([](uint8_t b) { return b < 33 || b == '#' || b == '$'; });
        if (const error_code error = require([](uint8_t b) { return b >= 40 && b <= 139; }))
            return error;
        if (work.data.size() * 2 > max_symbol_data) return error_data_too_long;
        work.data = {work.data.data(), work.data.size() * 2};
        return error_none;
    }

    error_code check() {
        switch (request.row->check) {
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
            // Latin-1 Code 128 takes every byte.
            if (request.extensions.has(extension::latin1)) return error_none;
            return require([](uint8_t b) { return b <= 135; });
        case check_class::code128_set_a:
            strip_controls();
            for (uint8_t& b : work.data)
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
            const uint8_t low = code128_value_offset(request.row->variant);
            return require([low](uint8_t b) { return b >= low && b <= low + code128_stop_value; });
        }
        case check_class::digit_pairs: return check_digit_pairs();
        }
        return error_unknown_class;
    }
};

} // namespace

error_code check_data(const symbol_request& request, symbol_work& work) {
    return checker{request, work}.check();
}

} // namespace bcfilt
