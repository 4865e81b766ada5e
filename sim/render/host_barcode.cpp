#include "sim/render/host_barcode.h"

#include "sim/scan/zint_patterns.h"

#include <zint.h>

#include <algorithm>
#include <array>
#include <exception>
#include <optional>

namespace bcfilt_sim::render_detail {

namespace {

// Where the human-readable digits go: EAN/UPC groups under the bars (and
// the outer digits beside them), or the whole text centred.
enum class text_layout { ean_13, ean_8, upc_a, upc_e, centred, none };

struct host_type {
    int number;
    int symbology;            // zint's, the check digit computed
    int symbology_with_check; // zint's when the data ends with the check digit; 0 none
    size_t shortest_main;     // main data digits without the check digit; 0 any count
    size_t longest_main;
    size_t add_on; // 0, 2 or 5 digits at the end of the data
    text_layout layout;
    int option_2 = 0;
};

constexpr host_type host_types[] = {
    {0, BARCODE_UPCA, BARCODE_UPCA_CHK, 11, 11, 0, text_layout::upc_a},
    {1, BARCODE_UPCA, BARCODE_UPCA_CHK, 11, 11, 2, text_layout::upc_a},
    {2, BARCODE_UPCA, BARCODE_UPCA_CHK, 11, 11, 5, text_layout::upc_a},
    {8, BARCODE_UPCE, BARCODE_UPCE_CHK, 6, 7, 0, text_layout::upc_e},
    {9, BARCODE_UPCE, BARCODE_UPCE_CHK, 6, 7, 0, text_layout::upc_e},
    {11, BARCODE_EANX, BARCODE_EANX_CHK, 7, 7, 0, text_layout::ean_8},
    {35, BARCODE_EANX, BARCODE_EANX_CHK, 7, 7, 2, text_layout::ean_8},
    {36, BARCODE_EANX, BARCODE_EANX_CHK, 7, 7, 5, text_layout::ean_8},
    {12, BARCODE_EANX, BARCODE_EANX_CHK, 12, 12, 0, text_layout::ean_13},
    {37, BARCODE_EANX, BARCODE_EANX_CHK, 12, 12, 2, text_layout::ean_13},
    {38, BARCODE_EANX, BARCODE_EANX_CHK, 12, 12, 5, text_layout::ean_13},
    {15, BARCODE_MSI_PLESSEY, 0, 0, 0, 0, text_layout::centred, 1}, // one mod-10 check digit
    {16, BARCODE_MSI_PLESSEY, 0, 0, 0, 0, text_layout::centred, 2}, // two mod-10 check digits
    {17, BARCODE_CODE11, 0, 0, 0, 0, text_layout::centred, 1},      // check digit C
    {18, BARCODE_CODE11, 0, 0, 0, 0, text_layout::centred, 0},      // check digits C and K
    {39, BARCODE_POSTNET, 0, 0, 0, 0, text_layout::none},
};

const host_type* find_type(int number) {
    for (const host_type& type : host_types)
        if (type.number == number) return &type;
    return nullptr;
}

struct barcode_command {
    const host_type* type = nullptr;
    bool text = false;
    std::string data;
    fine height = 0;        // of the bars
    fine add_on_height = 0; // of the add-on's bars, from the same top
    std::array<fine, 4> bars{};
    std::array<fine, 4> spaces{};
};

// The parameters, or the reason they cannot be drawn.
std::optional<barcode_command> read_command(const host_command& command, fine unit,
                                            std::string& problem) {
    barcode_command out;
    const auto type = command.number(0);
    // Checked as a double first: a huge value would not convert to int.
    if (!type || !(*type >= 0 && *type <= 65535) || *type != static_cast<int>(*type)) {
        problem = "needs a type number";
        return std::nullopt;
    }
    out.type = find_type(static_cast<int>(*type));
    if (!out.type) {
        problem = "has type " + command.param(0)->text + ", which the host does not draw";
        return std::nullopt;
    }
    const host_param* flag = command.param(1);
    out.text = flag && flag->letter() == 'Y';
    if (const host_param* data = command.param(2)) out.data = data->text;
    const auto positive = [&](size_t i, fine& length) {
        const auto value = command.number(i);
        length = value ? to_fine(*value, static_cast<double>(unit)) : 0;
        return length > 0;
    };
    bool sizes = positive(3, out.height) && positive(4, out.add_on_height);
    for (size_t k = 0; k < 4; ++k)
        sizes = positive(5 + k, out.bars[k]) && positive(9 + k, out.spaces[k]) && sizes;
    if (!sizes) {
        problem = "needs two heights and eight widths above 0";
        return std::nullopt;
    }
    return out;
}

// The data as zint takes it: the add-on after a '+', and the symbology that
// checks a given check digit instead of adding one.
std::pair<int, std::string> zint_request(const host_type& type, const std::string& data,
                                         std::string& problem) {
    // Code 11 would also take '-': the host's types are digits only.
    if (data.empty() || data.find_first_not_of("0123456789") != std::string::npos) {
        problem = "needs digits only";
        return {0, {}};
    }
    if (type.longest_main == 0) return {type.symbology, data};
    const size_t main = data.size() - std::min(data.size(), type.add_on);
    if (main < type.shortest_main || main > type.longest_main + 1) {
        problem = "has " + std::to_string(data.size()) + " digits, not " +
                  std::to_string(type.shortest_main + type.add_on) + " to " +
                  std::to_string(type.longest_main + 1 + type.add_on);
        return {0, {}};
    }
    const bool with_check = main == type.longest_main + 1;
    std::string text = data.substr(0, main);
    if (type.add_on != 0) {
        text += '+';
        text.append(data, main, std::string::npos);
    }
    return {with_check ? type.symbology_with_check : type.symbology, text};
}

struct module_row {
    std::vector<fine> edges; // x of each module's left edge, one more at the end
    std::vector<uint8_t> dark;
    std::vector<uint8_t> long_bar;
    size_t main_modules = 0; // modules before the add-on's gap (all when none)
    fine module = 0;         // one module, for what lies outside the bars
};

// A run of n modules is as wide as width class n of the bars or spaces;
// longer runs (the add-on gap) are n modules of class 1.
module_row lay_out(const zint_module_row& zint, const barcode_command& c) {
    module_row row;
    row.dark = zint.modules;
    row.long_bar = zint.long_bar;
    row.module = c.bars[0];
    row.main_modules = row.dark.size();
    fine x = 0;
    row.edges.push_back(x);
    for (size_t i = 0; i < row.dark.size();) {
        size_t n = 1;
        while (i + n < row.dark.size() && row.dark[i + n] == row.dark[i])
            ++n;
        const auto& widths = row.dark[i] ? c.bars : c.spaces;
        const fine width = n <= 4 ? widths[n - 1] : static_cast<fine>(n) * widths[0];
        if (!row.dark[i] && n > 4 && row.main_modules == row.dark.size()) row.main_modules = i;
        for (size_t j = 1; j <= n; ++j)
            row.edges.push_back(x + width * static_cast<fine>(j) / static_cast<fine>(n));
        x += width;
        i += n;
    }
    return row;
}

// The x of module m of the row; outside the row modules of class-1 width.
fine module_x(const module_row& row, long m) {
    if (m < 0) return row.edges.front() + m * row.module;
    const auto last = static_cast<long>(row.edges.size()) - 1;
    if (m > last) return row.edges.back() + (m - last) * row.module;
    return row.edges[static_cast<size_t>(m)];
}

class barcode_painter {
  public:
    barcode_painter(printer_state& state, const barcode_command& c, const module_row& row)
        : state_(state), c_(c), row_(row), top_(state.cursor.y) {
        digits_.family = font_family::sans_mono;
        // Digits about 8 modules high (DejaVu's are 0.73 em), as EAN/UPC print them.
        digits_.size_points =
            std::min(static_cast<double>(11 * row.module) / fine_per_point, max_font_points);
    }

