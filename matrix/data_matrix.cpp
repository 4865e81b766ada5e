#include "matrix/data_matrix.h"

#include <algorithm>
#include <cstring>

namespace bcfilt {
namespace {

constexpr uint16_t field_polynomial = 301; // x^8 + x^5 + x^3 + x^2 + 1
constexpr int16_t first_root = 1;

constexpr std::array<data_matrix_size, data_matrix_size_count> sizes = {{
    // rows, columns, regions vertically, horizontally, check per block, blocks, data
    {10, 10, 1, 1, 5, 1, 3},       {12, 12, 1, 1, 7, 1, 5},       {14, 14, 1, 1, 10, 1, 8},
    {16, 16, 1, 1, 12, 1, 12},     {18, 18, 1, 1, 14, 1, 18},     {20, 20, 1, 1, 18, 1, 22},
    {22, 22, 1, 1, 20, 1, 30},     {24, 24, 1, 1, 24, 1, 36},     {26, 26, 1, 1, 28, 1, 44},
    {32, 32, 2, 2, 36, 1, 62},     {36, 36, 2, 2, 42, 1, 86},     {40, 40, 2, 2, 48, 1, 114},
    {44, 44, 2, 2, 56, 1, 144},    {48, 48, 2, 2, 68, 1, 174},    {52, 52, 2, 2, 42, 2, 204},
    {64, 64, 4, 4, 56, 2, 280},    {72, 72, 4, 4, 36, 4, 368},    {80, 80, 4, 4, 48, 4, 456},
    {88, 88, 4, 4, 56, 4, 576},    {96, 96, 4, 4, 68, 4, 696},    {104, 104, 4, 4, 56, 6, 816},
    {120, 120, 6, 6, 68, 6, 1050}, {132, 132, 6, 6, 62, 8, 1304}, {144, 144, 6, 6, 62, 10, 1558},
    {8, 18, 1, 1, 7, 1, 5},        {8, 32, 1, 2, 11, 1, 10},      {12, 26, 1, 1, 14, 1, 16},
    {12, 36, 1, 2, 18, 1, 22},     {16, 36, 1, 2, 24, 1, 32},     {16, 48, 1, 2, 28, 1, 49},
}};

// Each region has a solid finder edge left and bottom and a clock edge top
// and right around its data modules.
constexpr uint32_t region_border = 2;

constexpr uint32_t region_rows(const data_matrix_size& s) {
    return s.rows / s.regions_vertical - region_border;
}
constexpr uint32_t region_columns(const data_matrix_size& s) {
    return s.columns / s.regions_horizontal - region_border;
}
constexpr uint32_t mapping_rows(const data_matrix_size& s) {
    return s.regions_vertical * region_rows(s);
}
constexpr uint32_t mapping_columns(const data_matrix_size& s) {
    return s.regions_horizontal * region_columns(s);
}
constexpr uint32_t total_codewords(const data_matrix_size& s) {
    return s.data_capacity + uint32_t{s.check_per_block} * s.blocks;
}

// Every codeword fills 8 modules; at most the 2 x 2 fixed corner is left.
constexpr bool table_is_consistent() {
    for (const auto& s : sizes) {
        if (s.rows % s.regions_vertical != 0 || s.columns % s.regions_horizontal != 0) return false;
        if (mapping_rows(s) * mapping_columns(s) / 8 != total_codewords(s)) return false;
        if (s.rows * s.columns > data_matrix_max_side * data_matrix_max_side) return false;
        if (mapping_rows(s) * mapping_columns(s) > data_matrix_max_mapping_modules) return false;
        if (s.data_capacity > data_matrix_max_codewords) return false;
        if (uint32_t{s.check_per_block} * s.blocks > data_matrix_max_check_codewords) return false;
        if (s.check_per_block > data_matrix_max_check_per_block) return false;
        // Capacities ascend among the squares and among the rectangles.
        const auto index = static_cast<uint32_t>(&s - sizes.data());
        if (index != 0 && index != data_matrix_square_count &&
            sizes[index - 1].data_capacity >= s.data_capacity)
            return false;
        // A block's data and check codewords fit the stream area.
        if ((s.data_capacity + s.blocks - 1u) / s.blocks + s.check_per_block >
            data_matrix_max_codewords + data_matrix_max_check_codewords)
            return false;
    }
    return true;
}
static_assert(table_is_consistent());

// ASCII encodation values.
constexpr uint8_t ascii_offset = 1;      // a byte below 128 is written as byte + 1
constexpr uint8_t digit_pair_base = 130; // "00" .. "99" are 130 .. 229
constexpr uint8_t upper_shift = 235;     // then byte - 127
constexpr uint32_t upper_shift_offset = 127;
constexpr uint8_t high_bytes = 128;
constexpr uint8_t structured_append_codeword = 233;
constexpr uint8_t fnc1_codeword = 232;
constexpr uint8_t eci_codeword = 241;
constexpr uint8_t pad_codeword = 129;
constexpr uint32_t pad_prime = 149;
constexpr uint32_t pad_states = 253;
constexpr uint32_t pad_wrap = 254;

constexpr int32_t max_structured_append_count = 16;
constexpr uint32_t file_id_mask = 0xFFFF;
constexpr uint32_t min_file_id = 1;
constexpr uint32_t max_file_id = 254;

constexpr uint8_t unplaced = 0xFF;

// Writes the codewords of the data, stopping as soon as the limit is
// passed.
struct codeword_writer {
    std::span<uint8_t> area;
    uint32_t length = 0;

