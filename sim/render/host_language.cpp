#include "sim/render/host_language.h"

#include "sim/render/host_barcode.h"

#include <algorithm>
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
    // The plug-in announces every symbol it
    // draws, PCL bars and BARC alike, with SYM; a command that draws one
    // unannounced would call record_drawn_symbol() itself.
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
        {"RTTX", &host_interpreter::rotated_text},
        {"STXT", &host_interpreter::fixed_text},
        {"FDEF", &host_interpreter::define_font},
        {"GDEF", &host_interpreter::define_glyph},
        {"DELF", &host_interpreter::delete_font},
        {"RING", &host_interpreter::ring},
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
    initial.font.size_points = 10;
    initial.font.fixed_advance = to_fine(0.6 * 10, fine_per_point);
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
            // A definition is stored, not executed; raster data in it is
            // still raw bytes.
            if (command.keyword == "ENDM")
                end_macro(command, in);
            else if (command.keyword == "GRRD")
                raster(command, in);
            else if (command.keyword == "GDEF")
                define_glyph(command, in); // its rows are raw bytes; the font is not changed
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

fine host_interpreter::text_width(const text_font& font, std::string_view text) {
    fine width = 0;
    for (const char c : text)
        width += state_.fonts.advance(font, static_cast<uint8_t>(c));
    return width;
}

void host_interpreter::draw_text(const text_font& font, std::string_view text, position origin,
                                 text_direction direction) {
    for (const char c : text) {
        const fine advance =
            state_.fonts.draw(state_.page, font, static_cast<uint8_t>(c), origin, direction);
        if (direction == text_direction::upward)
            origin.y -= advance;
        else
            origin.x += advance;
    }
}

