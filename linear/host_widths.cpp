#include "linear/host_widths.h"

#include "linear/host_barcode.h"
#include "request/identifiers.h"

#include <array>

namespace bcfilt {

namespace {

// The element widths in modules of the EAN/UPC digit patterns in set A
// (space, bar, space, bar); set B is set A reversed, set C is set A with bars
// and spaces exchanged (ISO/IEC 15420).
constexpr std::array<std::array<uint8_t, 4>, 10> ean_set_a = {{
    {3, 2, 1, 1},
    {2, 2, 2, 1},
    {2, 1, 2, 2},
    {1, 4, 1, 1},
    {1, 1, 3, 2},
    {1, 2, 3, 1},
    {1, 1, 1, 4},
    {1, 3, 1, 2},
    {1, 2, 1, 3},
    {3, 1, 1, 2},
}};
// Which digits take set B (a set bit; the first digit is the highest bit):
// EAN-13's left half by its first digit, UPC-E's six by its check digit
// (number system 0; number system 1 takes the others), the 5-digit add-on's
// by its checksum.
constexpr std::array<uint8_t, 10> ean13_set_b = {0x00, 0x0B, 0x0D, 0x0E, 0x13,
                                                 0x19, 0x1C, 0x15, 0x16, 0x1A};
constexpr std::array<uint8_t, 10> upce_set_b = {0x38, 0x34, 0x32, 0x31, 0x2C,
                                                0x26, 0x23, 0x2A, 0x29, 0x25};
constexpr std::array<uint8_t, 10> add_on_5_set_b = {0x18, 0x14, 0x12, 0x11, 0x0C,
                                                    0x06, 0x03, 0x0A, 0x09, 0x05};
// Code 11 characters 0..9, '-', and the start/stop character (bar, space,
// bar, space, bar; 2 = wide).
constexpr std::array<std::array<uint8_t, 5>, 12> code11_patterns = {{
    {1, 1, 1, 1, 2},
    {2, 1, 1, 1, 2},
    {1, 2, 1, 1, 2},
    {2, 2, 1, 1, 1},
    {1, 1, 2, 1, 2},
    {2, 1, 2, 1, 1},
    {1, 2, 2, 1, 1},
    {1, 1, 1, 2, 2},
    {2, 1, 1, 2, 1},
    {2, 1, 1, 1, 1},
    {1, 1, 2, 1, 1},
    {1, 1, 2, 2, 1},
}};
constexpr uint32_t code11_dash = 10;
constexpr uint32_t code11_start_stop = 11;

uint32_t digit(uint8_t byte) {
    return static_cast<uint32_t>(byte - '0') % 10;
}

// Adds runs of bars and spaces: a run of n modules is as wide as width class
// n; a longer space (an add-on's gap) is n spaces of class 1.
struct width_adder {
    const std::array<width_value, 4>& bars;
    const std::array<width_value, 4>& spaces;
    exact_length& total;

