#include "sim/grade/matrix_layout.h"

// The QR Code version facts (block table, alignment positions, format
// words) are the plug-in's constexpr tables, computed from the standard's
// rules and checked at compile time there.
#include "matrix/qr_tables.h"

#include <array>
#include <bit>

namespace bcfilt_sim::grade {

namespace {

// -- Data Matrix -------------------------------------------------------------------------

struct dm_size {
    int rows, columns;
    int regions_down, regions_across;
    int data, check_per_block, blocks;
};

constexpr std::array<dm_size, 30> dm_sizes = {{
    {10, 10, 1, 1, 3, 5, 1},       {12, 12, 1, 1, 5, 7, 1},       {14, 14, 1, 1, 8, 10, 1},
    {16, 16, 1, 1, 12, 12, 1},     {18, 18, 1, 1, 18, 14, 1},     {20, 20, 1, 1, 22, 18, 1},
    {22, 22, 1, 1, 30, 20, 1},     {24, 24, 1, 1, 36, 24, 1},     {26, 26, 1, 1, 44, 28, 1},
    {32, 32, 2, 2, 62, 36, 1},     {36, 36, 2, 2, 86, 42, 1},     {40, 40, 2, 2, 114, 48, 1},
    {44, 44, 2, 2, 144, 56, 1},    {48, 48, 2, 2, 174, 68, 1},    {52, 52, 2, 2, 204, 42, 2},
    {64, 64, 4, 4, 280, 56, 2},    {72, 72, 4, 4, 368, 36, 4},    {80, 80, 4, 4, 456, 48, 4},
    {88, 88, 4, 4, 576, 56, 4},    {96, 96, 4, 4, 696, 68, 4},    {104, 104, 4, 4, 816, 56, 6},
    {120, 120, 6, 6, 1050, 68, 6}, {132, 132, 6, 6, 1304, 62, 8}, {144, 144, 6, 6, 1558, 62, 10},
    {8, 18, 1, 1, 5, 7, 1},        {8, 32, 1, 2, 10, 11, 1},      {12, 26, 1, 1, 16, 14, 1},
    {12, 36, 1, 2, 22, 18, 1},     {16, 36, 1, 2, 32, 24, 1},     {16, 48, 1, 2, 49, 28, 1},
}};

// Every codeword fills 8 modules of the mapping matrix (the regions without
// their edges), leaving at most the fixed 2 x 2 corner.
constexpr bool dm_sizes_fill_their_matrices() {
    for (const dm_size& s : dm_sizes) {
        const int mapping = (s.rows - 2 * s.regions_down) * (s.columns - 2 * s.regions_across);
        if (mapping / 8 != s.data + s.check_per_block * s.blocks) return false;
    }
    return true;
}
static_assert(dm_sizes_fill_their_matrices());

// The placement of ECC 200's codewords in the mapping matrix: each codeword
// an L-shaped group of 8 modules laid along diagonals, with shapes of their own
// for the four corners.
class dm_placement {
  public:
    dm_placement(int rows, int columns)
        : rows_(rows), columns_(columns), bit_(size_t(rows) * size_t(columns), -1) {
        int codeword = 0, row = 4, column = 0;
        do {
            if (row == rows_ && column == 0) corner(codeword++, corner_1);
            if (row == rows_ - 2 && column == 0 && columns_ % 4) corner(codeword++, corner_2);
            if (row == rows_ - 2 && column == 0 && columns_ % 8 == 4) corner(codeword++, corner_3);
            if (row == rows_ + 4 && column == 2 && columns_ % 8 == 0) corner(codeword++, corner_4);
            do { // up and to the right
                if (row < rows_ && column >= 0 && !placed(row, column))
                    utah(row, column, codeword++);
                row -= 2;
                column += 2;
            } while (row >= 0 && column < columns_);
            row += 1;
            column += 3;
            do { // down and to the left
                if (row >= 0 && column < columns_ && !placed(row, column))
                    utah(row, column, codeword++);
                row += 2;
                column -= 2;
            } while (row < rows_ && column >= 0);
            row += 3;
            column += 1;
        } while (row < rows_ || column < columns_);
    }
    int bit(int row, int column) const {
        return bit_[size_t(row) * size_t(columns_) + size_t(column)];
    }