    void bars() {
        const fine guard = c_.text ? 5 * row_.module : 0;
        const fine add_on_top = c_.text ? std::min(9 * row_.module, c_.add_on_height / 2) : 0;
        for (size_t i = 0; i < row_.dark.size(); ++i) {
            if (!row_.dark[i]) continue;
            size_t end = i;
            bool longer = false;
            while (end < row_.dark.size() && row_.dark[end])
                longer |= row_.long_bar[end++] != 0;
            const bool add_on = i >= row_.main_modules;
            const fine from = add_on ? add_on_top : 0;
            const fine to = add_on ? c_.add_on_height + guard : c_.height + (longer ? guard : 0);
            fill(row_.edges[i], row_.edges[end], from, to);
            i = end;
        }
    }

    // Digit `text[at]` centred on the 7 modules from module m.
    void digit(const std::string& text, size_t at, long m, fine baseline) {
        if (at >= text.size()) return;
        const fine left = module_x(row_, m), right = module_x(row_, m + 7);
        const auto code = static_cast<uint8_t>(text[at]);
        const fine width = state_.fonts.advance(digits_, code);
        state_.fonts.draw(state_.page, digits_, code,
                          {state_.cursor.x + (left + right - width) / 2, top_ + baseline});
    }
    // `count` digits from text[at] in the 7-module slots from module m.
    void digits(const std::string& text, size_t at, size_t count, long m, fine baseline) {
        for (size_t k = 0; k < count; ++k)
            digit(text, at + k, m + 7 * static_cast<long>(k), baseline);
    }

