#include "sim/render/host_language.h"

#include "sim/render/host_barcode.h"
#include "sim/render/rings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace bcfilt_sim::render_detail {

namespace {

constexpr std::string_view universal_exit_text = "\x1b%-12345X";
constexpr std::string_view data_terminator = "~END";
constexpr std::string_view raster_end = "~EOR";

bool is_letter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_white(uint8_t c) {
    return c == ' ' || c == '\r' || c == '\n' || c == '\f' || c == '\t';
}

void skip_white(byte_reader& in) {
    while (!in.at_end() && is_white(in.peek()))
        in.skip(1);
}

fine unit_length(char letter) {
    switch (letter) {
    case 'C': return fine_per_centimetre;
    case 'D': return fine_per_inch / 600;
    case 'P': return fine_per_point;
    default: return fine_per_inch;
    }
}

// DejaVu's capital letters are about 0.73 em high.
constexpr double cap_height_em = 0.73;

} // namespace

std::optional<double> host_param::number() const {
    // Digits, a sign, a decimal point: nothing else strtod would take.
    if (text.empty() || quoted || text.find_first_not_of("+-.0123456789") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

char host_param::letter() const {
    return text.empty() ? 0 : static_cast<char>(ascii_upper(static_cast<uint8_t>(text[0])));
}

const host_param* host_command::param(size_t i) const {
    return i < params.size() && (params[i].quoted || !params[i].text.empty()) ? &params[i]
                                                                              : nullptr;
}

std::span<const host_interpreter::command_entry> host_interpreter::commands() {
    // The plug-in announces every symbol it draws, PCL bars, BARC and
    // matrix symbols in a bitmap font alike, with SYM; a command that draws
    // one unannounced would call record_drawn_symbol() itself.
    static const command_entry table[] = {
        {"PAGE", &host_interpreter::page},
        {"EJCT", &host_interpreter::eject},
        {"UNIT", &host_interpreter::unit},
        {"UOM", &host_interpreter::pcl_unit},
        {"STR", &host_interpreter::accept},
        {"MAP", &host_interpreter::move_absolute},
        {"MRP", &host_interpreter::move_relative},
        {"MZP", &host_interpreter::move_to_margin},
        {"BLK", &host_interpreter::black_box},
        {"BARC", &host_interpreter::barcode},
        {"BMV", &host_interpreter::accept}, // the module value: BARC drew the widths given
        {"FONT", &host_interpreter::font},
        {"ALTF", &host_interpreter::alternate_font},
        {"FSET", &host_interpreter::accept},
        {"TEXT", &host_interpreter::text},
        {"RTXT", &host_interpreter::right_text},
        {"CTXT", &host_interpreter::centred_text},
        {"LTXT", &host_interpreter::left_text},
        {"DOTS", &host_interpreter::dot_unit},
        {"BFNT", &host_interpreter::declare_font},
        {"GLYF", &host_interpreter::define_glyph},
        {"DELF", &host_interpreter::delete_font},
        {"RING", &host_interpreter::ring},
        {"RTTX", &host_interpreter::rotated_text},
        {"NOTE", &host_interpreter::note},
        {"FOOT", &host_interpreter::foot},
        {"SCPL", &host_interpreter::save_state},
        {"SYM", &host_interpreter::symbol_begins},
        {"SYN", &host_interpreter::accept}, // one cursor: nothing to hand over
        {"RPPL", &host_interpreter::restore_state},
        {"EXIT", &host_interpreter::exit},
        {"SEM", &host_interpreter::pcl_reset},
        {"RES", &host_interpreter::language_reset},
        {"SCRC", &host_interpreter::set_introducer},
        {"MCRO", &host_interpreter::begin_macro},
        {"ENDM", &host_interpreter::end_macro},
        {"GRRD", &host_interpreter::raster},
        // Passed on by the plug-in; nothing to print.
        {"API", &host_interpreter::accept},
        {"BIN", &host_interpreter::accept},
        {"CONT", &host_interpreter::accept},
        {"CUST", &host_interpreter::accept},
        {"DAM", &host_interpreter::accept},
        {"DELM", &host_interpreter::accept},
        {"ENG", &host_interpreter::accept},
        {"RPF", &host_interpreter::accept},
        {"SCF", &host_interpreter::accept},
        {"SER", &host_interpreter::accept},
        {"SETF", &host_interpreter::accept},
        {"SFNT", &host_interpreter::accept},
        {"STOP", &host_interpreter::accept},
        {"SHNR", &host_interpreter::accept},
        {"XBCP", &host_interpreter::accept}, // MaxiCode options, for the host's own XBAR
    };
    return table;
}

const host_interpreter::command_entry* host_interpreter::find_command(std::string_view keyword) {
    for (const command_entry& entry : commands())
        if (entry.keyword == keyword) return &entry;
    return nullptr;
}

host_interpreter::host_interpreter(printer_state& state, pcl_interpreter& pcl, int host_unit)
    : state_(state), pcl_(pcl), default_unit_(unit_length("ICDP"[std::clamp(host_unit, 0, 3)])),
      language_(initial_state()) {}

host_interpreter::language_state host_interpreter::initial_state() const {
    language_state initial;
    initial.unit = default_unit_;
    initial.font.face.size_points = 10;
    initial.font.face.fixed_advance = to_fine(0.6 * 10, fine_per_point);
    initial.alternate = initial.font;
    return initial;
}

bool host_interpreter::at_introducer(const byte_reader& in) const {
    return in.left() >= 3 && in.peek() == '^' && in.peek(1) == introducer_middle_ &&
           in.peek(2) == '^';
}

void host_interpreter::run(byte_reader& in) {
    exit_ = false;
    while (!exit_) {
        skip_white(in);
        if (in.at_end() || in.starts_with(universal_exit_text)) return;
        if (at_introducer(in)) {
            in.skip(3);
            continue;
        }
        if (in.starts_with_nocase(data_terminator)) {
            in.skip(data_terminator.size());
            continue;
        }
        if (in.peek() == ';') {
            in.skip(1);
            continue;
        }
        host_command command;
        const read_result read = read_command(in, command);
        if (read == read_result::restart) continue;
        if (read == read_result::cut_off) return;
        if (macro_name_) {
            // A definition is stored, not executed; raster data and glyph
            // rows in it are still raw bytes.
            if (command.keyword == "ENDM")
                end_macro(command, in);
            else if (command.keyword == "GRRD")
                raster(command, in);
            else if (command.keyword == "GLYF")
                glyph_data(command, in, nullptr);
            continue;
        }
        if (const command_entry* entry = find_command(command.keyword)) {
            (this->*entry->run)(command, in);
        } else if (command.keyword.empty()) {
            state_.warn("bytes at " + std::to_string(command.offset) +
                        " are no host command; skipped to ';'");
        } else {
            state_.warn("host command '" + command.keyword + "' at byte " +
                        std::to_string(command.offset) + " is not known; skipped");
        }
    }
}

// keyword, parameters separated by ',', then ';' or the data terminator.
host_interpreter::read_result host_interpreter::read_command(byte_reader& in,
                                                             host_command& command) {
    command.offset = in.pos;
    state_.item_offset = in.pos;
    while (is_letter(in.peek())) {
        command.keyword += static_cast<char>(ascii_upper(in.peek()));
        in.skip(1);
    }
    if (!command.keyword.empty() && !find_command(command.keyword)) {
        // No separator is needed before a parameter: "UNITI;" is "UNIT I;".
        const command_entry* longest = nullptr;
        for (const command_entry& entry : commands())
            if (command.keyword.starts_with(entry.keyword) &&
                (!longest || entry.keyword.size() > longest->keyword.size()))
                longest = &entry;
        if (longest) {
            in.pos = command.offset + longest->keyword.size();
            command.keyword = longest->keyword;
        }
    }

    host_param current;
    bool separated = false;
    const auto finish = [&] {
        if (separated || current.quoted || !current.text.empty())
            command.params.push_back(std::move(current));
    };
    for (;;) {
        if (in.at_end() || in.starts_with(universal_exit_text)) return read_result::cut_off;
        if (at_introducer(in)) {
            in.skip(3);
            return read_result::restart;
        }
        if (in.starts_with_nocase(data_terminator)) { // the ';' was lost
            in.skip(data_terminator.size());
            finish();
            return read_result::complete;
        }
        const uint8_t c = in.peek();
        in.skip(1);
        if (c == ';') {
            finish();
            return read_result::complete;
        }
        if (c == ',') {
            command.params.push_back(std::exchange(current, {}));
            separated = true;
        } else if (c == '\'' || c == '"') {
            // Strings have no escapes; a doubled quote is one quote.
            current.quoted = true;
            while (!in.at_end() && !in.starts_with_nocase(data_terminator)) {
                const uint8_t s = in.peek();
                in.skip(1);
                if (s == c) {
                    if (in.peek() != c) break;
                    in.skip(1);
                }
                current.text += static_cast<char>(s);
            }
        } else if (!is_white(c)) {
            current.text += static_cast<char>(c);
        }
    }
}

fine host_interpreter::length(const host_command& command, size_t i) const {
    return to_fine(command.number(i).value_or(0), static_cast<double>(language_.unit));
}

std::string_view host_interpreter::text_param(const host_command& command) {
    const host_param* p = command.param(0);
    return p ? std::string_view(p->text) : std::string_view();
}

const bitmap_font* host_interpreter::bitmap_for(const host_font& font,
                                                const host_command& command) {
    const auto found = bitmap_fonts_.find(*font.bitmap);
    if (found != bitmap_fonts_.end()) return &found->second;
    state_.warn(command.keyword + " at byte " + std::to_string(command.offset) + ": font " +
                std::to_string(*font.bitmap) + " is not defined (or was deleted); nothing printed");
    return nullptr;
}

fine host_interpreter::text_width(const host_font& font, std::string_view text,
                                  const host_command& command) {
    fine width = 0;
    if (font.bitmap) {
        const bitmap_font* bitmap = bitmap_for(font, command);
        if (!bitmap) return 0;
        for (const char c : text) {
            const auto glyph = bitmap->glyphs.find(static_cast<uint8_t>(c));
            if (glyph != bitmap->glyphs.end()) width += bitmap->advance(glyph->second);
        }
        return width;
    }
    for (const char c : text)
        width += state_.fonts.advance(font.face, static_cast<uint8_t>(c));
    return width;
}

void host_interpreter::draw_text(const host_font& font, std::string_view text, position origin,
                                 const host_command& command, text_direction direction) {
    if (font.bitmap) {
        const bitmap_font* bitmap = bitmap_for(font, command);
        if (!bitmap) return;
        if (direction != text_direction::rightward) {
            state_.warn(command.keyword + " at byte " + std::to_string(command.offset) +
                        ": turned text in a bitmap font is not printed");
            return;
        }
        // Glyph by glyph; a code without a glyph prints nothing and does
        // not advance.
        for (const char c : text) {
            const auto glyph = bitmap->glyphs.find(static_cast<uint8_t>(c));
            if (glyph == bitmap->glyphs.end()) continue;
            draw_bitmap_glyph(state_.page, *bitmap, glyph->second, origin);
            origin.x += bitmap->advance(glyph->second);
        }
        return;
    }
    for (const char c : text) {
        const fine advance =
            state_.fonts.draw(state_.page, font.face, static_cast<uint8_t>(c), origin, direction);
        if (direction == text_direction::upward)
            origin.y -= advance;
        else
            origin.x += advance;
    }
}

// Resident fonts: 0 DejaVu Sans Mono (0.6 em pitch), 1 DejaVu Sans, 2 DejaVu
// Serif; any other number a downloaded bitmap font, whose size is not used.
host_interpreter::host_font host_interpreter::selected_font(const host_command& command) {
    host_font font;
    text_font& face = font.face;
    const int number = static_cast<int>(command.number(0).value_or(0));
    const double size = command.number(1).value_or(10);
    face.size_points = size > 0 ? std::min(size, max_font_points) : 10;
    switch (number) {
    case 0: face.fixed_advance = to_fine(0.6 * face.size_points, fine_per_point); break;
    case 1: face.family = font_family::sans; break;
    case 2: face.family = font_family::serif; break;
    default:
        if (bitmap_fonts_.contains(number)) {
            font.bitmap = number;
            break;
        }
        state_.warn("host font " + std::to_string(number) + " at byte " +
                    std::to_string(command.offset) +
                    " is neither resident nor downloaded; font 0 used");
        face.fixed_advance = to_fine(0.6 * face.size_points, fine_per_point);
    }
    return font;
}

void host_interpreter::page(const host_command&, byte_reader&) {
    state_.page.eject_if_marked();
    state_.cursor = pcl_.home();
}

void host_interpreter::eject(const host_command&, byte_reader&) {
    state_.page.eject();
    state_.cursor = pcl_.home();
}

void host_interpreter::unit(const host_command& command, byte_reader&) {
    const host_param* p = command.param(0);
    const char letter = p ? p->letter() : 0;
    if (letter == 'I' || letter == 'C' || letter == 'D' || letter == 'P') {
        language_.unit = unit_length(letter);
    } else {
        state_.warn("UNIT at byte " + std::to_string(command.offset) + " needs I, C, D or P");
    }
}

void host_interpreter::pcl_unit(const host_command& command, byte_reader&) {
    if (const auto units = command.number(0)) pcl_.set_unit(*units);
}

// From PCL's origin: the logical page's left edge at the top margin.
void host_interpreter::move_absolute(const host_command& command, byte_reader&) {
    if (command.number(0)) state_.cursor.x = length(command, 0);
    if (command.number(1)) state_.cursor.y = pcl_.top_margin() + length(command, 1);
}

void host_interpreter::move_relative(const host_command& command, byte_reader&) {
    state_.cursor.x += length(command, 0);
    state_.cursor.y += length(command, 1);
}

void host_interpreter::move_to_margin(const host_command&, byte_reader&) {
    state_.cursor.x = pcl_.left_margin();
}

void host_interpreter::black_box(const host_command& command, byte_reader&) {
    state_.page.fill(state_.cursor.x, state_.cursor.y, length(command, 0), length(command, 1), 0);
}

// The host's own barcode command; the plug-in's SYM before it counts the symbol.
void host_interpreter::barcode(const host_command& command, byte_reader&) {
    draw_host_barcode(state_, command, language_.unit);
}

void host_interpreter::font(const host_command& command, byte_reader&) {
    language_.font = selected_font(command);
}

void host_interpreter::alternate_font(const host_command& command, byte_reader&) {
    language_.alternate = selected_font(command);
}

void host_interpreter::text(const host_command& command, byte_reader&) {
    const std::string_view text = text_param(command);
    draw_text(language_.font, text, state_.cursor, command);
    state_.cursor.x += text_width(language_.font, text, command);
}

void host_interpreter::right_text(const host_command& command, byte_reader&) {
    const std::string_view text = text_param(command);
    draw_text(language_.font, text,
              {state_.cursor.x - text_width(language_.font, text, command), state_.cursor.y},
              command);
}

void host_interpreter::centred_text(const host_command& command, byte_reader&) {
    const std::string_view text = text_param(command);
    draw_text(language_.font, text,
              {state_.cursor.x - text_width(language_.font, text, command) / 2, state_.cursor.y},
              command);
}

void host_interpreter::left_text(const host_command& command, byte_reader&) {
    draw_text(language_.font, text_param(command), state_.cursor, command);
}

void host_interpreter::rotated_text(const host_command& command, byte_reader&) {
    draw_text(language_.font, text_param(command), state_.cursor, command, text_direction::upward);
}

// A frame h millimetres tall, the text inside it 1 mm from the left edge and
// centred vertically on its capitals.
void host_interpreter::note(const host_command& command, byte_reader&) {
    const std::string_view text = text_param(command);
    const host_font& font = language_.font;
    const fine em = to_fine(font.face.size_points, fine_per_point);
    const double millimetres = command.number(1).value_or(0);
    const fine height = millimetres > 0 ? to_fine(millimetres, fine_per_millimetre) : em * 8 / 5;
    const fine padding = fine_per_millimetre;
    const fine width = text_width(font, text, command) + 2 * padding;
    const fine line = std::max(fine_per_inch / 150, fine_per_inch / state_.page.dpi());
    const position corner = state_.cursor; // bottom left
    page_sink& page = state_.page;
    page.fill(corner.x, corner.y - height, width, line, 0);
    page.fill(corner.x, corner.y - line, width, line, 0);
    page.fill(corner.x, corner.y - height, line, height, 0);
    page.fill(corner.x + width - line, corner.y - height, line, height, 0);
    const fine cap = static_cast<fine>(static_cast<double>(em) * cap_height_em);
    draw_text(font, text, {corner.x + padding, corner.y - (height - cap) / 2}, command);
    // The frame's box on the sheet, whichever way the page is turned.
    const position near = page.on_sheet(corner);
    const position far = page.on_sheet({corner.x + width, corner.y - height});
    state_.result.notes.push_back(
        {page.page_index(), to_inch(std::min(near.x, far.x)), to_inch(std::max(near.y, far.y)),
         std::string(text), to_inch(std::abs(far.x - near.x)), to_inch(std::abs(far.y - near.y))});
}

// The page's last line: the baseline half an inch above the logical page's
// bottom edge.
void host_interpreter::foot(const host_command& command, byte_reader&) {
    draw_text(language_.font, text_param(command),
              {pcl_.left_margin(), state_.page.layout().length() - fine_per_inch / 2}, command);
    state_.page.eject();
    state_.cursor = pcl_.home();
}

void host_interpreter::record_drawn_symbol(const host_command& command) {
    const std::optional<double> identifier = command.number(0);
    const position on_sheet = state_.page.on_sheet(state_.cursor);
    state_.result.drawn.push_back({state_.page.page_index(), to_inch(on_sheet.x),
                                   to_inch(on_sheet.y), command.keyword,
                                   identifier ? static_cast<int>(*identifier) : 0});
}

// SYN's hand-over (none, the cursor being shared), and one drawn symbol more.
void host_interpreter::symbol_begins(const host_command& command, byte_reader&) {
    record_drawn_symbol(command);
}

void host_interpreter::save_state(const host_command&, byte_reader&) {
    saved_ = language_;
}

void host_interpreter::restore_state(const host_command&, byte_reader&) {
    if (saved_) language_ = *saved_;
}

void host_interpreter::pcl_reset(const host_command&, byte_reader&) {
    pcl_.reset();
}

void host_interpreter::language_reset(const host_command&, byte_reader&) {
    language_ = initial_state();
    introducer_middle_ = '/';
}

void host_interpreter::set_introducer(const host_command& command, byte_reader&) {
    const host_param* p = command.param(0);
    const uint8_t middle = p && !p->text.empty() ? static_cast<uint8_t>(p->text[0]) : 0;
    if (middle <= ' ' || middle == ';' || middle == 127) {
        state_.warn("SCRC at byte " + std::to_string(command.offset) + " needs a character");
        return;
    }
    introducer_middle_ = middle;
}

void host_interpreter::begin_macro(const host_command& command, byte_reader& in) {
    const host_param* p = command.param(0);
    macro_name_ = p ? p->text : std::string();
    macro_start_ = in.pos;
}

// The body is kept for completeness; no command runs a macro yet.
void host_interpreter::end_macro(const host_command& command, byte_reader& in) {
    if (!macro_name_) return;
    const auto body = in.data.subspan(macro_start_, command.offset - macro_start_);
    macros_[*macro_name_] = std::string(body.begin(), body.end());
    macro_name_.reset();
}

void host_interpreter::raster(const host_command&, byte_reader& in) {
    in.pos = in.find(raster_end);
    in.skip(raster_end.size());
}

namespace {

// Parameter i as a whole number within [low, high], else nullopt.
std::optional<int> whole_number(const host_command& command, size_t i, int low, int high) {
    const std::optional<double> value = command.number(i);
    if (!value || *value != std::floor(*value) || *value < low || *value > high)
        return std::nullopt;
    return static_cast<int>(*value);
}

std::string at_byte(const host_command& command) {
    return command.keyword + " at byte " + std::to_string(command.offset);
}

} // namespace

// Dots of 1/600 or 1/300 inch.
void host_interpreter::dot_unit(const host_command& command, byte_reader&) {
    const std::optional<int> dpi = whole_number(command, 0, 300, 600);
    if (dpi != 300 && dpi != 600) {
        state_.warn(at_byte(command) + " needs 600 or 300; the unit stays");
        return;
    }
    language_.unit = fine_per_inch / *dpi;
}

void host_interpreter::declare_font(const host_command& command, byte_reader&) {
    const auto number = whole_number(command, 0, 1, max_font_number);
    const auto resolution = whole_number(command, 1, 0, 1);
    const host_param* name = command.param(2);
    const auto width = whole_number(command, 3, 0, max_glyph_dots);
    const auto height = whole_number(command, 4, 0, max_glyph_dots);
    const auto first = whole_number(command, 5, 33, 255);
    const auto count = whole_number(command, 6, 1, 223);
    std::string needs;
    if (!number)
        needs = "a font number 1..32767";
    else if (!resolution)
        needs = "the resolution 1 (600 dpi) or 0 (300 dpi)";
    else if (name && name->text.size() > max_font_name)
        needs = "a name of at most 32 characters";
    else if (!width || !height)
        needs = "a cell of 0..4000 dots";
    else if (!first || !count || *first + *count - 1 > 255)
        needs = "character codes within 33..255";
    if (!needs.empty()) {
        state_.warn(at_byte(command) + " needs " + needs + "; no font declared");
        return;
    }
    bitmap_font font;
    font.dpi = *resolution == 1 ? 600 : 300;
    font.name = name ? name->text : std::string();
    font.cell_width = *width;
    font.cell_height = *height;
    font.first = *first;
    font.count = *count;
    bitmap_fonts_[*number] = std::move(font);
}

void host_interpreter::define_glyph(const host_command& command, byte_reader& in) {
    bitmap_glyph glyph;
    glyph_data(command, in, &glyph);
}

// Reads the rows of GLYF n,c,h,w,left,top,advance; and, with `into`, keeps
// the glyph in font n.
void host_interpreter::glyph_data(const host_command& command, byte_reader& in,
                                  bitmap_glyph* into) {
    const auto height = whole_number(command, 2, 0, max_glyph_dots);
    const auto width = whole_number(command, 3, 0, max_glyph_dots);
    if (!height || !width) {
        state_.warn(at_byte(command) + " needs a glyph of 0..4000 dots; skipped to ';'");
        skip_past_semicolon(in);
        return;
    }
    std::string problem;
    std::optional<std::vector<uint8_t>> dots = read_glyph_rows(in, *width, *height, problem);
    if (!problem.empty()) state_.warn(at_byte(command) + ": " + problem);
    if (!dots || !into) return;

    const auto number = whole_number(command, 0, 1, max_font_number);
    const auto code = whole_number(command, 1, 0, 255);
    const auto left = whole_number(command, 4, -max_glyph_dots, max_glyph_dots);
    const auto top = whole_number(command, 5, -max_glyph_dots, max_glyph_dots);
    const auto advance = whole_number(command, 6, 0, 32 * max_glyph_dots);
    if (!number || !code || !left || !top || !advance) {
        state_.warn(at_byte(command) + " needs a font, a code, left, top and advance; dropped");
        return;
    }
    const auto font = bitmap_fonts_.find(*number);
    if (font == bitmap_fonts_.end()) {
        state_.warn(at_byte(command) + ": font " + std::to_string(*number) +
                    " is not declared; dropped");
        return;
    }
    if (*code < font->second.first || *code >= font->second.first + font->second.count) {
        state_.warn(at_byte(command) + ": code " + std::to_string(*code) +
                    " is not one of the font's; dropped");
        return;
    }
    *into = {*width, *height, *left, *top, *advance, std::move(*dots)};
    font->second.glyphs[*code] = std::move(*into);
}

void host_interpreter::delete_font(const host_command& command, byte_reader&) {
    const auto number = whole_number(command, 0, 1, max_font_number);
    if (!number) {
        state_.warn(at_byte(command) + " needs a font number 1..32767");
        return;
    }
    bitmap_fonts_.erase(*number);
}

// RING d,e: a black ring of outer diameter d and inner diameter e (0: a
// disc) centred on the cursor, which does not move.
void host_interpreter::ring(const host_command& command, byte_reader&) {
    draw_ring(state_.page, state_.cursor, length(command, 0), length(command, 1));
}

void host_interpreter::exit(const host_command&, byte_reader&) {
    exit_ = true;
}

void host_interpreter::accept(const host_command&, byte_reader&) {}

} // namespace bcfilt_sim::render_detail