    bool full() const { return length > data_matrix_max_codewords; }
    void put(uint8_t value) { area[length++] = value; }
};

error_code write_structured_append(const data_matrix_options& options, codeword_writer& out) {
    const int32_t count = options.count;
    const int32_t position = options.position;
    if (count < 0 || count > max_structured_append_count) return error_structured_append;
    if (count < 2) return error_none;
    if (position < 1 || position > count) return error_structured_append;
    const uint32_t id_1 = static_cast<uint32_t>(options.file_id_1) & file_id_mask;
    const uint32_t id_2 = static_cast<uint32_t>(options.file_id_2) & file_id_mask;
    for (const uint32_t id : {id_1, id_2})
        if (id < min_file_id || id > max_file_id) return error_wrong_file_id;
    // Position in the high nibble, 17 - count in the low one.
    const auto sequence = static_cast<uint8_t>((position - 1) * 16 + (17 - count));
    out.put(structured_append_codeword);
    out.put(sequence);
    out.put(static_cast<uint8_t>(id_1));
    out.put(static_cast<uint8_t>(id_2));
    return error_none;
}

// The ECI designator: one codeword below 127, two below 16,383, else three.
void write_eci(uint32_t eci, codeword_writer& out) {
    constexpr uint32_t one = 127, two = 16383, base = 254;
    out.put(eci_codeword);
    if (eci < one) {
        out.put(static_cast<uint8_t>(eci + 1));
    } else if (eci < two) {
        out.put(static_cast<uint8_t>((eci - one) / base + 128));
        out.put(static_cast<uint8_t>((eci - one) % base + 1));
    } else {
        out.put(static_cast<uint8_t>((eci - two) / (base * base) + 192));
        out.put(static_cast<uint8_t>((eci - two) / base % base + 1));
        out.put(static_cast<uint8_t>((eci - two) % base + 1));
    }
}

bool is_digit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// ASCII encodation: digit pairs in one codeword, bytes from 128 up behind an
// Upper Shift; with `gs1`, a byte 0x81 is FNC1.
void encode_ascii(std::span<const uint8_t> data, bool gs1, codeword_writer& out) {
    size_t i = 0;
    while (i < data.size() && !out.full()) {
        const uint8_t c = data[i];
        if (is_digit(c) && i + 1 < data.size() && is_digit(data[i + 1])) {
            out.put(static_cast<uint8_t>(digit_pair_base + (c - '0') * 10 + (data[i + 1] - '0')));
            i += 2;
            continue;
        }
        if (gs1 && c == data_matrix_fnc1_byte) {
            out.put(fnc1_codeword);
        } else if (c >= high_bytes) {
            out.put(upper_shift);
            out.put(static_cast<uint8_t>(c - upper_shift_offset));
        } else {
            out.put(static_cast<uint8_t>(c + ascii_offset));
        }
        ++i;
    }
}

// The smallest capacity not below `length`; the lower number on a tie. The
// squares' capacities ascend, and so do the rectangles': the first of each
// that holds the data is the only one of its kind to look at.
uint32_t choose_size(uint32_t first, uint32_t last, uint32_t length) {
    uint32_t chosen = 0;
    for (uint32_t index = first; index <= last; ++index) {
        const uint32_t capacity = sizes[index].data_capacity;
        if (capacity < length) continue;
        if (chosen == 0 || capacity < sizes[chosen - 1].data_capacity) chosen = index + 1;
        if (index >= data_matrix_square_count) break;
        index = data_matrix_square_count - 1; // on to the rectangles
    }
    return chosen;
}

// The same choice for the mixed encodation, whose length depends on the
// room its end leaves: every size of the range is tried.
uint32_t choose_searched_size(uint32_t first, uint32_t last, std::span<const uint8_t> data,
                              const data_matrix_search_workspace& search) {
    uint32_t chosen = 0;
    for (uint32_t index = first; index <= last; ++index) {
        const uint32_t capacity = sizes[index].data_capacity;
        if (data_matrix_search_length(data, search, capacity) > capacity) continue;
        if (chosen == 0 || capacity < sizes[chosen - 1].data_capacity) chosen = index + 1;
    }
    return chosen;
}

// ISO/IEC 16022's 253-state randomised pads after the first plain one.
void pad(std::span<uint8_t> codewords, uint32_t length) {
    if (length >= codewords.size()) return;
    codewords[length] = pad_codeword;
    for (uint32_t position = length + 2; position <= codewords.size(); ++position) {
        uint32_t value = pad_codeword + (pad_prime * position) % pad_states + 1;
        if (value > pad_wrap) value -= pad_wrap;
        codewords[position - 1] = static_cast<uint8_t>(value);
    }
}

// Check codewords of every block; then the stream: data in order, check
// codeword j of block b at (data of block b + j) x blocks + b, which is the
// plain interleaving and, in 144 x 144 with its two shorter blocks, the
// order the readers take (and libzint draws), not the one the standard's
// text describes for that size.
error_code add_error_correction(const data_matrix_size& s, data_matrix_workspace& work,
                                binary_field& field) {
    const uint32_t blocks = s.blocks;
    const uint32_t check_count = s.check_per_block;
    const uint32_t data_count = s.data_capacity;
    const error_code prepared =
        rs_prepare(field, field_polynomial, first_root, static_cast<int16_t>(check_count));
    if (prepared != error_none) return prepared;

    const std::span<const uint8_t> data{work.data_codewords.data(), data_count};
    bool products_built = false;
    for (uint32_t block = 0; block < blocks; ++block) {
        // The block's data followed by room for its check codewords.
        uint32_t block_length = 0;
        if (blocks == 1) { // most sizes: the data as it stands
            std::memcpy(work.stream.data(), data.data(), data_count);
            block_length = data_count;
        }
        for (uint32_t i = block; blocks > 1 && i < data_count; i += blocks)
            work.stream[block_length++] = data[i];
        const std::span<uint8_t> message{work.stream.data(), block_length + check_count};
        std::memset(&message[block_length], 0, check_count);
        const error_code divided =
            rs_divide_bytes(field, check_count, message, work.products, products_built);
        if (divided != error_none) return divided;
        std::memcpy(&work.check_codewords[block * check_count], &message[block_length],
                    check_count);
    }

    std::memcpy(work.stream.data(), data.data(), data_count);
    for (uint32_t block = 0; block < blocks; ++block) {
        const uint32_t block_data = data_count / blocks + (block < data_count % blocks ? 1 : 0);
        for (uint32_t j = 0; j < check_count; ++j)
            work.stream[(block_data + j) * blocks + block] =
                work.check_codewords[block * check_count + j];
    }
    return error_none;
}

// A module of a shape as a row and column, each counted from the top or left
// when >= 0 and from the bottom or right when < 0.
struct shape_module {
    int8_t row;
    int8_t column;
};
using shape = std::array<shape_module, 8>;

// The four corner shapes, bit 1 (the most significant) first.
constexpr shape corner_1 = {
    {{-1, 0}, {-1, 1}, {-1, 2}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}}};
constexpr shape corner_2 = {
    {{-3, 0}, {-2, 0}, {-1, 0}, {0, -4}, {0, -3}, {0, -2}, {0, -1}, {1, -1}}};
constexpr shape corner_3 = {
    {{-3, 0}, {-2, 0}, {-1, 0}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}}};