// Resident fonts: 0 DejaVu Sans Mono (0.6 em pitch), 1 DejaVu Sans, 2 DejaVu Serif.
text_font host_interpreter::resident_font(const host_command& command) {
    text_font font;
    const int number = static_cast<int>(command.number(0).value_or(0));
    const double size = command.number(1).value_or(10);
    font.size_points = size > 0 ? std::min(size, max_font_points) : 10;
    switch (number) {
    case 0: font.fixed_advance = to_fine(0.6 * font.size_points, fine_per_point); break;
    case 1: font.family = font_family::sans; break;
    case 2: font.family = font_family::serif; break;
    default:
        state_.warn("host font " + std::to_string(number) + " at byte " +
                    std::to_string(command.offset) + " is not resident; font 0 used");
        font.fixed_advance = to_fine(0.6 * font.size_points, fine_per_point);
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

void host_interpreter::move_absolute(const host_command& command, byte_reader&) {
    if (command.number(0)) state_.cursor.x = length(command, 0);
    if (command.number(1)) state_.cursor.y = length(command, 1);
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

// A downloaded font's number selects it (its size is its bitmaps'); a number
// neither resident nor downloaded warns and selects font 0.
void host_interpreter::font(const host_command& command, byte_reader&) {
    const int number = static_cast<int>(command.number(0).value_or(0));
    if (number > 2 && bitmap_fonts_.find(number)) {
        language_.bitmap_font = number;
        return;
    }
    language_.bitmap_font = 0;
    language_.font = resident_font(command);
}

const bitmap_font* host_interpreter::selected_bitmap_font(const host_command& command) {
    if (language_.bitmap_font == 0) return nullptr;
    const bitmap_font* font = bitmap_fonts_.find(language_.bitmap_font);
    if (!font) {
        state_.warn("font " + std::to_string(language_.bitmap_font) + " used at byte " +
                    std::to_string(command.offset) + " is no longer defined; font 0 used");
        language_.bitmap_font = 0;
    }
    return font;
}

void host_interpreter::alternate_font(const host_command& command, byte_reader&) {
    language_.alternate = resident_font(command);
}

// In a downloaded font the glyphs' top left corners stand on the cursor's
// line; resident fonts' baselines do.
void host_interpreter::text(const host_command& command, byte_reader&) {
    const std::string_view text = text_param(command);
    if (const bitmap_font* font = selected_bitmap_font(command)) {
        bitmap_fonts_.draw(state_.page, *font, text, state_.cursor);
        state_.cursor.x += bitmap_fonts_.width(*font, text);
        return;
    }
    draw_text(language_.font, text, state_.cursor);
    state_.cursor.x += text_width(language_.font, text);
}

void host_interpreter::right_text(const host_command& command, byte_reader&) {
    const std::string_view text = text_param(command);
    if (const bitmap_font* font = selected_bitmap_font(command)) {
        bitmap_fonts_.draw(state_.page, *font, text,
                           {state_.cursor.x - bitmap_fonts_.width(*font, text), state_.cursor.y});
        return;
    }
    draw_text(language_.font, text,
              {state_.cursor.x - text_width(language_.font, text), state_.cursor.y});
}

void host_interpreter::centred_text(const host_command& command, byte_reader&) {
    const std::string_view text = text_param(command);
    if (const bitmap_font* font = selected_bitmap_font(command)) {
        bitmap_fonts_.draw(
            state_.page, *font, text,
            {state_.cursor.x - bitmap_fonts_.width(*font, text) / 2, state_.cursor.y});
        return;
    }
    draw_text(language_.font, text,
              {state_.cursor.x - text_width(language_.font, text) / 2, state_.cursor.y});
}

// TEXT that leaves the cursor where it was.
void host_interpreter::fixed_text(const host_command& command, byte_reader&) {
    const std::string_view text = text_param(command);
    if (const bitmap_font* font = selected_bitmap_font(command))
        bitmap_fonts_.draw(state_.page, *font, text, state_.cursor);
    else
        draw_text(language_.font, text, state_.cursor);
}

// FDEF n,r: font n (3 and up) of bitmaps with r dots per inch (72..1200).
void host_interpreter::define_font(const host_command& command, byte_reader&) {
    const double number = command.number(0).value_or(0);
    const double resolution = command.number(1).value_or(0);
    if (number < 3 || number > 99999 || resolution < 72 || resolution > 1200) {
        state_.warn("FDEF at byte " + std::to_string(command.offset) +
                    " needs a font number from 3 and a resolution of 72 to 1200");
        return;
    }
    bitmap_fonts_.define(static_cast<int>(number), static_cast<int>(resolution));
}

// GDEF n,c,w,h; then the rows: the glyph for character c of font n.
void host_interpreter::define_glyph(const host_command& command, byte_reader& in) {
    const double number = command.number(0).value_or(0);
    const double code = command.number(1).value_or(-1);
    const double width = command.number(2).value_or(-1);
    const double height = command.number(3).value_or(-1);
    const std::string where = "GDEF at byte " + std::to_string(command.offset);
    if (code < 0 || code > 255 || width < 0 || width > 4096 || height < 0 || height > 4096) {
        // Without a size no rows can be read: what follows is taken as commands.
        state_.warn(where + " needs a character code, a width and a height");
        return;
    }
    bitmap_glyph glyph;
    if (const auto error = bitmap_font_store::read_rows(in, static_cast<int>(width),
                                                        static_cast<int>(height), glyph)) {
        state_.warn(where + ": " + *error);
        return;
    }
    if (macro_name_) return; // stored with the macro, not executed
    if (!bitmap_fonts_.find(static_cast<int>(number))) {
        state_.warn(where + ": font " + std::to_string(static_cast<int>(number)) +
                    " is not defined; glyph dropped");
        return;
    }
    bitmap_fonts_.add_glyph(static_cast<int>(number), static_cast<uint8_t>(code), std::move(glyph));
}

// Deleting a font that is not defined does nothing.
void host_interpreter::delete_font(const host_command& command, byte_reader&) {
    if (const auto number = command.number(0)) bitmap_fonts_.remove(static_cast<int>(*number));
}

// RING d,e: a dark ring of outer diameter d and inner diameter e (0: a disc)
// centred on the cursor; the cursor does not move.
void host_interpreter::ring(const host_command& command, byte_reader&) {
    draw_ring(state_.page, state_.cursor, length(command, 0), length(command, 1));
}

void host_interpreter::rotated_text(const host_command& command, byte_reader&) {
    draw_text(language_.font, text_param(command), state_.cursor, text_direction::upward);
}

// A frame h millimetres tall, the text inside it 1 mm from the left edge and
// centred vertically on its capitals.
void host_interpreter::note(const host_command& command, byte_reader&) {
    const std::string_view text = text_param(command);
    const text_font& font = language_.font;
    const fine em = to_fine(font.size_points, fine_per_point);
    const double millimetres = command.number(1).value_or(0);
    const fine height = millimetres > 0 ? to_fine(millimetres, fine_per_millimetre) : em * 8 / 5;
    const fine padding = fine_per_millimetre;
    const fine width = text_width(font, text) + 2 * padding;
    const fine line = std::max(fine_per_inch / 150, fine_per_inch / state_.page.dpi());
    const position corner = state_.cursor; // bottom left
    page_sink& page = state_.page;
    page.fill(corner.x, corner.y - height, width, line, 0);
    page.fill(corner.x, corner.y - line, width, line, 0);
    page.fill(corner.x, corner.y - height, line, height, 0);
    page.fill(corner.x + width - line, corner.y - height, line, height, 0);
    const fine cap = static_cast<fine>(static_cast<double>(em) * cap_height_em);
    draw_text(font, text, {corner.x + padding, corner.y - (height - cap) / 2});
    state_.result.notes.push_back(
        {page.page_index(), to_inch(corner.x), to_inch(corner.y), std::string(text)});
}

// The page's last line: the baseline half an inch above the bottom edge.
void host_interpreter::foot(const host_command& command, byte_reader&) {
    draw_text(language_.font, text_param(command),
              {pcl_.left_margin(), page_height - fine_per_inch / 2});
    state_.page.eject();
    state_.cursor = pcl_.home();
}

void host_interpreter::record_drawn_symbol(const host_command& command) {
    const std::optional<double> identifier = command.number(0);
    state_.result.drawn.push_back({state_.page.page_index(), to_inch(state_.cursor.x),
                                   to_inch(state_.cursor.y), command.keyword,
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

void host_interpreter::exit(const host_command&, byte_reader&) {
    exit_ = true;
}

void host_interpreter::accept(const host_command&, byte_reader&) {}

} // namespace bcfilt_sim::render_detail
