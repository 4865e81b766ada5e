#include "matrix/module_printer.h"

#include "host/arena.h"
#include "host/number_format.h"
#include "host/output.h"
#include "matrix/matrix_texts.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace bcfilt {

namespace {

constexpr uint32_t fine_dpi = 600;
constexpr uint32_t coarse_dpi = 300;
// Above this many 600-dpi dots a module prints at 300 dpi: the font
// download shrinks to a quarter.
constexpr uint32_t fine_module_limit = 100;

// The block font: code first_code + v draws the 2 x 2 block whose bits v are
// these modules.
constexpr uint32_t top_right = 1;
constexpr uint32_t top_left = 2;
constexpr uint32_t bottom_right = 4;
constexpr uint32_t bottom_left = 8;
constexpr uint32_t glyph_count = 16;
// Glyph advances are given in 1/32 dot.
constexpr uint32_t advance_units_per_dot = 32;
// The selection size in hundredths of a point per dot of cell height: the
// height the cell would have at 300 dpi (72 / 300 = 0.24 point per dot).
constexpr uint32_t size_hundredths_per_dot = 24;
constexpr uint32_t size_places = 2;

// The top n bits of a byte, n = 0..8.
constexpr std::array<uint8_t, 9> top_bits = {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};

// A 6-bit group of the row encoding: 64 + g, except 63, which is '/'.
constexpr uint8_t group_character(uint32_t group) {
    return group == 63 ? uint8_t{'/'} : static_cast<uint8_t>(64 + group);
}

// False once the output is full: the symbol cannot be completed, and there
// is always more of it to come where this is asked.
bool output_has_room() {
    if (output.cursor < output.limit) return true;
    output.overflowed = true;
    return false;
}

// Sets `count` dots from dot `first` on (counted from the most significant
// bit of row[0]).
void set_dots(std::span<uint8_t> row, uint32_t first, uint32_t count) {
    uint32_t index = first / 8;
    uint32_t bit = first % 8;
    while (count > 0) {
        const uint32_t n = std::min(8 - bit, count);
        row[index] = static_cast<uint8_t>(row[index] | (top_bits[n] >> bit));
        count -= n;
        bit = 0;
        ++index;
    }
}

// One module row of a glyph, `copies` times: encoded once, then copied from
// the output buffer, doubling the copied stretch each time.
void write_glyph_rows(std::span<const uint8_t> row, uint32_t copies) {
    const uint8_t* const start = output.cursor;
    std::array<uint8_t, 3> text{};
    for (uint32_t at = 0; at + 1 < row.size(); at += 2) {
        const auto word = static_cast<uint16_t>(row[at] << 8 | row[at + 1]);
        write_bytes(text.data(), encode_glyph_word(word, text));
    }
    const auto length = static_cast<uint32_t>(output.cursor - start);
    uint32_t written = 1;
    while (written < copies && output_has_room()) {
        const uint32_t count = std::min(written, copies - written);
        write_bytes(start, count * length); // never overlaps: start + written x length = cursor
        written += count;
    }
}

// "DELF1841;BFNT 1841,<flag>,'name',<w>,<h>,41,16;", the 16 glyphs and
// "DOTS <dpi>;MRP0,-". False when the output filled up.
bool format_block_font(const module_print_plan& plan) {
    const uint32_t cell_width = 2 * plan.module_width;
    const uint32_t cell_height = 2 * plan.module_height;
    write_text(matrix_text::delete_font);
    write_text(matrix_text::font_number);
    write_text(matrix_text::font_header);
    write_text(matrix_text::font_number);
    write_byte(',');
    write_byte(plan.dpi == fine_dpi ? '1' : '0');
    write_text(matrix_text::font_name);
    write_unsigned(cell_width, 0);
    write_byte(',');
    write_unsigned(cell_height, 0);
    write_text(matrix_text::font_glyphs);

    std::array<uint8_t, max_glyph_row_bytes> row_bytes{};
    const std::span<uint8_t> row = std::span(row_bytes).first(glyph_row_bytes(plan.module_width));
    for (uint32_t v = 0; v < glyph_count; ++v) {
        if (!output_has_room()) return false;
        write_text(matrix_text::glyph);
        write_text(matrix_text::font_number);
        write_byte(',');
        write_unsigned(block_font_first_code + v, 0);
        write_byte(',');
        write_unsigned(cell_height, 0);
        write_byte(',');
        write_unsigned(cell_width, 0);
        write_text(",0,0,");
        write_unsigned(advance_units_per_dot * cell_width, 0);
        write_byte(';');
        render_glyph_row((v & top_left) != 0, (v & top_right) != 0, plan.module_width, row);
        write_glyph_rows(row, plan.module_height);
        render_glyph_row((v & bottom_left) != 0, (v & bottom_right) != 0, plan.module_width, row);
        write_glyph_rows(row, plan.module_height);
        write_byte(';');
    }
    // What follows the font in every symbol of its plan, kept with it: the
    // dot unit and the start of the move up.
    write_text(matrix_text::resolution);
    write_unsigned(plan.dpi, 0);
    write_byte(';');
    write_text(matrix_text::move_up);
    return output_has_room();
}

// The last block font written, kept in the work arena: labels of one job
// mostly share their module size, and the font's text is most of a small
// symbol's output.
struct block_font_cache {
    uint32_t dpi = 0; // 0: nothing kept
    uint32_t module_width = 0;
    uint32_t module_height = 0;
    uint32_t length = 0;
};
constexpr uint32_t cache_text_bytes = block_font_cache_bytes - sizeof(block_font_cache);

block_font_cache& font_cache() {
    return *reinterpret_cast<block_font_cache*>(work_arena->block_font_cache);
}
uint8_t* font_cache_text() {
    return reinterpret_cast<uint8_t*>(work_arena->block_font_cache) + sizeof(block_font_cache);
}

bool write_block_font(const module_print_plan& plan) {
    if (work_arena == nullptr) return format_block_font(plan); // a printer alone, in tests
    block_font_cache& cache = font_cache();
    if (cache.dpi == plan.dpi && cache.module_width == plan.module_width &&
        cache.module_height == plan.module_height) {
        write_bytes(font_cache_text(), cache.length);
        return output_has_room();
    }
    const uint8_t* const start = output.cursor;
    const bool overflowed_before = output.overflowed;
    const bool complete = format_block_font(plan);
    const auto length = static_cast<uint32_t>(output.cursor - start);
    cache = {};
    if (complete && !overflowed_before && !output.overflowed && length <= cache_text_bytes) {
        std::copy(start, static_cast<const uint8_t*>(output.cursor), font_cache_text());
        cache = {plan.dpi, plan.module_width, plan.module_height, length};
    }
    return complete;
}

// Modules merged a stretch at a time before they become block codes, a
// machine word of them at a time.
constexpr uint32_t merge_stretch = 64;
using merge_word = size_t;
constexpr merge_word low_bits = ~merge_word{0} / 0xFF; // bit 0 of every byte
constexpr uint32_t lower_row_shift = 2;
static_assert(bottom_right == top_right << lower_row_shift && top_left == 2 * top_right &&
              bottom_left == 2 * bottom_right);
static_assert(merge_stretch % sizeof(merge_word) == 0);

// Per module place: bit 0 the upper module, bit 2 the lower one (none under
// an odd last row: `lower` empty). Masks and shifts stay inside each byte,
// so the byte order and the word size do not matter.
void merge_rows(std::span<const uint8_t> upper, std::span<const uint8_t> lower, uint8_t* merged) {
    const uint8_t* const low = lower.empty() ? upper.data() : lower.data();
    const merge_word low_mask = lower.empty() ? 0 : low_bits;
    const size_t count = upper.size();
    size_t j = 0;
    for (; j + sizeof(merge_word) <= count; j += sizeof(merge_word)) {
        merge_word u;
        merge_word l;
        std::memcpy(&u, &upper[j], sizeof u);
        std::memcpy(&l, low + j, sizeof l);
        const merge_word m = (u & low_bits) | (l & low_mask) << lower_row_shift;
        std::memcpy(merged + j, &m, sizeof m);
    }
    if (j == count) return;
    // On 64-bit hosts a row's end often takes half a word more (widths
    // 8k + 4 and 8k + 6): one 32-bit step instead of four bytes.
    if constexpr (sizeof(merge_word) > sizeof(uint32_t)) {
        if (count - j >= sizeof(uint32_t)) {
            uint32_t u;
            uint32_t l;
            std::memcpy(&u, &upper[j], sizeof u);
            std::memcpy(&l, low + j, sizeof l);
            const auto mask = static_cast<uint32_t>(low_mask);
            const uint32_t m = (u & static_cast<uint32_t>(low_bits)) | (l & mask)
                                                                           << lower_row_shift;
            std::memcpy(merged + j, &m, sizeof m);
            j += sizeof(uint32_t);
        }
    }
    for (; j < count; ++j)
        merged[j] = static_cast<uint8_t>((upper[j] & 1u) | (low[j] & low_mask) << lower_row_shift);
}

// The block codes of two module rows, written straight into the output;
// `lower` is empty under an odd last row. Cut off (and flagged) at the limit.
void write_block_codes(std::span<const uint8_t> upper, std::span<const uint8_t> lower) {
    const size_t codes = (upper.size() + 1) / 2;
    const size_t count = std::min(codes, static_cast<size_t>(output.limit - output.cursor));
    uint8_t* line = output.cursor;
    output.cursor += count;
    if (count < codes) output.overflowed = true;
    std::array<uint8_t, merge_stretch + 1> merged;
    for (size_t first = 0; first < 2 * count; first += merge_stretch) {
        const size_t modules = std::min<size_t>(merge_stretch, upper.size() - first);
        merge_rows(upper.subspan(first, modules),
                   lower.empty() ? lower : lower.subspan(first, modules), merged.data());
        merged[modules] = 0; // the odd last column has no right half
        // A pair's left place counts twice, its right place once.
        const size_t stretch_codes = std::min((modules + 1) / 2, count - first / 2);
        for (size_t k = 0; k < stretch_codes; ++k)
            *line++ =
                static_cast<uint8_t>(block_font_first_code + 2 * merged[2 * k] + merged[2 * k + 1]);
    }
}

// What follows the symbol's last line: the move to its bottom right corner,
// and for an inverted symbol a dark surround as wide as the quiet zone (its
// light modules read against it as a normal symbol's dark ones against the
// paper), which leaves the cursor at that corner again. Moves ("MRP") and
// boxes ("BLK") take turns; each number is a sum of multiples of the
// symbol's side and of the quiet zone.
struct closing_command {
    int8_t side_x, zone_x, side_y, zone_y;
};
constexpr std::array<closing_command, 11> closing = {{
    {1, 0, 0, 0},    // to the bottom right corner (all a normal symbol has)
    {0, 1, 0, 1},    // the surround's bottom right corner
    {0, 0, -1, 0},   // up to the right side
    {0, 1, 1, 0},    // the right side
    {-1, -1, 0, -1}, // to the top's left end
    {1, 2, 0, 1},    // the top, across both corners
    {0, 0, 0, 1},    // down to the left side
    {0, 1, 1, 1},    // the left side and the bottom left corner
    {0, 1, 1, 0},    // to the bottom's left end
    {1, 0, 0, 1},    // the bottom
    {1, 0, 0, 0},    // back to the symbol's bottom right corner
}};

// What stands between the codes of two text lines: '"', ';', the move down
// by two module rows and the next text command with its '"'. Formatted once
// per symbol; the last line ends before the text command.
struct line_joint {
    std::array<uint8_t, 32> text{};
    uint32_t length = 0;      // the whole joint
    uint32_t last_length = 0; // after the last line