    void text(text_layout layout, const std::string& zint_text) {
        if (!c_.text || layout == text_layout::none) return;
        const size_t plus = zint_text.find('+');
        const std::string main = zint_text.substr(0, plus);
        const fine below = c_.height + 9 * row_.module;
        switch (layout) {
        case text_layout::ean_13:
            digit(main, 0, -8, below);
            digits(main, 1, 6, 3, below);
            digits(main, 7, 6, 50, below);
            break;
        case text_layout::ean_8:
            digits(main, 0, 4, 3, below);
            digits(main, 4, 4, 36, below);
            break;
        case text_layout::upc_a:
            digit(main, 0, -8, below);
            digits(main, 1, 5, 10, below);
            digits(main, 6, 5, 50, below);
            digit(main, 11, 96, below);
            break;
        case text_layout::upc_e:
            digit(main, 0, -8, below);
            digits(main, 1, 6, 3, below);
            digit(main, 7, 52, below);
            break;
        case text_layout::centred: centred(main, below); break;
        case text_layout::none: break;
        }
        if (plus == std::string::npos || row_.main_modules == row_.dark.size()) return;
        // Add-on digits above its bars: start 4 modules, then a digit every 9.
        const std::string add_on = zint_text.substr(plus + 1);
        const long first = static_cast<long>(row_.main_modules) + gap_modules() + 4;
        for (size_t k = 0; k < add_on.size(); ++k)
            digit(add_on, k, first + 9 * static_cast<long>(k), 8 * row_.module);
    }

  private:
    long gap_modules() const {
        size_t end = row_.main_modules;
        while (end < row_.dark.size() && !row_.dark[end])
            ++end;
        return static_cast<long>(end - row_.main_modules);
    }
    void centred(const std::string& text, fine baseline) {
        fine width = 0;
        for (const char c : text)
            width += state_.fonts.advance(digits_, static_cast<uint8_t>(c));
        fine x = state_.cursor.x + (row_.edges.back() - width) / 2;
        for (const char c : text)
            x += state_.fonts.draw(state_.page, digits_, static_cast<uint8_t>(c),
                                   {x, top_ + baseline});
    }
    void fill(fine left, fine right, fine from, fine to) {
        if (to <= from) return;
        state_.page.fill(state_.cursor.x + left, top_ + from, right - left, to - from, 0);
    }

    printer_state& state_;
    const barcode_command& c_;
    const module_row& row_;
    fine top_;
    text_font digits_;
};

// POSTNET stands on the cursor: tall bars h high, short ones 40 % of it,
// bars of width class 2 and gaps of space class 3 (at the default widths
// 0.020 inch and 20 bars per inch, as the USPS asks).
void draw_postnet(printer_state& state, const zint_module_row& zint, const barcode_command& c) {
    const fine short_bar = c.height * 2 / 5;
    fine x = state.cursor.x;
    for (size_t i = 0; i < zint.modules.size(); ++i) {
        if (!zint.modules[i]) continue;
        const fine height = zint.long_bar[i] ? c.height : short_bar;
        state.page.fill(x, state.cursor.y - height, c.bars[1], height, 0);
        x += c.bars[1] + c.spaces[2];
    }
}

} // namespace

void draw_host_barcode(printer_state& state, const host_command& command, fine unit) {
    std::string problem;
    const auto c = read_command(command, unit, problem);
    try {
        if (c) {
            const auto [symbology, data] = zint_request(*c->type, c->data, problem);
            if (symbology != 0) {
                const zint_module_row zint = zint_modules(symbology, data, c->type->option_2);
                if (c->type->layout == text_layout::none) {
                    draw_postnet(state, zint, *c);
                } else {
                    const module_row row = lay_out(zint, *c);
                    barcode_painter painter(state, *c, row);
                    painter.bars();
                    painter.text(c->type->layout, zint.text);
                }
                return;
            }
        }
    } catch (const std::exception& refused) {
        problem = std::string("has data the host refuses: ") + refused.what();
    }
    state.warn("BARC at byte " + std::to_string(command.offset) + " " + problem +
               "; nothing drawn");
}

} // namespace bcfilt_sim::render_detail
