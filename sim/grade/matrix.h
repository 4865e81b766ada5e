// Data Matrix and QR Code graded as ISO/IEC 15415 grades matrix symbols:
// the grid located from the symbol's finder and clock (timing) patterns,
// every module's reflectance read through the aperture at its centre, and
// the symbol graded on symbol contrast, modulation and reflectance margin
// (per codeword, weighed by the error correction the block keeps in
// reserve), fixed pattern damage, axial and grid non-uniformity, unused
// error correction (the sampled codewords corrected by our own
// Reed-Solomon decoder) and decode; the symbol's grade is the lowest.
#pragma once

#include "sim/grade/grades.h"
#include "sim/grade/matrix_layout.h"
#include "sim/grade/model.h"

#include <string>
#include <vector>

namespace bcfilt_sim::grade {

// The module samples of a symbol in its own orientation (matrix_layout.h),
// the quiet zone around it included.
struct sampled_matrix {
    int rows = 0, columns = 0, quiet = 0;
    std::vector<float> reflectance; // (rows + 2 quiet) x (columns + 2 quiet)
    // From the located grid: module pitch across vs down, and the largest
    // distance of a module centre from the best even grid, in modules.
    double axial_nonuniformity = 0, grid_nonuniformity = 0;

    float at(int row, int column) const {
        return reflectance[size_t(row + quiet) * size_t(columns + 2 * quiet) +
                           size_t(column + quiet)];
    }
};

// The grade of the samples read as `layout` lays the symbol out.
symbol_grade grade_sampled(const sampled_matrix& samples, const matrix_layout& layout);

struct matrix_request {
    pixel_box box;      // where the scanner found the symbol, in page pixels
    std::string format; // "DataMatrix" or "QRCode"
};

symbol_grade grade_matrix(const page_image& page, const matrix_request& request,
                          const print_options& print);

} // namespace bcfilt_sim::grade
