// PCL 5 as the simulated printer understands it: cursor, rectangles and
// text are drawn; raster data, downloads, macros, HP-GL/2, PJL and other
// languages are skipped by their framing, never read as text.
#pragma once

#include "sim/render/byte_reader.h"
#include "sim/render/printer_state.h"

#include <array>
#include <cstdint>

namespace bcfilt_sim::render_detail {

class pcl_interpreter {
  public:
    explicit pcl_interpreter(printer_state& state);

    // Interprets from the reading position until the host-language
    // introducer '^', middle, '^' (read; answers true) or the end (false).
    bool run(byte_reader& in, uint8_t introducer_middle);

    // ESC E: ejects a marked page, restores every default (the paper too),
    // cursor home.
    void reset();
    void set_unit(double units_per_inch);
    fine left_margin() const { return left_margin_; }
    // PCL's y = 0: the top margin, from the logical page's top.
    fine top_margin() const { return top_margin_; }
    // The first line's baseline at the left margin: 3/4 of a line below the
    // top margin.
    position home() const { return {left_margin_, top_margin_ + vmi_ * 3 / 4}; }

  private:
    // As the font selection commands give it.
    struct font_request {
        double spacing = 0; // 0 fixed, 1 proportional
        double pitch = 10;  // characters per inch
        double height = 12; // points
        double style = 0;
        double weight = 0;
        double typeface = 4099;
    };
    struct value {
        double number = 0;
        bool relative = false; // written with a sign
    };

    void escape(byte_reader& in);
    // Answers false when the rest of the sequence is abandoned (the stream
    // changed language).
    bool command(byte_reader& in, uint8_t prefix, uint8_t group, uint8_t letter, value parameter);
    void font_parameter(int which, uint8_t letter, double number);
    void select_font();
    void control_or_text(uint8_t byte);
    void print(char32_t code);
    void universal_exit(byte_reader& in);
    static void skip_hpgl(byte_reader& in);
    void line_feed();
    // ESC&l#A and ESC&l#O: the page so far is printed, the margins and the
    // cursor go back to their defaults on the new logical page.
    void new_logical_page(const logical_page& layout);
    void default_margins();

    printer_state& state_;
    double unit_ = 300; // PCL units per inch
    fine hmi_ = 0;
    fine vmi_ = 0;
    fine left_margin_ = 0;
    fine right_margin_ = 0; // from the logical page's left edge
    fine top_margin_ = 0;
    fine rect_width_ = 0;
    fine rect_height_ = 0;
    std::array<font_request, 2> fonts_{}; // primary, secondary
    int active_font_ = 0;
    text_font font_;
    int line_termination_ = 0;
    fine last_advance_ = 0;
    bool utf8_ = false;
    char32_t utf8_code_ = 0;
    int utf8_pending_ = 0;
    bool defining_macro_ = false;
};

} // namespace bcfilt_sim::render_detail