  private:
    // A corner shape: 8 (row, column) offsets, negative counted from the end.
    using shape = std::array<std::array<int, 2>, 8>;
    static constexpr shape corner_1 = {
        {{-1, 0}, {-1, 1}, {-1, 2}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}}};
    static constexpr shape corner_2 = {
        {{-3, 0}, {-2, 0}, {-1, 0}, {0, -4}, {0, -3}, {0, -2}, {0, -1}, {1, -1}}};
    static constexpr shape corner_3 = {
        {{-3, 0}, {-2, 0}, {-1, 0}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}}};
    static constexpr shape corner_4 = {
        {{-1, 0}, {-1, -1}, {0, -3}, {0, -2}, {0, -1}, {1, -3}, {1, -2}, {1, -1}}};

    bool placed(int row, int column) const { return bit(row, column) >= 0; }
    void module(int row, int column, int codeword, int bit) {
        if (row < 0) {
            row += rows_;
            column += 4 - ((rows_ + 4) % 8);
        }
        if (column < 0) {
            column += columns_;
            row += 4 - ((columns_ + 4) % 8);
        }
        bit_[size_t(row) * size_t(columns_) + size_t(column)] = codeword * 8 + bit;
    }
    void utah(int row, int column, int codeword) {
        static constexpr std::array<std::array<int, 2>, 8> offsets = {
            {{-2, -2}, {-2, -1}, {-1, -2}, {-1, -1}, {-1, 0}, {0, -2}, {0, -1}, {0, 0}}};
        for (int b = 0; b < 8; ++b)
            module(row + offsets[size_t(b)][0], column + offsets[size_t(b)][1], codeword, b);
    }
    void corner(int codeword, const shape& s) {
        for (int b = 0; b < 8; ++b) {
            const int r = s[size_t(b)][0], c = s[size_t(b)][1];
            module(r < 0 ? rows_ + r : r, c < 0 ? columns_ + c : c, codeword, b);
        }
    }

    int rows_, columns_;
    std::vector<int> bit_;
};

// -- QR Code -----------------------------------------------------------------------------

bool qr_mask_inverts(int mask, int row, int column) {
    const int i = row, j = column;
    switch (mask) {
    case 0: return (i + j) % 2 == 0;
    case 1: return i % 2 == 0;
    case 2: return j % 3 == 0;
    case 3: return (i + j) % 3 == 0;
    case 4: return (i / 2 + j / 3) % 2 == 0;
    case 5: return (i * j) % 2 + (i * j) % 3 == 0;
    case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default: return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    }
}

// The positions of the format bits, most significant first, in each copy.
struct module_position {
    int row, column;
};
std::array<module_position, 15> qr_format_copy(int copy, int side) {
    std::array<module_position, 15> at{};
    size_t k = 0;
    if (copy == 0) {
        for (int c = 0; c <= 5; ++c)
            at[k++] = {8, c};
        at[k++] = {8, 7};
        at[k++] = {8, 8};
        at[k++] = {7, 8};
        for (int r = 5; r >= 0; --r)
            at[k++] = {r, 8};
    } else {
        for (int r = side - 1; r >= side - 7; --r)
            at[k++] = {r, 8};
        for (int c = side - 8; c < side; ++c)
            at[k++] = {8, c};
    }
    return at;
}

// Check codewords of the smallest versions that only detect errors.
int qr_misdecode_protection(int version, int level) {
    constexpr int table[3][4] = {{3, 2, 1, 1}, {2, 0, 0, 0}, {1, 0, 0, 0}};
    return version <= 3 ? table[version - 1][level] : 0;
}

} // namespace