    void run(bool bar, uint32_t modules) {
        if (modules == 0) return;
        if (modules <= 4) {
            total.add((bar ? bars : spaces)[modules - 1]);
            return;
        }
        for (uint32_t i = 0; i < modules; ++i)
            total.add(spaces[0]);
    }
    void ean_digit(uint32_t d, bool set_b, bool set_c) {
        const auto& p = ean_set_a[d];
        for (uint32_t i = 0; i < 4; ++i)
            run((i % 2 == 1) != set_c, p[set_b ? 3 - i : i]);
    }
    void guard(std::initializer_list<uint8_t> runs, bool first_bar) {
        bool bar = first_bar;
        for (const uint8_t n : runs) {
            run(bar, n);
            bar = !bar;
        }
    }
};

// Digits of the main part, check digit included (computed when not given).
struct ean_digits {
    std::array<uint8_t, 13> value{};
    uint32_t count = 0;
};

ean_digits with_check_digit(std::span<const uint8_t> main, uint32_t without_check) {
    ean_digits d;
    for (uint32_t i = 0; i < without_check; ++i)
        d.value[i] = main[i];
    d.value[without_check] = main.size() > without_check
                                 ? main[without_check]
                                 : ean_check_digit(main.first(without_check));
    d.count = without_check + 1;
    return d;
}

// UPC-E's digits (number system, six digits) as the UPC-A they stand for.
std::array<uint8_t, 11> upce_expanded(uint8_t system, std::span<const uint8_t> six) {
    std::array<uint8_t, 11> a{};
    a.fill('0');
    a[0] = system;
    const uint32_t last = digit(six[5]);
    if (last <= 2) {
        a[1] = six[0], a[2] = six[1], a[3] = six[5], a[8] = six[2], a[9] = six[3], a[10] = six[4];
    } else if (last == 3) {
        a[1] = six[0], a[2] = six[1], a[3] = six[2], a[9] = six[3], a[10] = six[4];
    } else if (last == 4) {
        a[1] = six[0], a[2] = six[1], a[3] = six[2], a[4] = six[3], a[10] = six[4];
    } else {
        a[1] = six[0], a[2] = six[1], a[3] = six[2], a[4] = six[3], a[5] = six[4], a[10] = six[5];
    }
    return a;
}

void add_on(width_adder& w, std::span<const uint8_t> digits, uint32_t gap) {
    w.run(false, gap);
    w.guard({1, 1, 2}, true);
    uint8_t set_b = 0;
    if (digits.size() == 2) {
        // The value modulo 4: 0 both in set A .. 3 both in set B.
        set_b = static_cast<uint8_t>((digit(digits[0]) * 10 + digit(digits[1])) % 4);
    } else {
        const uint32_t sum = 3 * (digit(digits[0]) + digit(digits[2]) + digit(digits[4])) +
                             9 * (digit(digits[1]) + digit(digits[3]));
        set_b = add_on_5_set_b[sum % 10];
    }
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i != 0) w.guard({1, 1}, false);
        const bool b = (set_b >> (digits.size() - 1 - i)) & 1;
        w.ean_digit(digit(digits[i]), b, false);
    }
}

uint32_t msi_check(std::span<const uint8_t> digits, uint8_t extra, bool with_extra) {
    uint32_t sum = 0;
    bool doubled = true; // the rightmost digit is doubled
    const auto add = [&](uint32_t d) {
        const uint32_t x = doubled ? 2 * d : d;
        sum += x / 10 + x % 10;
        doubled = !doubled;
    };
    if (with_extra) add(digit(extra));
    for (size_t i = digits.size(); i-- > 0;)
        add(digit(digits[i]));
    return (10 - sum % 10) % 10;
}

void msi_digit(width_adder& w, uint32_t d) {
    for (int bit = 3; bit >= 0; --bit) {
        const bool one = (d >> bit) & 1;
        w.run(true, one ? 2 : 1);
        w.run(false, one ? 1 : 2);
    }
}

uint32_t code11_check(std::span<const uint8_t> digits, uint32_t extra, bool with_extra,
                      uint32_t cycle) {
    uint32_t sum = 0;
    uint32_t weight = 1;
    const auto add = [&](uint32_t value) {
        sum += weight * value;
        weight = weight == cycle ? 1 : weight + 1;
    };
    if (with_extra) add(extra);
    for (size_t i = digits.size(); i-- > 0;)
        add(digit(digits[i]));
    return sum % 11;
}

void code11_character(width_adder& w, uint32_t value, bool gap) {
    const auto& p = code11_patterns[value];
    for (uint32_t i = 0; i < 5; ++i)
        w.run(i % 2 == 0, p[i]);
    if (gap) w.run(false, 1);
}

} // namespace