constexpr shape corner_4 = {
    {{-1, 0}, {-1, -1}, {0, -3}, {0, -2}, {0, -1}, {1, -3}, {1, -2}, {1, -1}}};

// Three bits as three modules, the most significant first.
constexpr std::array<std::array<uint8_t, 3>, 8> three_bits = [] {
    std::array<std::array<uint8_t, 3>, 8> table{};
    for (uint32_t v = 0; v < 8; ++v)
        table[v] = {static_cast<uint8_t>(v >> 2), static_cast<uint8_t>((v >> 1) & 1),
                    static_cast<uint8_t>(v & 1)};
    return table;
}();

// ISO/IEC 16022's symbol character placement: each bit of the codeword
// stream written straight to its module of the mapping matrix.
struct placement_walk {
    std::span<uint8_t> mapping;
    std::span<const uint8_t> stream;
    int32_t rows;
    int32_t columns;
    int32_t stride; // from one row of the mapping to the next
    uint32_t codeword = 0;
    // How far a module wrapped past the top edge moves right, and one
    // wrapped past the left edge moves down.
    int32_t top_wrap_shift = 4 - ((rows + 4) % 8);
    int32_t left_wrap_shift = 4 - ((columns + 4) % 8);

    bool placed(int32_t row, int32_t column) const {
        return mapping[static_cast<uint32_t>(row * stride + column)] != unplaced;
    }