matrix_layout data_matrix_layout(int rows, int columns) {
    matrix_layout layout;
    const dm_size* size = nullptr;
    for (const dm_size& s : dm_sizes)
        if (s.rows == rows && s.columns == columns) size = &s;
    if (size == nullptr) return layout;
    layout.rows = rows;
    layout.columns = columns;
    layout.quiet = 1;
    layout.code = data_matrix_code;
    layout.segments = {{"L1", false},
                       {"L2", false},
                       {"QZL1", false},
                       {"QZL2", false},
                       {"clock track and solid area", true}};
    enum { l1, l2, qzl1, qzl2, clock_and_solid };
    layout.quiet_left = qzl1;
    layout.quiet_bottom = qzl2;
    layout.quiet_other = clock_and_solid;
    const size_t modules = size_t(rows) * size_t(columns);
    layout.segment.assign(modules, -1);
    layout.fixed_dark.assign(modules, 0);
    layout.bit.assign(modules, -1);
    layout.masked.assign(modules, 0);

    const int region_rows = rows / size->regions_down - 2;
    const int region_columns = columns / size->regions_across - 2;
    const dm_placement placement(region_rows * size->regions_down,
                                 region_columns * size->regions_across);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const size_t at = layout.at(r, c);
            const int down = r / (region_rows + 2), within_row = r % (region_rows + 2);
            const int across = c / (region_columns + 2), within_column = c % (region_columns + 2);
            const bool finder_column = within_column == 0,
                       finder_row = within_row == region_rows + 1;
            const bool clock_row = within_row == 0,
                       clock_column = within_column == region_columns + 1;
            if (finder_column || finder_row || clock_row || clock_column) {
                layout.fixed_dark[at] = finder_column || finder_row ||
                                        (clock_row && within_column % 2 == 0) ||
                                        (clock_column && within_row % 2 == 1);
                layout.segment[at] =
                    int16_t(finder_column && across == 0                   ? l1
                            : finder_row && down == size->regions_down - 1 ? l2
                                                                           : clock_and_solid);
                continue;
            }
            layout.bit[at] = placement.bit(down * region_rows + within_row - 1,
                                           across * region_columns + within_column - 1);
        }
    // The fixed corner of a matrix the codewords leave unfilled is neither
    // data nor pattern; it stays unread.
    const int data = size->data, check = size->check_per_block * size->blocks;
    layout.codewords = data + check;
    for (int32_t& b : layout.bit)
        if (b >= layout.codewords * 8) b = -1;
    // Codeword i of the data (and of the check codewords) is in block i mod blocks.
    layout.blocks.resize(size_t(size->blocks));
    for (int i = 0; i < data; ++i)
        layout.blocks[size_t(i % size->blocks)].codewords.push_back(i);
    for (int i = 0; i < check; ++i)
        layout.blocks[size_t(i % size->blocks)].codewords.push_back(data + i);
    for (rs_block& b : layout.blocks)
        b.check = size->check_per_block;
    return layout;
}