bool host_barcode_width(uint32_t host_type, std::span<const uint8_t> digits,
                        const std::array<width_value, 4>& bars,
                        const std::array<width_value, 4>& spaces, exact_length& width) {
    width = {};
    width_adder w{bars, spaces, width};
    const ean_layout layout = ean_layout_of(host_type);
    if (layout.main_digits != 0) {
        if (digits.size() < layout.main_digits + layout.add_on_digits) return false;
        const auto main = digits.first(digits.size() - layout.add_on_digits);
        const ean_digits d = with_check_digit(main, layout.main_digits);
        w.guard({1, 1, 1}, true);
        if (layout.main_digits == 7) { // EAN-8
            for (uint32_t i = 0; i < 4; ++i)
                w.ean_digit(digit(d.value[i]), false, false);
            w.guard({1, 1, 1, 1, 1}, false);
            for (uint32_t i = 4; i < 8; ++i)
                w.ean_digit(digit(d.value[i]), false, true);
        } else { // EAN-13, and UPC-A as EAN-13 with a leading 0
            const bool upc = layout.main_digits == 11;
            const uint32_t first = upc ? 0 : digit(d.value[0]);
            const uint32_t offset = upc ? 0 : 1;
            for (uint32_t i = 0; i < 6; ++i)
                w.ean_digit(digit(d.value[offset + i]), (ean13_set_b[first] >> (5 - i)) & 1, false);
            w.guard({1, 1, 1, 1, 1}, false);
            for (uint32_t i = 6; i < 12; ++i)
                w.ean_digit(digit(d.value[offset + i]), false, true);
        }
        w.guard({1, 1, 1}, true);
        if (layout.add_on_digits != 0)
            add_on(w, digits.last(layout.add_on_digits), layout.main_digits == 11 ? 9 : 7);
        return true;
    }
    namespace h = host_barcode_type;
    switch (host_type) {
    case h::upc_e:
    case h::upc_e_8_digits: {
        const bool full = host_type == h::upc_e_8_digits && digits.size() == 8;
        if (digits.size() != (host_type == h::upc_e ? 6u : 8u)) return false;
        const uint8_t system = full ? digits[0] : uint8_t{'0'};
        const auto six = full ? digits.subspan(1, 6) : digits.first(6);
        const auto expanded = upce_expanded(system, six);
        const uint32_t check = full ? digit(digits[7]) : digit(ean_check_digit(expanded));
        uint8_t set_b = upce_set_b[check];
        if (system == '1') set_b = static_cast<uint8_t>(~set_b & 0x3F);
        w.guard({1, 1, 1}, true);
        for (uint32_t i = 0; i < 6; ++i)
            w.ean_digit(digit(six[i]), (set_b >> (5 - i)) & 1, false);
        w.guard({1, 1, 1, 1, 1, 1}, false);
        return true;
    }
    case h::msi_check:
    case h::msi_two_checks: {
        w.guard({2, 1}, true);
        for (const uint8_t b : digits)
            msi_digit(w, digit(b));
        const uint32_t first = msi_check(digits, 0, false);
        msi_digit(w, first);
        if (host_type == h::msi_two_checks)
            msi_digit(w, msi_check(digits, static_cast<uint8_t>('0' + first), true));
        w.guard({1, 2, 1}, true);
        return true;
    }
    case h::code11_check:
    case h::code11_two_checks: {
        code11_character(w, code11_start_stop, true);
        for (const uint8_t b : digits)
            code11_character(w, digit(b), true);
        const uint32_t c = code11_check(digits, 0, false, 10);
        code11_character(w, c == 10 ? code11_dash : c, true);
        if (host_type == h::code11_two_checks) {
            const uint32_t k = code11_check(digits, c, true, 9);
            code11_character(w, k == 10 ? code11_dash : k, true);
        }
        code11_character(w, code11_start_stop, false);
        return true;
    }
    case h::postnet: {
        // Bars of class 2 every class-2 bar plus class-3 space: a frame bar,
        // five bars per digit and per check digit, a frame bar.
        const auto bars_count = static_cast<uint32_t>(2 + 5 * (digits.size() + 1));
        for (uint32_t i = 0; i + 1 < bars_count; ++i) {
            width.add(bars[1]);
            width.add(spaces[2]);
        }
        width.add(bars[1]);
        return true;
    }
    default: return false;
    }
}

} // namespace bcfilt
