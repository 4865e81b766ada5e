// The host command language of docs/host-language.md, as the simulated
// printer executes it. Commands are looked up in one table of handlers
// (host_language.cpp); a new command is one handler and one table row.
// Commands not in the table are skipped to their ';' with a warning.
#pragma once

#include "sim/render/bitmap_fonts.h"
#include "sim/render/byte_reader.h"
#include "sim/render/pcl_interpreter.h"
#include "sim/render/printer_state.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bcfilt_sim::render_detail {

struct host_param {
    std::string text;    // a string's contents, else the parameter as written
    bool quoted = false; // given as a string

    std::optional<double> number() const;
    // The parameter's first character in upper case, 0 if empty.
    char letter() const;
};

struct host_command {
    std::string keyword; // upper case
    std::vector<host_param> params;
    size_t offset = 0; // of the keyword in the stream

    // Parameter i, or nullptr when absent or empty.
    const host_param* param(size_t i) const;
    std::optional<double> number(size_t i) const {
        const host_param* p = param(i);
        return p ? p->number() : std::nullopt;
    }
};

class host_interpreter {
  public:
    // `host_unit` as host_settings::unit: 0 inch, 1 cm, 2 dots, 3 points.
    host_interpreter(printer_state& state, pcl_interpreter& pcl, int host_unit);

    // The introducer's middle character ('/' until SCRC).
    uint8_t introducer_middle() const { return introducer_middle_; }

    // Runs the commands after an introducer until EXIT (read), a universal
    // exit (left for PCL) or the end of the stream.
    void run(byte_reader& in);

  private:
    // A handler reads its parameters; a command followed by raw data reads
    // the data from `in`.
    using handler = void (host_interpreter::*)(const host_command&, byte_reader& in);
    struct command_entry {
        std::string_view keyword;
        handler run;
    };
    static std::span<const command_entry> commands();
    static const command_entry* find_command(std::string_view keyword);

    enum class read_result { complete, restart, cut_off };
    read_result read_command(byte_reader& in, host_command& command);
    bool at_introducer(const byte_reader& in) const;

    // A font selected by FONT or ALTF: a resident face, or a downloaded
    // bitmap font by its number (looked up when text is printed: it may
    // have been deleted since).
    struct host_font {
        text_font face;
        std::optional<int> bitmap;
    };
    // Host state that SCPL saves and RPPL restores.
    struct language_state {
        fine unit = fine_per_inch;
        host_font font;
        host_font alternate;
    };
    language_state initial_state() const;
    fine length(const host_command& command, size_t i) const;
    host_font selected_font(const host_command& command);
    // The bitmap font a text is printed in; nullptr (with a warning) when it
    // is not defined.
    const bitmap_font* bitmap_for(const host_font& font, const host_command& command);
    fine text_width(const host_font& font, std::string_view text, const host_command& command);
    void draw_text(const host_font& font, std::string_view text, position origin,
                   const host_command& command,
                   text_direction direction = text_direction::rightward);
    // GLYF's row data, also read (and dropped) inside a macro definition.
    void glyph_data(const host_command& command, byte_reader& in, bitmap_glyph* into);
    std::string_view text_param(const host_command& command);
    // Counts a symbol in render_result::drawn, at the cursor.
    void record_drawn_symbol(const host_command& command);

    void page(const host_command&, byte_reader&);
    void eject(const host_command&, byte_reader&);
    void unit(const host_command&, byte_reader&);
    void pcl_unit(const host_command&, byte_reader&);
    void move_absolute(const host_command&, byte_reader&);
    void move_relative(const host_command&, byte_reader&);
    void move_to_margin(const host_command&, byte_reader&);
    void black_box(const host_command&, byte_reader&);
    void barcode(const host_command&, byte_reader&);
    void font(const host_command&, byte_reader&);
    void alternate_font(const host_command&, byte_reader&);
    void text(const host_command&, byte_reader&);
    void right_text(const host_command&, byte_reader&);
    void centred_text(const host_command&, byte_reader&);
    void left_text(const host_command&, byte_reader&);
    void dot_unit(const host_command&, byte_reader&);
    void declare_font(const host_command&, byte_reader&);
    void define_glyph(const host_command&, byte_reader&);
    void delete_font(const host_command&, byte_reader&);
    void ring(const host_command&, byte_reader&);
    void rotated_text(const host_command&, byte_reader&);
    void note(const host_command&, byte_reader&);
    void foot(const host_command&, byte_reader&);
    void symbol_begins(const host_command&, byte_reader&);
    void save_state(const host_command&, byte_reader&);
    void restore_state(const host_command&, byte_reader&);
    void pcl_reset(const host_command&, byte_reader&);
    void language_reset(const host_command&, byte_reader&);
    void set_introducer(const host_command&, byte_reader&);
    void begin_macro(const host_command&, byte_reader&);
    void end_macro(const host_command&, byte_reader&);
    void raster(const host_command&, byte_reader&);
    void exit(const host_command&, byte_reader&);
    void accept(const host_command&, byte_reader&);

    printer_state& state_;
    pcl_interpreter& pcl_;
    fine default_unit_;
    language_state language_;
    std::optional<language_state> saved_;
    uint8_t introducer_middle_ = '/';
    bool exit_ = false;
    std::optional<std::string> macro_name_; // while a definition is read
    size_t macro_start_ = 0;
    std::map<std::string, std::string> macros_;
    std::map<int, bitmap_font> bitmap_fonts_;
};

} // namespace bcfilt_sim::render_detail