matrix_layout qr_layout(int version, int level, int mask) {
    matrix_layout layout;
    if (version < 1 || version > int(bcfilt::qr_version_count) || level < 0 || level > 3 ||
        mask < 0 || mask > 7)
        return layout;
    const int side = int(bcfilt::qr_side(uint32_t(version)));
    layout.rows = layout.columns = side;
    layout.quiet = 4;
    layout.code = qr_code_code;
    layout.segments = {{"finder top left", false},    {"finder top right", false},
                       {"finder bottom left", false}, {"timing patterns", true},
                       {"alignment patterns", true},  {"quiet zone", true}};
    enum { finder_top_left, finder_top_right, finder_bottom_left, timing, alignment, quiet };
    layout.quiet_left = layout.quiet_bottom = layout.quiet_other = quiet;
    const size_t modules = size_t(side) * size_t(side);
    layout.segment.assign(modules, -1);
    layout.fixed_dark.assign(modules, 0);
    layout.bit.assign(modules, -1);
    layout.masked.assign(modules, 0);
    std::vector<uint8_t> function(modules, 0);
    const auto fix = [&](int r, int c, int segment, bool dark) {
        const size_t at = layout.at(r, c);
        function[at] = 1;
        layout.segment[at] = int16_t(segment);
        layout.fixed_dark[at] = dark;
    };

    // Finders with their separators; the format areas and the dark module.
    const int finders[3][3] = {{0, 0, finder_top_left},
                               {0, side - 7, finder_top_right},
                               {side - 7, 0, finder_bottom_left}};
    for (const auto& f : finders)
        for (int dr = -1; dr <= 7; ++dr)
            for (int dc = -1; dc <= 7; ++dc) {
                const int r = f[0] + dr, c = f[1] + dc;
                if (r < 0 || c < 0 || r >= side || c >= side) continue;
                const int ring = std::max(std::abs(dr - 3), std::abs(dc - 3));
                fix(r, c, f[2], ring != 2 && ring != 4);
            }
    for (int i = 8; i < side - 8; ++i) {
        fix(6, i, timing, i % 2 == 0);
        fix(i, 6, timing, i % 2 == 0);
    }
    std::array<uint8_t, bcfilt::qr_max_alignment> centres{};
    const uint32_t count = bcfilt::qr_alignment_positions(uint32_t(version), centres);
    for (uint32_t a = 0; a < count; ++a)
        for (uint32_t b = 0; b < count; ++b) {
            const int r = centres[a], c = centres[b];
            if ((r == 6 && c == 6) || (r == 6 && c == side - 7) || (r == side - 7 && c == 6))
                continue;
            for (int dr = -2; dr <= 2; ++dr)
                for (int dc = -2; dc <= 2; ++dc)
                    fix(r + dr, c + dc, alignment, std::max(std::abs(dr), std::abs(dc)) != 1);
        }
    for (int i = 0; i <= 8; ++i) {
        if (i != 6) function[layout.at(8, i)] = function[layout.at(i, 8)] = 1;
        if (i < 8) function[layout.at(8, side - 1 - i)] = 1;
        if (i < 7) function[layout.at(side - 1 - i, 8)] = 1;
    }
    function[layout.at(side - 8, 8)] = 1; // the dark module
    if (version >= int(bcfilt::qr_first_version_info))
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 3; ++j)
                function[layout.at(i, side - 11 + j)] = function[layout.at(side - 11 + j, i)] = 1;

    // The codeword stream: the blocks' data codewords in turn (the short
    // blocks end one sooner), then their check codewords in turn.
    const bcfilt::qr_blocks blocks = bcfilt::qr_block_structure(uint32_t(version), uint32_t(level));
    layout.codewords = int(blocks.total_codewords);
    layout.blocks.resize(blocks.blocks);
    const uint32_t short_blocks = blocks.blocks - blocks.long_blocks;
    int position = 0;
    for (uint32_t i = 0; i <= blocks.short_length; ++i)
        for (uint32_t b = 0; b < blocks.blocks; ++b)
            if (i < blocks.short_length || b >= short_blocks)
                layout.blocks[b].codewords.push_back(position++);
    for (uint32_t i = 0; i < blocks.check_per_block; ++i)
        for (uint32_t b = 0; b < blocks.blocks; ++b)
            layout.blocks[b].codewords.push_back(position++);
    for (rs_block& b : layout.blocks) {
        b.check = int(blocks.check_per_block);
        b.misdecode_protection = qr_misdecode_protection(version, level);
    }

    // Two columns at a time from the right, up then down, past the timing column.
    int bit = 0;
    bool up = true;
    for (int right = side - 1; right >= 1; right -= 2) {
        if (right == 6) right = 5;
        for (int i = 0; i < side; ++i) {
            const int r = up ? side - 1 - i : i;
            for (int c = right; c > right - 2; --c) {
                const size_t at = layout.at(r, c);
                if (function[at]) continue;
                layout.bit[at] = bit < layout.codewords * 8 ? bit : -1;
                layout.masked[at] = qr_mask_inverts(mask, r, c);
                ++bit;
            }
        }
        up = !up;
    }
    return layout;
}

qr_format_reading read_qr_format(const std::vector<uint8_t>& dark, int side) {
    qr_format_reading best;
    if (side < 21 || dark.size() != size_t(side) * size_t(side)) return best;
    for (int copy = 0; copy < 2; ++copy) {
        uint32_t word = 0;
        for (const module_position& p : qr_format_copy(copy, side))
            word = word << 1 | dark[size_t(p.row) * size_t(side) + size_t(p.column)];
        for (uint32_t level = 0; level < bcfilt::qr_level_count; ++level)
            for (uint32_t mask = 0; mask < 8; ++mask) {
                const int distance = std::popcount(word ^ bcfilt::qr_format_word(level, mask));
                if (distance < best.distance) best = {int(level), int(mask), distance};
            }
    }
    if (best.distance > 3) best.level = best.mask = -1;
    return best;
}

} // namespace bcfilt_sim::grade
