// What the PCL and host-language interpreters share: the sheet, the fonts,
// one cursor and one cursor stack.
#pragma once

#include "sim/render/fonts.h"
#include "sim/render/page_sink.h"
#include "sim/render/render.h"

#include <string>
#include <vector>

namespace bcfilt_sim::render_detail {

struct printer_state {
    printer_state(const render_options& options, render_result& result)
        : result(result), page(options.dpi, result.pages),
          fonts(options.font_directory, options.dpi) {}

    render_result& result;
    page_sink page;
    font_library fonts;
    position cursor;
    std::vector<position> cursor_stack;

    // PCL keeps at most 20 positions; further pushes are ignored, as are
    // pops of an empty stack.
    void push_cursor() {
        if (cursor_stack.size() < 20) cursor_stack.push_back(cursor);
    }
    void pop_cursor() {
        if (cursor_stack.empty()) return;
        cursor = cursor_stack.back();
        cursor_stack.pop_back();
    }
    // Where the escape sequence or host command being read begins.
    size_t item_offset = 0;

    void warn(std::string message) {
        result.warnings.push_back(std::move(message));
        result.warning_offsets.push_back(item_offset);
    }
};

} // namespace bcfilt_sim::render_detail