    void append(std::string_view part) {
        for (const char c : part)
            text[length++] = static_cast<uint8_t>(c);
    }
    explicit line_joint(uint32_t module_height) {
        append("\";");
        append(matrix_text::move_down);
        const formatted_number step = format_integer(2 * module_height);
        append({step.text, step.length});
        append(";");
        last_length = length;
        append(matrix_text::text);
        append("\"");
    }
};

} // namespace

void forget_block_font() {
    if (work_arena != nullptr) font_cache() = {};
}

module_print_plan plan_module_print(uint32_t module_width, uint32_t module_height) {
    const bool one_odd = (module_width & 1u) != 0 || (module_height & 1u) != 0;
    if (module_width <= fine_module_limit && module_height <= fine_module_limit && one_odd)
        return {fine_dpi, module_width, module_height};
    // A 1-dot module halved would vanish; it stays 1 dot (of 300 dpi).
    return {coarse_dpi, std::max(module_width / 2, 1u), std::max(module_height / 2, 1u)};
}

void render_glyph_row(bool left_dark, bool right_dark, uint32_t module_width,
                      std::span<uint8_t> row) {
    std::fill(row.begin(), row.end(), uint8_t{0});
    if (left_dark) set_dots(row, 0, module_width);
    if (right_dark) set_dots(row, module_width, module_width);
}

