#pragma once

// Test pages made without the renderer: libzint draws the symbols, pasted onto a white page.

#include "sim/render/page_image.h"

#include <zint.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>

namespace bcfilt_sim::test {

struct placed {
    int left = 0, top = 0, right = 0, bottom = 0; // what zint drew, text and quiet zones included
};

inline page_image letter_page(int dpi = 600) {
    page_image page;
    page.dpi = dpi;
    page.width = int(8.5 * dpi);
    page.height = 11 * dpi;
    page.gray.assign(size_t(page.width) * size_t(page.height), 255);
    return page;
}

struct symbol_request {
    int symbology = BARCODE_CODE128;
    std::string data;
    double module_px = 6; // X dimension in pixels (even: zint scales by halves)
    int input_mode = DATA_MODE;
    int option_2 = 0;
    int option_3 = 0;
    int rotate = 0; // 0, 90, 180, 270
};

// Draws the symbol with its top left corner at (x, y).
inline placed place(page_image& page, int x, int y, const symbol_request& r) {
    zint_symbol* s = ZBarcode_Create();
    s->symbology = r.symbology;
    s->input_mode = r.input_mode;
    s->option_2 = r.option_2;
    s->option_3 = r.option_3;
    s->scale = float(r.module_px / 2);
    const auto* bytes = reinterpret_cast<const unsigned char*>(r.data.data());
    if (ZBarcode_Encode_and_Buffer(s, bytes, int(r.data.size()), r.rotate) >= ZINT_ERROR) {
        const std::string error = s->errtxt;
        ZBarcode_Delete(s);
        throw std::runtime_error("zint: " + error);
    }
    const int w = s->bitmap_width, h = s->bitmap_height;
    for (int row = 0; row < h && y + row < page.height; ++row)
        for (int col = 0; col < w && x + col < page.width; ++col) {
            const unsigned char* rgb = s->bitmap + 3 * (size_t(row) * size_t(w) + size_t(col));
            page.gray[size_t(y + row) * size_t(page.width) + size_t(x + col)] =
                uint8_t((rgb[0] * 299 + rgb[1] * 587 + rgb[2] * 114) / 1000);
        }
    ZBarcode_Delete(s);
    return {x, y, x + w, y + h};
}

// Lines of glyph-sized black marks, like 10-point text, to stand near the symbols.
inline void place_text(page_image& page, int x, int y, int width, int lines, unsigned seed = 1) {
    std::mt19937 random(seed);
    const int em = int(std::lround(page.dpi * 10.0 / 72)); // 10 pt
    for (int line = 0; line < lines; ++line) {
        const int base = y + line * em * 6 / 5;
        for (int cx = x; cx < x + width;) {
            const int glyph = em / 3 + int(random() % unsigned(em / 4));
            if (random() % 7 == 0) { // a word space
                cx += em / 3;
                continue;
            }
            const int height = em / 2 + int(random() % unsigned(em / 4));
            for (int py = base + em - height; py < base + em && py < page.height; ++py)
                for (int px = cx; px < cx + glyph - em / 12 && px < page.width; ++px)
                    if ((px + py) % 5) page.gray[size_t(py) * size_t(page.width) + size_t(px)] = 0;
            cx += glyph;
        }
    }
}

} // namespace bcfilt_sim::test