    // The bits of a corner shape, most significant first (bit 1 of the
    // shape), its modules counted from the edges.
    void place_corner(const shape& modules) {
        if (codeword >= stream.size()) return;
        const uint32_t value = stream[codeword++];
        for (uint32_t bit = 0; bit < modules.size(); ++bit) {
            const int32_t r = modules[bit].row < 0 ? rows + modules[bit].row : modules[bit].row;
            const int32_t c =
                modules[bit].column < 0 ? columns + modules[bit].column : modules[bit].column;
            const auto index = static_cast<uint32_t>(r * stride + c);
            if (index < mapping.size())
                mapping[index] = static_cast<uint8_t>((value >> (7 - bit)) & 1);
        }
    }

    // One row of the utah shape, `count` modules from (row, column) on:
    // past the top edge the whole row wraps to the bottom, shifted along
    // it; a module past the left edge wraps to the right edge, shifted down.
    void place_stretch(int32_t row, int32_t column, const uint8_t* bits, uint32_t count) {
        if (row < 0) {
            row += rows;
            column += top_wrap_shift;
        }
        // Locals: a byte written to the mapping could otherwise be this
        // walk's own members to the compiler, read again after every module.
        uint8_t* const area = mapping.data();
        const size_t size = mapping.size();
        const int32_t width = stride;
        const int32_t shift = left_wrap_shift;
        const auto first = static_cast<uint32_t>(row * width + column);
        if (column >= 0 && first < size && size - first >= count) { // on one row as it stands
            std::memcpy(&area[first], bits, count);
            return;
        }
        for (uint32_t k = 0; k < count; ++k) {
            int32_t r = row;
            int32_t c = column + static_cast<int32_t>(k);
            if (c < 0) {
                c += columns;
                r += shift;
            }
            // The walk stays inside the mapping for every size; the bound
            // check keeps that true for the compiler too.
            const auto index = static_cast<uint32_t>(r * width + c);
            if (index < size) area[index] = bits[k];
        }
    }

    // The utah shape near the top or left edge, row by row. Not inlined:
    // the common case below stays small enough to be inlined into the walk.
    [[gnu::noinline]] void place_wrapping(int32_t row, int32_t column, const uint8_t* bits_1_3,
                                          const uint8_t* bits_3_5, const uint8_t* bits_6_8) {
        place_stretch(row - 2, column - 2, bits_1_3, 2);
        place_stretch(row - 1, column - 2, bits_3_5, 3);
        place_stretch(row, column - 2, bits_6_8, 3);
    }

