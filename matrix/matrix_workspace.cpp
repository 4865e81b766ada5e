#include "matrix/matrix_workspace.h"

#include "matrix/module_printer.h"
#include "matrix/prime_field.h"

namespace bcfilt {

void matrix_startup() {
    new (work_arena->binary_field_area) binary_field{};
    pdf_generator(0); // the nine GF(929) generators, built now rather than mid-job
}

binary_field& matrix_field() {
    return *std::launder(reinterpret_cast<binary_field*>(work_arena->binary_field_area));
}

} // namespace bcfilt
