// What each module of a Data Matrix (ECC 200) or QR Code (model 2) symbol
// is: part of a fixed pattern (finder, clock or timing track, alignment
// pattern, quiet zone), a bit of a codeword, or the format information; and
// how the codewords form Reed-Solomon blocks. The verifier reads the
// sampled grid through it: it knows nothing of any encoder.
//
// Grids are in the symbol's own orientation: Data Matrix with its solid
// finder edges on the left and at the bottom, QR Code with its finders top
// left, top right and bottom left. Module (row, column) is at index
// row * columns + column; the quiet zone is not part of the layout.
#pragma once

#include "sim/grade/rs_decode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bcfilt_sim::grade {

// A fixed pattern graded as a whole: by the number of its damaged modules
// (finders, the finder edges and the quiet zone beside them) or by the share
// of them (clock and timing tracks, alignment patterns, the rest of the
// quiet zone).
struct pattern_segment {
    std::string name;
    bool by_share = false;
};

struct rs_block {
    std::vector<int> codewords; // positions in the codeword stream: data first, then check
    int check = 0;
    int misdecode_protection = 0; // check codewords kept for detecting errors, not correcting
};

struct matrix_layout {
    int rows = 0, columns = 0; // 0: no such symbol
    int quiet = 1;             // the quiet zone asked around it, in modules
    // Per module: the fixed pattern it belongs to (index into segments) or -1.
    std::vector<int16_t> segment;
    std::vector<uint8_t> fixed_dark; // fixed modules: 1 where dark
    // Per module: codeword * 8 + bit (bit 0 the most significant) or -1.
    std::vector<int32_t> bit;
    std::vector<uint8_t> masked; // QR Code: 1 where the mask inverts the module
    std::vector<pattern_segment> segments;
    // The segments of the quiet zone's modules: the column left of the
    // symbol, the row below it, the rest.
    int quiet_left = -1, quiet_bottom = -1, quiet_other = -1;
    std::vector<rs_block> blocks;
    int codewords = 0;
    rs_code code;

    size_t at(int row, int column) const { return size_t(row) * size_t(columns) + size_t(column); }
    // A module of the quiet zone: row or column outside the symbol.
    int quiet_segment(int row, int column) const {
        if (column < 0) return quiet_left;
        if (row >= rows) return quiet_bottom;
        return quiet_other;
    }
};

// Data Matrix ECC 200 of `rows` x `columns` modules; rows 0 for a size it
// does not have.
matrix_layout data_matrix_layout(int rows, int columns);

// QR Code of a version (1..40), level (0 L, 1 M, 2 Q, 3 H) and mask (0..7).
matrix_layout qr_layout(int version, int level, int mask);

// The level and mask of a QR Code grid (`dark`: side x side, 1 = dark) from
// the copy of its format information nearer a valid word; -1 when neither
// is within 3 bits of one.
struct qr_format_reading {
    int level = -1, mask = -1;
    int distance = 99; // bits that differ from the nearest valid word, the better copy
};
qr_format_reading read_qr_format(const std::vector<uint8_t>& dark, int side);

} // namespace bcfilt_sim::grade