    // The utah shape around its bottom-right module (row, column). Its
    // three rows take bits 1-2, 3-5 and 6-8, each a stretch of modules
    // ending at the shape's right edge; away from the top and left edges,
    // the common case, nothing wraps.
    void place_utah(int32_t row, int32_t column) {
        if (codeword >= stream.size()) return;
        const uint32_t value = stream[codeword++];
        const uint8_t* const bits_1_3 = three_bits[value >> 5].data();
        const uint8_t* const bits_3_5 = three_bits[(value >> 3) & 7].data();
        const uint8_t* const bits_6_8 = three_bits[value & 7].data();
        if (row >= 2 && column >= 2) {
            const auto width = static_cast<uint32_t>(stride);
            uint8_t* at =
                &mapping[static_cast<uint32_t>(row) * width + static_cast<uint32_t>(column)];
            uint8_t* above = at - width;
            std::memcpy(above - width - 2, bits_1_3, 2);
            std::memcpy(above - 2, bits_3_5, 3);
            std::memcpy(at - 2, bits_6_8, 3);
            return;
        }
        place_wrapping(row, column, bits_1_3, bits_3_5, bits_6_8);
    }

    void run() {
        int32_t row = 4;
        int32_t column = 0;
        do {
            if (row == rows && column == 0) place_corner(corner_1);
            if (row == rows - 2 && column == 0 && columns % 4 != 0) place_corner(corner_2);
            if (row == rows - 2 && column == 0 && columns % 8 == 4) place_corner(corner_3);
            if (row == rows + 4 && column == 2 && columns % 8 == 0) place_corner(corner_4);
            // Up and to the right ...
            do {
                if (row < rows && column >= 0 && !placed(row, column)) place_utah(row, column);
                row -= 2;
                column += 2;
            } while (row >= 0 && column < columns);
            row += 1;
            column += 3;
            // ... then down and to the left.
            do {
                if (row >= 0 && column < columns && !placed(row, column)) place_utah(row, column);
                row += 2;
                column -= 2;
            } while (row < rows && column >= 0);
            row += 3;
            column += 1;
        } while (row < rows || column < columns);

        // Where no codeword reaches the bottom-right 2 x 2 corner: its fixed
        // pattern, dark on the diagonal.
        const auto last = static_cast<uint32_t>((rows - 1) * stride + columns - 1);
        if (mapping[last] == unplaced) {
            const auto width = static_cast<uint32_t>(stride);
            mapping[last] = 1;
            mapping[last - 1] = 0;
            mapping[last - width] = 0;
            mapping[last - width - 1] = 1;
        }
    }
};

// The symbol, region row by region row: a clock row, the data rows framed by
// a solid module left and a clock module right in every region, a solid row.
// A symbol of one region has its modules placed in it already: only the
// frame is written.
void assemble(const data_matrix_size& s, data_matrix_workspace& work, bool placed_in_symbol) {
    const uint32_t width = s.columns;
    const uint32_t data_rows = region_rows(s);
    const uint32_t data_columns = region_columns(s);
    const uint8_t* mapped = work.mapping.data();
    uint8_t* out = work.symbol.data();
    uint32_t data_row = 0; // over the whole symbol, for the right clock edge
    for (uint32_t region_row = 0; region_row < s.regions_vertical; ++region_row) {
        for (uint32_t column = 0; column < width; ++column)
            *out++ = (column & 1) == 0 ? 1 : 0;
        for (uint32_t i = 0; i < data_rows; ++i, ++data_row) {
            const uint8_t clock = (data_row & 1) == 0 ? 1 : 0;
            if (placed_in_symbol) { // one region: only its left and right edge
                out[0] = 1;
                out[width - 1] = clock;
                out += width;
                continue;
            }
            for (uint32_t region_column = 0; region_column < s.regions_horizontal;
                 ++region_column) {
                *out++ = 1;
                std::memcpy(out, mapped, data_columns);
                out += data_columns;
                mapped += data_columns;
                *out++ = clock;
            }
        }
        std::memset(out, 1, width);
        out += width;
    }
}

} // namespace

