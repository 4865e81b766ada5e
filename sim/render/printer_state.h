// What the PCL and host-language interpreters share: the sheet, the fonts,
// one cursor and one cursor stack.
#pragma once

#include "sim/render/fonts.h"
#include "sim/render/page_sink.h"
#include "sim/render/render.h"

#include <iterator>
#include <string>
#include <vector>

namespace bcfilt_sim::render_detail {

struct printer_state {
    printer_state(const render_options& options, render_result& result,
                  const page_consumer& on_page)
        : result(result),
          page(options.dpi, options.buffers,
               [this, &on_page](page_image&& image) { print(std::move(image), on_page); }),
          fonts(options.font_directory, options.dpi),
          default_paper(paper_by_name(options.paper) ? paper_by_name(options.paper) : &papers[0]) {}

    render_result& result;
    page_sink page;
    font_library fonts;
    const paper_size* default_paper; // after a reset
    // From the logical page's top left corner (not PCL's origin, which
    // moves with the top margin).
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

    // Hands an ejected sheet on with the notes and marks recorded on it.
    void print(page_image&& image, const page_consumer& on_page) {
        rendered_page printed;
        printed.index = page.page_index() - 1; // counted as ejected
        printed.image = std::move(image);
        // This sheet's records are the last ones.
        const auto on_sheet = [&printed](const auto& records) {
            auto first = records.end();
            while (first != records.begin() && std::prev(first)->page == printed.index)
                --first;
            return std::vector(first, records.end());
        };
        printed.notes = on_sheet(result.notes);
        printed.drawn = on_sheet(result.drawn);
        on_page(std::move(printed));
    }

    void warn(std::string message) {
        result.warnings.push_back(std::move(message));
        result.warning_offsets.push_back(item_offset);
    }
};

} // namespace bcfilt_sim::render_detail