uint32_t encode_glyph_word(uint16_t word, std::span<uint8_t, 3> text) {
    const uint32_t high = word >> 10;
    const uint32_t middle = (word >> 4) & 0x3Fu;
    const uint32_t low = word & 0x0Fu;
    uint32_t count = 0;
    if (high != 0) text[count++] = group_character(high);
    if (high != 0 || middle != 0) text[count++] = group_character(middle);
    text[count++] = static_cast<uint8_t>('0' + low); // 48..63 always ends a word
    return count;
}

void print_module_matrix(std::span<uint8_t> matrix, uint32_t width, uint32_t height,
                         uint32_t module_width, uint32_t module_height, uint32_t inverse,
                         uint32_t quiet_zone, const module_print_context& context) {
    if (width == 0 || height == 0 || width > max_matrix_side || height > max_matrix_side ||
        matrix.size() / width < height || module_width == 0 || module_height == 0)
        return;
    const std::span<uint8_t> modules = matrix.first(size_t{width} * height);
    if (inverse == inverse_image)
        for (uint8_t& module : modules)
            module ^= 1u;

    const module_print_plan plan = plan_module_print(std::min(module_width, max_module_dots),
                                                     std::min(module_height, max_module_dots));
    if (!context.in_command_language) {
        write_text(matrix_text::entry);
        write_bytes(context.introducer);
    }
    write_text(matrix_text::setup);
    write_unsigned(context.identifier, 0);
    write_byte(';');
    if (!write_block_font(plan)) return;

    write_unsigned(height * plan.module_height, 0);
    write_byte(';');
    write_text(matrix_text::select);
    write_unsigned(size_hundredths_per_dot * 2 * plan.module_height, size_places);
    write_text(matrix_text::select_end);

    const line_joint joint(plan.module_height);
    // The first text command and its '"': the joint's end.
    write_bytes(&joint.text[joint.last_length], joint.length - joint.last_length);
    for (uint32_t row = 0; row < height; row += 2) {
        if (!output_has_room()) return;
        const auto upper = modules.subspan(size_t{row} * width, width);
        const bool last = row + 2 >= height;
        const auto lower = row + 1 < height ? modules.subspan(size_t{row + 1} * width, width)
                                            : std::span<uint8_t>();
        write_block_codes(upper, lower);
        write_bytes(joint.text.data(), last ? joint.last_length : joint.length);
    }

    // The whole width: the cursor ends at the symbol's right edge.
    const auto side_x = static_cast<int32_t>(width * plan.module_width);
    const auto side_y = static_cast<int32_t>(height * plan.module_height);
    const auto zone_x = static_cast<int32_t>(quiet_zone * plan.module_width);
    const auto zone_y = static_cast<int32_t>(quiet_zone * plan.module_height);
    // Below the last row of an odd height the lines went one module further
    // down: the first move comes back up by it.
    auto up = -static_cast<int32_t>((height & 1u) * plan.module_height);
    const size_t commands = inverse == inverse_image ? closing.size() : 1;
    for (size_t i = 0; i < commands; ++i) {
        const closing_command& c = closing[i];
        write_bytes(&matrix_text::move_and_box[(i & 1u) * matrix_text::keyword_length],
                    matrix_text::keyword_length);
        write_signed(c.side_x * side_x + c.zone_x * zone_x, 0);
        write_byte(',');
        write_signed(c.side_y * side_y + c.zone_y * zone_y + up, 0);
        write_byte(';');
        up = 0;
    }
    write_text(matrix_text::removal);
    if (!context.in_command_language) write_text(matrix_text::leave);
    return;
}

} // namespace bcfilt