data_matrix_size data_matrix_size_attributes(uint32_t size_number) {
    if (size_number < 1 || size_number > data_matrix_size_count) return {};
    return sizes[size_number - 1];
}

data_matrix_result encode_data_matrix(std::span<const uint8_t> data,
                                      const data_matrix_options& options,
                                      data_matrix_workspace& workspace, binary_field& field) {
    data_matrix_result result;
    if (data.size() > data_matrix_max_data_bytes) {
        result.error = error_target_too_long_matrix;
        return result;
    }
    codeword_writer out{workspace.data_codewords};
    if (options.structured_append) {
        result.error = write_structured_append(options, out);
        if (result.error != error_none) return result;
    }
    // FNC1 first or, after a Structured Append header, fifth; an ECI after it.
    if (options.gs1) out.put(fnc1_codeword);
    if (options.eci_given) {
        if (options.eci > data_matrix_highest_eci) {
            result.error = error_invalid_e;
            return result;
        }
        write_eci(options.eci, out);
    }
    data_matrix_search_workspace& search = workspace.search;
    if (options.all_encodations) {
        data_matrix_search(data, options.gs1, out.length, search);
        if (data_matrix_search_length(data, search, data_matrix_max_codewords) >
            data_matrix_max_codewords) {
            result.error = error_target_too_long_matrix;
            return result;
        }
    } else {
        encode_ascii(data, options.gs1, out);
        if (out.full()) {
            result.error = error_target_too_long_matrix;
            return result;
        }
    }
    result.encoded_length = out.length;

    uint32_t first = options.size_min == 0 ? 0 : options.size_min - 1;
    uint32_t last = options.size_max == 0 ? data_matrix_size_count - 1 : options.size_max - 1;
    if (options.auto_size_override) {
        first = 0;
        last = data_matrix_square_count - 1;
    } else if (first >= data_matrix_size_count || last >= data_matrix_size_count) {
        result.error = error_wrong_data_size;
        return result;
    }
    result.size_number = options.all_encodations ? choose_searched_size(first, last, data, search)
                                                 : choose_size(first, last, out.length);
    if (result.size_number == 0) {
        result.error = error_wrong_data_size;
        return result;
    }
    const data_matrix_size& s = sizes[result.size_number - 1];
    if (options.all_encodations)
        out.length = data_matrix_search_write(data, out.length, s.data_capacity, search,
                                              workspace.data_codewords);
    result.encoded_length = out.length;

    pad({workspace.data_codewords.data(), s.data_capacity}, out.length);
    result.error = add_error_correction(s, workspace, field);
    if (result.error != error_none) return result;

    // One region: the walk places the modules straight into the symbol,
    // inside its frame.
    const bool one_region = s.regions_vertical == 1 && s.regions_horizontal == 1;
    const uint32_t columns = mapping_columns(s);
    const uint32_t stride = one_region ? s.columns : columns;
    const uint32_t reach = (mapping_rows(s) - 1) * stride + columns;
    uint8_t* const first_module =
        one_region ? &workspace.symbol[s.columns + 1] : workspace.mapping.data();
    std::memset(first_module, unplaced, reach);
    placement_walk walk{{first_module, reach},
                        {workspace.stream.data(), total_codewords(s)},
                        static_cast<int32_t>(mapping_rows(s)),
                        static_cast<int32_t>(columns),
                        static_cast<int32_t>(stride)};
    walk.run();
    assemble(s, workspace, one_region);

    result.width = s.columns;
    result.height = s.rows;
    result.modules = {workspace.symbol.data(), result.width * result.height};
    return result;
}

data_matrix_range data_matrix_size_range(int32_t size_min, int32_t size_max,
                                         bool auto_size_override) {
    if (auto_size_override || (size_min == 0 && size_max == 0))
        return {error_none, 1, data_matrix_square_count};
    constexpr auto largest = static_cast<int32_t>(data_matrix_size_count);
    const int32_t first = size_min == 0 ? 1 : size_min;
    const int32_t last = size_max == 0 ? first : size_max;
    if (first < 1 || first > largest || last > largest || last < first)
        return {error_invalid_h, 0, 0};
    return {error_none, static_cast<uint32_t>(first), static_cast<uint32_t>(last)};
}

} // namespace bcfilt
